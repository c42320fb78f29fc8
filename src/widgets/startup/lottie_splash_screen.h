#pragma once

#include "widgets/kit/animation_driver.h"
#include "widgets/kit/palette.h"

#include <QImage>
#include <QWidget>

#include <functional>

// The first screen: the application icon and the title, faded in and out and slowly
// grown over 2.5 s on the dark page colour; calls `onFinished` once when the run ends.
class LottieSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 2500;
    static constexpr int kIconSize = 120;
    static constexpr int kIconGap = 24;
    static constexpr int kTitleGap = 8;
    static constexpr double kTitleSize = 32;
    static constexpr double kSubtitleSize = 16;
    static constexpr QRgb kBackground = Palette::pageBackground;
    static constexpr QRgb kTitleColour = Palette::gold;

    explicit LottieSplashScreen(std::function<void()> onFinished, QWidget* parent = nullptr);
    ~LottieSplashScreen() override;

    // Elapsed fraction of the run (0 to 1).
    double progress() const { return m_t; }
    double opacity() const;
    double scale() const;
    bool iconLoaded() const { return !m_icon.isNull(); }
    // The subtitle in the active language.
    static QString subtitleText();
    // Moves the run to a fraction (tests and screenshots); 1 finishes it.
    void jumpTo(double t);

    QSize sizeHint() const override { return {800, 600}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finish();

    std::function<void()> m_onFinished;
    AnimationDriver::Id m_run = 0;
    QImage m_icon;
    double m_t = 0;
    bool m_started = false;
    bool m_finished = false;
};
