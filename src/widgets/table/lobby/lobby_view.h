#pragma once
// The room's lobby: the seats with their roles, points, start rolls and microphones, the
// host's controls, the session's message line and the invitation, in a side column beside
// the two catalogue columns. Every action leaves through a callback; the view never sends
// anything itself.

#include "models/friend_models.h"
#include "models/game_models.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class VoiceController;
class QBoxLayout;
class QScrollArea;
class LobbyPanel;

struct LobbyViewProps {
    RoomPtr room = {};
    PlayerPtr me = {}; // my seat; none when I have none
    bool isSpectator = false;
    VoiceController* voiceController = nullptr; // none: no voice buttons or marks
    std::optional<QString> myUserId = {};       // none: signed out
    std::function<FriendRelation(const QString& userId)> friendRelationFor = {};
    std::optional<int> myPoints = {}; // on my seat when the seat carries none
    std::optional<QString> errorMessage = {};
    std::optional<QString> infoMessage = {};
    double scale = 1.0; // the table's size factor
    // How far down from the lobby's top a control over it (the table's back button) reaches
    // at the side column's corner; 0: none.
    double topClearance = 0;
    // The game web site the invitation links to; empty: the configured one.
    QUrl websiteUrl = {};

    // Views the host fills in (none: left out). The lobby shows a given view in its place (as
    // its child: a view still shown when the lobby goes goes with it) and, when it is no
    // longer given, hands it back to the parent it had when it was given (none: without a
    // parent); one whose parent went in the meantime is deleted.
    QWidget* publicRoomsSection = nullptr; // under the lobby panel in the side column
    QWidget* abilityColumn = nullptr;      // the catalogue's two columns beside it
    QWidget* scoreColumn = nullptr;

    std::function<void()> onShowRankings = {};
    std::function<void()> onShowSettings = {};                    // none: no settings button
    std::function<void(const QString& difficulty)> onAddBot = {}; // "normal" or "advanced"
    std::function<void()> onStartGame = {};
    std::function<void()> onLeaveRoom = {};
    std::function<void(const QString& playerId)> onKickPlayer = {};
    std::function<void(const QString& userId, FriendRelation relation)> onFriendAction = {};
    std::function<void(const QString& userId, const QString& name, const std::optional<QString>& photoUrl)>
        onComposeNote = {};
    // The notice after a share (the invitation went to the clipboard); none: the window's
    // snackbar.
    std::function<void(const QString& message)> onNotice = {};
};

class LobbyView : public QWidget {
    Q_OBJECT
public:
    explicit LobbyView(LobbyViewProps props = {}, QWidget* parent = nullptr);
    ~LobbyView() override;

    void setProps(LobbyViewProps props);
    const LobbyViewProps& props() const { return m_props; }

    // The invitation text for the room now shown, or none when the room code cannot go into
    // a link (then there is no Share button either).
    std::optional<QString> invitationText() const;
    // Puts the invitation on the clipboard and raises the notice; false when there is none.
    bool shareInvite();

    LobbyPanel* panel() const { return m_panel; }

    QScrollArea* sideColumn() const { return m_side; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A host's view in one of the lobby's places, and where it goes back to.
    struct HeldView {
        QPointer<QWidget> view;
        QPointer<QWidget> owner;
        bool hadOwner = false;
    };
    // Shows `given` at `index` of `layout` (-1: at its end) in place of the view held there.
    void placeSlot(HeldView& held, QWidget* given, QBoxLayout* layout, int index);
    void layoutColumns();
    // How tall the side column's content is at `width`.
    int sideContentHeight(int width) const;

    LobbyViewProps m_props;
    QScrollArea* m_side = nullptr;
    QWidget* m_sideContent = nullptr;
    bool m_layoutQueued = false;
    LobbyPanel* m_panel = nullptr;
    QWidget* m_abilityHost = nullptr;
    QWidget* m_scoreHost = nullptr;
    HeldView m_publicRooms;
    HeldView m_ability;
    HeldView m_score;
    QPointer<VoiceController> m_voice; // the controller followed (none once it is gone)
    // A drag with the mouse scrolls the side column (a press on a button stays a press).
    std::optional<QPointF> m_dragStart;
    int m_dragStartValue = 0;
    bool m_dragging = false;
};
