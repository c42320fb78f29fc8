/*
 * Builds the chat column: a participants bar, a message list whose rows come from
 * ChatMessagesModel and are painted by ChatBubbleDelegate, an empty-state label shown in the
 * list's place when there are no lines, strips of quick emoji and phrases, a not-sent line, and
 * the input row. New props go through applyProps, which hands the room's lines to the model;
 * setProps then queues an eased scroll to the end when the lines changed. The scroll bar's signals
 * keep m_atEnd and pin a list that showed its end to its end, except while an eased scroll is due
 * or running. Both sends check canSend first: a failed send shows the not-sent line, and typed
 * text stays in the field.
 */
#include "widgets/social/chat_panel.h"

#include "widgets/kit/choice_chip.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/relayout_request.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/kit/sideways_row.h"
#include "widgets/social/chat_messages_model.h"
#include "widgets/social/chat_participants.h"
#include "widgets/social/quick_emoji_button.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kStripRowHeight = 38;

// Both quick strips share this height, margins, spacing and colours; the object name is what tells
// the emoji row from the phrase row.
SidewaysRow* sidewaysStrip(const QList<QWidget*>& items, const QString& name)
{
    auto* row = new SidewaysRow(items, {.height = kStripRowHeight,
                                        .margins = QMargins(8, 2, 8, 2),
                                        .spacing = 6,
                                        .background = QColor::fromRgba(Palette::chatDrawer),
                                        .hint = QColor::fromRgba(Palette::chatMuted)});
    row->setObjectName(name);
    return row;
}

} // namespace

QStringList quickChatPhrases(const AppLocalizations& l10n)
{
    // English breaks out of the switch, so it shares the final return with any language not
    // listed.
    switch (l10n.language()) {
    case AppLanguage::Korean:
        return {QStringLiteral("안녕하세요?"), QStringLiteral("고고고!"),   QStringLiteral("감사합니다."),
                QStringLiteral("좋아요!"),     QStringLiteral("한 판 더!"), QStringLiteral("잘했어요!")};
    case AppLanguage::Japanese:
        return {QStringLiteral("こんにちは！"), QStringLiteral("レッツゴー！"),
                QStringLiteral("ありがとう！"), QStringLiteral("いいね！"),
                QStringLiteral("もう一回！"),   QStringLiteral("お見事！")};
    case AppLanguage::Chinese:
        return {QStringLiteral("你好！"), QStringLiteral("开始吧！"),   QStringLiteral("谢谢！"),
                QStringLiteral("不错！"), QStringLiteral("再来一局！"), QStringLiteral("打得好！")};
    case AppLanguage::English:
        break;
    }
    return {QStringLiteral("Hello!"), QStringLiteral("Let's go!"), QStringLiteral("Thank you!"),
            QStringLiteral("Nice!"),  QStringLiteral("One more!"), QStringLiteral("Well played!")};
}

QStringList quickChatEmojis()
{
    // The heart is U+2764 followed by variation selector U+FE0F, which asks for the emoji form of
    // the character rather than the text form.
    return {QStringLiteral("👍"),
            QStringLiteral("😂"),
            QStringLiteral("🎉"),
            QStringLiteral("🔥"),
            QStringLiteral("😢"),
            QStringLiteral("😮"),
            QString::fromUtf16(u"\u2764\uFE0F"),
            QStringLiteral("👏"),
            QStringLiteral("🤔"),
            QStringLiteral("😎")};
}

QString chatNotSentLine(const AppLocalizations& l10n)
{
    return pickText(l10n, QStringLiteral("서버에 연결되어 있지 않아 메시지를 보내지 못했습니다."),
                    QStringLiteral("Not connected to the server. The message was not sent."),
                    QStringLiteral("サーバーに接続されていないため、メッセージを送信できませんでした。"),
                    QStringLiteral("未连接到服务器，消息未发送。"));
}

