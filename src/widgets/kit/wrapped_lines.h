#pragma once

#include <QFont>
#include <QList>
#include <QStringView>
#include <QTextLayout>

// Makes the lines of a text layout as QTextOption::WrapAtWordBoundaryOrAnywhere does: at a
// word boundary where one fits, inside a word where none does. The toolkit alone finds a
// line inside a long word by walking to the word's end first, on every line, so a word of
// n characters costs n² / (characters per line): a megabyte in one word held the UI thread
// for minutes. Here a line that starts inside a word too long for any line breaks anywhere
// at once, so laying out costs what the text holds, with the same lines.
//
//   QTextLayout layout(text, font);
//   WrappedLines lines(layout);
//   layout.beginLayout();
//   for (QTextLine line = lines.next(width); line.isValid(); line = lines.next(width)) ...
//   layout.endLayout();
class WrappedLines {
public:
    // A run of more code units than this between two break opportunities is taken to be
    // wider than any line a view gives (512 of the narrowest letters pass 1,900 pixels).
    static constexpr qsizetype kLongRunUnits = 512;

    // `layout` holds its text and font; its wrap mode is set here.
    explicit WrappedLines(QTextLayout& layout);

    // The next line, its width set to `width`; an invalid line once the text is used up.
    // Only between the layout's beginLayout and endLayout.
    QTextLine next(double width);

private:
    QTextLayout& m_layout;
    QList<qsizetype> m_breaks; // break opportunities, in order
    qsizetype m_nextBreak = 0; // index of the first break past the current line's start
    qsizetype m_lineStart = 0;
    bool m_anywhere = false;
};

// How many lines a text takes wrapped at a width in one font, guessed from its characters
// without laying it out: shaping a line of colour emoji decodes a picture per glyph, so a
// list sizes the rows it has not shown yet by this guess and lays out only the rows it
// shows. Letters count the font's mean width of lower-case letters, blanks that of a
// blank, wide characters (CJK, Hangul) that of a CJK ideograph, emoji that of an emoji,
// marks, joiners and skin tones nothing; a few percent are added for the room word breaks
// leave at line ends.
class LineCountGuess {
public:
    explicit LineCountGuess(const QFont& font);
    // At least 1; a line break in the text starts a line.
    int lines(QStringView text, double width) const;

private:
    double m_letter = 0;
    double m_blank = 0;
    double m_wide = 0;
    double m_emoji = 0;
};

// How many emoji `text` holds, skin tones not counted. Laying a text out decodes the colour
// picture of each of them, every time, so this is what laying it out costs.
int emojiCount(QStringView text);
