#pragma once

#include "widgets/kit/palette.h"

#include <QAbstractButton>
#include <QRect>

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

// The chat button's place in a page of `page` size: kChatButtonMargin from its bottom right
// corner.
inline constexpr int kChatButtonMargin = 16;
QRect chatButtonGeometry(const QSize& page, const QSize& button);

// The room a scrolling list keeps free at its end, so that its last lines scroll out from
// under the chat button and nothing the button covers is needed: the height of the list's
// viewport that lies under the button, and a gap; 0 where the button lies beside the list.
// Both rectangles in one coordinate system.
inline constexpr int kChatButtonListGap = 8;
int chatButtonEndReserve(const QRect& viewport, const QRect& button);

// Gives every vertically scrolling area inside `body` that `button` (in `body`'s
// coordinates; empty: no button) covers that room at the end of its content, and takes it
// back from those it no longer covers.
void keepListsClearOfChatButton(QWidget* body, const QRect& button);