ChatPanel::ChatPanel(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props))
{
    setObjectName(QStringLiteral("ChatPanel"));
    const AppLocalizations& l10n = AppLocalizations::of();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);

    m_participants = new ChatParticipantsBar;
    layout->addWidget(m_participants);

    m_model = new ChatMessagesModel(this);
    m_delegate = new ChatBubbleDelegate(this);
    m_list = new QListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // No selection and no focus, so tapping a bubble neither highlights it nor takes focus from
    // the input field.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // Per-pixel scrolling, since bubbles differ in height and per-item steps would jump by whole
    // rows.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust lays the rows out again when the view is resized, which matters because lineFor wraps
    // each bubble to the row's width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    applyThinScrollBar(m_list->verticalScrollBar(), QColor::fromRgba(Palette::scrollThumbOnDark));
    layout->addWidget(m_list, 1);
    // Rows are sized by a guess until they are painted, so the list grows or shrinks a
    // little as lines come into view: a list that showed its end keeps showing it. Rows a
    // new state brought are left to the scroll that follows it, which eases there.
    QScrollBar* bar = m_list->verticalScrollBar();
    // At the end means value equals maximum; for example, a maximum of 500 with the value at 500
    // sets m_atEnd.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_atEnd = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        // If the maximum grows from 500 to 540 while at the end, the value jumps to 540. This is
        // skipped while a scroll is due or running, so that scroll's easing is not cut short.
        if (m_atEnd && !m_scrollDue && !AnimationDriver::instance().isRunning(m_scroll))
            bar->setValue(maximum);
    });

    m_empty = new ElidedLabel(emptyText());
    m_empty->setTextFont(appFont(14, 500));
    m_empty->setColor(QColor::fromRgba(Palette::chatMuted));
    m_empty->setMaxLines(0);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);

    for (const QString& emoji : quickChatEmojis()) {
        auto* button = new QuickEmojiButton(emoji);
        // Each button keeps its own emoji by value; an emoji goes into the field, while a phrase
        // chip sends at once.
        connect(button, &QAbstractButton::clicked, this, [this, emoji] { insertEmoji(emoji); });
        m_emojiButtons << button;
    }
    layout->addWidget(sidewaysStrip(m_emojiButtons, QStringLiteral("chatEmojiRow")));
    const QStringList phrases = quickChatPhrases(l10n);
    for (const QString& phrase : phrases) {
        auto* chip = new ChoiceChip(phrase);
        chip->setChipHeight(32);
        connect(chip, &QAbstractButton::clicked, this, [this, phrase] { sendQuick(phrase); });
        m_phraseChips << chip;
    }
    if (!phrases.isEmpty())
        layout->addWidget(sidewaysStrip(m_phraseChips, QStringLiteral("chatPhraseRow")));

    m_error = new ElidedLabel(QString());
    m_error->setObjectName(QStringLiteral("chatNotSent"));
    m_error->setTextFont(appFont(12, 600));
    m_error->setColor(QColor::fromRgba(Palette::chatErrorText));
    m_error->setMaxLines(2);
    // Hidden until a send fails; errorText reports an empty string while the line is hidden.
    m_error->hide();
    auto* errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(14, 0, 14, 0);
    errorRow->addWidget(m_error);
    layout->addLayout(errorRow);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(8, 2, 8, 0);
    inputRow->setSpacing(8);
    m_input = new QLineEdit;
    // The same cap is passed to the emoji insertion, so a tapped emoji cannot push the text past
    // it either.
    m_input->setMaxLength(kMaxInput);
    m_input->setPlaceholderText(
        pickText(l10n, QStringLiteral("메시지 입력..."), QStringLiteral("Type a message..."),
                 QStringLiteral("メッセージを入力..."), QStringLiteral("输入消息...")));
    m_input->setFont(appFont(14));
    m_input->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; color: %1; border: 1px solid "
                       "%2; border-radius: 18px; padding: 7px 14px; }")
            .arg(QColor::fromRgba(Palette::ink).name(), QColor::fromRgba(Palette::tan).name()));
    inputRow->addWidget(m_input, 1);
    m_sendButton = new SocialIconButton(SocialIcon::send, QString(), Qt::white);
    m_sendButton->setDisc(QColor::fromRgba(Palette::green));
    inputRow->addWidget(m_sendButton);
    layout->addLayout(inputRow);
    // The filter only records the field's first focus, which insertEmoji uses to decide whether
    // the cursor position was chosen by the user.
    m_input->installEventFilter(this);
    // Return keeps the focus in the field for the next line; the send button leaves the focus
    // where it is.
    connect(m_input, &QLineEdit::returnPressed, this, [this] { send(true); });
    connect(m_sendButton, &QAbstractButton::clicked, this, [this] { send(false); });

    // The first fill leaves m_scrollDue false, so pinning works from the start. The first scroll
    // waits a turn of the event loop, because scrollToBottom does nothing while the list is not
    // yet visible.
    applyProps(false);
    QTimer::singleShot(0, this, [this] { scrollToBottom(); });
}

