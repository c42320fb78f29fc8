#pragma once
// What the running board lets the local player do now, and the small texts and marks that
// follow from the turn. Plain functions of the room and the table's flags.

#include "l10n/app_localizations.h"
#include "models/game_models.h"

#include <QList>
#include <QString>

#include <optional>

// The turn values every piece of the board reads, computed once per build.
struct TurnValues {
    bool myTurn = false;        // not spectating, playing, and my seat holds the turn
    bool actionsRemain = false; // the turn has an action left
    PlayerPtr turnPlayer = {};  // the first seat flagged with the turn, or none
    int lampCount = 3;          // lamps drawn in the actions column
    bool mayPeek = false;       // the peek button shows
    bool canAct = false;        // market takes and the refresh react
};

struct TurnInputs {
    bool isSpectator = false;
    bool peekPending = false; // a character peek is waiting for its answer
    bool deckBusy = false;    // a pearl-deck take was sent less than 300 ms ago
};

TurnValues turnValues(const RoomState& room, const PlayerPtr& me, const TurnInputs& inputs);

// Lamps drawn: the actions left, but at least 4 when the turn player holds the extra-action
// card, else at least 3.
int lampCount(const RoomState& room);

// The tap rules of the market and decks for one build (none: that piece takes no tap).
struct MarketTaps {
    // A market pearl slot reacts when the player can act and the slot holds a pearl, also
    // while a flight keeps it hidden: the room already holds the slot's new pearl, and the
    // server takes whatever lies there.
    static bool pearlSlot(const TurnValues& turn, bool hasPearl);
    // A market character slot reacts when the player can act, the slot holds a card and no
    // flight hides it; a hidden slot takes neither tap nor long press.
    static bool characterSlot(const TurnValues& turn, bool hasCard, bool hidden);
    // The pearl deck reacts on my turn; its handler keeps its own guard.
    static bool pearlDeck(const TurnValues& turn);
    // The character deck reacts on my turn unless a peek is pending.
    static bool characterDeck(const TurnValues& turn, bool peekPending);
    // The refresh button is enabled while the player can act.
    static bool refresh(const TurnValues& turn);
};

// The busy flags of the take handlers: a market take blocks further market takes until its
// flight lands (3 s at most); a pearl-deck take blocks the deck and the market for 300 ms.
class TakeGuards {
public:
    static constexpr int kDisplayBusyMs = 3000;
    static constexpr int kDeckBusyMs = 300;

    // True when a market take may go out now; it then marks the market busy.
    bool tryTakeFromMarket();
    // True when a deck take may go out now; it then marks the deck busy.
    bool tryTakeFromDeck();
    void clearDisplayBusy() { m_displayBusy = false; }
    void clearDeckBusy() { m_deckBusy = false; }
    bool displayBusy() const { return m_displayBusy; }
    bool deckBusy() const { return m_deckBusy; }

private:
    bool m_displayBusy = false;
    bool m_deckBusy = false;
};

// The seat at the turn's starting-player index, or none when the index lies outside.
PlayerPtr startingPlayer(const RoomState& room);
// Whether `playerId` is the starting player (an index outside the seats marks nobody).
bool isStartingPlayer(const RoomState& room, const QString& playerId);

// The starting-player chip over the narrow board's strip: shown unless the starting player
// is me or is on the strip page now shown. `targetPage` is the page to go to on a tap, none
// when he is not among the opponents.
struct StartingChip {
    bool shown = false;
    PlayerPtr player = {};
    std::optional<int> targetPage = {};
};
StartingChip startingPlayerChip(const RoomState& room, const PlayerPtr& me, const QList<PlayerPtr>& opponents,
                                int page, int perPage);

// The turn banner's words: "My Turn" when it announces the local player and the user does
// not watch, else the name followed by the language's ending.
QString turnBannerText(const QString& name, bool announcesMe, bool isSpectator, const AppLocalizations& l10n);
// The banner announces me only when its player is my seat (by id, never by name).
bool bannerAnnouncesMe(const std::optional<QString>& bannerPlayerId, const PlayerPtr& me, bool isSpectator);
// The letter on the banner's avatar: the name's first character, "?" for an empty name.
QString bannerInitial(const QString& name);

// The actions column's label: the turn player's name; without one "Actions Left" on the
// narrow board and nothing on the wide board.
QString actionsColumnLabel(const PlayerPtr& turnPlayer, bool wideBoard, const AppLocalizations& l10n);
