/*
 * Lays out its items in wrapping lines. One private pass, arrange, walks the shown items in order
 * at their size hints and starts a new line when the next item would pass the available width. It
 * either only measures the lines or also sets each item's geometry. heightForWidth and lineCounts
 * call it to measure only; setGeometry calls it to place, after QLayout records the rectangle.
 * sizeHint is the width of one line holding every shown item. The layout owns its items and
 * deletes them when it is destroyed.
 */
#include "widgets/dialogs/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing, int lineSpacing, Qt::Alignment lineAlignment)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing), m_alignment(lineAlignment)
{
    // No margins by default, so arrange returns the lines' height alone unless a host sets
    // margins.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns nullptr once the list is empty, which ends the loop; each item is deleted
    // here because the layout owns it.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::setSpacings(int spacing, int lineSpacing)
{
    m_spacing = spacing;
    m_lineSpacing = lineSpacing;
    // invalidate drops the cached layout so the new gaps take effect on the next layout pass.
    invalidate();
}

void FlowLayout::setLineAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Expands in neither direction; the host gets the flow's height through heightForWidth.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // arrange reads only the rect's left, top and width, so a zero height is enough to measure.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The largest single item, because any item may end up alone on a line; empty items count
    // here, unlike in sizeHint.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line of everything: the widest the flow wants to be.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // n shown items have n − 1 gaps, and max keeps zero items from giving a negative gap; e.g.
    // items 40, 50 and 60 wide with spacing 4 give 150 + 2 × 4 = 158.
    width += std::max(0, shown - 1) * m_spacing;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QList<int> FlowLayout::lineCounts(int width) const
{
    QList<int> lines;
    // Measures only: the per-line item counts are collected and no geometry changes.
    arrange(QRect(0, 0, width, 0), false, &lines);
    return lines;
}

int FlowLayout::arrange(const QRect& rect, bool apply, QList<int>* lines) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    // Kept at 1 or more, so a zero or negative width still yields one item per line.
    const int available = std::max(1, area.width());

    struct Line {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Line> built;
    Line current;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        const int needed = current.items.isEmpty() ? hint.width() : current.width + m_spacing + hint.width();
        // A line always takes its first item, even one wider than the area, so an oversized item
        // sits alone and overflows. E.g. available 100, spacing 4, items 60 and 40: 60 + 4 + 40 =
        // 104 > 100, so the 40 starts a new line.
        if (!current.items.isEmpty() && needed > available) {
            built << current;
            current = Line();
        }
        current.width = current.items.isEmpty() ? hint.width() : current.width + m_spacing + hint.width();
        current.height = std::max(current.height, hint.height());
        current.items << item;
    }
    if (!current.items.isEmpty()) {
        built << current;
    }

    int y = area.top();
    for (int i = 0; i < built.size(); ++i) {
        const Line& line = built[i];
        if (lines != nullptr) {
            lines->append(int(line.items.size()));
        }
        if (apply) {
            int x = area.left();
            if (m_alignment & Qt::AlignHCenter) {
                x += std::max(0, (available - line.width) / 2);
            } else if (m_alignment & Qt::AlignRight) {
                x += std::max(0, available - line.width);
            }
            for (QLayoutItem* item : line.items) {
                const QSize hint = item->sizeHint();
                // Each item gets exactly its size hint and sits on the line's top edge, never
                // stretched to the line's height.
                item->setGeometry(QRect(QPoint(x, y), hint));
                x += hint.width() + m_spacing;
            }
        }
        y += line.height;
        if (i + 1 < built.size()) {
            // The line gap goes only between lines, never after the last.
            y += m_lineSpacing;
        }
    }
    // Zero lines give just the top and bottom margins.
    return y - area.top() + m.top() + m.bottom();
}
