#pragma once
// One line of text shaped once. Painting it again draws the glyphs found the first time
// instead of shaping the text anew, which is costly for people's text: the font engine
// decodes a colour emoji's bitmap on every measure of it.

#include <QFont>
#include <QPointF>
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
    // Draws it with its baseline starting at `baseline`, in the painter's pen.
    void draw(QPainter& painter, QPointF baseline) const;

    // Lines shaped since the program started (tests count them across paints).
    static int shapedCount();

private:
    std::shared_ptr<QTextLayout> m_layout;
    double m_width = 0;
    double m_ascent = 0;
};
