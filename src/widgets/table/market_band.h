#pragma once
// The shared middle of the running board: the pearl deck with its Refresh button and the
// four market pearls on one row; the character deck with its Peek button, the two market
// characters and the actions column (the turn player's name, the lamps and the voice
// buttons) on the other. The band keeps its tiles for its lifetime and only updates them.

#include "models/game_models.h"
#include "services/voice/voice_controller.h"
#include "widgets/cards/character_tile.h"
#include "widgets/table/board_inputs.h"
#include "widgets/table/table_layout_rules.h"
#include "widgets/table/turn_rules.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class CardDeckStack;
class CharacterTile;
class ElidedLabel;
class MarketPearlTile;
class PearlDeckStack;
class TableFilledButton;
class TurnLedIndicator;
class VoiceController;
class VoiceControls;
class VoiceOutputToggle;

class MarketBand : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QList<PearlPtr> pearls = {};         // four slots; null: empty
        QList<CharacterPtr> characters = {}; // two slots; null: empty
        QSet<int> hiddenPearlSlots = {};
        QSet<int> hiddenCharacterSlots = {};
        // A deck that ran dry (its count is 0) shows only its place.
        bool pearlDeckEmpty = false;
        bool characterDeckEmpty = false;
        TurnValues turn = {};
        bool peekPending = false;
        bool wideBoard = false;
        double pearlWidth = 60;
        double characterWidth = 80;
        double deckGap = 12;    // after each deck
        double cardGap = 8;     // after each market card
        double rowGap = 12;     // between the two rows
        double actionsGap = 16; // before the actions column
        double buttonScale = 1; // Peek and Refresh
        double labelSize = 13;
        // A low band: the compact frame (fitMarketBand), with the voice buttons beside the
        // name and the lamps, smaller Peek and Refresh buttons and a closer second row.
        bool compact = false;
        QString actionsLabel = {};
        int actionsLeft = 0;
        // Handlers of the table; the band attaches each only where the turn allows it.
        std::function<void(int slot)> onTakePearl = {};
        std::function<void(int slot)> onTakeCharacter = {};
        std::function<void()> onPearlDeck = {};
        std::function<void()> onRefresh = {};
        std::function<void()> onCharacterDeck = {};
        std::function<void()> onPeek = {};
        CharacterDetailsAction onDetails = {};
        QPointer<VoiceController> voiceController = {};
        bool isSpectator = false;
    };

    explicit MarketBand(QWidget* parent = nullptr);
    void setProps(const Props& props);
    const Props& props() const { return m_props; }

    // What the band holds besides its cards, at its props in the usual or the compact frame;
    // the board fits the cards and the frame to its band with them (fitMarketBand).
    MarketBandFrame frame(bool compact) const;

    // The size of both rows together.
    QSize contentSize() const { return m_content; }
    QSize sizeHint() const override { return m_content; }

    MarketPearlTile* pearlTile(int slot) const { return m_pearls.value(slot); }
    CharacterTile* characterTile(int slot) const { return m_characters.value(slot); }
    PearlDeckStack* pearlDeck() const { return m_pearlDeck; }
    CardDeckStack* characterDeck() const { return m_characterDeck; }
    TableFilledButton* refreshButton() const { return m_refresh; }
    TableFilledButton* peekButton() const { return m_peek; }
    QWidget* actionsColumn() const { return m_actions; }
    TurnLedIndicator* lamps() const { return m_lamps; }
    QString actionsLabelText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ActionsColumnPlaces {
        QRect label;
        QRect lamps;
        QRect mic;
        QRect output;
        QSize size;
    };
    ActionsColumnPlaces actionsColumnPlaces(bool compact) const;
    double buttonScale(bool compact) const;
    double rowGap(bool compact) const;
    void place();
    void syncVoice();

    Props m_props;
    QSize m_content;
    PearlDeckStack* m_pearlDeck;
    CardDeckStack* m_characterDeck;
    TableFilledButton* m_refresh;
    TableFilledButton* m_peek;
    QList<MarketPearlTile*> m_pearls;
    QList<CharacterTile*> m_characters;
    QWidget* m_actions;
    ElidedLabel* m_label;
    TurnLedIndicator* m_lamps;
    QPointer<VoiceController> m_voiceFor;
    VoiceControls* m_mic = nullptr;
    VoiceOutputToggle* m_output = nullptr;
    bool m_voiceMade = false;
};

// The sizes of the band on one board.
struct MarketSizes {
    double pearlWidth = 60;
    double characterWidth = 80;
    double deckGap = 12;
    double cardGap = 8;
    double rowGap = 12;
    double actionsGap = 16;
    double buttonScale = 1;
    double labelSize = 13;
    bool wideBoard = false;
    bool compact = false;
    bool operator==(const MarketSizes&) const = default;
};

// The band's props for a build: the room's market, the marks and the table's handlers.
MarketBand::Props marketBandProps(const BoardInputs& in, const MarketSizes& sizes);
// Names the band's views for the table's keys (market slots, decks, actions column).
void attachMarketKeys(const MarketBand& band, TableKeyViews& keys);
