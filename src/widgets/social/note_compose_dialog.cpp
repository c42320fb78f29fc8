/*
 * Builds the note compose dialog and the coroutine that opens it. showNoteComposeDialog filters
 * the recipients with noteCandidates, drops a preselection of the user's own id, and shows a
 * notice instead of a dialog when nobody is left. Otherwise it awaits a modal route around a
 * NoteComposeDialog. The dialog tracks the chosen recipient id and passes every body edit through
 * limitEdit, using m_bodyBefore as the previous text. send trims the body, hands it to onSend, and
 * either closes the route with a NoteDraft or stays open with an error line.
 */
#include "widgets/social/note_compose_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/social/grapheme_limit.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_formats.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Passes the four translations, in the order ko, en, ja, zh, to pickText with the app's current
// localizations.
QString t(const QString& ko, const QString& en, const QString& ja, const QString& zh)
{
    return pickText(AppLocalizations::of(), ko, en, ja, zh);
}

QString toLabel()
{
    return t(QStringLiteral("받는 사람"), QStringLiteral("To"), QStringLiteral("宛先"),
             QStringLiteral("收件人"));
}

} // namespace

// Null entries are dropped and the order is kept; with no myUserId every non-null friend stays.
// For example, [A, me, null, B] with myUserId me gives [A, B].
QList<FriendProfilePtr> noteCandidates(const QList<FriendProfilePtr>& friends,
                                       const std::optional<QString>& myUserId)
{
    QList<FriendProfilePtr> out;
    for (const FriendProfilePtr& f : friends) {
        if (f && (!myUserId || f->userId != *myUserId))
            out << f;
    }
    return out;
}

NoteComposeDialog::NoteComposeDialog(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(12);

    auto* title = new ElidedLabel(t(QStringLiteral("쪽지 쓰기"), QStringLiteral("Write a note"),
                                    QStringLiteral("メッセージを書く"), QStringLiteral("写留言")));
    title->setTextFont(appFont(18, 800));
    title->setColor(QColor::fromRgba(Palette::ink));
    layout->addWidget(title);

    // With a preselection there is no drop-down, so m_recipientBox stays null; setRecipientIndex
    // checks it before use.
    if (m_props.preselected) {
        m_recipientId = m_props.preselected->userId;
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* prefix = new QLabel(toLabel() + QStringLiteral(": "));
        prefix->setTextFormat(Qt::PlainText);
        prefix->setFont(appFont(14, 700));
        prefix->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(Palette::mutedText).name()));
        auto* name = new ElidedLabel(m_props.preselected->name);
        name->setTextFont(appFont(14, 700));
        name->setColor(QColor::fromRgba(Palette::ink));
        name->setMaxLines(1);
        row->addWidget(prefix);
        row->addWidget(name, 1);
        layout->addLayout(row);
    } else {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(toLabel());
        label->setTextFormat(Qt::PlainText);
        label->setFont(appFont(13, 700));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(Palette::mutedText).name()));
        m_recipientBox = new QComboBox;
        m_recipientBox->setFont(appFont(14));
        m_recipientBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_recipientBox->setMinimumContentsLength(12);
        for (const FriendProfilePtr& f : m_props.candidates)
            m_recipientBox->addItem(f->name); // item texts are never markup
        // The combo box selects its first item when it is filled, so the id starts on the first
        // candidate to match. With no candidates the id stays empty and send does nothing.
        if (!m_props.candidates.isEmpty())
            m_recipientId = m_props.candidates.first()->userId;
        // The combo box items were added in candidates order, so the activated index is also an
        // index into m_props.candidates.
        connect(m_recipientBox, &QComboBox::activated, this, [this](int index) { setRecipientIndex(index); });
        row->addWidget(label);
        row->addWidget(m_recipientBox, 1);
        layout->addLayout(row);
    }

    m_body = new QPlainTextEdit;
    m_body->setFont(appFont(14));
    m_body->setPlaceholderText(t(QStringLiteral("쪽지 내용을 입력하세요"), QStringLiteral("Type your note"),
                                 QStringLiteral("メッセージを入力してください"),
                                 QStringLiteral("请输入留言内容")));
    // Tab moves the focus on to the buttons instead of inserting a tab character.
    m_body->setTabChangesFocus(true);
    const int lineHeight = m_body->fontMetrics().lineSpacing();
    // The field is fixed at four lines of its font plus 18 pixels; longer text scrolls inside it.
    m_body->setFixedHeight(lineHeight * 4 + 18);
    m_body->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; color: %1;"
                       " border: 1px solid %2; border-radius: 10px; padding: 4px; }")
            .arg(QColor::fromRgba(Palette::ink).name(), QColor::fromRgba(Palette::tan).name()));
    // Every change, typed or pasted, goes through limitBody before the counter updates.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { limitBody(); });
    layout->addWidget(m_body);

    m_counter = new QLabel(noteBodyCounterText(0, kMaxBodyLength));
    m_counter->setObjectName(QStringLiteral("NoteBodyCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setFont(appFont(11));
    m_counter->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(Palette::mutedText).name()));
    layout->addWidget(m_counter, 0, Qt::AlignRight);

    m_errorLine = new ElidedLabel;
    m_errorLine->setTextFont(appFont(13, 600));
    m_errorLine->setColor(QColor::fromRgba(Palette::errorRed));
    m_errorLine->setMaxLines(3);
    m_errorLine->hide();
    layout->addWidget(m_errorLine);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = makeSocialTextButton(t(QStringLiteral("취소"), QStringLiteral("Cancel"),
                                      QStringLiteral("キャンセル"), QStringLiteral("取消")));
    m_send = makeSocialFilledButton(
        t(QStringLiteral("보내기"), QStringLiteral("Send"), QStringLiteral("送信"), QStringLiteral("发送")));
    connect(m_cancel, &QPushButton::clicked, this, [this] { dismissModalRoute(this); });
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_send);
    layout->addLayout(actions);

    m_body->setFocus();
}

