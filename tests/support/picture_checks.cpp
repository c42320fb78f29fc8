/*
 * Checks a widget tree and its rendered picture for layout faults in tests, returning one problem
 * line per fault. showingWidgets collects the descendants that are drawn inside the root. The
 * per-widget checks (cutProblem, reachingOutside) run over that list. The pixel checks grab the
 * window as RGB32, scale widget rectangles into picture pixels with rectIn's width ratio, and then
 * count colours. noticeProblems and all concatenate several checks, and failures joins any result
 * into one message.
 */
#include "support/picture_checks.h"

#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace picture_checks {

namespace {

// Builds the class name, then the object name in double quotes when set, then up to 40 characters
// of its text in single quotes, e.g. QLabel "title" 'Hello'.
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

// Walks from the widget up to root, root excluded, and fails on any widget on the way that is
// hidden or has an empty size. isHidden only reports explicit hiding, so this works for a window
// that was never shown. A widget that is not under root walks to null and counts as showing.
bool showing(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        if (w->isHidden() || w->size().isEmpty())
            return false;
    }
    return true;
}

// The loop starts at the parent, so a viewport itself is not exempt, only what lies inside it.
// Each ancestor below root counts when it is the viewport of the scroll area that is its own
// parent.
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

// findChildren is recursive, so every descendant is considered. Separate windows are skipped
// because they are not drawn inside root, and exempt is only called when it is set.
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
        // Each line is measured alone with one pixel of slack, so "ab\ncd" fits when both lines
        // do.
        if (metrics.horizontalAdvance(line) > width + 1)
            return false;
    }
    return true;
}

// What is cut of the text of `w`, empty when nothing (or it shows no text of its own).
QString cutProblem(QWidget* w)
{
    // Only the first matching cast is tried, so each widget is judged by one rule: an ElidedLabel
    // by its own elision state.
    if (const auto* label = qobject_cast<const ElidedLabel*>(w)) {
        if (label->isElided())
            return QStringLiteral("%1 is cut to '%2'").arg(describe(w), label->visibleLines().join(u' '));
    } else if (const auto* plain = qobject_cast<const QLabel*>(w)) {
        // Empty labels and rich-text labels are never reported.
        if (plain->text().isEmpty() || plain->textFormat() == Qt::RichText)
            return {};
        const QRect room = plain->contentsRect();
        // A wrapped label is cut when the height it needs at its content width exceeds its content
        // height by more than a pixel: in a 200x20 room, needing 40 is cut. An unwrapped label is
        // measured line by line.
        const bool cut = plain->wordWrap() ? plain->heightForWidth(room.width()) > room.height() + 1
                                           : !fits(plain->text(), plain->fontMetrics(), room.width());
        if (cut)
            return QStringLiteral("%1 needs more room than its %2x%3")
                .arg(describe(w))
                .arg(room.width())
                .arg(room.height());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // The size hint width includes the button's margins, so a button is reported when it is
        // narrower than that hint by more than one pixel.
        if (!button->text().isEmpty() && button->sizeHint().width() > button->width() + 1)
            return QStringLiteral("%1 is %2 wide, its text needs %3")
                .arg(describe(w))
                .arg(button->width())
                .arg(button->sizeHint().width());
    }
    return {};
}

