#pragma once

// What one room of the game can hold. A room map is read into records held to these
// figures before any view lays it out, because the table draws one tile, pip or row per
// counted thing: a seat count or hand size of millions would hold the window for minutes
// and take gigabytes. Each bound is what the rules and the card catalogue allow, with room
// to spare, so no room a real server sends is ever cut.
namespace RoomLimits {

// The game is for two to five players.
inline constexpr int kMinSeats = 2;
inline constexpr int kMaxSeats = 5;

// Spectators have no bound of their own in the game; a room's people list shows this many
// at most, and its count is shown up to four digits.
inline constexpr int kMaxSpectators = 100;
inline constexpr int kMaxSpectatorCount = 9999;

// The market: four pearl slots and two character slots; a portal has two slots.
inline constexpr int kMarketPearlSlots = 4;
inline constexpr int kMarketCharacterSlots = 2;
inline constexpr int kPortalSlots = 2;

// The catalogue holds 57 character cards (34 with abilities, 23 for points); twice that
// leaves room for a deck extension. No seat can hold more activated or diamond cards and
// no character deck can be larger.
inline constexpr int kCatalogueCharacterCards = 57;
inline constexpr int kMaxCharacterCards = 2 * kCatalogueCharacterCards;

// Pearl cards of eight values; the rules name no deck size, so a generous bound for the
// pearl deck and the discard pile alike.
inline constexpr int kMaxPearlCards = 200;

// The hand limit is five, one more per activated hand-limit character (three in the
// catalogue); a hand goes above its limit only until the end of the turn. Forty pearls is
// far beyond any hand the rules allow, and is the bound of the limit too.
inline constexpr int kMaxHandPearls = 40;

// Three actions a turn, one more per lasting extra-action character or the previous
// player's bonus, three more per action-gaining activation.
inline constexpr int kMaxActionsLeft = 20;

// Diamonds come from activated characters (at most two each) and from characters held as
// diamonds: never more than one per character card, with the catalogue's few to spare.
inline constexpr int kMaxDiamonds = kMaxCharacterCards;

// A room's chat and game log as the server sends them on every update: the newest lines
// and entries are kept. A game of five players for many rounds writes several hundred log
// entries; chat servers keep far fewer lines.
inline constexpr int kMaxChatLines = 1000;
inline constexpr int kMaxLogEntries = 2000;

// The parameters of one log entry that are kept: the server's entries carry up to three,
// and rendering reads three.
inline constexpr int kMaxLogParams = 8;

} // namespace RoomLimits
