#pragma once

#include <QHashFunctions>
#include <QString>

// A keyed element of the game table that motion starts from, lands on or points at. The
// table maps each key to the view it draws there; a key whose view is not laid out has no
// rectangle.
struct TableKey {
    enum class Kind {
        table,             // the whole table stack
        pearlDeck,         // the pearl deck stack
        characterDeck,     // the character deck stack
        actions,           // the actions column: turn player's name and lamps
        portal,            // my portal board
        firstPortalCard,   // the card in my first portal slot
        hand,              // my hand of pearls
        handArea,          // the box that holds my hand
        activated,         // my activated cards
        activatedArea,     // the band that holds my activated cards
        diamondStack,      // my diamond card stack
        myArea,            // my whole area: the narrow board's block, the wide board's bottom strip
        opponentsStrip,    // the opponents strip of the narrow board
        marketPearl,       // market pearl slot `slot` (0..3)
        marketCharacter,   // market character slot `slot` (0..1)
        opponentHand,      // the hand of player `playerId`
        opponentPortal,    // the portal of player `playerId`
        opponentActivated, // the activated row of player `playerId`
    };

    Kind kind = Kind::table;
    int slot = -1;
    QString playerId;

    static TableKey of(Kind kind) { return {kind, -1, {}}; }
    static TableKey marketPearlSlot(int slot) { return {Kind::marketPearl, slot, {}}; }
    static TableKey marketCharacterSlot(int slot) { return {Kind::marketCharacter, slot, {}}; }
    static TableKey handOf(const QString& playerId) { return {Kind::opponentHand, -1, playerId}; }
    static TableKey portalOf(const QString& playerId) { return {Kind::opponentPortal, -1, playerId}; }
    static TableKey activatedOf(const QString& playerId) { return {Kind::opponentActivated, -1, playerId}; }

    friend bool operator==(const TableKey& a, const TableKey& b)
    {
        return a.kind == b.kind && a.slot == b.slot && a.playerId == b.playerId;
    }
};

inline size_t qHash(const TableKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.slot, key.playerId);
}
