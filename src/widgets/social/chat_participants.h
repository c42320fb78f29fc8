#pragma once

#include "models/game_models.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class AvatarView;

// One person of the room in the chat's participants bar: avatar (the photo, else the
// first character of the name unchanged, "?" for none), the name, one tag (bot, then
// watching, then host) and, offline, a crossed-out wireless glyph with the chip at 55 %.
class ChatParticipantChip : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString name;
        std::optional<QString> photoUrl;
        bool isMe = false;
        bool isHost = false;
        bool isBot = false;
        bool online = true;
        bool isSpectator = false;
        QString hostLabel;
        QString botLabel;
        QString watchLabel;
    };
    explicit ChatParticipantChip(Props props, QWidget* parent = nullptr);

    const Props& props() const { return m_props; }
    // The tag shown, or "".
    QString tag() const;
    double shownOpacity() const { return m_props.online ? 1.0 : 0.55; }
    AvatarView* avatar() const { return m_avatar; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Measuring a name shapes it, and each colour emoji in it is decoded again every time:
    // the name is measured once per font, and elided once per font and room.
    struct NameFit {
        QFont font;
        double width = -1;
        double room = -1;
        QString shown;
        double shownWidth = 0;
    };
    const NameFit& nameFit(const QFont& font, double room = -1) const;

    Props m_props;
    AvatarView* m_avatar = nullptr;
    mutable NameFit m_fit;
};

// The tag rule of a chip: bot, else watching, else host, else none.
QString participantTag(const ChatParticipantChip::Props& props);

// The seats and spectators above the chat: a header with the number of seats and their
// chips in a sideways row, then, with spectators, a second header and row. Hidden when
// the room has neither. A room that changes none of the chips changes nothing.
class ChatParticipantsBar : public QWidget {
    Q_OBJECT
public:
    explicit ChatParticipantsBar(QWidget* parent = nullptr);
    void setRoom(const RoomPtr& room, const std::optional<QString>& myPlayerId);

    QList<ChatParticipantChip*> playerChips() const { return m_players; }
    QList<ChatParticipantChip*> spectatorChips() const { return m_spectators; }
    QString playersHeader() const;
    QString spectatorsHeader() const;

private:
    class QVBoxLayout* m_layout;
    QList<ChatParticipantChip*> m_players;
    QList<ChatParticipantChip*> m_spectators;
    class ElidedLabel* m_playersHeader = nullptr;
    class ElidedLabel* m_spectatorsHeader = nullptr;
    bool m_built = false;
};
