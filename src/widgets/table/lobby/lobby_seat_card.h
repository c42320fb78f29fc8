#pragma once
// One seat of the lobby: avatar, name with the microphone mark, role and points, the start
// roll (or "Waiting"), the friend button, and the host's kick icon at the top right corner.

#include "models/game_models.h"
#include "widgets/table/lobby/lobby_rules.h"
#include "widgets/voice/voice_view_rules.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class LobbyButton;
class LobbyChip;
class LobbyFriendButton;
class LobbyPlayerAvatar;
class VoiceMicIndicator;

class LobbySeatCard : public QWidget {
    Q_OBJECT
public:
    struct Props {
        PlayerPtr player = {};
        lobby_rules::SeatCard card = {};
        voice_views::MicMark mic = voice_views::opponentMark(false, false);
        double scale = 1.0;
        std::function<void()> onNote = {};   // used when card.noteAction
        std::function<void()> onFriend = {}; // used when card.friendButton
        std::function<void()> onKick = {};   // used when card.kick
    };

    explicit LobbySeatCard(QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    // What the card shows, for tests.
    QString nameText() const;
    QString roleText() const;
    QString pointsText() const;   // "" without a chip
    QString trailingText() const; // the roll, or "Waiting"
    LobbyPlayerAvatar* avatar() const { return m_avatar; }
    LobbyFriendButton* friendButton() const { return m_friend; }
    LobbyButton* kickButton() const { return m_kick; }
    VoiceMicIndicator* micIndicator() const { return m_mic; }
    // The painted card inside the view (the kick icon sits over its corner).
    QRectF cardRect() const;
    // The points chip stands under the role (the card is too narrow for both on one line).
    bool pointsBelowRole() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeKick();
    void placePointsChip();

    Props m_props;
    LobbyPlayerAvatar* m_avatar = nullptr;
    ElidedLabel* m_name = nullptr;
    VoiceMicIndicator* m_mic = nullptr;
    ElidedLabel* m_role = nullptr;
    LobbyChip* m_points = nullptr;
    ElidedLabel* m_trailing = nullptr;
    QWidget* m_dice = nullptr;
    LobbyFriendButton* m_friend = nullptr;
    LobbyButton* m_kick = nullptr;
    class QBoxLayout* m_row = nullptr;
    class QBoxLayout* m_texts = nullptr;
    class QBoxLayout* m_roleRow = nullptr;
};

// A small rounded chip with one line of text (the points).
class LobbyChip : public QWidget {
    Q_OBJECT
public:
    explicit LobbyChip(QWidget* parent = nullptr);
    void setText(const QString& text, double scale);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_scale = 1.0;
};
