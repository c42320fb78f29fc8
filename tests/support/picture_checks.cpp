#include "support/picture_checks.h"

#include "widgets/kit/elided_label.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace picture_checks {

namespace {

QString describe(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->objectName());
    const QString text = textOf(widget);
    if (!text.isEmpty())
        name += QStringLiteral(" '%1'").arg(text.left(40));
    return name;
}

bool showing(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        if (w->isHidden() || w->size().isEmpty())
            return false;
    }
    return true;
}

bool insideAScrollViewport(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget())) {
            if (area->viewport() == w)
                return true;
        }
    }
    return false;
}

QList<QWidget*> showingWidgets(QWidget* root, const Exemption& exempt)
{
    QList<QWidget*> widgets;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || !showing(w, root) || (exempt && exempt(w)))
            continue;
        widgets << w;
    }
    return widgets;
}

// Whether a one-line text fits a width, in a font.
bool fits(const QString& text, const QFontMetrics& metrics, int width)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) > width + 1)
            return false;
    }
    return true;
}

QStringList cutTextsUnder(QWidget* root, const Exemption& exempt)
{
    QStringList problems;
    for (QWidget* w : showingWidgets(root, exempt)) {
        if (const auto* label = qobject_cast<const ElidedLabel*>(w)) {
            if (label->isElided())
                problems
                    << QStringLiteral("%1 is cut to '%2'").arg(describe(w), label->visibleLines().join(u' '));
        } else if (const auto* plain = qobject_cast<const QLabel*>(w)) {
            if (plain->text().isEmpty() || plain->textFormat() == Qt::RichText)
                continue;
            const QRect room = plain->contentsRect();
            const bool cut = plain->wordWrap() ? plain->heightForWidth(room.width()) > room.height() + 1
                                               : !fits(plain->text(), plain->fontMetrics(), room.width());
            if (cut)
                problems << QStringLiteral("%1 needs more room than its %2x%3")
                                .arg(describe(w))
                                .arg(room.width())
                                .arg(room.height());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width() + 1)
                problems << QStringLiteral("%1 is %2 wide, its text needs %3")
                                .arg(describe(w))
                                .arg(button->width())
                                .arg(button->sizeHint().width());
        }
    }
    return problems;
}

QStringList outsideTheWindowOf(QWidget* window, const Exemption& exempt)
{
    QStringList problems;
    const QRect bounds = window->rect();
    for (QWidget* w : showingWidgets(window, exempt)) {
        if (insideAScrollViewport(w, window))
            continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!bounds.contains(at))
            problems << QStringLiteral("%1 at %2,%3 %4x%5 reaches outside the %6x%7 window")
                            .arg(describe(w))
                            .arg(at.x())
                            .arg(at.y())
                            .arg(at.width())
                            .arg(at.height())
                            .arg(bounds.width())
                            .arg(bounds.height());
    }
    return problems;
}

} // namespace

QColor pageColour()
{
    return QColor(0x2d, 0x4a, 0x3a);
}

double pageShare(const QImage& picture, QRect region)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect area = (region.isEmpty() ? image.rect() : region).intersected(image.rect());
    if (area.isEmpty())
        return 0;
    const QRgb page = pageColour().rgb();
    qint64 hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            hits += (row[x] | 0xff000000u) == (page | 0xff000000u);
    }
    return double(hits) / double(area.width()) / double(area.height());
}

QStringList pageShowsThrough(QWidget* window, QRect region, double tolerance)
{
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = picture.width() / double(std::max(1, window->width()));
    const QRect area = region.isEmpty() ? picture.rect()
                                        : QRect((QRectF(region).topLeft() * ratio).toPoint(),
                                                (QSizeF(region.size()) * ratio).toSize());
    const double share = pageShare(picture, area);
    if (share <= tolerance)
        return {};
    QPoint first;
    const QRgb page = pageColour().rgb() | 0xff000000u;
    for (int y = area.top(); y <= area.bottom() && first.isNull(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((picture.pixel(x, y) | 0xff000000u) == page) {
                first = QPoint(x, y);
                break;
            }
        }
    }
    return {QStringLiteral("the page colour shows through %1% of the picture, first at %2,%3")
                .arg(share * 100, 0, 'f', 2)
                .arg(first.x())
                .arg(first.y())};
}

QStringList hollowWidgets(QWidget* window, const QList<QWidget*>& widgets)
{
    QStringList problems;
    for (QWidget* w : widgets) {
        const QRect at(w->mapTo(window, QPoint(w->width() / 4, w->height() / 4)), w->size() / 2);
        for (const QString& line : pageShowsThrough(window, at))
            problems << describe(w) + QStringLiteral(": ") + line;
    }
    return problems;
}

QStringList outsideTheWindow(QWidget* window, const Exemption& exempt)
{
    return outsideTheWindowOf(window, exempt);
}

QStringList cutTexts(QWidget* root, const Exemption& exempt)
{
    return cutTextsUnder(root, exempt);
}

QStringList all(QWidget* window, const Exemption& exempt)
{
    return pageShowsThrough(window) + outsideTheWindowOf(window, exempt) + cutTextsUnder(window, exempt);
}

QString failures(const QString& name, const QStringList& problems)
{
    if (problems.isEmpty())
        return {};
    return QStringLiteral("the picture %1 is wrong:\n  ").arg(name) + problems.join(QStringLiteral("\n  "));
}

QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const ElidedLabel*>(widget))
        return label->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}

} // namespace picture_checks
