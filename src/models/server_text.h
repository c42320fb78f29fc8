#pragma once

#include <QString>
#include <QStringView>

// Texts that come from the server or other players are cut to a bounded size before any
// view lays them out: a long text costs layout time in proportion to its length, and one
// hostile line of megabytes would otherwise hold the UI thread. They are also kept from
// changing the direction of the application's own sentences around them.

// The longest error or status line shown, in characters.
inline constexpr int kServerLineMaxChars = 300;
// The longest player or host name shown, in characters.
inline constexpr int kServerNameMaxChars = 64;
// The longest chat line kept: what the chat input lets anyone type, so no line a client
// sent is ever cut.
inline constexpr int kChatLineMaxChars = 200;
// The longest id, key or code kept (seat ids, ability and cost codes, log keys): the
// server's are a few dozen characters.
inline constexpr int kServerIdMaxChars = 128;
// The longest picture address or asset path kept; web addresses longer than this are not
// served by any browser either.
inline constexpr int kServerAddressMaxChars = 2048;

// The most combining marks (accents, vowel signs, variation selectors, enclosing circles)
// one character keeps. Written languages stack two or three on a letter (Vietnamese tones on
// circumflexes, Thai vowels under tone marks, pointed Hebrew), an emoji keycap two; a letter
// under dozens is drawn as a tower over the lines around it and costs the layout per mark.
inline constexpr int kMaxMarksPerCharacter = 4;
// The most zero-width joiners one run of emoji keeps: the longest emoji joins four people
// with three. A longer run shows each emoji on its own all the same, but the joiners forbid
// a line break anywhere in it, so it would run out of any line; past the third, a joiner
// is dropped and the run goes on as emoji that wrap.
inline constexpr int kMaxJoinersPerRun = 3;

// The text a bounded server text shows, and whether anything was cut from it.
struct BoundedText {
    QString text;
    // Characters past the limit (then the text ends in an ellipsis), or marks or joiners past
    // theirs, were dropped; controls turned to blanks are no cut.
    bool cut = false;
};

// `text` on one line (line breaks, tabs and other controls become blanks), without the
// controls that override or embed a direction (U+202A to U+202E) or isolate it (U+2066 to
// U+2069), each character with at most kMaxMarksPerCharacter combining marks and each run
// of emoji with at most kMaxJoinersPerRun joiners (those past it are dropped, the first ones
// kept), and at most `maxChars` characters (code points; a pair
// of surrogates is never split), the last one an ellipsis when something was cut. Cheap on
// any length: only the head of the text is looked at.
BoundedText boundServerText(const QString& text, int maxChars);
// The text of boundServerText.
QString boundedServerText(const QString& text, int maxChars);

// An error or status line as shown: bounded to kServerLineMaxChars.
QString serverLine(const QString& text);

// A player's or host's name as shown: bounded to kServerNameMaxChars.
QString serverName(const QString& text);

// True when `text` holds a character that draws something. Spaces, controls, format
// characters (zero-width spaces and joiners, direction marks, the byte-order mark, soft
// hyphens, invisible operators), variation selectors, the combining grapheme joiner and the
// blank letters (the Hangul fillers, the blank Braille pattern) draw nothing on their own.
bool hasVisibleCharacter(QStringView text);

// A name as shown (serverName), or `placeholder` when it is made of blanks and invisible
// characters only, which would show nothing at all. An empty name stays empty, and a name
// with one visible character among invisible ones is kept as it is.
QString serverNameOr(const QString& text, const QString& placeholder);

// What a person whose name would show nothing is called: "Player", as a seat without a name.
QString unnamedPlayerName();

// A person's name as shown and kept, wherever it comes from (a room, a friend, a note, the
// saved user, the log): serverNameOr with unnamedPlayerName().
QString personName(const QString& text);

// `text` as an isolated run (FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE), for a
// server text put inside one of the application's own sentences: whatever its direction,
// it cannot reorder the words around it.
QString isolatedRun(const QString& text);
