/*
 * Looks up fixed client message texts by locale and key, from four tables keyed by the same
 * message names: Korean, English, Japanese and Chinese. Each table is a function-local static,
 * built on its first use and shared afterwards. vendralClientText first picks a table by the exact
 * locale code and falls back to the Korean table when the code is unknown. A key missing from the
 * chosen table is looked up in the Korean table, and a key found nowhere is returned as it was
 * given, so a caller never receives an empty result for a missing entry.
 */
#include "services/session/vendral_client_messages.h"

#include <QHash>

namespace {

using Table = QHash<QString, QString>;

// The Korean table has a second role as the fallback for unknown locales and missing keys, so any
// key a caller may ask for belongs here first.
const Table& koTable()
{
    // A static local is initialised once and thread-safely on the first call, and the returned
    // reference stays valid for the rest of the program.
    static const Table t{
        {QStringLiteral("enterPlayerName"), QStringLiteral("플레이어 이름을 입력해 주세요.")},
        {QStringLiteral("connecting"), QStringLiteral("서버 연결 시도 중...")},
        {QStringLiteral("connected"), QStringLiteral("서버에 성공적으로 연결되었습니다!")},
        {QStringLiteral("reconnecting"), QStringLiteral("네트워크를 다시 연결 중입니다...")},
        {QStringLiteral("connectionError"), QStringLiteral("연결 오류")},
        {QStringLiteral("disconnected"), QStringLiteral("연결이 종료되었습니다.")},
        {QStringLiteral("serverNoResponse"), QStringLiteral("서버 응답 없음")},
        {QStringLiteral("messageTooLarge"),
         QStringLiteral("서버가 받을 수 없을 만큼 큰 메시지를 계속 보냅니다")},
        {QStringLiteral("addingBot"), QStringLiteral("컴퓨터 플레이어를 추가하는 중...")},
        {QStringLiteral("botNotAdded"),
         QStringLiteral(
             "컴퓨터 플레이어가 추가되지 않았습니다. 서버가 최신 코드로 재시작/배포되었는지 확인해 주세요.")},
        {QStringLiteral("fetchingRankings"), QStringLiteral("랭킹 정보를 가져오는 중...")},
        {QStringLiteral("reconnectTimedOut"), QStringLiteral("재연결 시간이 초과되었습니다.")},
        {QStringLiteral("leftDueToTimeout"), QStringLiteral("1분 안에 재연결하지 못해 게임에서 나갔습니다.")},
        {QStringLiteral("roomClosed"), QStringLiteral("방이 종료되어 로비로 돌아갑니다.")},
        {QStringLiteral("lobbyGuidance"), QStringLiteral("게임을 시작하기 위해서는 최소 2명의 플레이어가 "
                                                         "있어야 합니다. 컴퓨터나 AI 플레이어를 추가하거나 "
                                                         "친구를 초대해서 플레이 해보세요.")},
    };
    return t;
}

// This table has the same fifteen keys as the Korean table, so for these keys the fallback in
// vendralClientText is never reached.
const Table& enTable()
{
    static const Table t{
        {QStringLiteral("enterPlayerName"), QStringLiteral("Please enter player name.")},
        {QStringLiteral("connecting"), QStringLiteral("Connecting to server...")},
        {QStringLiteral("connected"), QStringLiteral("Successfully connected!")},
        {QStringLiteral("reconnecting"), QStringLiteral("Reconnecting network...")},
        {QStringLiteral("connectionError"), QStringLiteral("Connection error")},
        {QStringLiteral("disconnected"), QStringLiteral("Disconnected.")},
        {QStringLiteral("serverNoResponse"), QStringLiteral("Server no response.")},
        {QStringLiteral("messageTooLarge"),
         QStringLiteral("the server keeps sending messages too large to receive")},
        {QStringLiteral("addingBot"), QStringLiteral("Adding bot...")},
        {QStringLiteral("botNotAdded"), QStringLiteral("Bot not added. Check server.")},
        {QStringLiteral("fetchingRankings"), QStringLiteral("Fetching rankings...")},
        {QStringLiteral("reconnectTimedOut"), QStringLiteral("Reconnection timed out.")},
        {QStringLiteral("leftDueToTimeout"), QStringLiteral("Left the game due to timeout.")},
        {QStringLiteral("roomClosed"), QStringLiteral("The room was closed. Returning to the lobby.")},
        {QStringLiteral("lobbyGuidance"), QStringLiteral("At least 2 players are required to start. Add a "
                                                         "computer/AI player or invite a friend to join!")},
    };
    return t;
}

// This table has the same fifteen keys as the Korean table. Any key added elsewhere but not here
// is shown from the Korean table instead.
const Table& jaTable()
{
    static const Table t{
        {QStringLiteral("enterPlayerName"), QStringLiteral("プレイヤー名を入力してください。")},
        {QStringLiteral("connecting"), QStringLiteral("サーバーに接続中...")},
        {QStringLiteral("connected"), QStringLiteral("サーバーに接続しました！")},
        {QStringLiteral("reconnecting"), QStringLiteral("ネットワークに再接続中...")},
        {QStringLiteral("connectionError"), QStringLiteral("接続エラー")},
        {QStringLiteral("disconnected"), QStringLiteral("切断されました。")},
        {QStringLiteral("serverNoResponse"), QStringLiteral("サーバーから応答がありません。")},
        {QStringLiteral("messageTooLarge"),
         QStringLiteral("サーバーが受信できないほど大きなメッセージを送り続けています")},
        {QStringLiteral("addingBot"), QStringLiteral("ボットを追加中...")},
        {QStringLiteral("botNotAdded"),
         QStringLiteral("ボットを追加できませんでした。サーバーを確認してください。")},
        {QStringLiteral("fetchingRankings"), QStringLiteral("ランキングを取得中...")},
        {QStringLiteral("reconnectTimedOut"), QStringLiteral("再接続がタイムアウトしました。")},
        {QStringLiteral("leftDueToTimeout"),
         QStringLiteral("時間内に再接続できなかったためゲームから退出しました。")},
        {QStringLiteral("roomClosed"), QStringLiteral("ルームが終了したためロビーに戻ります。")},
        {QStringLiteral("lobbyGuidance"),
         QStringLiteral(
             "ゲームを開始するには最低2人のプレイヤーが必要です。コンピューターやAIプレイヤーを追加するか、"
             "友達を招待してプレイしてみてください。")},
    };
    return t;
}

// This table has the same fifteen keys as the Korean table. The Korean table supplies any key that
// is missing here.
const Table& zhTable()
{
    static const Table t{
        {QStringLiteral("enterPlayerName"), QStringLiteral("请输入玩家名称。")},
        {QStringLiteral("connecting"), QStringLiteral("正在连接服务器...")},
        {QStringLiteral("connected"), QStringLiteral("已成功连接服务器！")},
        {QStringLiteral("reconnecting"), QStringLiteral("正在重新连接网络...")},
        {QStringLiteral("connectionError"), QStringLiteral("连接错误")},
        {QStringLiteral("disconnected"), QStringLiteral("已断开连接。")},
        {QStringLiteral("serverNoResponse"), QStringLiteral("服务器无响应。")},
        {QStringLiteral("messageTooLarge"), QStringLiteral("服务器不断发送过大而无法接收的消息")},
        {QStringLiteral("addingBot"), QStringLiteral("正在添加机器人...")},
        {QStringLiteral("botNotAdded"), QStringLiteral("未能添加机器人。请检查服务器。")},
        {QStringLiteral("fetchingRankings"), QStringLiteral("正在获取排行榜...")},
        {QStringLiteral("reconnectTimedOut"), QStringLiteral("重新连接超时。")},
        {QStringLiteral("leftDueToTimeout"), QStringLiteral("因未能及时重新连接，已离开游戏。")},
        {QStringLiteral("roomClosed"), QStringLiteral("房间已关闭，返回大厅。")},
        {QStringLiteral("lobbyGuidance"),
         QStringLiteral("开始游戏至少需要 2 名玩家。尝试添加电脑或 AI 玩家，或邀请朋友一起玩！")},
    };
    return t;
}

// The match is exact and case-sensitive: a locale such as "en-US" or "EN" is matched by no branch,
// returns nullptr, and leads to the Korean table.
const Table* tableFor(const QString& locale)
{
    if (locale == QLatin1String("ko"))
        return &koTable();
    if (locale == QLatin1String("en"))
        return &enTable();
    if (locale == QLatin1String("ja"))
        return &jaTable();
    if (locale == QLatin1String("zh"))
        return &zhTable();
    return nullptr;
}

} // namespace

QString vendralClientText(const QString& locale, const QString& key)
{
    const Table* table = tableFor(locale);
    // An unrecognised locale is not an error. Its texts come from the Korean table.
    if (!table)
        table = &koTable();
    // The if-initialiser keeps each iterator scoped to its own check, so the two lookups cannot
    // mix up their end iterators.
    if (const auto it = table->constFind(key); it != table->constEnd())
        return *it;
    // This second lookup only matters when the chosen table lacks the key. When the chosen table
    // is already the Korean one, it repeats the same miss.
    if (const auto it = koTable().constFind(key); it != koTable().constEnd())
        return *it;
    // For a key known to no table, the key itself is returned. For example, "someNewKey" is shown
    // to the user as "someNewKey".
    return key;
}
