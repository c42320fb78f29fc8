#pragma once
// Helpers for widget tests: a host window, the language in scope, and PNG output.

#include "l10n/app_localizations.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

namespace widgets_test {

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

// Saves what `widget` shows as PNG; returns the path.
inline QString savePng(QWidget* widget, const QString& area, const QString& name)
{
    const QString path = outputDir(area) + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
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

// A user's drag with the left button, in the coordinates of the top-level `window`:
// events go through the window, so they reach whatever lies under the pointer.
inline void drag(QWidget* window, QPoint from, QPoint to, int steps = 4)
{
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / steps);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

// A click at a point of the top-level `window`.
inline void clickAt(QWidget* window, QPoint at)
{
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace widgets_test
