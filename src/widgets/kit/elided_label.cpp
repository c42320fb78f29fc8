/*
 * Lays out a label's text into lines, cutting the last allowed line with an ellipsis, and keeps
 * each result at two levels: a per-label list of the last two widths, and a process-wide
 * cost-bounded cache keyed by width, line limit, wrap flag, font and text, so labels showing the
 * same text alike share one layout. Setters that change what is laid out clear the per-label list
 * and natural width through changed(); colour and alignment only repaint. Size hints,
 * heightForWidth and paintEvent all go through layoutFor, and painting shapes and measures the
 * kept lines lazily in the shared layout's mutable fields.
 */
#include "widgets/kit/elided_label.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/wrapped_lines.h"

#include <QCache>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

// In UTF-16 units of the texts kept: a room's worth of names and lines, several times over.
constexpr qsizetype kSharedLayoutsCost = 512 * 1024;

// Counts only texts actually laid out by laidOut or measured by naturalWidth; cache hits leave it
// unchanged, which is what layoutCount reports.
int g_layouts = 0;

// One cache per stored type, so layouts and natural widths each get their own budget of the same
// total cost, with QCache dropping least recently used entries once an insert goes over it.
template <class T> QCache<QString, T>& sharedCache()
{
    static QCache<QString, T> cache(kSharedLayoutsCost);
    return cache;
}

// An entry costs its key's length in UTF-16 units, at least 1 so an empty key still counts.
qsizetype costOf(const QString& key)
{
    return std::max<qsizetype>(1, key.size());
}

} // namespace

int ElidedLabel::layoutCount()
{
    return g_layouts;
}

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

// Height-for-width on the size policy makes layouts ask heightForWidth; the text font starts as
// the widget's own font.
ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text), m_font(font())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Drops only this label's layouts and natural width; the shared cache is keyed by everything that
// can change, so a later lookup simply misses or finds another label's matching layout.
void ElidedLabel::changed()
{
    m_layouts.clear();
    m_naturalWidth.reset();
    updateGeometry();
    update();
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    changed();
}

// A view that restates its labels' looks on every update lays out and repaints nothing
// for a look that stayed.
void ElidedLabel::setTextFont(const QFont& font)
{
    // The resolve mask is compared too, so a font equal in value but with other attributes set
    // explicitly still counts as a change.
    if (font == m_font && font.resolveMask() == m_font.resolveMask()) {
        return;
    }
    m_font = font;
    changed();
}

void ElidedLabel::setColor(const QColor& color)
{
    // Colour plays no part in layout or in the cache key, so a change only repaints.
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
}

void ElidedLabel::setMaxLines(int lines)
{
    if (lines == m_maxLines) {
        return;
    }
    m_maxLines = lines;
    changed();
}

void ElidedLabel::setLineHeight(double factor)
{
    m_lineHeight = factor;
    changed();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    // Line breaks do not depend on alignment and widths are measured at paint time, so only a
    // repaint is needed.
    m_alignment = alignment;
    update();
}

void ElidedLabel::setWordWrap(bool wrap)
{
    if (wrap == m_wordWrap) {
        return;
    }
    m_wordWrap = wrap;
    changed();
}

double ElidedLabel::lineSpacing() const
{
    const QFontMetricsF metrics(m_font);
    if (m_lineHeight > 0) {
        const double size = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontInfo(m_font).pixelSize();
        return size * m_lineHeight;
    }
    return metrics.lineSpacing();
}

QString ElidedLabel::layoutKey(double width) const
{
    // Holds every input laidOut uses; the text comes last so its content cannot shift the fields
    // before it, and line height and alignment stay out since layout does not depend on them.
    return QStringLiteral("%1|%2|%3|%4|")
               .arg(width)
               .arg(m_maxLines)
               .arg(int(m_wordWrap))
               .arg(m_font.toString()) +
           m_text;
}

const ElidedLabel::Layout& ElidedLabel::layoutFor(double width) const
{
    // The label's own widths are searched first, so a hit skips building the key.
    for (const auto& [kept, layout] : m_layouts)
        if (kept == width)
            return *layout;
    // At most two widths are kept, the oldest dropped, so a layout asking the height at one width
    // and a paint at another both stay cached.
    if (m_layouts.size() == 2)
        m_layouts.removeFirst();
    auto& shared = sharedCache<std::shared_ptr<Layout>>();
    const QString key = layoutKey(width);
    std::shared_ptr<Layout> layout;
    // The cache holds a heap shared_ptr, so an evicted layout lives on while this label holds it;
    // the returned reference stays valid until m_layouts drops that entry.
    if (const auto* kept = shared.object(key)) {
        layout = *kept;
    } else {
        layout = std::make_shared<Layout>(laidOut(width));
        shared.insert(key, new std::shared_ptr<Layout>(layout), costOf(key));
    }
    m_layouts.append({width, layout});
    return *layout;
}

