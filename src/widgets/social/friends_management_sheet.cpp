/*
 * Builds the friends sheet as a keyed column: a header with a refresh button, then the sections
 * friendsSheetSections picks from the data. apply() turns those sections into entries, each with a
 * key, a content list and a factory for its widget. m_column takes the entries, and the geometry
 * is updated when its apply returns true. setData skips apply when neither canInvite nor any
 * person shown differs. Every button sends the person's user id to the matching callback, and an
 * unset callback makes the press do nothing.
 */
#include "widgets/social/friends_management_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_icons.h"
#include "widgets/social/social_person_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantList>

#include <algorithm>

namespace {

const QColor kText = QColor::fromRgba(Palette::ink);
const QColor kMuted = QColor::fromRgba(Palette::mutedText);
const QColor kGreen = QColor::fromRgba(Palette::green);
const QColor kBrown = QColor::fromRgba(Palette::brown);

// Chooses among the four texts by the current localization at the time of the call.
QString t(const QString& ko, const QString& en, const QString& ja, const QString& zh)
{
    return pickText(AppLocalizations::of(), ko, en, ja, zh);
}

ElidedLabel* sectionTitle(const QString& text)
{
    auto* label = textLine(text, 15, 800, kText);
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

// The name in bold and the online state under it.
QWidget* nameAndState(const FriendProfile& profile)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* name = textLine(profile.name, 14, 700, kText);
    name->setObjectName(QStringLiteral("friendName"));
    column->addWidget(name);
    auto* state = textLine(friendOnlineStateText(AppLocalizations::of(), profile.online), 12, 600,
                           profile.online ? QColor::fromRgba(Palette::onlineGreen) : kMuted);
    state->setObjectName(QStringLiteral("onlineState"));
    column->addWidget(state);
    return content;
}

QWidget* trailingBox(const QList<QWidget*>& parts)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QWidget* part : parts)
        row->addWidget(part, 0, Qt::AlignVCenter);
    return box;
}

// With a disc the glyph turns white at 18 px on a disc of the given colour; without one the glyph
// itself takes the colour.
SocialIconButton* iconButton(char16_t icon, const QString& tooltip, const QColor& color, const QString& name,
                             std::optional<QColor> disc = std::nullopt)
{
    auto* button = new SocialIconButton(icon, tooltip, disc ? QColor(Qt::white) : color);
    if (disc) {
        button->setDisc(*disc);
        button->setGlyphSize(18);
    }
    button->setObjectName(name);
    return button;
}

} // namespace

// Incoming shows only with requests, the friend list always, the empty text only when there are
// neither friends nor sent requests, and Sent only with sent requests. For example, no friends,
// one sent request and two incoming give Incoming, FriendList, Outgoing, with no empty text.
QList<FriendsSection> friendsSheetSections(const FriendsManagementSheetData& data)
{
    QList<FriendsSection> out;
    if (!data.incoming.isEmpty())
        out << FriendsSection::Incoming;
    out << FriendsSection::FriendList;
    // Incoming requests do not count: they are not friends yet.
    if (data.friends.isEmpty() && data.outgoing.isEmpty())
        out << FriendsSection::NoFriendsText;
    if (!data.outgoing.isEmpty())
        out << FriendsSection::Outgoing;
    return out;
}

namespace {

// What a person's row shows, to tell whether it must change.
QVariantList personContent(const FriendProfile& profile)
{
    // Whether a photo exists is listed apart from its URL, so a missing photo and an empty URL
    // compare as different.
    return {profile.name, profile.photoUrl.has_value(), profile.photoUrl.value_or(QString()), profile.online};
}

bool samePeople(const QList<FriendProfilePtr>& a, const QList<FriendProfilePtr>& b)
{
    // Lists match only with the same length and order. A null pair matches only when both are
    // null; otherwise the user ids and the name, photo and online state must all agree.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FriendProfilePtr& x, const FriendProfilePtr& y) {
                          if (!x || !y)
                              return x == y;
                          return x->userId == y->userId && personContent(*x) == personContent(*y);
                      });
}

std::function<void()> idAction(const std::function<void(const QString&)>& action, const QString& id)
{
    // The callback and the id are copied when the row is built; an unset callback makes the press
    // do nothing.
    return [action, id] {
        if (action)
            action(id);
    };
}

} // namespace

