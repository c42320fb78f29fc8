#pragma once
// The small controls a lobby seat and the lobby panel carry: the seat's avatar with its
// ready badge, first-player marker and note mark, the friend button, and the start button.

#include "models/friend_models.h"
#include "models/game_models.h"
#include "widgets/table/lobby/lobby_button.h"

#include <QWidget>

#include <functional>

class LobbyPlayerAvatar : public QWidget {
    Q_OBJECT
public:
    struct Props {
        PlayerPtr player = {};
        bool isFirstPlayer = false;
        double scale = 1.0;
        std::function<void()> onTap = {}; // none: the avatar ignores taps and has no note mark
    };

    explicit LobbyPlayerAvatar(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }
    // The icon drawn in place of a photo (0 while a photo is drawn).
    char16_t fallbackIcon() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Props m_props;
};

// The friend button's look per relation: icon, colour, and whether it can be pressed.
struct FriendButtonLook {
    char16_t icon;
    QColor color;
    bool pressable;
    QString tooltip;
};
FriendButtonLook friendButtonLook(FriendRelation relation);

// A plain icon button for the relation; pressing it runs `onPressed` (never for a friend).
class LobbyFriendButton : public LobbyButton {
    Q_OBJECT
public:
    LobbyFriendButton(double scale, FriendRelation relation, std::function<void()> onPressed,
                      QWidget* parent = nullptr);
    void apply(double scale, FriendRelation relation, std::function<void()> onPressed);
    FriendRelation relation() const { return m_relation; }

private:
    FriendRelation m_relation = FriendRelation::None;
};

// The host's start button: dark fill, play icon and label; disabled unless `enabled`.
class StartGameButton : public LobbyButton {
    Q_OBJECT
public:
    explicit StartGameButton(QWidget* parent = nullptr);
    void apply(bool enabled, const QString& label, std::function<void()> onPressed, double scale);
};
