#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// What the board must not show yet because a card is still flying there: the hidden sets and
// counters that the board's views read. Motion marks an element when it schedules the
// flight that brings the card in and unmarks it when the flight lands (or cannot fly), so
// the real tile appears exactly where the flying card stops.
//
// A market slot can be waited on by flights of several room states at once; it keeps one
// hold per pending flight and shows again only when the last one is released.
struct TableMarks {
    QSet<int> hiddenMarketPearlSlots;
    QHash<int, int> marketPearlSlotHolds;
    QSet<int> hiddenMarketCharacterSlots;
    QHash<int, int> marketCharacterSlotHolds;
    QSet<int> hiddenHandPearlIds;     // pearls of my hand
    QSet<int> hiddenPortalCardIds;    // portal characters of any player
    QSet<int> hiddenActivatedCardIds; // activated characters of any player
    int hiddenDiamondCount = 0;       // my diamond cards still in flight
    // Pearls still flying into another player's hand; his stack draws that many fewer.
    QHash<QString, int> incomingHandCounts;

    void holdMarketPearlSlot(int slot);
    void holdMarketCharacterSlot(int slot);
    // Releases one hold; the slot shows again when it had one hold (or none) left.
    void releaseMarketPearlSlot(int slot);
    void releaseMarketCharacterSlot(int slot);

    // 0 when the player has none.
    int incomingFor(const QString& playerId) const { return incomingHandCounts.value(playerId, 0); }
    void addIncoming(const QString& playerId, int count = 1);
    // Lowers the count by one, never below 0; an entry of 0 is removed.
    void removeIncoming(const QString& playerId);

    // Lowers the hidden diamond count by one, never below 0.
    void revealDiamondCard();

    // Nothing is hidden, held or counted: the board shows the room as it is.
    bool settled() const;
};