FriendsManagementSheet::FriendsManagementSheet(FriendsManagementSheetData data, Callbacks callbacks,
                                               QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_callbacks(std::move(callbacks)),
      m_layout(new QVBoxLayout(this)), m_column(m_layout)
{
    m_layout->setContentsMargins(20, 4, 20, 20);
    m_layout->setSpacing(10);
    apply();
}

void FriendsManagementSheet::setData(FriendsManagementSheetData data)
{
    // Only canInvite and the three people lists are compared. The new data is stored either way,
    // but the column is rebuilt only when one of these differs.
    const bool same = data.canInvite == m_data.canInvite && samePeople(data.friends, m_data.friends) &&
                      samePeople(data.incoming, m_data.incoming) &&
                      samePeople(data.outgoing, m_data.outgoing);
    m_data = std::move(data);
    if (!same)
        apply();
}

QWidget* FriendsManagementSheet::makeHeader()
{
    auto* header =
        new SocialSheetHeader(SocialIcon::people, t(QStringLiteral("친구"), QStringLiteral("Friends"),
                                                    QStringLiteral("友だち"), QStringLiteral("好友")));
    auto* refresh = iconButton(SocialIcon::refresh,
                               t(QStringLiteral("새로고침"), QStringLiteral("Refresh"),
                                 QStringLiteral("更新"), QStringLiteral("刷新")),
                               kBrown, QStringLiteral("refresh"));
    // The callback is looked up at press time, so an unset onRefresh makes the button do nothing.
    connect(refresh, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onRefresh)
            m_callbacks.onRefresh();
    });
    header->addButton(refresh);
    return header;
}

QWidget* FriendsManagementSheet::makeIncomingRow(const FriendProfilePtr& request)
{
    auto* accept = iconButton(
        SocialIcon::check,
        t(QStringLiteral("수락"), QStringLiteral("Accept"), QStringLiteral("承認"), QStringLiteral("接受")),
        kGreen, QStringLiteral("accept"), kGreen);
    auto* reject = iconButton(
        SocialIcon::close,
        t(QStringLiteral("거절"), QStringLiteral("Reject"), QStringLiteral("拒否"), QStringLiteral("拒绝")),
        kBrown, QStringLiteral("reject"), kBrown);
    // Both buttons carry the requester's user id as it was when the row was built.
    connect(accept, &QAbstractButton::clicked, this, idAction(m_callbacks.onAccept, request->userId));
    connect(reject, &QAbstractButton::clicked, this, idAction(m_callbacks.onReject, request->userId));
    SocialPersonRow::Props props{request->name, request->photoUrl};
    auto* row = new SocialPersonRow(props, nameAndState(*request), trailingBox({accept, reject}));
    row->setObjectName(QStringLiteral("incomingRow"));
    return row;
}

QWidget* FriendsManagementSheet::makeFriendRow(const FriendProfilePtr& f, bool canInvite)
{
    QList<QWidget*> buttons;
    if (canInvite) {
        auto* invite = iconButton(SocialIcon::send,
                                  t(QStringLiteral("초대"), QStringLiteral("Invite"), QStringLiteral("招待"),
                                    QStringLiteral("邀请")),
                                  kGreen, QStringLiteral("invite"));
        connect(invite, &QAbstractButton::clicked, this, idAction(m_callbacks.onInvite, f->userId));
        buttons << invite;
    }
    auto* remove = iconButton(SocialIcon::personRemove,
                              t(QStringLiteral("친구 삭제"), QStringLiteral("Remove friend"),
                                QStringLiteral("友だち削除"), QStringLiteral("删除好友")),
                              kBrown, QStringLiteral("removeFriend"));
    connect(remove, &QAbstractButton::clicked, this, idAction(m_callbacks.onRemove, f->userId));
    buttons << remove;
    SocialPersonRow::Props props{f->name, f->photoUrl};
    // Only friend rows react to a tap, which asks to compose a note for that friend.
    props.tappable = true;
    auto* row = new SocialPersonRow(props, nameAndState(*f), trailingBox(buttons));
    row->setObjectName(QStringLiteral("friendRow"));
    // The lambda holds its own copy of the shared pointer, so the profile stays with the row.
    const FriendProfilePtr profile = f;
    connect(row, &SocialPersonRow::tapped, this, [this, profile] {
        if (m_callbacks.onComposeNote)
            m_callbacks.onComposeNote(profile);
    });
    return row;
}

