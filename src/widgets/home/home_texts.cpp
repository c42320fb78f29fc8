/*
 * Holds the home screen's fixed texts, one LocalizedText per label with a string for each of four
 * languages. It also holds helpers that build texts from numbers or joined pieces. Each helper
 * hands its candidates to pickText with the AppLocalizations it receives, so the result follows
 * that language. Nothing here keeps state.
 */
#include "widgets/home/home_texts.h"

namespace HomeTexts {
// Fields in the order ko, en, ja, zh.
const LocalizedText title{QStringLiteral("Orvanta"), QStringLiteral("Orvanta"), QStringLiteral("Vendralの門"),
                          QStringLiteral("Vendral之门")};
const LocalizedText rankingsTooltip{QStringLiteral("전체 랭킹"), QStringLiteral("Global Rankings"),
                                    QStringLiteral("総合ランキング"), QStringLiteral("总排行榜")};
const LocalizedText settingsTooltip{QStringLiteral("설정"), QStringLiteral("Settings"),
                                    QStringLiteral("設定"), QStringLiteral("设置")};
const LocalizedText googleButton{QStringLiteral("Google 로그인"), QStringLiteral("Google Login"),
                                 QStringLiteral("Googleログイン"), QStringLiteral("Google 登录")};
const LocalizedText appleButton{QStringLiteral("Apple로 로그인"), QStringLiteral("Sign in with Apple"),
                                QStringLiteral("Appleでサインイン"), QStringLiteral("通过 Apple 登录")};
const LocalizedText checking{QStringLiteral("로그인 확인 중..."), QStringLiteral("Checking login..."),
                             QStringLiteral("ログイン確認中..."), QStringLiteral("正在检查登录...")};
const LocalizedText signingIn{QStringLiteral("로그인 중..."), QStringLiteral("Logging in..."),
                              QStringLiteral("ログイン中..."), QStringLiteral("登录中...")};
const LocalizedText logout{QStringLiteral("로그아웃"), QStringLiteral("Logout"), QStringLiteral("ログアウト"),
                           QStringLiteral("退出登录")};
// These two words are not used alone in this file; homeRoomCodeLabel joins them into the field's
// label.
const LocalizedText roomCodeWord{QStringLiteral("방 코드"), QStringLiteral("Room Code"),
                                 QStringLiteral("ルームコード"), QStringLiteral("房间代码")};
const LocalizedText optionalWord{QStringLiteral("선택"), QStringLiteral("Optional"), QStringLiteral("任意"),
                                 QStringLiteral("可选")};
const LocalizedText enterRoom{QStringLiteral("방 입장"), QStringLiteral("Enter Room"), QStringLiteral("入室"),
                              QStringLiteral("进入房间")};
const LocalizedText emptyCode{
    QStringLiteral("방 코드를 입력해 주세요."), QStringLiteral("Please enter a room code."),
    QStringLiteral("ルームコードを入力してください。"), QStringLiteral("请输入房间代码。")};
const LocalizedText publicSwitch{QStringLiteral("공개방으로 만들기"), QStringLiteral("Make Public Room"),
                                 QStringLiteral("公開ルームにする"), QStringLiteral("设为公开房间")};
// The Japanese and Chinese entries are the same characters here.
const LocalizedText seatsLabel{QStringLiteral("최대 인원"), QStringLiteral("Max Players"),
                               QStringLiteral("最大人数"), QStringLiteral("最大人数")};
const LocalizedText create{QStringLiteral("새 방 만들고 입장"), QStringLiteral("Create & Join Room"),
                           QStringLiteral("作成して参加"), QStringLiteral("创建并加入")};
} // namespace HomeTexts

QString homePointsChipText(const AppLocalizations& l10n, int points)
{
    // English and Korean put a blank before the unit, Japanese and Chinese do not.
    const QString unit = pickText(l10n, QStringLiteral(" Ven"), QStringLiteral(" Ven"), QStringLiteral("Ven"),
                                  QStringLiteral("Ven"));
    // Example in English: 1200 points give "1200 Ven", and in Japanese "1200Ven". No digit
    // grouping is added, and a negative number keeps its sign.
    return QString::number(points) + unit;
}

QString homeSeatItemText(const AppLocalizations& l10n, int seats)
{
    // Example in English: 5 seats give "5 players". The Korean, Japanese and Chinese units follow
    // the number with no blank. The count is not held to 2 to 5 here.
    const QString unit = pickText(l10n, QStringLiteral("명"), QStringLiteral(" players"),
                                  QStringLiteral("人"), QStringLiteral("人"));
    return QString::number(seats) + unit;
}

QString homeRoomCodeLabel(const AppLocalizations& l10n)
{
    // In English this gives "Room Code (Optional)"; the blank and the ASCII parentheses are the
    // same for every language.
    return pickText(l10n, HomeTexts::roomCodeWord) + QStringLiteral(" (") +
           pickText(l10n, HomeTexts::optionalWord) + QLatin1Char(')');
}

QString homeEmptyRoomCodeText(const AppLocalizations& l10n)
{
    // The page fetches this in the language in scope when Enter Room reports an empty code.
    return pickText(l10n, HomeTexts::emptyCode);
}
