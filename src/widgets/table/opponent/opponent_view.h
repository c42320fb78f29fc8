#pragma once
// Another player's panel in the opponents strip: his portal with its characters, the backs
// of his hidden hand, his activated characters and diamond cards, his name with the
// microphone mark, his score, diamond and hand counters, and a veil while he is away. A tap
// on the panel opens his details; on my turn a face-down will-o'-wisp in his portal starts
// an activation aimed at him. The view keeps no game state: the table gives it everything
// on every update.

#include "models/game_models.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class ActivatedCharacterStack;
class ActivatedRow;
class DiamondCardStack;
class OpponentStatText;
class OpponentVeil;
class OutlinedText;
class PearlBackStack;
class PortalBoard;
class VoiceController;
class VoiceMicIndicator;

struct OpponentViewProps {
    PlayerPtr player = {};
    PlayerPtr me = {};                 // the local player, when there is one
    double cardWidth = 100;            // the strip's base card width
    QSet<int> hiddenPortalIds = {};    // portal cards still flying in
    QSet<int> hiddenActivatedIds = {}; // activated cards still flying in
    bool isMyTurn = false;
    // A face-down will-o'-wisp of slot `portalIndex` was tapped: an activation aimed at him.
    std::function<void(int portalIndex, const QString& targetPlayerId)> onActivateTarget = {};
    // A tap on the panel; none: the player details popup.
    std::function<void(const PlayerPtr& player)> onShowDetails = {};
    VoiceController* voiceController = nullptr; // none: no microphone mark
    int incomingHandCount = 0;                  // pearls still flying into his hand
    bool isStartingPlayer = false;
    bool isSoloOpponent = false; // the room has exactly two seats
    bool compactStats = false;   // the strip holds more than one opponent
    bool manyPlayers = false;    // the room has more than two seats
    double topInset = 0;
    double bottomReserve = 0; // the panel's foot the strip keeps free (its page dots)
    // Where the stats column starts: right of the page's back button when that stands over
    // the panel's corner.
    double statsLeft = 10;
    double scale = 1.0; // the table's size factor
};

class OpponentView : public QWidget {
    Q_OBJECT
public:
    explicit OpponentView(OpponentViewProps props = {}, QWidget* parent = nullptr);

    void setProps(OpponentViewProps props);
    const OpponentViewProps& props() const { return m_props; }

    // The views flights start from and land on (the table maps its keys to them). The
    // portal is none for the local player's own panel; the hand is none while he holds no
    // pearl (an empty place that is no landing place).
    PortalBoard* portalTarget() const;
    PearlBackStack* handTarget() const;
    QWidget* activatedTarget() const;

    // The parts, for the table's measures and for tests.
    PortalBoard* portalBoard() const { return m_portal; }
    PearlBackStack* backStack() const { return m_backs; }
    ActivatedCharacterStack* activatedStack() const;
    ActivatedRow* activatedRow() const { return m_activatedRow; }
    DiamondCardStack* diamondStack() const { return m_diamonds; }
    OutlinedText* nameLabel() const { return m_name; }
    VoiceMicIndicator* micIndicator() const { return m_mic; }
    OpponentStatText* scoreStat() const { return m_score; }
    OpponentStatText* diamondStat() const { return m_diamondCount; }
    OpponentStatText* handStat() const { return m_hand; }
    QWidget* veil() const;

    // Opens the details as a tap on the panel does.
    void showDetails();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void apply();
    void place();

    OpponentViewProps m_props;
    PortalBoard* m_portal = nullptr;
    PearlBackStack* m_backs = nullptr;
    DiamondCardStack* m_diamonds = nullptr;
    QWidget* m_stats = nullptr;
    OutlinedText* m_name = nullptr;
    VoiceMicIndicator* m_mic = nullptr;
    OpponentStatText* m_score = nullptr;
    OpponentStatText* m_diamondCount = nullptr;
    OpponentStatText* m_hand = nullptr;
    ActivatedRow* m_activatedRow = nullptr;
    OpponentVeil* m_veil = nullptr;
    QPointer<VoiceController> m_voice;
};