QStringList cutTextsUnder(QWidget* root, const Exemption& exempt)
{
    QStringList problems;
    for (QWidget* w : showingWidgets(root, exempt)) {
        const QString problem = cutProblem(w);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

namespace {

// The widgets under `root` that reach past its edges; `where` names the edges in the text
// ("the 800x600 window").
QStringList reachingOutside(QWidget* root, const Exemption& exempt, const std::function<QString()>& where)
{
    QStringList problems;
    const QRect bounds = root->rect();
    for (QWidget* w : showingWidgets(root, exempt)) {
        if (insideAScrollViewport(w, root))
            continue;
        // The widget's rectangle in root coordinates must lie wholly inside root's. In an 800x600
        // root, a 40x20 widget at 780,10 ends at 820 and is reported.
        const QRect at(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!bounds.contains(at))
            problems << QStringLiteral("%1 at %2,%3 %4x%5 reaches outside %6")
                            .arg(describe(w))
                            .arg(at.x())
                            .arg(at.y())
                            .arg(at.width())
                            .arg(at.height())
                            .arg(where());
    }
    return problems;
}

} // namespace

QStringList outsideTheWindowOf(QWidget* window, const Exemption& exempt)
{
    // The lambda reads the window size when the line is written.
    return reachingOutside(window, exempt, [window] {
        return QStringLiteral("the %1x%2 window").arg(window->width()).arg(window->height());
    });
}

// The picture of `window`, and the rectangle of `widget` in it in the picture's own pixels.
QImage pictureOf(QWidget* window)
{
    // RGB32 gives every pixel four bytes, so the scan lines can be read as QRgb arrays.
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Declared ahead so the widget overload below can call it.
QRect rectIn(const QImage& picture, QWidget* window, const QRect& at);

QRect rectIn(const QImage& picture, QWidget* window, QWidget* widget)
{
    return rectIn(picture, window, QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

QRect rectIn(const QImage& picture, QWidget* window, const QRect& at)
{
    // Picture pixels per window pixel: an 800-wide window grabbed at 1600 gives 2. max(1, …)
    // avoids dividing by zero for a zero-width window, and clipping keeps later scans inside the
    // image.
    const double ratio = picture.width() / double(std::max(1, window->width()));
    return QRect((QRectF(at).topLeft() * ratio).toPoint(), (QSizeF(at.size()) * ratio).toSize())
        .intersected(picture.rect());
}

// The most common colour of `area` and the share of its pixels in another colour.
QPair<QRgb, double> commonColour(const QImage& picture, const QRect& area)
{
    // An empty area returns colour 0 and share 0 without reading any pixels.
    if (area.isEmpty())
        return {0, 0};
    QHash<QRgb, qint64> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[row[x] | 0xff000000u];
    }
    QRgb best = 0;
    qint64 most = -1;
    // Ties go to whichever colour the hash yields first.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    const double total = double(area.width()) * double(area.height());
    // In a 10x10 area with 90 pixels of the best colour, the returned share is 0.1.
    return {best, 1.0 - double(most) / total};
}

} // namespace

QColor pageColour()
{
    return QColor(0x2d, 0x4a, 0x3a);
}

double pageShare(const QImage& picture, QRect region)
{
    // The conversion lets callers pass any format. An empty region means the whole picture, and
    // any region is clipped to it.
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
    // E.g. 50 matching pixels in a 20x10 area give 0.25.
    return double(hits) / double(area.width()) / double(area.height());
}

QStringList pageShowsThrough(QWidget* window, QRect region, double tolerance)
{
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The region, given in window pixels, is scaled to picture pixels as in rectIn. pageShare then
    // clips it.
    const double ratio = picture.width() / double(std::max(1, window->width()));
    const QRect area = region.isEmpty() ? picture.rect()
                                        : QRect((QRectF(region).topLeft() * ratio).toPoint(),
                                                (QSizeF(region.size()) * ratio).toSize());
    const double share = pageShare(picture, area);
    // A share at or below tolerance passes, so the default 0 fails on any single page pixel.
    if (share <= tolerance)
        return {};
    QPoint first;
    const QRgb page = pageColour().rgb() | 0xff000000u;
    // Scans row by row for the first page pixel, to name it in the message. The outer loop stops
    // once one is found.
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
        // Takes the middle half: a 100x40 widget is checked at 25,10, size 50x20, in window
        // coordinates. Each widget grabs the window anew.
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

// Ink is the share of pixels not in the most common colour. The area is blank when its ink is
// below leastInk, e.g. 0.005 against 0.01. The inset of 3 pixels on each side applies only when
// both sides exceed 12.
static QString blankProblem(const QImage& picture, const QRect& area, const QString& name, double leastInk)
{
    if (area.isEmpty())
        return name + QStringLiteral(" lies outside the picture");
    // Inside its edge: a border or a divider alone is not content.
    const QRect inner = area.width() > 12 && area.height() > 12 ? area.adjusted(3, 3, -3, -3) : area;
    const auto [colour, ink] = commonColour(picture, inner);
    if (ink >= leastInk)
        return {};
    return QStringLiteral("%1 is blank: %2% of it differs from %3")
        .arg(name)
        .arg(ink * 100, 0, 'f', 2)
        .arg(QColor(colour).name());
}

QStringList blankArea(QWidget* window, const QString& name, const QRect& area, double leastInk)
{
    const QImage picture = pictureOf(window);
    // `area` is in window coordinates and is mapped to picture pixels before the check.
    const QString problem = blankProblem(picture, rectIn(picture, window, area), name, leastInk);
    return problem.isEmpty() ? QStringList() : QStringList{problem};
}

QStringList blankWidgets(QWidget* window, const QList<QWidget*>& widgets, double leastInk)
{
    QStringList problems;
    // One picture is grabbed for all the widgets. Null widgets and widgets that are not showing
    // are reported, not skipped.
    const QImage picture = pictureOf(window);
    for (QWidget* w : widgets) {
        if (w == nullptr) {
            problems << QStringLiteral("a widget to look at is missing");
            continue;
        }
        if (!showing(w, window)) {
            problems << describe(w) + QStringLiteral(" is not shown");
            continue;
        }
        const QString problem = blankProblem(picture, rectIn(picture, window, w), describe(w), leastInk);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

QStringList outsideThePanel(QWidget* panel, const Exemption& exempt)
{
    return reachingOutside(panel, exempt, [panel] {
        return QStringLiteral("its %1x%2 panel %3")
            .arg(panel->width())
            .arg(panel->height())
            .arg(describe(panel));
    });
}

// A text counts only when a showing widget's whole text equals it exactly and that widget is not
// cut. A cut button reading "Save" makes "Save" missing. No exemption applies here.
QStringList missingTexts(QWidget* root, const QStringList& texts)
{
    QStringList shown;
    for (QWidget* w : showingWidgets(root, {})) {
        const QString text = textOf(w);
        if (!text.isEmpty() && cutProblem(w).isEmpty())
            shown << text;
    }
    QStringList problems;
    for (const QString& text : texts) {
        if (!shown.contains(text))
            problems << QStringLiteral("no visible widget shows '%1' whole").arg(text.left(60));
    }
    return problems;
}

QColor mainColour(QWidget* window, QWidget* widget)
{
    const QImage picture = pictureOf(window);
    return QColor(commonColour(picture, rectIn(picture, window, widget)).first);
}

QStringList mainColourIsNot(QWidget* window, QWidget* widget, const QColor& expected)
{
    const QColor seen = mainColour(window, widget);
    if (seen.rgb() == expected.rgb())
        return {};
    return {QStringLiteral("%1 is mostly %2, not %3").arg(describe(widget), seen.name(), expected.name())};
}

QStringList noticeProblems(QWidget* window, const QStringList& texts, int buttons)
{
    // When no notice is current, that one line is the only problem returned.
    SnackBarNotice* notice = SnackBarHost::of(window)->current();
    if (notice == nullptr)
        return {QStringLiteral("no notice is shown")};
    // The caller's texts are joined by the notice's message, its title when present and each
    // visible button text, so every one of them must show whole.
    QStringList wanted = texts;
    wanted << notice->message();
    if (notice->title())
        wanted << *notice->title();
    int shownButtons = 0;
    for (QAbstractButton* button : notice->findChildren<QAbstractButton*>()) {
        // isVisibleTo counts the buttons that would show with the notice, whether or not the
        // window is on screen.
        if (button->isVisibleTo(notice) && !button->text().isEmpty()) {
            ++shownButtons;
            wanted << button->text();
        }
    }
    QStringList problems;
    // A negative `buttons` skips the count check.
    if (buttons >= 0 && shownButtons != buttons)
        problems << QStringLiteral("the notice shows %1 buttons, not %2").arg(shownButtons).arg(buttons);
    QList<QWidget*> drawn{notice->card()};
    if (notice->leadingView() != nullptr)
        drawn << notice->leadingView();
    // The order of lines is: button count, window bounds, the card's bounds, cut texts, missing
    // texts, then blank card or leading view.
    return problems + outsideTheWindowOf(window, {}) + outsideThePanel(notice->card()) +
           cutTextsUnder(notice, {}) + missingTexts(notice, wanted) + blankWidgets(window, drawn);
}

QStringList all(QWidget* window, const Exemption& exempt)
{
    // `exempt` applies to the bounds and cut checks only; any page colour anywhere fails.
    return pageShowsThrough(window) + outsideTheWindowOf(window, exempt) + cutTextsUnder(window, exempt);
}

QString failures(const QString& name, const QStringList& problems)
{
    if (problems.isEmpty())
        return {};
    // E.g. name "menu" with problems a and b gives "the picture menu is wrong:\n  a\n  b".
    return QStringLiteral("the picture %1 is wrong:\n  ").arg(name) + problems.join(QStringLiteral("\n  "));
}

// Uses the same cast order as cutProblem.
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

QImage pictureAt(QWidget* view, double ratio)
{
    // The image is sized in device pixels: a 100x50 view at 1.5 gives 150x75. The pixel ratio
    // makes render paint in view pixels, and the transparent fill leaves unpainted pixels at alpha
    // 0.
    QImage picture((QSizeF(view->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    view->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

QStringList inkOutside(const QImage& reference, const QImage& picture, const QRect& box, const QString& what)
{
    if (reference.size() != picture.size())
        return {QStringLiteral("%1: the pictures differ in size").arg(what)};
    const double ratio = picture.devicePixelRatio();
    // The box's device pixels, the ones it touches at all.
    const QRect inside = QRectF(QRectF(box).topLeft() * ratio, QRectF(box).size() * ratio).toAlignedRect();
    int count = 0;
    QPoint first;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Pixels are compared raw, alpha included, and pixels inside the box are ignored.
            if (a[x] == b[x] || inside.contains(x, y))
                continue;
            // Every differing pixel outside the box is counted, and the first one in row order is
            // kept for the message.
            if (count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (count == 0)
        return {};
    return {QStringLiteral("%1: %2 device pixels of ink outside its box %3,%4 %5x%6, the first at %7,%8")
                .arg(what)
                .arg(count)
                .arg(box.x())
                .arg(box.y())
                .arg(box.width())
                .arg(box.height())
                .arg(first.x())
                .arg(first.y())};
}

} // namespace picture_checks
