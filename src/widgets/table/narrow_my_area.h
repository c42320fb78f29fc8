#pragma once
// The local player's block at the bottom of the narrow board: the blurred portal art behind
// it, the info column (diamond cards, name, counters, room line), the portal, the hand and
// the band of activated characters floating above the portal.

#include "widgets/kit/palette.h"
#include "widgets/table/board_inputs.h"
#include "widgets/table/name_mark.h"
#include "widgets/table/table_layout_rules.h"

#include <QPointer>
#include <QWidget>

class ActivatedCharacterStack;
class ActivatedRow;
class DiamondCardStack;
class ElidedLabel;
class HandPearlLayout;
class PortalBoard;
class StatIconText;
class VoiceController;
class VoiceMicIndicator;

class NarrowMyArea : public QWidget {
    Q_OBJECT
public:
    explicit NarrowMyArea(QWidget* parent = nullptr);
    void setInputs(const BoardInputs& in, const NarrowBoardMeasures& m);

    PortalBoard* portal() const { return m_portal; }
    HandPearlLayout* hand() const { return m_hand; }
    QWidget* handArea() const { return m_handArea; }
    QWidget* activatedArea() const { return m_activatedArea; }
    ActivatedCharacterStack* activated() const;
    ActivatedRow* activatedRow() const { return m_activatedRow; }
    VoiceMicIndicator* micIndicator() const { return m_voiceMark->indicator(); }
    QWidget* roomLine() const;
    DiamondCardStack* diamonds() const { return m_diamonds; }
    ElidedLabel* nameLabel() const { return m_name; }
    QList<StatIconText*> counters() const { return {m_score, m_diamondCount, m_handCount}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void placeShownCards();

    PlayerPtr m_me;
    NarrowBoardMeasures m_m;
    QString m_art;
    bool m_hasDiamonds = false;
    QPointer<VoiceController> m_voice;
    QWidget* m_info;
    DiamondCardStack* m_diamonds;
    ElidedLabel* m_name;
    MyVoiceMark* m_voiceMark;
    StatIconText* m_score;
    StatIconText* m_diamondCount;
    StatIconText* m_handCount;
    ElidedLabel* m_roomLine;
    PortalBoard* m_portal;
    QWidget* m_handArea;
    HandPearlLayout* m_hand;
    QWidget* m_activatedArea;
    ActivatedRow* m_activatedRow;
    QWidget* m_activatedShown;
};

// The three counters of a player (score, diamonds, hand over its limit), shared by both
// boards.
struct PlayerCounters {
    static constexpr QRgb kScoreColor = Palette::caramel;
    static constexpr QRgb kDiamondColor = Palette::diamondBlue;
    static constexpr QRgb kHandColor = Palette::brown;
    // `pulse`: whether changed values pulse (not on a state the table jumped to).
    static void apply(const PlayerState& player, double scale, StatIconText* score, StatIconText* diamonds,
                      StatIconText* hand, bool pulse = true);
};

// Room kept under the room line, so that its lowest glyphs stand clear of the window's edge.
inline constexpr int kRoomLineBottomGap = 4;

// "Lobby" followed by a blank and the room code (the room line under my counters).
QString roomLineText(const QString& roomCode);
