#pragma once
// The running board of a wide window: a top strip with every opponent (portal, hand of
// backs, activated characters), the market band in the middle and a bottom strip of mine,
// each strip over its players' blurred portal art. Opponents are drawn by the same builders
// as my own area.

#include "widgets/cards/placed_cards.h"
#include "widgets/table/board_inputs.h"
#include "widgets/table/market_band.h"
#include "widgets/table/table_layout_rules.h"

#include <QHash>
#include <QWidget>

#include <optional>

class CharacterTile;
class DiamondCardStack;
class QScrollArea;
class ElidedLabel;
class MarketBand;
class MyVoiceMark;
class PortalBoard;
class StatIconText;

// A hand drawn on the wide board: my pearls side by side, a spectator's backs in the same
// row, or an opponent's backs in a grid fitted to the area.
class WideHandView : public QWidget, public PlacedCards {
    Q_OBJECT
public:
    explicit WideHandView(QWidget* parent = nullptr);
    // Faces (`pearls`, some hidden) or `backs` backs; `areaWidth` > 0 fits a grid of backs.
    // My row overlaps closer where it is wider than `rowMaxWidth`.
    void setHand(const QList<PearlPtr>& pearls, const QSet<int>& hiddenIds, int backs, double pearlWidth,
                 double areaWidth, double rowMaxWidth = kUnlimited);
    const CardGrid& grid() const { return m_grid; }
    std::optional<QRectF> placedCard(int index) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<PearlPtr> m_pearls;
    QSet<int> m_hidden;
    int m_backs = 0;
    CardGrid m_grid;
    // The card boxes of the last paint asked for (none before the first).
    bool m_painted = false;
    QList<QRectF> m_paintedCards;
};

// One player's three parts on the wide board.
class WidePlayerParts : public QObject {
    Q_OBJECT
public:
    WidePlayerParts(bool mine, QWidget* host);
    ~WidePlayerParts() override;

    struct Geometry {
        QRectF portalSection;
        QRectF handArea;
        QRectF activatedPanel;
        double handScale = 1;
        double activatedScale = 1;
        bool tight = false;
        // What lies in the corner of my hand area: the page's round button.
        QRectF handAreaButton;
    };
    void apply(const BoardInputs& in, const PlayerState& player, const WideBoardMeasures& m,
               const Geometry& g);

    bool mine() const { return m_mine; }
    PortalBoard* portal() const { return m_portal; }
    WideHandView* hand() const { return m_hand; }
    QWidget* handArea() const { return m_handArea; }
    // An opponent's grid of backs scrolls in this area; my own row needs none.
    QScrollArea* handScroll() const { return m_handScroll; }
    QWidget* activatedPanel() const { return m_activatedPanel; }
    QWidget* activatedCards() const { return m_activatedCards; }
    QScrollArea* activatedScroll() const { return m_activatedScroll; }
    ElidedLabel* activatedLabel() const { return m_activatedLabel; }
    QList<StatIconText*> counters() const { return {m_score, m_diamondCount, m_handCount}; }
    DiamondCardStack* diamonds() const { return m_diamonds; }
    ElidedLabel* nameLabel() const { return m_name; }
    const QList<CharacterTile*>& activatedTiles() const { return m_tiles; }

private:
    bool m_mine;
    QWidget* m_section;
    PortalBoard* m_portal;
    QWidget* m_nameBar;
    ElidedLabel* m_name;
    StatIconText* m_score;
    StatIconText* m_diamondCount;
    StatIconText* m_handCount;
    QWidget* m_handArea;
    ElidedLabel* m_handLabel;
    QScrollArea* m_handScroll = nullptr;
    WideHandView* m_hand;
    DiamondCardStack* m_diamonds;
    MyVoiceMark* m_voiceMark = nullptr; // on my name only
    QWidget* m_activatedPanel;
    ElidedLabel* m_activatedLabel;
    QScrollArea* m_activatedScroll;
    QWidget* m_activatedCards;
    QList<CharacterTile*> m_tiles;
};

class WideBoard : public QWidget {
    Q_OBJECT
public:
    explicit WideBoard(QWidget* parent = nullptr);
    void setInputs(const BoardInputs& in);
    const WideBoardMeasures& measures() const { return m_m; }

    MarketBand* market() const { return m_market; }
    WidePlayerParts* mine() const { return m_mine; }
    WidePlayerParts* opponent(const QString& playerId) const { return m_opponents.value(playerId); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // What the board's own paint shows: the strips' height and the portal art behind each
    // strip, mine last (empty without me). The cards and counters on it repaint themselves.
    struct Backdrop {
        double stripHeight = 0;
        QStringList portalArts;
        bool operator==(const Backdrop&) const = default;
    };
    Backdrop backdrop() const;
    struct Strip {
        QRectF box;
        QString portalAsset;
    };
    // The strips' blurred portal art: each opponent's share of the top strip, and mine.
    QList<Strip> strips() const;
    // Hands the strips to the table background under the board, which composes them with
    // its picture once per size.
    void layStrips();

    BoardInputs m_in;
    WideBoardMeasures m_m;
    Backdrop m_painted;
    // The market band's sizes as last fitted to the board (none before the first).
    std::optional<MarketSizes> m_bandSizes;
    MarketBand* m_market;
    WidePlayerParts* m_mine;
    QHash<QString, WidePlayerParts*> m_opponents;
};

// The labels over a hand and an activated panel of the wide board.
QString wideHandLabel();
QString wideActivatedLabel();
