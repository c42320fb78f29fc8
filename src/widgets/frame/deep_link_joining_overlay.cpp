/*
 * Supplies the room veil's title and detail while joining through an invitation link. setRoomCode
 * rebuilds the texts only when the code actually changes.
 */
#include "widgets/frame/deep_link_joining_overlay.h"

DeepLinkJoiningOverlay::DeepLinkJoiningOverlay(const QString& roomCode, QWidget* parent)
    : RoomVeilOverlay(parent), m_roomCode(roomCode)
{
    setObjectName(QStringLiteral("DeepLinkJoiningOverlay"));
    // The base constructor never fills the texts, so they are built here, once m_roomCode is set.
    refreshTexts();
}

void DeepLinkJoiningOverlay::setRoomCode(const QString& roomCode)
{
    if (roomCode == m_roomCode) {
        return;
    }
    m_roomCode = roomCode;
    refreshTexts();
}

QString DeepLinkJoiningOverlay::buildTitle() const
{
    return pickText(AppLocalizations::of(), QStringLiteral("초대된 방으로 이동 중"),
                    QStringLiteral("Joining invited room"), QStringLiteral("招待されたルームに移動中"),
                    QStringLiteral("正在进入受邀房间"));
}

QString DeepLinkJoiningOverlay::buildDetail() const
{
    // The code comes from a link: it is only ever shown as plain text.
    return pickText(AppLocalizations::of(), QStringLiteral("방 코드: "), QStringLiteral("Room code: "),
                    QStringLiteral("ルームコード: "), QStringLiteral("房间代码：")) +
           m_roomCode;
}
