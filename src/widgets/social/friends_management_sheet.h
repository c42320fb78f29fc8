#pragma once

#include "models/friend_models.h"
#include "widgets/social/keyed_column.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// What the friends sheet shows; the owner builds a new one on every change.
struct FriendsManagementSheetData {
    QList<FriendProfilePtr> friends;
    QList<FriendProfilePtr> incoming;
    QList<FriendProfilePtr> outgoing;
    bool canInvite = false; // the user is a player in a room
};

// The friends sheet: incoming requests (accept, reject), the friend list (invite while
// in a room, remove, a tap writes a note) and the sent requests (pending, cancel). It
// keeps no state: every action is a callback, and the lists change when the owner hands
// it new data. New data changes only the rows it concerns; the same lists again change
// nothing.
class FriendsManagementSheet : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onRefresh;
        std::function<void(const QString&)> onAccept;
        std::function<void(const QString&)> onReject;
        std::function<void(const QString&)> onCancel;
        std::function<void(const QString&)> onRemove;
        std::function<void(const QString&)> onInvite;
        std::function<void(const FriendProfilePtr&)> onComposeNote;
    };

    FriendsManagementSheet(FriendsManagementSheetData data, Callbacks callbacks, QWidget* parent = nullptr);

    void setData(FriendsManagementSheetData data);
    const FriendsManagementSheetData& data() const { return m_data; }

private:
    void apply();
    QWidget* makeHeader();
    QWidget* makeIncomingRow(const FriendProfilePtr& request);
    QWidget* makeFriendRow(const FriendProfilePtr& profile, bool canInvite);
    QWidget* makeOutgoingRow(const FriendProfilePtr& request);

    FriendsManagementSheetData m_data;
    Callbacks m_callbacks;
    QVBoxLayout* m_layout = nullptr;
    KeyedColumn m_column;
};

// The sections the sheet shows, in order, for the given lists.
enum class FriendsSection { Incoming, FriendList, NoFriendsText, Outgoing };
QList<FriendsSection> friendsSheetSections(const FriendsManagementSheetData& data);
