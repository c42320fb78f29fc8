#pragma once
// White (or any colour) text with a black outline, for names and counters drawn over the
// table's art. The text is plain; one line is cut with an ellipsis.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

// Draws `text` in `box` (aligned by `align`), first as a black stroke of `strokeWidth` with
// round joins, then filled in `color`. With `elide` the text is cut to the box's width.
void paintOutlinedText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                       const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                       bool elide = true, double strokeWidth = 2.0);

class OutlinedText : public QWidget {
    Q_OBJECT
public:
    explicit OutlinedText(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setTextFont(const QFont& font);
    const QFont& textFont() const { return m_font; }
    void setColor(const QColor& color);
    // The text as drawn at the current width (with its ellipsis when cut).
    QString shownText() const;
    // Width of the shown text.
    double shownTextWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color = Qt::white;
};
