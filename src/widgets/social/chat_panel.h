#pragma once

#include "l10n/app_localizations.h"
#include "logic/chat_lines.h"
#include "models/game_models.h"
#include "widgets/kit/animation_driver.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ChatBubbleDelegate;
class ChatMessagesModel;
class ChatParticipantsBar;
class ElidedLabel;
class QLineEdit;
class QListView;
class QPushButton;

// The six quick phrases of a language and the ten quick emoji, in their order.
QStringList quickChatPhrases(const AppLocalizations& l10n);
QStringList quickChatEmojis();
// The line under the chat when a message could not go out for want of a connection.
QString chatNotSentLine(const AppLocalizations& l10n);

// The chat of a room: the participants bar, the lines (a list model with a delegate; the
// empty text when there are none), the quick strip of emoji and phrases, and the input
// with its send button. Sent lines appear only when a later room state carries them.
class ChatPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxInput = 200;

    struct Props {
        RoomPtr room;
        std::optional<QString> myPlayerId;
        std::function<void(const QString&)> onSend;
        bool inGameDrawer = false;
        // Whether a message can go out now; none means always. A message that cannot is
        // kept in the input and the not-connected line shows.
        std::function<bool()> isConnected;
    };

    explicit ChatPanel(Props props, QWidget* parent = nullptr);

    // A new configuration: the lines follow; new, dropped or other lines scroll to the end.
    void setProps(Props props);

    // What the input and the quick strip do.
    void send(bool keepFocus = false);
    void sendQuick(const QString& phrase);
    void insertEmoji(const QString& emoji);
    void scrollToBottom();

    QLineEdit* input() const { return m_input; }
    QListView* list() const { return m_list; }
    ChatMessagesModel* model() const { return m_model; }
    ChatParticipantsBar* participants() const { return m_participants; }
    QString emptyText() const;
    // The not-connected line, empty while hidden.
    QString errorText() const;
    bool showsEmptyText() const;
    QList<QWidget*> phraseChips() const { return m_phraseChips; }
    QList<QWidget*> emojiButtons() const { return m_emojiButtons; }

    // Length of the scroll to the newest line.
    static constexpr int kScrollMs = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `scrollFollows`: a scroll to the end is asked for after this, if the lines changed.
    ChatLinesChange applyProps(bool scrollFollows);
    bool canSend() const;
    void showNotSent(bool shown);

    Props m_props;
    ChatParticipantsBar* m_participants = nullptr;
    QListView* m_list = nullptr;
    ChatMessagesModel* m_model = nullptr;
    ChatBubbleDelegate* m_delegate = nullptr;
    ElidedLabel* m_empty = nullptr;
    ElidedLabel* m_error = nullptr;
    QLineEdit* m_input = nullptr;
    class SocialIconButton* m_sendButton = nullptr;
    QList<QWidget*> m_phraseChips;
    QList<QWidget*> m_emojiButtons;
    AnimationDriver::Id m_scroll = 0;
    // The list shows its last row.
    bool m_atEnd = true;
    // Lines came or went and the scroll to the end has not started yet: the list waits
    // where it is instead of jumping to its new end.
    bool m_scrollDue = false;
};
