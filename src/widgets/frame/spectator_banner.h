#pragma once

#include <QWidget>

#include <functional>

class ElidedLabel;
class QAbstractButton;

// The floating pill shown to a spectator of a running game: what they are doing (or
// that every player has left) and a button to stop watching. Sizes are not scaled.
class SpectatorBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;
    // Room around the pill for its shadow; the pill is the widget less this margin.
    static constexpr int kShadowMargin = 6;

    explicit SpectatorBanner(std::function<void()> onLeave = {}, bool abandoned = false,
                             QWidget* parent = nullptr);

    void setAbandoned(bool abandoned);
    bool abandoned() const { return m_abandoned; }
    void setOnLeave(std::function<void()> onLeave) { m_onLeave = std::move(onLeave); }

    QString labelText() const;
    ElidedLabel* label() const { return m_label; }
    QAbstractButton* leaveButton() const { return m_leave; }
    QRect pillRect() const;

    // As narrow as its content, at most the maximum width; the height follows.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refreshTexts();

    std::function<void()> m_onLeave;
    bool m_abandoned;
    class BannerIcon* m_icon;
    ElidedLabel* m_label;
    QAbstractButton* m_leave;
};
