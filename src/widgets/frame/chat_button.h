#pragma once

#include "widgets/kit/palette.h"

#include <QAbstractButton>

// The page's small floating chat button: a chat bubble in the lobby, a menu symbol during
// a game. The page wraps it in the animated badge that carries the unread count.
class ChatButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 40;
    static constexpr QRgb kForeground = Palette::gold;
    static constexpr QRgb kBackground = Palette::withAlpha(Palette::ink, 0x8C); // at 55 %

    explicit ChatButton(QWidget* parent = nullptr);
    void setLobby(bool lobby);
    bool lobby() const { return m_lobby; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_lobby = true;
};
