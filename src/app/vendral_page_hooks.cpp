// Steps of the page whose screens and flows come later. Each keeps its place in the
// page's order (the refresh calls them where they belong); the files that bring the
// flows replace these bodies.
#include "app/vendral_page.h"

#include "services/vendral_client.h"
#include "widgets/kit/end_drawer.h"

#include <QLabel>
#include <QVBoxLayout>
