#pragma once

#include <QString>

// Lengths of what people type, counted in the characters they see (grapheme clusters): an
// emoji with its modifiers, a letter with its combining marks, a Hangul syllable made of
// jamo and a flag are one character each, and no cut ever splits one, nor a surrogate pair.

int graphemeCount(const QString& text);

// The first `max` characters of `text` (all of it when it has no more).
QString firstGraphemes(const QString& text, int max);

// What a field limited to `max` characters holds after an edit turned `before` into
// `after` with the cursor at `cursor` (a position in `after`). Within the limit the edit
// stays; an edit into a field holding exactly `max` is refused (the text stays `before`,
// the cursor where the edit began); any other edit that overflows keeps its first `max`
// characters (also a deletion from a longer text set from elsewhere).
struct LimitedEdit {
    QString text;
    int cursor = 0;
};
LimitedEdit limitEdit(const QString& before, const QString& after, int cursor, int max);
