#pragma once

#include "widgets/kit/shaped_line.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// A label for text that comes from people or the server: always plain text, wrapped
// onto at most `maxLines` lines, the last one cut with an ellipsis. Its size hint is
// the text's natural one-line width; it gives its height for any width.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    void setTextFont(const QFont& font);
    QFont textFont() const { return m_font; }

    // The text colour; an invalid colour takes the palette's window text.
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    // 1 for one line; 0 or less for no limit.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    // Line height as a multiple of the font's pixel size (0: the font's own spacing).
    void setLineHeight(double factor);

    void setAlignment(Qt::Alignment alignment);

    // Wraps the text at word boundaries (default) or keeps it on one line.
    void setWordWrap(bool wrap);

    // For a label that always gets the width its host gives it: its size hint is one line at
    // its least width, and its text is laid out only for the width it gets (a new line of
    // emoji costs a shaping a pass).
    void setWidthFromHost(bool fromHost) { m_widthFromHost = fromHost; }

    // The lines as laid out at the current width, the last one with its ellipsis.
    QStringList visibleLines() const;
    bool isElided() const;

    // The advance of the text's widest line unwrapped, measured once per text and font.
    double naturalWidth() const;
    // Texts laid out (wrapped and cut) or measured unwrapped since the program started: a
    // text, font and width laid out a moment ago, by this label or another, is not laid out
    // again (tests count them).
    static int layoutCount();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout {
        QStringList lines;
        // Of each line as drawn; measured on the first paint that aligns them other than left
        // (a new line of emoji costs a shaping a measure).
        mutable QList<double> widths;
        bool elided = false;
        // The lines shaped for painting, made on the first paint at this width.
        mutable QList<ShapedLine> shaped;
    };
    // The lines at `width`: laid out once and kept while the text, its looks and the width
    // stay, as layouts, size hints and paints ask for them again and again.
    const Layout& layoutFor(double width) const;
    Layout laidOut(double width) const;
    // What the text's look at `width` is kept under in the labels' shared cache.
    QString layoutKey(double width) const;
    double lineSpacing() const;
    void changed();

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_maxLines = 1;
    double m_lineHeight = 0;
    bool m_wordWrap = true;
    bool m_widthFromHost = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    // The last two widths asked for (a layout asks the height for one width while the
    // label is painted at another).
    // Shared with every label that shows the same text alike (names and lines that come
    // back, as people's texts do on every room update).
    mutable QList<QPair<double, std::shared_ptr<Layout>>> m_layouts;
    // The text's natural one-line width, measured once per text and font.
    mutable std::optional<double> m_naturalWidth;
};

// A label in the program's font: `maxLines` lines (0: as many as it needs), the last one
// elided.
ElidedLabel* textLine(const QString& text, double size, int weight, const QColor& color, int maxLines = 1);
