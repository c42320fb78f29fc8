/*
 * Builds the notes inbox sheet and its pieces. NotesInboxSheet holds the data and callbacks.
 * apply() turns them into keyed entries, each with a key, a content list and a factory, and hands
 * them to a KeyedColumn. setData and setSelectedTab both end in apply. Clicks on InboxTabs come
 * back through setSelectedTab, which also starts the tab fade. Row and header buttons only call
 * the callbacks, and the lists shown change only through new data.
 */
#include "widgets/social/notes_inbox_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"
#include "widgets/social/social_person_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Colours are resolved from the palette once, when the file's statics are initialized.
const QColor kText = QColor::fromRgba(Palette::ink);
const QColor kMuted = QColor::fromRgba(Palette::mutedText);
const QColor kGreen = QColor::fromRgba(Palette::green);
const QColor kBrown = QColor::fromRgba(Palette::brown);

// Shorthand for pickText with the current AppLocalizations, so code inside lambdas needs no l10n
// in scope.
QString t(const QString& ko, const QString& en, const QString& ja, const QString& zh)
{
    return pickText(AppLocalizations::of(), ko, en, ja, zh);
}

// The two-segment Received / Sent switch; the colours cross-fade in 150 ms.
class InboxTabs : public QWidget {
public:
    // m_position starts at the selected index, so the first paint shows no fade.
    InboxTabs(int selected, QString received, QString sent, std::function<void(int)> onChanged)
        : m_selected(selected), m_labels{std::move(received), std::move(sent)},
          m_onChanged(std::move(onChanged)), m_position(selected)
    {
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("inboxTabs"));
    }

    void select(int index)
    {
        // Selecting the current tab again starts no animation.
        if (index == m_selected)
            return;
        // The fade starts from the drawn position rather than the old index. A switch made
        // mid-fade continues from where it is: at position 0.4, choosing 0 fades from 0.4 to 0.
        const double from = m_position;
        const double to = index;
        m_selected = index;
        Animation fade;
        fade.duration = AnimationDuration::plain(150);
        // At v 0 the position is `from` and at v 1 it is `to`, moving linearly between them and
        // repainting each frame.
        fade.onFrame = [this, from, to](double v) {
            m_position = from + (to - from) * v;
            update();
        };
        AnimationDriver::instance().start(this, std::move(fade));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle frame;
        frame.fill = QColor::fromRgba(Palette::sand);
        // A radius of half the height rounds the ends into a pill.
        frame.radius = height() / 2.0;
        paintPanel(painter, QRectF(rect()), frame);
        const double half = width() / 2.0;
        for (int i = 0; i < 2; ++i) {
            // 1 for the selected segment, 0 for the other, in between while fading.
            const double weight = 1.0 - std::min(1.0, std::abs(m_position - i));
            // Each segment is inset 3 px inside its half. At 300×40 the segments are (3, 3, 144,
            // 34) and (153, 3, 144, 34).
            const QRectF segment(i * half + 3, 3, half - 6, height() - 6);
            // A segment at weight 0 gets no fill. Halfway through a fade, both segments are
            // half-opaque green.
            if (weight > 0) {
                PanelStyle style;
                QColor green = kGreen;
                green.setAlphaF(weight);
                style.fill = green;
                style.radius = segment.height() / 2.0;
                paintPanel(painter, segment, style);
            }
            const QColor plain = kText;
            // Each channel moves from kText toward 255 by the weight, as plain + (255 - plain) *
            // weight. Weight 1 gives white text on the green pill.
            QColor label(int(plain.red() + (255 - plain.red()) * weight),
                         int(plain.green() + (255 - plain.green()) * weight),
                         int(plain.blue() + (255 - plain.blue()) * weight));
            painter.setPen(label);
            painter.setFont(appFont(14, 700));
            painter.drawText(segment, Qt::AlignCenter, m_labels[i]);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Clicks left of the middle pick Received (0), otherwise Sent (1). Only the callback runs;
        // the fade starts when the owner calls select back.
        const int index = event->position().x() < width() / 2.0 ? 0 : 1;
        if (m_onChanged)
            m_onChanged(index);
    }

private:
    // m_selected is the target index; m_position is the drawn position, which is fractional while
    // fading.
    int m_selected;
    QString m_labels[2];
    std::function<void(int)> m_onChanged;
    double m_position;
};

