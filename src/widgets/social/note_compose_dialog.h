#pragma once

#include "models/friend_models.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What "Send" closes the compose dialog with.
struct NoteDraft {
    QString toUserId;
    QString body; // trimmed, not empty
};

// Hands a note to the session: true when a connected session took it, false when it
// could not be sent now (nothing was sent).
using NoteSender = std::function<bool(const QString& toUserId, const QString& body)>;

// Who may be written to: the friends other than the user, in list order.
QList<FriendProfilePtr> noteCandidates(const QList<FriendProfilePtr>& friends,
                                       const std::optional<QString>& myUserId);

// The compose dialog: the recipient (a fixed line for a preselected friend, else a
// drop-down of the candidates), the body (at most 1000 characters as people see them) and Cancel / Send.
// Send with text closes with the draft after `onSend` took it; when `onSend` cannot
// hand it to a session the dialog stays open with what was typed and an error line.
class NoteComposeDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxBodyLength = 1000;

    struct Props {
        QList<FriendProfilePtr> candidates;
        FriendProfilePtr preselected; // may be null
        NoteSender onSend;
    };

    explicit NoteComposeDialog(Props props, QWidget* parent = nullptr);

    QString recipientId() const { return m_recipientId; }
    void setRecipientIndex(int index);
    const std::optional<QString>& error() const { return m_error; }

    QComboBox* recipientBox() const { return m_recipientBox; }
    QPlainTextEdit* bodyField() const { return m_body; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* sendButton() const { return m_send; }

    void send();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void limitBody();

    Props m_props;
    QString m_recipientId;
    std::optional<QString> m_error;
    QString m_bodyBefore; // the body before the latest edit
    QComboBox* m_recipientBox = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QLabel* m_counter = nullptr;
    ElidedLabel* m_errorLine = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_send = nullptr;
};

// Opens the dialog over the window of `context`. Without a preselected friend (a
// preselection of the user's own id counts as none) and without candidates, shows "You
// have no friends to send a note to." and opens nothing. Resumes with the sent draft,
// none when nothing was sent; "Note sent." is shown for a sent one.
QCoro::Task<std::optional<NoteDraft>> showNoteComposeDialog(QWidget* context, QList<FriendProfilePtr> friends,
                                                            std::optional<QString> myUserId,
                                                            NoteSender onSend,
                                                            FriendProfilePtr preselected = {});
