#pragma once
// What every piece of the running board reads for one build of the table: the room, the
// local seat, the turn values, the marks of cards still in flight, the handlers of the
// table, and the registry in which each piece names the views that flights and coach steps
// measure.

#include "models/game_models.h"
#include "services/voice/voice_controller.h"
#include "widgets/cards/character_tile.h"
#include "widgets/table/motion/table_key.h"
#include "widgets/table/motion/table_marks.h"
#include "widgets/table/turn_rules.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class VoiceController;

// The views the table draws for its keys. Each build forgets the last build's views and the
// board shown attaches its own.
class TableKeyViews {
public:
    void clear() { m_views.clear(); }
    void attach(const TableKey& key, QWidget* view) { m_views.insert(key, view); }
    QWidget* view(const TableKey& key) const { return m_views.value(key).data(); }
    QList<TableKey> keys() const { return m_views.keys(); }

private:
    QHash<TableKey, QPointer<QWidget>> m_views;
};

// The table's handlers, which keep the guards and call the host's callbacks.
struct BoardActions {
    std::function<void(int slot)> takeMarketPearl = {};
    std::function<void(int slot)> takeMarketCharacter = {};
    std::function<void()> takePearlDeck = {};
    std::function<void()> refreshPearls = {};
    std::function<void()> takeCharacterDeck = {};
    std::function<void()> peekCharacter = {};
    std::function<void(int portalIndex)> activateMine = {};
    std::function<void(int portalIndex, const QString& targetPlayerId)> activateOpponent = {};
    // The strip was paged (by a swipe, a dot or the starting-player chip).
    std::function<void(int page)> opponentsPageChanged = {};
    CharacterDetailsAction showDetails = {};
};

struct BoardInputs {
    RoomPtr room = {};
    PlayerPtr me = {};
    bool isSpectator = false;
    // The session skipped states before this room: the table goes to it at rest.
    bool jumpedTo = false;
    TurnValues turn = {};
    const TableMarks* marks = nullptr;
    QList<PlayerPtr> opponents = {}; // in strip order
    QPointer<VoiceController> voiceController = {};
    bool coachActive = false; // my portal is not highlighted while a coach step shows
    bool peekPending = false;
    int opponentsPage = 0;
    int opponentsPerPage = 1;
    BoardActions actions = {};
    TableKeyViews* keys = nullptr;
};

// The tile of a portal card of any player: invisible while it flies in, yet it keeps its
// tap and long press then; my own card activates on my turn; an opponent's face-down will-o'-wisp activates
// against him on my turn; every other card only opens its details on a long press.
CharacterTile::Props portalCardTile(const BoardInputs& in, const PlayerState& owner, int slot, double width,
                                    double topPadding);

// The page's floating controls in `widget`'s coordinates, for the boards to keep clear of:
// the round chat-and-menu button at the bottom right (always there), and the back button at
// the top left (empty where it is not shown).
QRectF pageButtonIn(const QWidget& widget);
QRectF backButtonIn(const QWidget& widget, bool isSpectator);