QString ChatPanel::emptyText() const
{
    const AppLocalizations& l10n = AppLocalizations::of();
    if (m_props.inGameDrawer)
        return pickText(l10n, QStringLiteral("아직 메시지가 없습니다.\n게임방에서는 친구들과 대화해 보세요!"),
                        QStringLiteral("No messages yet.\nChat with friends during the game!"),
                        QStringLiteral("まだメッセージがありません。\nゲーム中に友達と話しましょう！"),
                        QStringLiteral("还没有消息。\n在游戏中和朋友聊聊吧！"));
    return pickText(l10n, QStringLiteral("아직 메시지가 없습니다.\n대기실의 친구들과 대화해 보세요!"),
                    QStringLiteral("No messages yet.\nChat with friends in the lobby!"),
                    QStringLiteral("まだメッセージがありません。\nロビーの友達と話しましょう！"),
                    QStringLiteral("还没有消息。\n来和大厅里的朋友聊聊吧！"));
}

bool ChatPanel::showsEmptyText() const
{
    // isHidden reads the label's own flag, so the answer holds even before the panel itself is
    // shown.
    return !m_empty->isHidden();
}

void ChatPanel::setProps(Props props)
{
    m_props = std::move(props);
    // A full chat keeps its length while lines come and go, so what moved is asked of the
    // lines; the same lines leave the list where the user left it.
    const ChatLinesChange change = applyProps(true);
    // Deferred to the next turn of the event loop, so the scroll starts after the model's rows
    // have been placed and the current event is finished.
    if (!change.unchanged())
        QTimer::singleShot(0, this, [this] { scrollToBottom(); });
}

ChatLinesChange ChatPanel::applyProps(bool scrollFollows)
{
    // A null room is treated as an empty chat.
    const QList<ChatMessagePtr> lines = m_props.room ? m_props.room->chat : QList<ChatMessagePtr>{};
    const ChatLinesChange change = m_model->setMessages(lines, m_props.myPlayerId);
    if (!change.unchanged()) {
        // Placed now, so the paint after this state shows them; the list stays where it was
        // until the scroll eases it to the end.
        m_scrollDue = scrollFollows;
        placeRowsNow(m_list);
    }
    m_participants->setRoom(m_props.room, m_props.myPlayerId);
    // The delegate uses this width only for rows measured or painted outside a view.
    m_delegate->setWindowWidth(window() ? window()->width() : width());
    m_empty->setText(emptyText());
    // Exactly one of the empty label and the list is shown at any time.
    m_empty->setVisible(lines.isEmpty());
    m_list->setVisible(!lines.isEmpty());
    return change;
}

QString ChatPanel::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

bool ChatPanel::canSend() const
{
    // With no connection callback, sending is always allowed.
    return !m_props.isConnected || m_props.isConnected();
}

void ChatPanel::showNotSent(bool shown)
{
    if (shown)
        m_error->setText(chatNotSentLine(AppLocalizations::of()));
    m_error->setVisible(shown);
}

