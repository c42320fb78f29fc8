#pragma once
// A walk through the real window for the window picture check: with the environment
// variable VENDRAL_PICTURE_TOUR naming a folder, the program fills its screen, signs in
// with the saved user, and takes pictures of the whole screen (the X root window, so
// that whatever shows through from behind the views is in them) at the home screen, the
// lobby with a bot, the running table and the table with the end drawer open; then it
// quits. Unset, nothing of this runs.

#include <QString>

class VendralApp;

// The folder named by VENDRAL_PICTURE_TOUR, or empty when the tour is not asked for.
QString pictureTourFolder();

// Starts the tour on `window`; the application quits with 0 when every picture is saved,
// with 3 when a step does not come within its time (the step is named on stderr).
void startPictureTour(VendralApp& window, const QString& folder);
