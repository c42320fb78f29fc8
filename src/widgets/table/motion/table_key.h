#pragma once

#include <QHashFunctions>
#include <QString>

// A keyed element of the game table that motion starts from, lands on or points at. The
// table maps each key to the view it draws there; a key whose view is not laid out has no
// rectangle.
struct TableKey {
    enum class Kind {
        Table,             // the whole table stack
        PearlDeck,         // the pearl deck stack
        CharacterDeck,     // the character deck stack
        Actions,           // the actions column: turn player's name and lamps
        Portal,            // my portal board
        FirstPortalCard,   // the card in my first portal slot
        Hand,              // my hand of pearls
        HandArea,          // the box that holds my hand
        Activated,         // my activated cards
        ActivatedArea,     // the band that holds my activated cards
        DiamondStack,      // my diamond card stack
        MyArea,            // my whole area: the narrow board's block, the wide board's bottom strip
        OpponentsStrip,    // the opponents strip of the narrow board
        MarketPearl,       // market pearl slot `slot` (0..3)
        MarketCharacter,   // market character slot `slot` (0..1)
        OpponentHand,      // the hand of player `playerId`
        OpponentPortal,    // the portal of player `playerId`
        OpponentActivated, // the activated row of player `playerId`
    };

    Kind kind = Kind::Table;
    int slot = -1;
    QString playerId;

    static TableKey of(Kind kind) { return {kind, -1, {}}; }
    static TableKey marketPearlSlot(int slot) { return {Kind::MarketPearl, slot, {}}; }
    static TableKey marketCharacterSlot(int slot) { return {Kind::MarketCharacter, slot, {}}; }
    static TableKey handOf(const QString& playerId) { return {Kind::OpponentHand, -1, playerId}; }
    static TableKey portalOf(const QString& playerId) { return {Kind::OpponentPortal, -1, playerId}; }
    static TableKey activatedOf(const QString& playerId) { return {Kind::OpponentActivated, -1, playerId}; }

    friend bool operator==(const TableKey& a, const TableKey& b)
    {
        return a.kind == b.kind && a.slot == b.slot && a.playerId == b.playerId;
    }
};

inline size_t qHash(const TableKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.slot, key.playerId);
}
