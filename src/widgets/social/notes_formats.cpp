/*
 * Small helpers that turn a language, and sometimes a flag or a count, into the texts of the notes
 * and friends screens. Each localized one hands its four language variants to pickText. The
 * invitation rule and the counter take no language at all.
 */
#include "widgets/social/notes_formats.h"

bool friendInvitationAllowed(const RoomPtr& room)
{
    // A null room means the user is in no room, so invitations are refused. A spectator in a room
    // is refused too.
    return room && !room->isSpectator;
}

QString friendInviteButtonLabel(const AppLocalizations& l10n, bool canJoin)
{
    // Whether the room can take another player is decided by the caller; this only picks the label
    // for it.
    if (canJoin)
        return pickText(l10n, QStringLiteral("참여"), QStringLiteral("Join"), QStringLiteral("参加"),
                        QStringLiteral("加入"));
    return pickText(l10n, QStringLiteral("구경"), QStringLiteral("Watch"), QStringLiteral("観戦"),
                    QStringLiteral("观战"));
}

QString friendOnlineStateText(const AppLocalizations& l10n, bool online)
{
    if (online)
        return pickText(l10n, QStringLiteral("온라인"), QStringLiteral("Online"),
                        QStringLiteral("オンライン"), QStringLiteral("在线"));
    return pickText(l10n, QStringLiteral("오프라인"), QStringLiteral("Offline"), QStringLiteral("オフライン"),
                    QStringLiteral("离线"));
}

QString noteReadBadgeText(const AppLocalizations& l10n, bool isRead)
{
    if (isRead)
        return pickText(l10n, QStringLiteral("읽음"), QStringLiteral("Read"), QStringLiteral("既読"),
                        QStringLiteral("已读"));
    return pickText(l10n, QStringLiteral("안 읽음"), QStringLiteral("Unread"), QStringLiteral("未読"),
                    QStringLiteral("未读"));
}

QString noteSentNotice(const AppLocalizations& l10n)
{
    return pickText(l10n, QStringLiteral("쪽지를 보냈습니다."), QStringLiteral("Note sent."),
                    QStringLiteral("メッセージを送信しました。"), QStringLiteral("留言已发送。"));
}

QString noteNotSentLine(const AppLocalizations& l10n)
{
    // This is the note-specific form of the message; requestNotSentLine below is the general one
    // used for other requests.
    return pickText(l10n, QStringLiteral("서버에 연결되어 있지 않아 쪽지를 보내지 못했습니다."),
                    QStringLiteral("Not connected to the server. The note was not sent."),
                    QStringLiteral("サーバーに接続されていないため、メッセージを送信できませんでした。"),
                    QStringLiteral("未连接到服务器，留言未发送。"));
}

QString requestNotSentLine(const AppLocalizations& l10n)
{
    return pickText(l10n, QStringLiteral("서버에 연결되어 있지 않아 보내지 못했습니다."),
                    QStringLiteral("Not connected to the server. Nothing was sent."),
                    QStringLiteral("サーバーに接続されていないため、送信できませんでした。"),
                    QStringLiteral("未连接到服务器，未能发送。"));
}

QString noteNoFriendsNotice(const AppLocalizations& l10n)
{
    return pickText(l10n, QStringLiteral("쪽지를 보낼 친구가 없습니다."),
                    QStringLiteral("You have no friends to send a note to."),
                    QStringLiteral("メッセージを送る友達がいません。"),
                    QStringLiteral("没有可发送留言的好友。"));
}

QString noteBodyCounterText(int used, int max)
{
    // The values are not clamped or compared, so 1200 and 1000 give "1200/1000".
    return QString::number(used) + QLatin1Char('/') + QString::number(max);
}
