/*
 * Each LocalizedText lists Korean, English, Japanese and Chinese, in that order, and the views
 * read every entry through tr4. The entries supply the microphone button's hints, its snackbar
 * notices and the two dialogs' titles, bodies and buttons. Hints name the action a press would
 * take, not the current state.
 */
#pragma once
// The voice views' texts in the four languages.

#include "l10n/app_localizations.h"

namespace voice_texts {

// Shown as a snackbar on a spectator's press, and as the button's hint while spectating.
inline const LocalizedText spectatorNotice{QStringLiteral("관전 중에는 음성 채팅을 사용할 수 없습니다."),
                                           QStringLiteral("Voice chat is not available while spectating."),
                                           QStringLiteral("観戦中はボイスチャットを利用できません。"),
                                           QStringLiteral("观战时无法使用语音聊天。")};
// A press, or a yes to another player's request, when no microphone could be opened.
inline const LocalizedText noMicrophone{
    QStringLiteral("마이크를 열 수 없어 음성 채팅을 켤 수 없습니다."),
    QStringLiteral("No microphone could be opened, so voice chat cannot be turned on."),
    QStringLiteral("マイクを開けないため、ボイスチャットをONにできません。"),
    QStringLiteral("无法打开麦克风，因此无法开启语音聊天。")};
// The hint while the microphone is off, whether voice has not started or is muted.
inline const LocalizedText micOn{QStringLiteral("음성채팅 켜기"), QStringLiteral("Voice Chat ON"),
                                 QStringLiteral("ボイスチャット ON"), QStringLiteral("语音聊天 开")};
// The hint while the microphone is live.
inline const LocalizedText micOff{QStringLiteral("음성채팅 끄기"), QStringLiteral("Voice Chat OFF"),
                                  QStringLiteral("ボイスチャット OFF"), QStringLiteral("语音聊天 关")};
// The hint of the disabled button while a request is pending.
inline const LocalizedText requesting{
    QStringLiteral("음성채팅 요청 중…"), QStringLiteral("Requesting voice chat…"),
    QStringLiteral("ボイスチャットをリクエスト中…"), QStringLiteral("正在请求语音聊天…")};
// The hint while received audio is muted; outputOff below is the hint while it plays.
inline const LocalizedText outputOn{QStringLiteral("음성통신 소리 켜기"), QStringLiteral("Voice Output ON"),
                                    QStringLiteral("音声出力 ON"), QStringLiteral("语音输出 开")};
inline const LocalizedText outputOff{QStringLiteral("음성통신 소리 끄기"), QStringLiteral("Voice Output OFF"),
                                     QStringLiteral("音声出力 OFF"), QStringLiteral("语音输出 关")};
inline const LocalizedText requestTitle{
    QStringLiteral("음성 채팅 요청"), QStringLiteral("Voice Chat Request"),
    QStringLiteral("ボイスチャットのリクエスト"), QStringLiteral("语音聊天请求")};
// Appended to the requester's name, so the English and Chinese texts begin with a space, and the
// Korean and Japanese texts attach to the name directly.
inline const LocalizedText requestQuestion{
    QStringLiteral("님이 음성 채팅을 요청했습니다. 수락하시겠습니까?"),
    QStringLiteral(" wants to use voice chat. Allow?"),
    QStringLiteral("さんがボイスチャットをリクエストしました。許可しますか？"),
    QStringLiteral(" 请求使用语音聊天。是否允许？")};
inline const LocalizedText decline{QStringLiteral("거절"), QStringLiteral("Decline"), QStringLiteral("拒否"),
                                   QStringLiteral("拒绝")};
inline const LocalizedText accept{QStringLiteral("수락"), QStringLiteral("Accept"), QStringLiteral("許可"),
                                  QStringLiteral("允许")};
inline const LocalizedText declinedTitle{
    QStringLiteral("음성 채팅 거절됨"), QStringLiteral("Voice Chat Declined"),
    QStringLiteral("ボイスチャットが拒否されました"), QStringLiteral("语音聊天被拒绝")};
// The names joined with ", " follow it, so each entry ends with its own separator; the Chinese
// entry uses a full-width colon and no space.
inline const LocalizedText declinedLeadIn{QStringLiteral("다음 플레이어가 음성 채팅을 거절했습니다: "),
                                          QStringLiteral("Voice chat was declined by: "),
                                          QStringLiteral("次のプレイヤーがボイスチャットを拒否しました: "),
                                          QStringLiteral("以下玩家拒绝了语音聊天：")};
// The declined dialog's single button.
inline const LocalizedText confirm{QStringLiteral("확인"), QStringLiteral("Confirm"), QStringLiteral("確認"),
                                   QStringLiteral("确认")};

} // namespace voice_texts