// The "Read" / "Unread" pill under a sent note.
QWidget* readStatusBadge(bool isRead)
{
    auto* pill = new QWidget;
    pill->setObjectName(isRead ? QStringLiteral("readBadge") : QStringLiteral("unreadBadge"));
    const QColor fg = isRead ? QColor::fromRgba(Palette::onlineGreen) : kMuted;
    const QColor bg = isRead ? QColor::fromRgba(Palette::noteReadFill) : QColor::fromRgba(Palette::sand);
    // The style sheet is scoped to the object name so it colours only the pill.
    // WA_StyledBackground is needed for a plain QWidget to paint that background.
    pill->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 10px; }").arg(pill->objectName(), bg.name()));
    pill->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(8, 2, 10, 2);
    layout->setSpacing(4);
    layout->addWidget(new SocialGlyph(isRead ? SocialIcon::doneAll : SocialIcon::schedule, fg, 14));
    layout->addWidget(textLine(noteReadBadgeText(AppLocalizations::of(), isRead), 11, 700, fg));
    return pill;
}

// Name (with the unread dot) and time on one line, the body under it.
QWidget* noteContent(const QString& prefix, const QString& name, bool unread, const QString& time,
                     const QString& body, QWidget* below)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    if (unread) {
        auto* dot = new QWidget;
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setFixedSize(8, 8);
        dot->setAttribute(Qt::WA_StyledBackground);
        dot->setStyleSheet(QStringLiteral("#unreadDot { background: %1; border-radius: 4px; }")
                               .arg(QColor::fromRgba(Palette::alertRed).name()));
        line->addWidget(dot, 0, Qt::AlignVCenter);
    }
    if (!prefix.isEmpty()) {
        line->addWidget(textLine(prefix + QStringLiteral(": "), 12, 700, kMuted));
        // Spacing applies to the whole line, so with a prefix "To: " sits right against the name.
        line->setSpacing(0);
    }
    auto* nameLabel = textLine(name, 14, unread ? 800 : 700, kText);
    nameLabel->setObjectName(QStringLiteral("noteName"));
    // The name takes the stretch, so the time keeps its natural width at the end of the line.
    line->addWidget(nameLabel, 1);
    auto* timeLabel = textLine(time, 11, 400, kMuted);
    timeLabel->setObjectName(QStringLiteral("noteTime"));
    line->addWidget(timeLabel);
    column->addLayout(line);
    auto* bodyLabel = textLine(body, 14, 400, kText, 0);
    bodyLabel->setObjectName(QStringLiteral("noteBody"));
    column->addWidget(bodyLabel);
    // The sent tab uses this slot for the read badge, placed left-aligned under the body.
    if (below)
        column->addWidget(below, 0, Qt::AlignLeft);
    return content;
}

} // namespace

bool notesMarkAllReadVisible(int selectedTab, const QList<NotePtr>& notes)
{
    // Any non-null unread note shows the button. Null entries are skipped, and an empty list hides
    // it.
    if (selectedTab != NotesInboxSheet::Received)
        return false;
    for (const NotePtr& n : notes) {
        if (n && !n->isRead)
            return true;
    }
    return false;
}

