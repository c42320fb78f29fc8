/*
 * Keeps the board's hidden marks consistent while flights are pending and landing. Market slots
 * are hidden under a per-slot hold count, so several pending flights can share one slot; the slot
 * shows again only when its last hold is released. Incoming-hand counts and the hidden diamond
 * count drop by one per landing and never below zero, and settled() is true only when every set,
 * hold table, counter and incoming map is empty or zero.
 */
#include "widgets/table/motion/table_marks.h"

namespace {

// The set insert has no effect on a repeat, but the count grows on every call: holding slot 2
// twice gives holds[2] == 2, and the slot stays hidden through the first release.
void hold(QSet<int>& hidden, QHash<int, int>& holds, int slot)
{
    hidden.insert(slot);
    holds[slot] += 1;
}

void release(QSet<int>& hidden, QHash<int, int>& holds, int slot)
{
    // A slot with no recorded hold reads as 1, so releasing it still removes it from the hidden
    // set instead of storing a count of 0 or less.
    const int count = holds.value(slot, 1);
    if (count <= 1) {
        holds.remove(slot);
        hidden.remove(slot);
    } else {
        holds[slot] = count - 1;
    }
}

} // namespace

void TableMarks::holdMarketPearlSlot(int slot)
{
    hold(hiddenMarketPearlSlots, marketPearlSlotHolds, slot);
}

void TableMarks::holdMarketCharacterSlot(int slot)
{
    hold(hiddenMarketCharacterSlots, marketCharacterSlotHolds, slot);
}

void TableMarks::releaseMarketPearlSlot(int slot)
{
    release(hiddenMarketPearlSlots, marketPearlSlotHolds, slot);
}

void TableMarks::releaseMarketCharacterSlot(int slot)
{
    release(hiddenMarketCharacterSlots, marketCharacterSlotHolds, slot);
}

void TableMarks::addIncoming(const QString& playerId, int count)
{
    if (count > 0)
        incomingHandCounts[playerId] += count;
}

void TableMarks::removeIncoming(const QString& playerId)
{
    const auto it = incomingHandCounts.find(playerId);
    if (it == incomingHandCounts.end())
        return;
    if (*it <= 1)
        incomingHandCounts.erase(it);
    else
        *it -= 1;
}

void TableMarks::revealDiamondCard()
{
    if (hiddenDiamondCount > 0)
        --hiddenDiamondCount;
}

bool TableMarks::settled() const
{
    return hiddenMarketPearlSlots.isEmpty() && marketPearlSlotHolds.isEmpty() &&
           hiddenMarketCharacterSlots.isEmpty() && marketCharacterSlotHolds.isEmpty() &&
           hiddenHandPearlIds.isEmpty() && hiddenPortalCardIds.isEmpty() &&
           hiddenActivatedCardIds.isEmpty() && hiddenDiamondCount == 0 && incomingHandCounts.isEmpty();
}
