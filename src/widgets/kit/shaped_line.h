#pragma once
// One line of text shaped once. Painting it again draws the glyphs found the first time
// instead of shaping the text anew, which is costly for people's text: the font engine
// decodes a colour emoji's bitmap on every measure of it.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

class ShapedLine {
public:
    ShapedLine() = default;
    ShapedLine(const QString& text, const QFont& font);

    bool isEmpty() const { return !m_layout; }
    // Its advance, as QFontMetricsF::horizontalAdvance gives it.
    double width() const { return m_width; }
    // Above and below its baseline, with every font its characters fell back to.
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    // Draws it with its baseline starting at `baseline`, in the painter's pen.
    void draw(QPainter& painter, QPointF baseline) const;

    // Lines shaped since the program started (tests count them across paints).
    static int shapedCount();

private:
    std::shared_ptr<QTextLayout> m_layout;
    double m_width = 0;
    double m_ascent = 0;
    double m_descent = 0;
};

// The line of `text` in `font`, shaped only when it is not among the lines shaped lately.
// Every painter shares them: a name drawn in a chip, a bubble and an avatar at every repaint
// is shaped once per font while it is seen. Painting (main) thread only.
ShapedLine sharedShapedLine(const QString& text, const QFont& font);

// QPainter::drawText(box, flags, text) for one line of people's text (no wrap, no
// mnemonics), in the painter's font and pen: aligned and clipped to `box` alike, but drawn
// from the shared shaped lines instead of shaped at every paint.
void drawShapedText(QPainter& painter, const QRectF& box, int flags, const QString& text);
