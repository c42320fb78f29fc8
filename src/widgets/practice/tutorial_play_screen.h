#pragma once

#include "services/session/vendral_client_streams.h"
#include "widgets/practice/practice_game.h"
#include "widgets/table/game_panel_config.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

#include <memory>

class GamePanel;
class VendralClient;
class VoiceController;

// The practice game: a scripted game of three short turns on the real game table against a
// local practice opponent. Nothing goes to a server. The screen keeps the whole game state,
// hands the table a fresh room built from it after every accepted action (so the table draws
// each change with its usual flights and badges), and shows the current script step as the
// table's coach step. The table opens the activation dialog itself.
//
// The opponent's session is a client that is never connected, handed in by the app layer
// with the voice controller over it (both non-null); the screen keeps them for the table,
// which sends nothing through them, and disposes of them when it goes.
class TutorialPlayScreen : public QWidget {
    Q_OBJECT
public:
    TutorialPlayScreen(std::unique_ptr<VendralClient> client, std::unique_ptr<VoiceController> voice,
                       QWidget* parent = nullptr);
    ~TutorialPlayScreen() override;

    const PracticeGame& game() const { return m_game; }
    GamePanel* table() const { return m_table; }
    const VendralClient& session() const { return *m_client; }
    const VoiceController& voiceController() const { return *m_voice; }

signals:
    // The last step's button or the table's leave control; the screen's route (when it is
    // shown in one) is closed as well.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The table's configuration for the current state, in the active language.
    GamePanelConfig buildConfig();
    void rebuild();
    void scheduleRebuild();
    void takeDisplayPearl(int slot);
    void takeDisplayCharacter(int slot);
    void activateCharacter(int portalIndex, const QList<int>& cardIds);
    void buttonAdvance();
    void close();

    std::unique_ptr<VendralClient> m_client;
    std::unique_ptr<VoiceController> m_voice;
    BroadcastStream<QJsonObject> m_activationPearls;
    PracticeGame m_game;
    GamePanel* m_table = nullptr;
    bool m_rebuildScheduled = false;
    bool m_closing = false;
};

// Opens the practice game over the whole window of `context` as a page of its own, with the
// opponent's session and voice controller; it closes itself from its last step or the
// table's leave control. Returns the screen, or null (the two disposed of) when `context`
// has no window to open it in.
TutorialPlayScreen* openTutorialPlayScreen(QWidget* context, std::unique_ptr<VendralClient> client,
                                           std::unique_ptr<VoiceController> voice);

// The same, finishing when the practice game has closed (at once when it could not open):
// what the main page awaits after the rules guide and from its settings.
QCoro::Task<> playTutorial(QWidget* context, std::unique_ptr<VendralClient> client,
                           std::unique_ptr<VoiceController> voice);