QWidget* FriendsManagementSheet::makeOutgoingRow(const FriendProfilePtr& request)
{
    auto* pending = textLine(t(QStringLiteral("대기 중"), QStringLiteral("Pending"), QStringLiteral("保留中"),
                               QStringLiteral("等待中")),
                             12, 500, kMuted);
    pending->setObjectName(QStringLiteral("pending"));
    auto* cancel = iconButton(SocialIcon::close,
                              t(QStringLiteral("요청 취소"), QStringLiteral("Cancel request"),
                                QStringLiteral("申請を取り消す"), QStringLiteral("取消请求")),
                              kBrown, QStringLiteral("cancelRequest"));
    connect(cancel, &QAbstractButton::clicked, this, idAction(m_callbacks.onCancel, request->userId));
    SocialPersonRow::Props props{request->name, request->photoUrl};
    auto* row = new SocialPersonRow(props, nameAndState(*request), trailingBox({pending, cancel}));
    row->setObjectName(QStringLiteral("outgoingRow"));
    return row;
}

void FriendsManagementSheet::apply()
{
    using Entry = KeyedColumn::Entry;
    QList<Entry> entries;
    // The header's content list is empty, so its entry never differs between applies.
    entries << KeyedColumn::widget(QStringLiteral("header"), {}, [this] { return makeHeader(); });
    // Adds one entry per non-null person. The key is the kind plus the user id, such as "friend:"
    // followed by the id, and the content is the row's shown values plus extra. For a friend row
    // the content is name, has-photo, photo, online and canInvite, so toggling canInvite changes
    // the content of every friend row.
    auto rows = [&](const QString& kind, const QList<FriendProfilePtr>& people, QVariantList extra,
                    std::function<QWidget*(const FriendProfilePtr&)> make) {
        for (const FriendProfilePtr& person : people) {
            if (!person)
                continue;
            entries << KeyedColumn::widget(kind + person->userId, personContent(*person) + extra,
                                           [make, person] { return make(person); });
        }
    };
    const QList<FriendsSection> sections = friendsSheetSections(m_data);
    for (FriendsSection section : sections) {
        switch (section) {
        case FriendsSection::Incoming:
            entries << KeyedColumn::widget(QStringLiteral("incomingTitle"), {}, [] {
                return sectionTitle(t(QStringLiteral("받은 친구 요청"), QStringLiteral("Incoming requests"),
                                      QStringLiteral("受信した申請"), QStringLiteral("收到的好友请求")));
            });
            rows(QStringLiteral("incoming:"), m_data.incoming, {},
                 [this](const FriendProfilePtr& p) { return makeIncomingRow(p); });
            // Space after the incoming rows separates them from the friend list title.
            entries << KeyedColumn::space(8);
            break;
        case FriendsSection::FriendList: {
            entries << KeyedColumn::widget(QStringLiteral("friendsTitle"), {}, [] {
                return sectionTitle(t(QStringLiteral("친구 목록"), QStringLiteral("Friend list"),
                                      QStringLiteral("友だち一覧"), QStringLiteral("好友列表")));
            });
            // Without friends the empty text follows the title; it is never shown beside rows.
            const bool canInvite = m_data.canInvite;
            // canInvite is copied into both the content and the factory, so the buttons built
            // match the content compared.
            rows(QStringLiteral("friend:"), m_data.friends, {canInvite},
                 [this, canInvite](const FriendProfilePtr& p) { return makeFriendRow(p, canInvite); });
            break;
        }
        case FriendsSection::NoFriendsText:
            entries << KeyedColumn::widget(QStringLiteral("noFriends"), {}, [] {
                auto* empty = textLine(
                    t(QStringLiteral(
                          "아직 친구가 없습니다. 대기실에서 다른 플레이어에게 친구 요청을 보내 보세요."),
                      QStringLiteral("No friends yet. Send a friend request to another player in the lobby."),
                      QStringLiteral(
                          "まだ友だちがいません。ロビーで他のプレイヤーに申請を送ってみましょう。"),
                      QStringLiteral("还没有好友。可在等待室向其他玩家发送好友请求。")),
                    13, 500, kMuted, 0);
                empty->setObjectName(QStringLiteral("noFriendsText"));
                return empty;
            });
            break;
        case FriendsSection::Outgoing:
            // The space comes before the sent requests' title, separating it from the friend rows
            // or the empty text above.
            entries << KeyedColumn::space(8);
            entries << KeyedColumn::widget(QStringLiteral("outgoingTitle"), {}, [] {
                return sectionTitle(t(QStringLiteral("보낸 친구 요청"), QStringLiteral("Sent requests"),
                                      QStringLiteral("送信した申請"), QStringLiteral("已发送的请求")));
            });
            rows(QStringLiteral("outgoing:"), m_data.outgoing, {},
                 [this](const FriendProfilePtr& p) { return makeOutgoingRow(p); });
            break;
        }
    }
    // updateGeometry runs only when the column reports that its entries changed, so the enclosing
    // layout can take the new height.
    if (m_column.apply(entries))
        updateGeometry();
}
