/*
 * Reads a room update from the server into immutable records. RoomState::fromMap reads its own
 * keys and passes the players, turn, market, chat, spectators and log on to the readers of those
 * records, whose lists are bounded by the RoomLimits counts. Keys the server sends but the client
 * does not keep are read only so their types are checked. An error in a log entry is rethrown with
 * the entry's index in front of its key. The room then answers phase tests and finds both the
 * local seat, by id, and the seat whose turn it is.
 */
#include "models/game_models.h"

#include "models/record_reader.h"
#include "models/room_limits.h"
#include "models/server_text.h"
#include "models/shared_record.h"

using namespace RoomLimits;

// One blank turn is made on first use, and every call returns that same pointer; being const, no
// caller can change it for the others.
TurnPtr TurnState::defaults()
{
    static const TurnPtr blank = std::make_shared<const TurnState>();
    return blank;
}

TurnPtr TurnState::fromMap(const QJsonObject& map)
{
    const ReadingCuts cuts("TurnState");
    // Built once on first use, the list names every key the reader is given, including those read
    // only for their type.
    static const RecordKeys keys{"finalRoundTurnsRemaining",
                                 "peekHandTargetId",
                                 "peekHandScoped",
                                 "pendingPortalCard",
                                 "currentIndex",
                                 "playerId",
                                 "actionsLeft",
                                 "round",
                                 "pendingFinalRound",
                                 "startingPlayerIndex",
                                 "pendingPortalChoice"};
    const RecordReader r(map, keys);
    // Carried by the server but not kept; still read so a wrong type is noticed.
    r.requireNumberOrNull("finalRoundTurnsRemaining");
    r.requireTextOrNull("peekHandTargetId");
    r.flag("peekHandScoped");

    CharacterPtr pendingPortalCard;
    // Only a key that holds a value is read as a character; otherwise the pointer stays null, the
    // "no pending portal card" value.
    if (r.holds("pendingPortalCard"))
        pendingPortalCard = r.nested("pendingPortalCard", &CharacterCard::fromMap);

    // The card is read before the lambda and moved into it, so a bad card fails before any field
    // inside the lambda is read.
    return sharedRecord<TurnState>([&] {
        // round is read with 1 as its fallback, and actionsLeft is a count bounded by
        // kMaxActionsLeft.
        return TurnState{
            .currentIndex = r.wholeNumber("currentIndex"),
            .playerId = r.optionalBoundedText("playerId", kServerIdMaxChars),
            .actionsLeft = r.count("actionsLeft", kMaxActionsLeft),
            .round = r.wholeNumber("round", 1),
            .pendingFinalRound = r.flag("pendingFinalRound"),
            .startingPlayerIndex = r.wholeNumber("startingPlayerIndex"),
            .pendingPortalCard = std::move(pendingPortalCard),
            .pendingPortalChoice = r.flag("pendingPortalChoice"),
        };
    });
}

PlayerPtr PlayerState::fromMap(const QJsonObject& map)
{
    const ReadingCuts cuts("PlayerState");
    static const RecordKeys keys{"points",
                                 "rankingPoints",
                                 "id",
                                 "userId",
                                 "photoUrl",
                                 "name",
                                 "isHost",
                                 "isBot",
                                 "connected",
                                 "isReady",
                                 "handCount",
                                 "handLimit",
                                 "hand",
                                 "portal",
                                 "activated",
                                 "diamondCards",
                                 "portalAsset",
                                 "diamonds",
                                 "usedRedrawThisTurn",
                                 "usedPeekCharacterThisTurn",
                                 "usedSwapPortalThisTurn",
                                 "turnStartedWithAction",
                                 "score",
                                 "isCurrentTurn",
                                 "diceRoll"};
    const RecordReader r(map, keys);
    // "points" wins whenever it holds a value, even 0; "rankingPoints" is the older key.
    std::optional<int> points;
    // With "points" 0 and "rankingPoints" 12 the result is 0; with only "rankingPoints" 12 it is
    // 12; with neither it stays empty.
    if (r.holds("points"))
        points = r.wholeNumber("points");
    else if (r.holds("rankingPoints"))
        points = r.wholeNumber("rankingPoints");

    return sharedRecord<PlayerState>([&] {
        // handLimit falls back to 5 and connected to true. The hand, portal and card lists are
        // bounded by kMaxHandPearls, kPortalSlots and kMaxCharacterCards, and portalAsset falls
        // back to a fixed application asset.
        return PlayerState{
            .id = r.boundedText("id", kServerIdMaxChars),
            .userId = r.optionalBoundedText("userId", kServerIdMaxChars),
            .photoUrl = r.optionalBoundedText("photoUrl", kServerAddressMaxChars),
            .name = r.name("name", QStringLiteral("Player")),
            .isHost = r.flag("isHost"),
            .isBot = r.flag("isBot"),
            .connected = r.flag("connected", true),
            .isReady = r.flag("isReady"),
            .handCount = r.count("handCount", kMaxHandPearls),
            .handLimit = r.count("handLimit", kMaxHandPearls, 5),
            .hand = r.recordList("hand", &PearlCard::fromMap, kMaxHandPearls),
            .portal = r.recordList("portal", &CharacterCard::fromMap, kPortalSlots),
            .activated = r.recordList("activated", &CharacterCard::fromMap, kMaxCharacterCards),
            .diamondCards = r.recordList("diamondCards", &CharacterCard::fromMap, kMaxCharacterCards),
            .portalAsset = r.boundedText("portalAsset", kServerAddressMaxChars,
                                         QStringLiteral("assets/scans/portals/portal_1.webp")),
            .diamonds = r.count("diamonds", kMaxDiamonds),
            .usedRedrawThisTurn = r.flag("usedRedrawThisTurn"),
            .usedPeekCharacterThisTurn = r.flag("usedPeekCharacterThisTurn"),
            .usedSwapPortalThisTurn = r.flag("usedSwapPortalThisTurn"),
            .turnStartedWithAction = r.flag("turnStartedWithAction"),
            .score = r.wholeNumber("score"),
            .isCurrentTurn = r.flag("isCurrentTurn"),
            .diceRoll = r.optionalWholeNumber("diceRoll"),
            .points = points,
        };
    });
}

