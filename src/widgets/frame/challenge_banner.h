#pragma once

#include <QWidget>

#include <functional>

class EntryAnimation;

// The host's "Battle spectator" banner: a copper pill that invokes `onTap` when it is
// tapped anywhere; it fades in while sliding down into place.
class ChallengeSpectatorBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadowMargin = 6;

    explicit ChallengeSpectatorBanner(std::function<void()> onTap = {}, QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    QString labelText() const;
    EntryAnimation* entry() const { return m_entry; }
    QRect pillRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> m_onTap;
    EntryAnimation* m_entry;
    bool m_pressed = false;
    bool m_hover = false;
};
