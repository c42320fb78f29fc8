/*
 * Holds the main page's fixed texts as LocalizedText values, each listing its Korean, English,
 * Japanese and Chinese strings in that order. Dialog titles, messages and confirm labels are
 * separate entries. The invitation line is the one text built at run time: inviteWaiting puts a
 * room code between two translated halves.
 */
#pragma once

#include "l10n/app_localizations.h"

// The main page's own texts in the four languages ({ko, en, ja, zh}).
namespace PageTexts {

// Leave and exit questions
inline const LocalizedText exitTitle{"앱 종료", "Exit App", "アプリ終了", "退出应用"};
inline const LocalizedText exitMessage{"Orvanta을 종료하시겠습니까?", "Do you want to exit Orvanta?",
                                       "Vendralの門を終了しますか？", "要退出Vendral之门吗？"};
inline const LocalizedText exitConfirm{"종료", "Exit", "終了", "退出"};
inline const LocalizedText leaveLobbyTitle{"대기실 퇴장", "Leave Lobby", "ロビー退出", "离开大厅"};
inline const LocalizedText leaveLobbyMessage{
    "방에서 나가고 서버 접속을 종료하시겠습니까?", "Do you want to leave the room and disconnect?",
    "ルームを出てサーバー接続を切りますか？", "要离开房间并断开服务器连接吗？"};
inline const LocalizedText stopWatchingTitle{"관전 나가기", "Stop spectating", "観戦を終了", "结束观战"};
inline const LocalizedText stopWatchingMessage{"관전을 종료하고 나가시겠습니까?",
                                               "Stop spectating and leave the room?",
                                               "観戦を終了して退出しますか？", "结束观战并离开房间吗？"};
inline const LocalizedText endGameTitle{"게임 종료", "End Game", "ゲーム終了", "结束游戏"};
inline const LocalizedText leaveGameTitle{"게임 나가기", "Leave Game", "ゲーム退出", "离开游戏"};
inline const LocalizedText hostEndMessage{"게임을 종료하고 모든 플레이어를 대기실로 이동시키겠습니까?",
                                          "End the game and return all players to the lobby?",
                                          "ゲームを終了し、全員をロビーへ戻しますか？",
                                          "结束游戏并让所有玩家返回大厅吗？"};
inline const LocalizedText finishedMessage{"대기실로 나가기", "Exit to Lobby", "ロビーへ戻る", "返回大厅"};
inline const LocalizedText leaveRunningMessage{
    "게임을 나가면 컴퓨터가 남은 게임을 대신 진행합니다. 나가시겠습니까?",
    "If you leave, a bot will play in your place. Do you want to leave?",
    "退出するとボットが代わりにプレイします。退出しますか？", "离开后，机器人会代替你继续游戏。确定离开吗？"};
inline const LocalizedText leaveConfirm{"나가기", "Leave", "退出", "离开"};
inline const LocalizedText challengeTitle{"관전자와 대결할까요?", "Battle the spectator?",
                                          "観戦者と対戦しますか？", "与观战者对战吗？"};
// The Japanese string is two adjacent literals that the compiler joins into one, so its final full
// stop is still part of the text.
inline const LocalizedText challengeMessage{
    "컴퓨터 플레이어를 모두 내보내고, 구경 중인 사람을 플레이어로 데려와 새 게임을 처음부터 시작합니다.",
    "All computer players will be removed and the people watching will join as players for a brand-new game.",
    "コンピュータープレイヤーを全員退出させ、観戦中の人をプレイヤーとして迎えて新しいゲームを最初から始めます"
    "。",
    "将请出所有电脑玩家，并邀请正在观战的人作为玩家加入，从头开始新的一局。"};
inline const LocalizedText challengeConfirm{"관전자와 대결", "Battle spectator", "観戦者と対戦",
                                            "与观战者对战"};

// Account
inline const LocalizedText accountDeleted{"탈퇴가 완료되었습니다.", "Your account has been deleted.",
                                          "退会が完了しました。", "账号已成功注销。"};

// Sign-in and links
inline const LocalizedText loginFirst{"먼저 로그인해 주세요.", "Please login first.",
                                      "先にログインしてください。", "请先登录。"};
// Ends in a colon (a full-width one in Chinese) so that a reason can be appended directly after
// it.
inline const LocalizedText savedLoginFailed{
    "저장된 로그인 정보를 불러오지 못했습니다: ", "Failed to load saved login information: ",
    "保存済みログイン情報を読み込めませんでした: ", "无法加载保存的登录信息："};
// Unlike savedLoginFailed, this has no trailing separator, so it reads as a complete message.
inline const LocalizedText loginFailed{"로그인 실패", "Login failed", "ログイン失敗", "登录失败"};
inline const LocalizedText logoutFailed{"로그아웃 중 오류 발생", "Error occurred during logout",
                                        "ログアウト中にエラーが発生しました", "退出登录时发生错误"};
inline const LocalizedText inviteCheckFailed{"초대 링크를 확인하지 못했습니다.",
                                             "Failed to check invite link.",
                                             "招待リンクを確認できませんでした。", "无法检查邀请链接。"};
inline const LocalizedText inviteOpenFailed{"초대 링크를 열지 못했습니다.", "Failed to open invite link.",
                                            "招待リンクを開けませんでした。", "无法打开邀请链接。"};
// The before and after halves surround the room code, and each language places the code
// differently. Korean and Japanese put the request after the code, while English puts it before.
// For example, English with code ABC12 gives "Please login first to enter room ABC12.".
inline const LocalizedText inviteWaitBefore{"초대 방 ", "Please login first to enter room ", "ルーム",
                                            "进入房间"};
// In English, this half is only the closing period, because the whole request sits in the first
// half.
inline const LocalizedText inviteWaitAfter{"에 입장하려면 먼저 로그인해 주세요.", ".",
                                           "に入るには先にログインしてください。", "前请先登录。"};

// Onboarding
inline const LocalizedText learnByPlaying{"직접 해보며 배우기", "Learn by playing", "実際にプレイして学ぶ",
                                          "边玩边学"};

// The waiting-invitation line for a code.
inline QString inviteWaiting(const QString& code)
{
    // The halves are joined with no separator, so any spacing around the code must come from the
    // halves themselves.
    return tr4(inviteWaitBefore) + code + tr4(inviteWaitAfter);
}

} // namespace PageTexts
