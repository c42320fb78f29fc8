#include "widgets/social/public_rooms_section.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int number(const QJsonValue& v, int fallback)
{
    return v.isDouble() ? int(v.toDouble()) : fallback;
}

ElidedLabel* text(const QString& s, double size, int weight, const QColor& color)
{
    auto* l = new ElidedLabel(s);
    l->setTextFont(appFont(size, weight));
    l->setColor(color);
    return l;
}

} // namespace

QList<QJsonObject> visiblePublicRooms(const QList<QJsonObject>& rooms,
                                      const std::optional<QString>& excludeRoomCode, bool joinableOnly)
{
    QList<QJsonObject> out;
    for (const QJsonObject& room : rooms) {
        if (joinableOnly && room.value(QStringLiteral("canJoin")) != QJsonValue(true))
            continue;
        if (excludeRoomCode && !excludeRoomCode->isEmpty() &&
            room.value(QStringLiteral("roomCode")).toString() == *excludeRoomCode)
            continue;
        out << room;
    }
    return out;
}

PublicRoomRow readPublicRoomRow(const QJsonObject& room)
{
    PublicRoomRow row;
    const QJsonValue host = room.value(QStringLiteral("hostName"));
    row.roomCode = room.value(QStringLiteral("roomCode")).toString();
    if (host.isString())
        row.hostName = host.toString();
    row.playerCount = number(room.value(QStringLiteral("playerCount")), 0);
    row.maxPlayers = number(room.value(QStringLiteral("maxPlayers")), 5);
    row.canJoin = room.value(QStringLiteral("canJoin")) == QJsonValue(true);
    row.spectatorCount = number(room.value(QStringLiteral("spectatorCount")), 0);
    return row;
}

PublicRoomsSection::PublicRoomsSection(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    setObjectName(QStringLiteral("PublicRoomsSection"));
    auto* layout = new QVBoxLayout(this);
    const int pad = int(14 * m_props.scale);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(int(8 * m_props.scale));
    auto* header = new QHBoxLayout;
    header->addWidget(text(tr4(QStringLiteral("참여 가능한 공개방"), QStringLiteral("Open Public Rooms"),
                               QStringLiteral("参加できる公開ルーム"), QStringLiteral("可加入的公开房间")),
                           16 * m_props.scale, 800, AppSnackBar::darkBrown()),
                      1);
    auto* refresh = new SocialIconButton(SocialIcon::refresh,
                                         tr4(QStringLiteral("새로고침"), QStringLiteral("Refresh"),
                                             QStringLiteral("更新"), QStringLiteral("刷新")),
                                         AppSnackBar::green());
    connect(refresh, &QAbstractButton::clicked, this, [this] {
        if (m_props.onRefresh)
            m_props.onRefresh();
    });
    m_refresh = refresh;
    header->addWidget(refresh);
    layout->addLayout(header);
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(int(6 * m_props.scale));
    layout->addWidget(rows);
    rebuild();
}

void PublicRoomsSection::setProps(Props props)
{
    m_props = std::move(props);
    rebuild();
}

void PublicRoomsSection::rebuild()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_buttons.clear();
    m_titles.clear();
    m_subtitles.clear();
    const AppLocalizations& l10n = AppLocalizations::of();
    const double s = m_props.scale;
    const QList<QJsonObject> rooms =
        visiblePublicRooms(m_props.rooms, m_props.excludeRoomCode, m_props.joinableOnly);
    m_empty = rooms.isEmpty();
    if (m_empty) {
        auto* empty = text(pickText(l10n, QStringLiteral("현재 참여 가능한 공개방이 없습니다."),
                                    QStringLiteral("No open public rooms right now."),
                                    QStringLiteral("現在参加できる公開ルームがありません。"),
                                    QStringLiteral("当前没有可加入的公开房间。")),
                           13 * s, 400, QColor::fromRgba(0xFF6B5D4F));
        empty->setMaxLines(0);
        m_rows->addWidget(empty);
        return;
    }
    for (const QJsonObject& room : rooms) {
        const PublicRoomRow row = readPublicRoomRow(room);
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        const QString title = publicRoomTitle(l10n, row.hostName);
        const QString subtitle = publicRoomSubtitle(l10n, row.roomCode, row.canJoin, row.playerCount,
                                                    row.maxPlayers, row.spectatorCount);
        m_titles << title;
        m_subtitles << subtitle;
        texts->addWidget(text(title, 14 * s, 700, AppSnackBar::darkBrown()));
        texts->addWidget(text(subtitle, 12 * s, 500, QColor::fromRgba(0xFF6B5D4F)));
        h->addLayout(texts, 1);
        QPushButton* button =
            row.canJoin
                ? makeSocialFilledButton(pickText(l10n, QStringLiteral("참여"), QStringLiteral("Join"),
                                                  QStringLiteral("参加"), QStringLiteral("加入")),
                                         QColor::fromRgba(0xFF35594A), SocialIcon::login)
                : makeSocialFilledButton(pickText(l10n, QStringLiteral("구경"), QStringLiteral("Watch"),
                                                  QStringLiteral("観戦"), QStringLiteral("观战")),
                                         QColor::fromRgba(0xFF4A5A6B), SocialIcon::visibility);
        button->setEnabled(!m_props.connecting);
        const QString code = row.roomCode;
        const bool canJoin = row.canJoin;
        connect(button, &QPushButton::clicked, this, [this, code, canJoin] {
            if (m_props.onJoin)
                m_props.onJoin(code, canJoin);
        });
        m_buttons << button;
        h->addWidget(button);
        m_rows->addWidget(line);
    }
}

void PublicRoomsSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = QColor::fromRgba(0xF2FFF7E8);
    style.border = AppSnackBar::tan();
    style.borderWidth = 1;
    style.radius = 20 * m_props.scale;
    paintPanel(painter, QRectF(rect()), style);
}