// Builds a new record with only id and name changed, and the copied card lists share the same card
// records. Every field must be listed here in declaration order, since any field left out silently
// takes its default.
PlayerPtr PlayerState::copyWith(const QString& newId, const QString& newName) const
{
    return std::make_shared<const PlayerState>(PlayerState{
        .id = newId,
        .userId = userId,
        .photoUrl = photoUrl,
        .name = newName,
        .isHost = isHost,
        .isBot = isBot,
        .connected = connected,
        .isReady = isReady,
        .handCount = handCount,
        .handLimit = handLimit,
        .hand = hand,
        .portal = portal,
        .activated = activated,
        .diamondCards = diamondCards,
        .portalAsset = portalAsset,
        .diamonds = diamonds,
        .usedRedrawThisTurn = usedRedrawThisTurn,
        .usedPeekCharacterThisTurn = usedPeekCharacterThisTurn,
        .usedSwapPortalThisTurn = usedSwapPortalThisTurn,
        .turnStartedWithAction = turnStartedWithAction,
        .score = score,
        .isCurrentTurn = isCurrentTurn,
        .diceRoll = diceRoll,
        .points = points,
    });
}

// userId is checked for type and then dropped; the name is read without an explicit fallback,
// unlike the player's "Player".
SpectatorInfoPtr SpectatorInfo::fromMap(const QJsonObject& map)
{
    const ReadingCuts cuts("SpectatorInfo");
    static const RecordKeys keys{"userId", "id", "name", "photoUrl"};
    const RecordReader r(map, keys);
    r.requireTextOrNull("userId");
    return sharedRecord<SpectatorInfo>([&] {
        return SpectatorInfo{
            .id = r.boundedText("id", kServerIdMaxChars),
            .name = r.name("name"),
            .photoUrl = r.optionalBoundedText("photoUrl", kServerAddressMaxChars),
        };
    });
}

ChatMessagePtr ChatMessage::fromMap(const QJsonObject& map)
{
    const ReadingCuts cuts("ChatMessage");
    static const RecordKeys keys{"id", "ts", "isSpectator", "playerId", "name", "text"};
    const RecordReader r(map, keys);
    r.requireTextOrNull("id");
    // Not kept, so any number will do: a Node server sends milliseconds since 1970, far
    // beyond what an int field could hold.
    r.requireNumberOrNull("ts");
    // isSpectator is read for its type only, so a spectator's line is not marked in the record.
    r.flag("isSpectator");
    return sharedRecord<ChatMessage>([&] {
        return ChatMessage{
            .playerId = r.boundedText("playerId", kServerIdMaxChars),
            .name = r.name("name"),
            // A line of one word and a megabyte would be laid out whole by the chat; no client
            // can send a line longer than its input allows.
            .text = r.boundedText("text", kChatLineMaxChars),
        };
    });
}

