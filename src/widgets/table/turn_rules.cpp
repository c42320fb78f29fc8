/*
 * Works out what the local player may do on the running board and the small texts and marks that
 * follow from the turn. `turnValues` builds one `TurnValues` per build from the room and the
 * table's flags, and the `MarketTaps` rules read only that struct. `TakeGuards` holds two busy
 * flags: each `tryTake…` sets its flag on success, and the flag stays set until the matching
 * `clear…` call. `startingPlayer` resolves the turn's index to a seat, and the chip and
 * starting-player check build on it.
 */
#include "widgets/table/turn_rules.h"

#include <algorithm>

namespace {

// Null cards and cards without a blue ability are skipped; the ability must match the string
// exactly.
bool hasActivatedBlue(const PlayerState& player, const QString& ability)
{
    for (const auto& card : player.activated) {
        if (card && card->blueAbility && *card->blueAbility == ability)
            return true;
    }
    return false;
}

} // namespace

// For example, 2 actions left with the extra-action card gives max(2, 4) = 4 lamps, and 5 left
// without it gives 5.
int lampCount(const RoomState& room)
{
    const PlayerPtr turnPlayer = room.activeTurnPlayer();
    const int base =
        (turnPlayer && hasActivatedBlue(*turnPlayer, QStringLiteral("extraActionEveryTurn"))) ? 4 : 3;
    return std::max(room.turn->actionsLeft, base);
}

TurnValues turnValues(const RoomState& room, const PlayerPtr& me, const TurnInputs& inputs)
{
    TurnValues v;
    v.myTurn = !inputs.isSpectator && room.inGame() && me && me->isCurrentTurn;
    v.actionsRemain = room.turn->actionsLeft > 0;
    v.turnPlayer = room.activeTurnPlayer();
    v.lampCount = lampCount(room);
    // The `me &&` test comes before `*me`, so a null seat stops the chain before it is
    // dereferenced.
    v.mayPeek = v.myTurn && v.actionsRemain && me && !me->turnStartedWithAction &&
                !me->usedPeekCharacterThisTurn && hasActivatedBlue(*me, QStringLiteral("peekCharacterDeck"));
    v.canAct = v.myTurn && v.actionsRemain && !inputs.deckBusy && !inputs.peekPending;
    return v;
}

bool MarketTaps::pearlSlot(const TurnValues& turn, bool hasPearl)
{
    return turn.canAct && hasPearl;
}

bool MarketTaps::characterSlot(const TurnValues& turn, bool hasCard, bool hidden)
{
    return turn.canAct && hasCard && !hidden;
}

bool MarketTaps::pearlDeck(const TurnValues& turn)
{
    return turn.myTurn;
}

bool MarketTaps::characterDeck(const TurnValues& turn, bool peekPending)
{
    return turn.myTurn && !peekPending;
}

bool MarketTaps::refresh(const TurnValues& turn)
{
    return turn.canAct;
}

bool TakeGuards::tryTakeFromMarket()
{
    // A market take is refused while either flag is set, a deck take only while the deck flag is
    // set. So a deck take blocks the market, but a market take does not block the deck.
    if (m_displayBusy || m_deckBusy)
        return false;
    m_displayBusy = true;
    return true;
}

bool TakeGuards::tryTakeFromDeck()
{
    if (m_deckBusy)
        return false;
    m_deckBusy = true;
    return true;
}

PlayerPtr startingPlayer(const RoomState& room)
{
    const int index = room.turn->startingPlayerIndex;
    // Negative or too-large indexes give an empty pointer instead of reading outside the list.
    if (index < 0 || index >= room.players.size())
        return {};
    return room.players[index];
}

bool isStartingPlayer(const RoomState& room, const QString& playerId)
{
    const PlayerPtr first = startingPlayer(room);
    return first && first->id == playerId;
}

StartingChip startingPlayerChip(const RoomState& room, const PlayerPtr& me, const QList<PlayerPtr>& opponents,
                                int page, int perPage)
{
    StartingChip chip;
    const PlayerPtr first = startingPlayer(room);
    if (!first || (me && first->id == me->id))
        return chip;
    // Clamped to 1 so that the division below never divides by zero.
    const int per = std::max(1, perPage);
    qsizetype position = -1;
    for (qsizetype i = 0; i < opponents.size(); ++i) {
        if (opponents[i] && opponents[i]->id == first->id) {
            position = i;
            break;
        }
    }
    // With 3 per page, page 1 shows positions 3 to 5: position 4 gives no chip, and position 7
    // gives targetPage 7 / 3 = 2. A starting player who is not among the opponents gets a chip
    // with no target page.
    if (position >= 0) {
        const qsizetype pageStart = qsizetype(page) * per;
        if (position >= pageStart && position < pageStart + per)
            return chip;
        chip.targetPage = int(position / per);
    }
    chip.shown = true;
    chip.player = first;
    return chip;
}

QString turnBannerText(const QString& name, bool announcesMe, bool isSpectator, const AppLocalizations& l10n)
{
    if (announcesMe && !isSpectator)
        return pickText(l10n, QStringLiteral("내 차례"), QStringLiteral("My Turn"),
                        QStringLiteral("自分の番"), QStringLiteral("我的回合"));
    return name + pickText(l10n, QStringLiteral(" 님\n차례 입니다"), QStringLiteral("'s\nTurn"),
                           QStringLiteral(" さん\nの番です"), QStringLiteral("\n的回合"));
}

bool bannerAnnouncesMe(const std::optional<QString>& bannerPlayerId, const PlayerPtr& me, bool isSpectator)
{
    // An empty banner id never matches, even if my id is empty too.
    return !isSpectator && me && bannerPlayerId && !bannerPlayerId->isEmpty() && *bannerPlayerId == me->id;
}

QString bannerInitial(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A surrogate pair is kept whole, so a character outside the basic plane, such as an emoji, is
    // not split in half.
    if (name.size() >= 2 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate())
        return name.left(2);
    return name.left(1);
}

QString actionsColumnLabel(const PlayerPtr& turnPlayer, bool wideBoard, const AppLocalizations& l10n)
{
    if (turnPlayer)
        return turnPlayer->name;
    if (wideBoard)
        return {};
    return pickText(l10n, QStringLiteral("남은 행동"), QStringLiteral("Actions Left"),
                    QStringLiteral("残り行動"), QStringLiteral("剩余行动"));
}