// Out-of-range indices are ignored. The combo box is set only when it differs, and setCurrentIndex
// does not emit activated, so the call from the activated handler does not loop.
void NoteComposeDialog::setRecipientIndex(int index)
{
    if (index < 0 || index >= m_props.candidates.size())
        return;
    m_recipientId = m_props.candidates.at(index)->userId;
    if (m_recipientBox && m_recipientBox->currentIndex() != index)
        m_recipientBox->setCurrentIndex(index);
}

// Example with the limit of 1000: the field holds exactly 1000 characters and "ab" is pasted,
// making 1002. limitEdit refuses the edit, the text goes back to before, and the cursor moves back
// 2 to where the paste began.
void NoteComposeDialog::limitBody()
{
    const QString text = m_body->toPlainText();
    const LimitedEdit limited =
        limitEdit(m_bodyBefore, text, m_body->textCursor().position(), kMaxBodyLength);
    if (limited.text != text) {
        // setPlainText emits textChanged, which would run limitBody again on its own result.
        const QSignalBlocker block(m_body);
        m_body->setPlainText(limited.text);
        QTextCursor cursor = m_body->textCursor();
        cursor.setPosition(limited.cursor);
        m_body->setTextCursor(cursor);
    }
    // Updated even when nothing was cut, so the next edit is compared with what the field really
    // holds.
    m_bodyBefore = limited.text;
    // The counter counts characters as people see them, not UTF-16 code units.
    m_counter->setText(noteBodyCounterText(graphemeCount(limited.text), kMaxBodyLength));
}

void NoteComposeDialog::send()
{
    // Whitespace-only text trims to empty, so Send then does nothing and shows no error.
    const QString body = m_body->toPlainText().trimmed();
    if (body.isEmpty() || m_recipientId.isEmpty())
        return;
    // A missing onSend is treated like a refused one; the message is kept in m_error for error().
    if (!m_props.onSend || !m_props.onSend(m_recipientId, body)) {
        // Nothing reached a session: keep what was typed and say why.
        m_error = noteNotSentLine(AppLocalizations::of());
        m_errorLine->setText(*m_error);
        m_errorLine->show();
        return;
    }
    // This resolves the showModalRoute await in showNoteComposeDialog with the draft.
    closeModalRoute(this, NoteDraft{m_recipientId, body});
}

QSize NoteComposeDialog::sizeHint() const
{
    // The width is fixed at 420, and the height comes from the layout.
    return QSize(420, QWidget::sizeHint().height());
}

void NoteComposeDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCreamPanel(painter, QRectF(rect()), 22);
}

QCoro::Task<std::optional<NoteDraft>> showNoteComposeDialog(QWidget* context, QList<FriendProfilePtr> friends,
                                                            std::optional<QString> myUserId,
                                                            NoteSender onSend, FriendProfilePtr preselected)
{
    // The context can be destroyed while the dialog is open; the guarded pointer turns null then,
    // and the sent notice is skipped.
    QPointer<QWidget> owner(context);
    if (!owner)
        co_return std::nullopt;
    // A preselection of the user's own id is dropped, so the recipient comes from the drop-down
    // instead.
    if (preselected && myUserId && preselected->userId == *myUserId)
        preselected.reset();
    const QList<FriendProfilePtr> candidates = noteCandidates(friends, myUserId);
    if (!preselected && candidates.isEmpty()) {
        AppSnackBarOptions options;
        options.durationMs = 5000;
        AppSnackBar::show(context, noteNoFriendsNotice(AppLocalizations::of()), options);
        co_return std::nullopt;
    }
    NoteComposeDialog::Props props{candidates, preselected, std::move(onSend)};
    // Created without a parent and handed to showModalRoute with default options.
    auto* dialog = new NoteComposeDialog(std::move(props));
    const ModalRouteOptions options;
    // Cancel dismisses the route through dismissModalRoute, while send closes it with a NoteDraft.
    std::optional<NoteDraft> draft =
        co_await showModalRoute<NoteDraft>(context, static_cast<QWidget*>(dialog), options);
    // owner is checked again because the await may have outlived the context.
    if (draft && owner) {
        AppSnackBarOptions notice;
        notice.durationMs = 5000;
        AppSnackBar::show(owner, noteSentNotice(AppLocalizations::of()), notice);
    }
    co_return draft;
}
