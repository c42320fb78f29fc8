#pragma once
// Helpers for widget tests: a host window, the language in scope, and PNG output.

#include "l10n/app_localizations.h"
#include "widgets/kit/fonts.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace widgets_test {

// The result of a route opened from a test, filled in when its task ends.
template <class T> struct Outcome {
    bool done = false;
    std::optional<T> value;
};

template <class T> std::shared_ptr<Outcome<T>> start(QCoro::Task<std::optional<T>> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    QCoro::connect(std::move(task), qApp, [outcome](std::optional<T> value) {
        outcome->done = true;
        outcome->value = std::move(value);
    });
    return outcome;
}

// Makes `code` ("ko", "en", "ja", "zh") the language in scope for the views.
inline void setLanguage(const QString& code)
{
    LocalizationScope::instance().setCurrent(lookupAppLocalizations(code));
}

inline const QStringList& languages()
{
    static const QStringList list{QStringLiteral("ko"), QStringLiteral("en"), QStringLiteral("ja"),
                                  QStringLiteral("zh")};
    return list;
}

// The folder for pictures of a test area under the build folder's test output.
inline QString outputDir(const QString& area)
{
    const QString dir = QStringLiteral(VENDRAL_TEST_OUTPUT_DIR) + QLatin1Char('/') + area;
    QDir().mkpath(dir);
    return dir;
}

// Saves `picture` at `path` as PNG. A picture nobody can open is a failure of the test that
// took it: an empty grab (a view never laid out) or a file that was not written.
inline void savePicture(const QPixmap& picture, const QString& path)
{
    QVERIFY2(!picture.isNull() && !picture.size().isEmpty(),
             qPrintable(QStringLiteral("nothing to save in %1: the grab is empty").arg(path)));
    QVERIFY2(picture.save(path, "PNG"), qPrintable(QStringLiteral("%1 was not written").arg(path)));
}

inline void savePicture(const QImage& picture, const QString& path)
{
    QVERIFY2(!picture.isNull() && !picture.size().isEmpty(),
             qPrintable(QStringLiteral("nothing to save in %1: the picture is empty").arg(path)));
    QVERIFY2(picture.save(path, "PNG"), qPrintable(QStringLiteral("%1 was not written").arg(path)));
}

// Saves what `widget` shows as PNG; returns the path.
inline QString savePng(QWidget* widget, const QString& area, const QString& name)
{
    const QString path = outputDir(area) + QLatin1Char('/') + name + QStringLiteral(".png");
    savePicture(widget->grab(), path);
    return path;
}

// A shown top-level window of a given size, standing in for the main window.
class HostWindow : public QWidget {
public:
    explicit HostWindow(QSize size = QSize(1000, 700))
    {
        installAppFonts();
        resize(size);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x2d, 0x4a, 0x3a));
        setPalette(p);
        show();
        QTest::qWait(0);
    }
};

// The widget of top-level `window` under `point` (window coordinates), and the point in
// its coordinates.
inline QWidget* widgetAt(QWidget* window, QPoint point, QPoint* local)
{
    QWidget* target = window->childAt(point);
    if (target == nullptr) {
        target = window;
    }
    *local = target->mapFrom(window, point);
    return target;
}

// A user's drag with the left button, in the coordinates of the top-level `window`:
// the press goes to the widget under the pointer (and up its parents while ignored),
// the moves and the release to that same widget, as a mouse grab does.
inline void drag(QWidget* window, QPoint from, QPoint to, int steps = 4)
{
    QPoint local;
    QWidget* target = widgetAt(window, from, &local);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = target->mapFrom(window, from + (to - from) * i / steps);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), target->mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, to));
}

// A click at a point of the top-level `window`, delivered to the widget there.
inline void clickAt(QWidget* window, QPoint at)
{
    QPoint local;
    QWidget* target = widgetAt(window, at, &local);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
}

// Whether a user's tap at `point` of `widget` (its centre when none) reaches it now: the
// widget is shown and enabled, laid out large enough to hold the point, and nothing else of
// its window lies on top there. A widget just added to a layout is shown before the layout
// has given it its size, so a tap at once can land beside it.
inline bool reachableAt(QWidget* widget, std::optional<QPoint> point = std::nullopt)
{
    if (widget == nullptr || !widget->isVisible() || !widget->isEnabled())
        return false;
    const QPoint local = point.value_or(widget->rect().center());
    if (!widget->rect().contains(local))
        return false;
    QWidget* window = widget->window();
    QWidget* under = window->childAt(widget->mapTo(window, local));
    return under == widget || widget->isAncestorOf(under);
}

// The user's tap at `point` of `widget` (its centre when none), given through the window's
// hit testing once the tap reaches the widget; false when it never did within `timeoutMs`.
inline bool tapWhenReachable(QWidget* widget, std::optional<QPoint> point = std::nullopt,
                             int timeoutMs = 15000)
{
    QPointer<QWidget> target(widget);
    if (!QTest::qWaitFor([&] { return reachableAt(target, point); }, timeoutMs))
        return false;
    QWidget* window = target->window();
    clickAt(window, target->mapTo(window, point.value_or(target->rect().center())));
    return true;
}

} // namespace widgets_test