// m_layout is declared before m_column, so it exists when m_column is built from it. apply runs at
// once, so the sheet is complete before it is shown.
NotesInboxSheet::NotesInboxSheet(NotesInboxData data, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_callbacks(std::move(callbacks)),
      m_layout(new QVBoxLayout(this)), m_column(m_layout)
{
    m_layout->setContentsMargins(20, 4, 20, 20);
    m_layout->setSpacing(12);
    apply();
}

void NotesInboxSheet::setData(NotesInboxData data)
{
    m_data = std::move(data);
    apply();
}

void NotesInboxSheet::setSelectedTab(int tab)
{
    // Values other than the two tabs are ignored, and so is the tab already selected.
    if (tab != Received && tab != Sent)
        return;
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    // Found by its key and told to fade directly. The "tabs" entry is always built by makeTabs,
    // which makes the cast hold.
    if (auto* tabs = static_cast<InboxTabs*>(m_column.find(QStringLiteral("tabs"))))
        tabs->select(tab);
    apply();
}

bool NotesInboxSheet::markAllReadShown() const
{
    return notesMarkAllReadVisible(m_selectedTab, m_data.notes);
}

QCoro::Task<> NotesInboxSheet::writeNote()
{
    // Copied before the await, so the dialog works from these values even if setData replaces
    // m_data meanwhile.
    const QList<FriendProfilePtr> friends = m_data.friends;
    const std::optional<QString> myUserId = m_data.myUserId;
    NoteSender onSend = m_callbacks.onSend;
    co_await showNoteComposeDialog(this, friends, myUserId, onSend);
}

QWidget* NotesInboxSheet::makeHeader()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    auto* header = new SocialSheetHeader(SocialIcon::mail,
                                         pickText(l10n, QStringLiteral("쪽지함"), QStringLiteral("Inbox"),
                                                  QStringLiteral("メッセージ"), QStringLiteral("留言箱")));
    // The button only calls onMarkAllRead. It disappears when the owner's new data has no unread
    // note and apply rebuilds the header.
    if (markAllReadShown()) {
        auto* all = new SocialIconButton(SocialIcon::doneAll,
                                         t(QStringLiteral("모두 읽음"), QStringLiteral("Mark all read"),
                                           QStringLiteral("すべて既読"), QStringLiteral("全部标为已读")),
                                         kGreen);
        all->setObjectName(QStringLiteral("markAllRead"));
        connect(all, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onMarkAllRead)
                m_callbacks.onMarkAllRead();
        });
        header->addButton(all);
    }
    auto* refresh = new SocialIconButton(SocialIcon::refresh,
                                         t(QStringLiteral("새로고침"), QStringLiteral("Refresh"),
                                           QStringLiteral("更新"), QStringLiteral("刷新")),
                                         kBrown);
    refresh->setObjectName(QStringLiteral("refresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onRefresh)
            m_callbacks.onRefresh();
    });
    header->addButton(refresh);
    return header;
}

QWidget* NotesInboxSheet::makeTabs()
{
    // The tabs call back through a QPointer, so a click after the sheet is gone is dropped.
    QPointer<NotesInboxSheet> self(this);
    return new InboxTabs(m_selectedTab,
                         t(QStringLiteral("받은 쪽지"), QStringLiteral("Received"), QStringLiteral("受信"),
                           QStringLiteral("收到")),
                         t(QStringLiteral("보낸 쪽지"), QStringLiteral("Sent"), QStringLiteral("送信"),
                           QStringLiteral("已发送")),
                         [self](int index) {
                             if (self)
                                 self->setSelectedTab(index);
                         });
}

QWidget* NotesInboxSheet::makeWriteButton()
{
    auto* write = makeSocialFilledButton(t(QStringLiteral("쪽지 쓰기"), QStringLiteral("Write a note"),
                                           QStringLiteral("メッセージを書く"), QStringLiteral("写留言")),
                                         kGreen, SocialIcon::edit);
    write->setObjectName(QStringLiteral("writeNote"));
    // writeNote is a coroutine; QCoro::connect starts it with this as context and an empty
    // continuation.
    connect(write, &QPushButton::clicked, this, [this] { QCoro::connect(writeNote(), this, [] {}); });
    return write;
}

QWidget* NotesInboxSheet::makeNoteRow(const NotePtr& note)
{
    // Only unread notes are highlighted and tappable. Tapping asks onMarkRead, and the row changes
    // once new data marks the note read.
    const bool unread = !note->isRead;
    auto* bin = new SocialIconButton(
        SocialIcon::deleteOutline,
        t(QStringLiteral("삭제"), QStringLiteral("Delete"), QStringLiteral("削除"), QStringLiteral("删除")),
        kBrown);
    bin->setObjectName(QStringLiteral("deleteNote"));
    // The lambda captures the id alone, not the note.
    const int id = note->id;
    connect(bin, &QAbstractButton::clicked, this, [this, id] {
        if (m_callbacks.onDelete)
            m_callbacks.onDelete(id);
    });
    SocialPersonRow::Props props;
    props.name = note->fromName;
    props.photoUrl = note->fromPhotoUrl;
    props.tappable = unread;
    if (unread) {
        props.fill = QColor::fromRgba(Palette::noteUnreadFill);
        props.border = QColor::fromRgba(Palette::noteUnreadBorder);
    }
    auto* row = new SocialPersonRow(
        props, noteContent({}, note->fromName, unread, noteTimeText(note->createdAt), note->body, nullptr),
        bin);
    row->setObjectName(QStringLiteral("noteRow"));
    if (unread) {
        connect(row, &SocialPersonRow::tapped, this, [this, id] {
            if (m_callbacks.onMarkRead)
                m_callbacks.onMarkRead(id);
        });
    }
    return row;
}

