#pragma once

#include "models/friend_models.h"

#include <QWidget>

#include <functional>

// "New note": the sender's avatar and name, an Inbox button that dismisses the notice
// and then opens the inbox. The body is not shown. 8 seconds.
void showNoteReceivedSnackBar(QWidget* context, const NotePtr& note, std::function<void()> onOpenInbox);