namespace {

// Every item of the log becomes an entry; only a map with a badly typed key or
// parameters fails, and then the whole room with it. The newest entries are kept: the rest
// would be compared and rendered on every room update and never looked at.
GameLog readLog(const RecordReader& r)
{
    GameLog log;
    const QJsonArray items = r.list("log");
    // The log runs newest first, so keeping the first kMaxLogEntries items keeps the newest; begin
    // and end stay indexes into the server's list.
    const auto [begin, end] = RecordReader::keptRange("log", items.size(), kMaxLogEntries, KeepEnd::First);
    log.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        try {
            log.append(LogEntry::fromMixed(items.at(i)));
        } catch (const FormatError& e) {
            // Prefixing the index makes a bad "value" in the third item read "log[2].value",
            // naming its position in the server's list.
            throw e.within(QStringLiteral("log[%1]").arg(i));
        }
    }
    return log;
}

} // namespace

// myPlayerId does not come from the map; it is stored so currentPlayer can find the local seat,
// and an empty one leaves that lookup null.
RoomPtr RoomState::fromMap(const QJsonObject& map, const std::optional<QString>& myPlayerId)
{
    const ReadingCuts cuts("RoomState");
    static const RecordKeys keys{"isPublic",
                                 "characterDiscardCount",
                                 "deckOwnerUserId",
                                 "deckExtensionCount",
                                 "roomCode",
                                 "maxPlayers",
                                 "speedFactor",
                                 "phase",
                                 "hostId",
                                 "marketPearls",
                                 "marketCharacters",
                                 "players",
                                 "turn",
                                 "log",
                                 "chat",
                                 "pearlDeckCount",
                                 "characterDeckCount",
                                 "pearlDiscardCount",
                                 "isSpectator",
                                 "spectatorCount",
                                 "spectators"};
    const RecordReader r(map, keys);
    // Carried by the server but not kept; still read so a wrong type is noticed.
    r.flag("isPublic");
    r.wholeNumber("characterDiscardCount");
    r.requireTextOrNull("deckOwnerUserId");
    r.wholeNumber("deckExtensionCount");

    return sharedRecord<RoomState>([&] {
        // Market rows are read as slot lists, with a null pointer for an empty slot, while
        // players, chat and spectators are record lists. Chat keeps its last lines and the log its
        // first, since the two run in opposite orders.
        return RoomState{
            .roomCode = r.boundedText("roomCode", kServerIdMaxChars),
            .maxPlayers = r.wholeNumberIn("maxPlayers", kMinSeats, kMaxSeats, kMaxSeats),
            .speedFactor = r.realNumber("speedFactor", 1.0),
            .phase = r.boundedText("phase", kServerIdMaxChars, QStringLiteral("lobby")),
            .hostId = r.boundedText("hostId", kServerIdMaxChars),
            .marketPearls = r.slotList("marketPearls", &PearlCard::fromMap, kMarketPearlSlots),
            .marketCharacters =
                r.slotList("marketCharacters", &CharacterCard::fromMap, kMarketCharacterSlots),
            .players = r.recordList("players", &PlayerState::fromMap, kMaxSeats),
            .turn = r.nested("turn", &TurnState::fromMap),
            .log = readLog(r),
            // The newest lines are the last ones.
            .chat = r.recordList("chat", &ChatMessage::fromMap, kMaxChatLines, KeepEnd::Last),
            .pearlDeckCount = r.count("pearlDeckCount", kMaxPearlCards),
            .characterDeckCount = r.count("characterDeckCount", kMaxCharacterCards),
            .pearlDiscardCount = r.count("pearlDiscardCount", kMaxPearlCards),
            .myPlayerId = myPlayerId,
            .isSpectator = r.flag("isSpectator"),
            .spectatorCount = r.count("spectatorCount", kMaxSpectatorCount),
            .spectators = r.recordList("spectators", &SpectatorInfo::fromMap, kMaxSpectators),
        };
    });
}

// Phases compare exactly, so any other text or a different case makes inGame, inLobby and
// isFinished all false.
bool RoomState::inGame() const
{
    return phase == QLatin1String("playing");
}

bool RoomState::inLobby() const
{
    return phase == QLatin1String("lobby");
}

bool RoomState::isFinished() const
{
    return phase == QLatin1String("finished");
}

PlayerPtr RoomState::currentPlayer() const
{
    // With no local id the result is null.
    if (!myPlayerId)
        return nullptr;
    // Null seats are skipped, and the first seat with a matching id wins, so a duplicate id later
    // in the list is never returned.
    for (const PlayerPtr& seat : players) {
        if (seat && seat->id == *myPlayerId)
            return seat;
    }
    return nullptr;
}

PlayerPtr RoomState::activeTurnPlayer() const
{
    // The earliest flagged seat in list order is returned; if no seat is flagged, the result is
    // null.
    for (const PlayerPtr& seat : players) {
        if (seat && seat->isCurrentTurn)
            return seat;
    }
    return nullptr;
}