void ChatPanel::send(bool keepFocus)
{
    const QString text = m_input->text().trimmed();
    // Text that is empty after trimming does nothing, not even showing the not-sent line.
    if (text.isEmpty())
        return;
    // What could not go out stays where the user typed it, to be sent again.
    const bool sent = canSend();
    // A successful send also hides a not-sent line left from an earlier attempt.
    showNotSent(!sent);
    if (sent) {
        if (m_props.onSend)
            m_props.onSend(text);
        m_input->clear();
    }
    if (keepFocus)
        m_input->setFocus();
}

void ChatPanel::sendQuick(const QString& phrase)
{
    // A quick phrase never touches the field, so text the user is typing survives the send.
    const QString text = phrase.trimmed();
    if (text.isEmpty())
        return;
    const bool sent = canSend();
    showNotSent(!sent);
    if (sent && m_props.onSend)
        m_props.onSend(text);
}

void ChatPanel::insertEmoji(const QString& emoji)
{
    int start = -1;
    int end = -1;
    // A field that never had the focus has no cursor the user chose: the emoji goes last.
    if (m_input->property("hadFocus").toBool() || m_input->hasFocus()) {
        if (m_input->hasSelectedText()) {
            start = m_input->selectionStart();
            // The end of the selection is its start plus its length; for example, "hello" with
            // "ell" selected gives start 1 and end 4.
            end = start + int(m_input->selectedText().size());
        } else {
            start = end = m_input->cursorPosition();
        }
    }
    // The global scope operator calls the free function of the same name rather than this member.
    // A start and end of -1 mean no cursor was chosen.
    const EmojiInsertion next = ::insertEmoji(m_input->text(), start, end, emoji, kMaxInput);
    m_input->setText(next.text);
    m_input->setCursorPosition(next.cursor);
}

bool ChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The property is set on the first focus and never cleared. The event is passed on, not
    // consumed.
    if (watched == m_input && event->type() == QEvent::FocusIn)
        m_input->setProperty("hadFocus", true);
    return QWidget::eventFilter(watched, event);
}

void ChatPanel::scrollToBottom()
{
    // An empty chat or a hidden panel has nothing to scroll; clearing m_scrollDue lets the
    // rangeChanged handler pin the list again.
    if (!m_list->isVisible()) {
        m_scrollDue = false;
        return;
    }
    QScrollBar* bar = m_list->verticalScrollBar();
    AnimationDriver& driver = AnimationDriver::instance();
    // A scroll still running is stopped so that two animations never drive the bar at once; `from`
    // is then wherever that scroll had reached.
    driver.stop(m_scroll);
    const int from = bar->value();
    // Rows that came or went are laid out when the view next paints; the list's own jump
    // to its end runs that layout first, so the end is where the new rows put it.
    m_list->scrollToBottom();
    // Puts the value back after the jump, so the ease starts from where the user saw the list.
    bar->setValue(from);
    Animation scroll;
    scroll.duration = AnimationDuration::plain(kScrollMs);
    scroll.easing = QEasingCurve(QEasingCurve::OutCubic);
    // The end moves while the rows it passes are laid out: each frame aims at where it is.
    scroll.onFrame = [this, from](double v) {
        QScrollBar* bar = m_list->verticalScrollBar();
        // For example, with from at 200 and a maximum of 600, v = 0.5 gives 400; if the maximum
        // grows to 640 by v = 0.6, that frame gives 464.
        bar->setValue(int(from + (bar->maximum() - from) * v));
    };
    scroll.onEnd = [this] {
        // Zero marks that no scroll is running; the last frame then snaps to the final maximum in
        // case it moved after the last frame.
        m_scroll = 0;
        m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->maximum());
    };
    m_scroll = driver.start(this, std::move(scroll));
    // Once the animation has started, it is the running scroll, rather than m_scrollDue, that
    // keeps the rangeChanged handler from pinning.
    m_scrollDue = false;
}
