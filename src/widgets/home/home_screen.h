#pragma once

#include "services/account/signed_in_user.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class HomeControlsPanel;
class DragScrollArea;
class QVBoxLayout;
class TableBackground;

// What the home screen shows; the page fills it from its own fields and the session
// client on every build.
struct HomeScreenProps {
    SignedInUserPtr user;           // none: signed out (sign-in buttons, no public rooms)
    bool signingIn = false;         // a sign-in runs
    bool checkingSavedLogin = true; // the saved sign-in is being restored
    bool isConnecting = false;      // the session connects: room controls and Logout disabled
    QString errorMessage;           // the session's error line; empty: none
    int notesCount = 0;             // received notes
    int unreadCount = 0;            // unread received notes
    bool makePublic = true;         // a created room is public
    int maxPlayers = 5;             // seats of a created room, 2 to 5
    QString googleLogoUrl;          // configured; empty or not http(s): the letter G icon

    // The user compares by identity, as every record does.
    bool operator==(const HomeScreenProps&) const = default;
};

// What the home screen's controls ask of the page. The screen never sends anything.
struct HomeScreenCallbacks {
    std::function<void()> onShowRankings;
    std::function<void()> onShowSettings;
    std::function<void()> onGoogleSignIn;
    std::function<void()> onAppleSignIn;
    std::function<void()> onSignOut;
    // Only offered while the user has received notes.
    std::function<void()> onShowNotesInbox;
    // Enter Room with the field's text trimmed and in upper case; empty when only blanks
    // were typed (the page then shows homeEmptyRoomCodeText()).
    std::function<void(const QString& code)> onEnterRoom;
    std::function<void()> onCreateRoom;
    std::function<void(bool makePublic)> onMakePublicChanged;
    std::function<void(int maxPlayers)> onMaxPlayersChanged;
};

// The body of the main page while the user is in no room: over the table backdrop, the
// control column (title, sign-in or profile, room code, new-room choices, public rooms)
// and the two catalogue columns. Keeps the room-code text across rebuilds; everything
// else comes from the props. Texts follow the language in scope.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(HomeScreenCallbacks callbacks = {}, QWidget* parent = nullptr);
    ~HomeScreen() override;

    void setProps(const HomeScreenProps& props);
    QSize sizeHint() const override;
    const HomeScreenProps& props() const { return m_props; }
    void setCallbacks(HomeScreenCallbacks callbacks);

    // The room-code field's text (also filled by the page from rooms and invitations).
    QString roomCodeText() const;
    void setRoomCodeText(const QString& text);

    // Places filled by the page. Each returns the widget it held before, unparented and
    // owned by the caller again (nullptr when empty). The public rooms list is shown only
    // while a user is signed in.
    QWidget* setPublicRoomsSection(QWidget* section);
    QWidget* setAbilityColumn(QWidget* column);
    QWidget* setScoreColumn(QWidget* column);
    QWidget* publicRoomsSection() const { return m_publicRooms; }
    QWidget* abilityColumn() const { return m_abilityColumn; }
    QWidget* scoreColumn() const { return m_scoreColumn; }

    // The size factor, the control column's width and whether the columns are stacked, of
    // the last layout.
    double scale() const { return m_scale; }
    int controlColumnWidth() const;
    bool stacked() const;
    HomeControlsPanel* controls() const { return m_controls; }
    DragScrollArea* controlColumn() const { return m_columnScroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeColumns();
    QWidget* swapSlot(QPointer<QWidget>& held, QWidget* holder, QWidget* incoming);
    void relayout();
    // The widest line of the control column, at the screen's scale.
    double widestColumnLine() const;

    HomeScreenProps m_props;
    HomeScreenCallbacks m_callbacks;
    double m_scale = 1.0;
    double m_columnWidth = 0; // 0: the plain width
    bool m_stacked = false;
    bool m_relayoutQueued = false;
    QWidget* m_content;
    TableBackground* m_background;
    DragScrollArea* m_columnScroll;
    QVBoxLayout* m_columnLayout;
    HomeControlsPanel* m_controls;
    QWidget* m_publicRoomsHolder;
    QWidget* m_abilityHolder;
    QWidget* m_scoreHolder;
    QPointer<QWidget> m_publicRooms;
    QPointer<QWidget> m_abilityColumn;
    QPointer<QWidget> m_scoreColumn;
};
