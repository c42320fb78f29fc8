/*
 * Each lobby string is an inline LocalizedText holding the four languages, one constant per label,
 * tooltip or notice. The widgets pass these to tr4, while inviteText picks a language field
 * directly.
 */
#pragma once
// The lobby's own texts in the four languages.

#include "l10n/app_localizations.h"

namespace lobby_texts {

inline const LocalizedText kTitle{"플레이어", "Players", "プレイヤー", "玩家"};
inline const LocalizedText kRankingsTooltip{"전체 랭킹", "Global Rankings", "総合ランキング", "总排行榜"};
inline const LocalizedText kSettingsTooltip{"설정", "Settings", "設定", "设置"};
inline const LocalizedText kLobbyLabel{"작전실", "Lobby", "ロビー", "大厅"};
inline const LocalizedText kShare{"이 작전실로 친구 초대", "Invite Friends", "友だちを招待", "邀请朋友"};
inline const LocalizedText kBotNormal{"vs 컴퓨터", "vs Computer", "vs コンピュータ", "vs 电脑"};
// The same text in every language.
inline const LocalizedText kBotAdvanced{"vs AI", "vs AI", "vs AI", "vs AI"};
inline const LocalizedText kStart{"게임 시작", "Start Game", "ゲーム開始", "开始游戏"};
inline const LocalizedText kLeave{"대기실 퇴장", "Leave Lobby", "ロビー退出", "离开大厅"};
inline const LocalizedText kKickTooltip{"강퇴하기", "Kick Player", "追放する", "踢出玩家"};
inline const LocalizedText kWaiting{"대기 중", "Waiting", "待機中", "等待中"};
inline const LocalizedText kRoleBot{"컴퓨터", "Bot", "ボット", "机器人"};
inline const LocalizedText kRoleHost{"방장", "Host", "ホスト", "房主"};
inline const LocalizedText kRoleParticipant{"참가자", "Participant", "参加者", "参与者"};
// The number is joined straight onto this unit, so the leading space is part of the text where a
// language wants one.
inline const LocalizedText kPointsUnit{" Ven", " Ven", "Ven", "Ven"};
// Every language's line ends with a newline, so inviteText puts the link on a line of its own.
inline const LocalizedText kInviteFirstLine{"Orvanta 작전실로 초대합니다!\n", "Join me in Orvanta!\n",
                                            "Vendralの門で一緒に遊びましょう！\n",
                                            "来一起玩Vendral之门吧！\n"};
// The notice after the invitation went to the clipboard (the desktop's way of sharing).
inline const LocalizedText kInviteCopied{"초대 메시지를 복사했어요", "Invitation copied to the clipboard",
                                         "招待メッセージをコピーしました", "已复制邀请信息"};

// The friend button's tooltip per relation.
inline const LocalizedText kFriendNone{"친구 추가", "Add friend", "友だち追加", "添加好友"};
// The friend button's tooltip for the other three relations.
inline const LocalizedText kFriendFriend{"이미 친구", "Already friends", "友だち済み", "已是好友"};
inline const LocalizedText kFriendOutgoing{"요청 취소", "Cancel request", "申請を取り消す", "取消请求"};
inline const LocalizedText kFriendIncoming{"수락", "Accept", "承認", "接受"};

} // namespace lobby_texts