ElidedLabel::Layout ElidedLabel::laidOut(double width) const
{
    Layout result;
    // An empty text gives no lines and is not counted.
    if (m_text.isEmpty()) {
        return result;
    }
    ++g_layouts;
    const QFontMetricsF metrics(m_font);
    // Line breaks in the text stay breaks; the ellipsis replaces what does not fit.
    QString text = m_text;
    // Unicode line separators are forced breaks for QTextLayout, so the text's newlines stay line
    // breaks.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Without wrapping, or before a width exists, only the first line is kept, elided when there
    // is a width; elided is also true when later lines were dropped, e.g. "a\nb" gives "a" with
    // elided set.
    if (!m_wordWrap || width <= 0) {
        const QString first = text.section(QChar::LineSeparator, 0, 0);
        const QString elided = width > 0 ? metrics.elidedText(first, Qt::ElideRight, width) : first;
        result.lines << elided;
        result.elided = elided != text;
        return result;
    }
    QTextLayout layout(text, m_font);
    WrappedLines lines(layout);
    layout.beginLayout();
    // 0 or less means no line limit.
    const int limit = m_maxLines > 0 ? m_maxLines : INT_MAX;
    for (QTextLine line = lines.next(width); line.isValid(); line = lines.next(width)) {
        const int start = line.textStart();
        const int length = line.textLength();
        // Cuts only when this line is the last allowed and text remains after it; e.g. with
        // maxLines 2 and three lines' worth of text, the second line takes all the rest, breaks
        // turned into spaces, elided to the width.
        if (result.lines.size() + 1 == limit && start + length < text.size()) {
            // The last allowed line takes the rest of the text and ends in an ellipsis.
            QString rest = text.mid(start);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            result.lines << metrics.elidedText(rest, Qt::ElideRight, width);
            result.elided = true;
            break;
        }
        QString piece = text.mid(start, length);
        // Trailing spaces and the forced break are trimmed so the stored line holds only what is
        // drawn and measured.
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace())) {
            piece.chop(1);
        }
        result.lines << piece;
    }
    layout.endLayout();
    return result;
}

QStringList ElidedLabel::visibleLines() const
{
    return layoutFor(width()).lines;
}

bool ElidedLabel::isElided() const
{
    return layoutFor(width()).elided;
}

double ElidedLabel::naturalWidth() const
{
    // Width-independent, so the shared key is just font and text; each newline-separated piece is
    // measured and the widest wins.
    if (m_naturalWidth)
        return *m_naturalWidth;
    auto& shared = sharedCache<double>();
    const QString key = m_font.toString() + QLatin1Char('|') + m_text;
    if (const double* kept = shared.object(key)) {
        m_naturalWidth = *kept;
        return *kept;
    }
    ++g_layouts;
    const QFontMetricsF metrics(m_font);
    double natural = 0;
    for (const QString& piece : m_text.split(QLatin1Char('\n'))) {
        natural = std::max(natural, metrics.horizontalAdvance(piece));
    }
    m_naturalWidth = natural;
    shared.insert(key, new double(natural), costOf(key));
    return natural;
}

QSize ElidedLabel::sizeHint() const
{
    // A host-sized label asks for its least width and one line, so no layout at a natural width is
    // ever made; otherwise the natural width rounded up plus one pixel, e.g. 103.4 px hints 105 px
    // wide with that width's height.
    if (m_widthFromHost)
        return QSize(minimumSizeHint().width(), int(std::ceil(lineSpacing())));
    const int w = int(std::ceil(naturalWidth())) + 1;
    return QSize(w, heightForWidth(w));
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Wide enough for one letter and the ellipsis, one line tall.
    return QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("M…")))),
                 int(std::ceil(lineSpacing())));
}

int ElidedLabel::heightForWidth(int width) const
{
    // At least one line tall, so an empty text keeps the height of a line.
    const int lines = std::max<qsizetype>(1, layoutFor(width).lines.size());
    return int(std::ceil(lines * lineSpacing()));
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    const Layout& layout = layoutFor(width());
    const double spacing = lineSpacing();
    const QFontMetricsF metrics(m_font);
    const double total = layout.lines.size() * spacing;
    double y = 0;
    // Lines stack from a top offset that leaves the block centred or at the bottom; e.g. 2 lines
    // of 20 px centred in a 50 px label start at y = 5.
    if (m_alignment & Qt::AlignVCenter) {
        y = (height() - total) / 2.0;
    } else if (m_alignment & Qt::AlignBottom) {
        y = height() - total;
    }
    // Each line's glyphs sit centred in their line box, as with a CSS line height.
    const double inset = (spacing - metrics.height()) / 2.0;
    // Shapes and widths live in the shared layout, so every label drawing it reuses them; a size
    // that disagrees with the lines means they were never made.
    if (layout.shaped.size() != layout.lines.size()) {
        layout.shaped.clear();
        for (const QString& line : layout.lines) {
            layout.shaped.append(ShapedLine(line, m_font));
        }
    }
    // Widths are measured only for centred or right alignment; left-aligned lines start at x = 0
    // without them.
    const bool aligned = m_alignment & (Qt::AlignHCenter | Qt::AlignRight);
    if (aligned && layout.widths.size() != layout.lines.size()) {
        layout.widths.clear();
        for (const QString& line : layout.lines)
            layout.widths << metrics.horizontalAdvance(line);
    }
    for (qsizetype i = 0; i < layout.lines.size(); ++i) {
        double x = 0;
        if (m_alignment & Qt::AlignHCenter) {
            x = (width() - layout.widths.at(i)) / 2.0;
        } else if (m_alignment & Qt::AlignRight) {
            x = width() - layout.widths.at(i);
        }
        // The baseline sits at the line box's top plus the centring inset plus the ascent.
        layout.shaped.at(i).draw(painter, QPointF(x, y + inset + metrics.ascent()));
        y += spacing;
    }
}

void ElidedLabel::changeEvent(QEvent* event)
{
    // The default colour is read from the palette at paint time, so a palette change only needs a
    // repaint.
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

// maxLines 0 or less lifts the limit, per setMaxLines; each setter starts from the label's
// defaults.
ElidedLabel* textLine(const QString& text, double size, int weight, const QColor& color, int maxLines)
{
    auto* label = new ElidedLabel(text);
    label->setTextFont(appFont(size, weight));
    label->setColor(color);
    label->setMaxLines(maxLines);
    return label;
}
