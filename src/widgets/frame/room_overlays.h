#pragma once

#include "l10n/app_localizations.h"
#include "widgets/kit/animation_driver.h"

#include <QString>
#include <QWidget>

class CircularSpinner;
class ElidedLabel;

// The frame shared by the reconnecting and the invitation-joining overlays: a veil of
// black at 54 % over the whole page that takes every pointer event, and in its centre
// a card (at most 320 wide, padding 24) with a spinner, a title and a detail line.
class RoomVeilOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 320;
    static constexpr int kCardPadding = 24;

    QString titleText() const;
    QString detailText() const;
    QWidget* card() const { return m_card; }

protected:
    explicit RoomVeilOverlay(QWidget* parent);
    // Texts of the active language; called again when the language changes.
    virtual QString buildTitle() const = 0;
    virtual QString buildDetail() const = 0;
    void refreshTexts();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeCard();

    QWidget* m_card;
    CircularSpinner* m_spinner;
    ElidedLabel* m_title;
    ElidedLabel* m_detail;
};

// Fades a banner in while it slides down by 8 into place, once per appearance
// (220 ms, linear); rebuilds do not restart it. The owner paints with `opacity()` and
// `offsetY()`.
class EntryAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 220;
    static constexpr double kSlide = 8;

    explicit EntryAnimation(QWidget* owner);
    double progress() const { return m_t; }
    double opacity() const { return m_t; }
    double offsetY() const { return -(1.0 - m_t) * kSlide; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_owner;
    AnimationDriver::Id m_animation = 0;
    double m_t = 0;
};

// Where the page puts its banners inside an area with safe-area insets. `hint` is the
// banner's size hint, which includes `shadowMargin` on every side for its shadow; the
// pill itself keeps the distances (spectator banner: centred, bottom 12 above the
// inset; toast: top 64 below the inset, right edge 12 from the right; challenge
// banner: centred, top 12 below the inset).
QRect spectatorBannerGeometry(const QRect& area, const QMargins& safe, const QSize& hint,
                              int shadowMargin = 6);
QRect spectatorToastGeometry(const QRect& area, const QMargins& safe, const QSize& hint,
                             int shadowMargin = 6);
QRect challengeBannerGeometry(const QRect& area, const QMargins& safe, const QSize& hint,
                              int shadowMargin = 6);