void NotesInboxSheet::apply()
{
    // Entries are listed in display order on every call: header, tabs, write button, then either
    // the empty line or one row per note.
    QList<KeyedColumn::Entry> entries;
    // The header changes only with its "Mark all read".
    entries << KeyedColumn::widget(QStringLiteral("header"), {markAllReadShown()},
                                   [this] { return makeHeader(); });
    // The tabs and write button have empty content lists, so no data change gives them new
    // content.
    entries << KeyedColumn::widget(QStringLiteral("tabs"), {}, [this] { return makeTabs(); });
    entries << KeyedColumn::widget(QStringLiteral("write"), {}, [this] { return makeWriteButton(); });
    auto emptyText = [](const QString& text) {
        auto* empty = textLine(text, 14, 500, kMuted, 0);
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    };

    // Only the selected tab's rows are listed; the other tab's rows are left out of the entries.
    if (m_selectedTab == Received) {
        if (m_data.notes.isEmpty()) {
            // Listed before the loop; with an empty list, the loop adds nothing after it.
            entries << KeyedColumn::widget(QStringLiteral("emptyReceived"), {}, [emptyText] {
                return emptyText(t(QStringLiteral("받은 쪽지가 없습니다."), QStringLiteral("No notes yet."),
                                   QStringLiteral("受信したメッセージはありません。"),
                                   QStringLiteral("暂无留言。")));
            });
        }
        for (const NotePtr& note : m_data.notes) {
            if (!note)
                continue;
            // Everything the row shows goes into content. The photo's presence is kept apart from
            // its text, so a missing photo and an empty one differ.
            const QVariantList content{note->fromName,
                                       note->fromPhotoUrl.has_value(),
                                       note->fromPhotoUrl.value_or(QString()),
                                       note->body,
                                       note->isRead,
                                       note->createdAt};
            // The server id keys the row, for example "note:42", so a note keeps its key across
            // new data.
            entries << KeyedColumn::widget(QStringLiteral("note:") + QString::number(note->id), content,
                                           [this, note] { return makeNoteRow(note); });
        }
    } else {
        if (m_data.sentNotes.isEmpty()) {
            entries << KeyedColumn::widget(QStringLiteral("emptySent"), {}, [emptyText] {
                return emptyText(t(
                    QStringLiteral("보낸 쪽지가 없습니다."), QStringLiteral("No sent notes yet."),
                    QStringLiteral("送信したメッセージはありません。"), QStringLiteral("暂无已发送留言。")));
            });
        }
        // Looked up once per apply and shared by every sent row.
        const QString to = t(QStringLiteral("받는 사람"), QStringLiteral("To"), QStringLiteral("宛先"),
                             QStringLiteral("收件人"));
        for (const SentNotePtr& note : m_data.sentNotes) {
            if (!note)
                continue;
            // A sent note has no id of its own: who, when and what tell it apart.
            const QString key =
                QStringLiteral("sent:") +
                QStringList{note->toName, QString::number(note->createdAt.toMSecsSinceEpoch()), note->body}
                    .join(QChar(0));
            // Name, time and body are already in the key, so content holds only the photo and the
            // read state that decides the badge.
            const QVariantList content{note->toPhotoUrl.has_value(), note->toPhotoUrl.value_or(QString()),
                                       note->isRead};
            // Sent rows need no callbacks, so the factory captures note and to but not this.
            entries << KeyedColumn::widget(key, content, [note, to] {
                SocialPersonRow::Props props;
                props.name = note->toName;
                props.photoUrl = note->toPhotoUrl;
                auto* row =
                    new SocialPersonRow(props,
                                        noteContent(to, note->toName, false, noteTimeText(note->createdAt),
                                                    note->body, readStatusBadge(note->isRead)),
                                        nullptr);
                row->setObjectName(QStringLiteral("sentNoteRow"));
                // Cast so that this factory returns QWidget* like the others.
                return static_cast<QWidget*>(row);
            });
        }
    }
    if (m_column.apply(entries))
        updateGeometry();
}
