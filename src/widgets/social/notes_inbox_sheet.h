#pragma once

#include "models/friend_models.h"
#include "widgets/social/keyed_column.h"
#include "widgets/social/note_compose_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// What the inbox shows; the owner builds a new one on every change of the session.
struct NotesInboxData {
    QList<NotePtr> notes;
    QList<SentNotePtr> sentNotes;
    QList<FriendProfilePtr> friends;
    std::optional<QString> myUserId;
};

// The inbox: received and sent notes on two tabs, "Write a note", mark-read and delete.
// It changes nothing itself: every action is a callback, and the lists change only when
// the owner hands it new data (the selected tab survives that). New data changes only the
// rows it concerns.
class NotesInboxSheet : public QWidget {
    Q_OBJECT
public:
    enum Tab { Received = 0, Sent = 1 };

    struct Callbacks {
        std::function<void()> onRefresh;
        std::function<void(int)> onMarkRead;
        std::function<void()> onMarkAllRead;
        std::function<void(int)> onDelete;
        // Sends a written note; true when it could be handed to a connected session.
        NoteSender onSend;
    };

    NotesInboxSheet(NotesInboxData data, Callbacks callbacks, QWidget* parent = nullptr);

    void setData(NotesInboxData data);
    const NotesInboxData& data() const { return m_data; }

    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);

    // Whether the header shows "Mark all read" now.
    bool markAllReadShown() const;

    // "Write a note": the compose dialog over this sheet, then the notice of the outcome.
    QCoro::Task<> writeNote();

private:
    void apply();
    QWidget* makeHeader();
    QWidget* makeTabs();
    QWidget* makeWriteButton();
    QWidget* makeNoteRow(const NotePtr& note);

    NotesInboxData m_data;
    Callbacks m_callbacks;
    int m_selectedTab = Received;
    QVBoxLayout* m_layout = nullptr;
    KeyedColumn m_column;
};

// The header's "Mark all read" rule: only on the Received tab, only while some received
// note is unread.
bool notesMarkAllReadVisible(int selectedTab, const QList<NotePtr>& notes);
