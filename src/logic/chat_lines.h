#pragma once

// How a room's chat moved on between two room states. The server keeps only the newest
// lines, so once the chat is full its length stays the same while lines come and go:
// what is new is found by the lines themselves. Lines carry no id, and two messages with
// the same sender and text are two lines, so the older list's end is matched against the
// newer list's start.

#include "models/game_models.h"

#include <QList>

// Two lines with the same sender, name and text.
bool sameChatLine(const ChatMessage& a, const ChatMessage& b);

struct ChatLinesChange {
    int kept = 0;    // lines of the older list that the newer one starts with
    int dropped = 0; // lines gone from the older list's start
    int added = 0;   // lines after the kept ones: the new lines
    // Nothing changed: the same lines in the same order.
    bool unchanged() const { return dropped == 0 && added == 0; }
};

// The change from `before` to `after`: the longest run at the end of `before` that
// `after` starts with is kept, what precedes it in `before` was dropped, what follows it
// in `after` was added. A longest run counts a repeated line as new only when the newer
// list holds one more of it. Linear in the two lengths.
ChatLinesChange chatLinesChange(const QList<ChatMessagePtr>& before, const QList<ChatMessagePtr>& after);
