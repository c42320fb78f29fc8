#pragma once

#include "models/game_models.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ClockTimer;
class QPushButton;
class VendralClient;

// The end-of-game ranking: who won, each seat's score, each signed-in human's change of
// Ven and total, and one button: "Exit to Lobby" (counted down for three seconds in a game
// of several humans) or "Close" for a spectator and once the room has moved on. The button
// is rebuilt whenever the session client changes. Closes with true for the lobby, false
// for close.
class GameResultDialog : public QWidget {
    Q_OBJECT
public:
    GameResultDialog(RoomPtr room, VendralClient* client, std::function<bool()> roomMovedOn,
                     const QSize& window, QWidget* parent = nullptr);

    static bool shouldDelayLobbyButton(const RoomState& room);

    QPushButton* actionButton() const { return m_button; }
    bool lobbyButtonReady() const { return m_ready; }
    int countdownSeconds() const { return m_seconds; }
    void refreshButton();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    // The title and the ranking at the current scale, made anew when the window crosses the
    // scale threshold; the button and its countdown stay.
    void buildRanking();
    void followWindow(const QSize& window);

    RoomPtr m_room;
    QPointer<VendralClient> m_client;
    std::function<bool()> m_roomMovedOn;
    double m_s;
    bool m_ready = false;
    int m_seconds = 0;
    ClockTimer* m_timer = nullptr;
    QPushButton* m_button = nullptr;
    QWidget* m_ranking = nullptr;
    QPointer<QWidget> m_watched;
    bool m_closeOnly = false;
};

QCoro::Task<std::optional<bool>> showGameResultDialog(QWidget* context, RoomPtr room, VendralClient* client,
                                                      std::function<bool()> roomMovedOn);

// A veil over the table with a spinner and a message while another player decides; taps
// go through it to the table.
class PlayerChoosingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit PlayerChoosingOverlay(const QString& message, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void applyScale(double s);
    QWidget* m_panel;
    class ElidedLabel* m_label;
    class CircularSpinner* m_spinner;
    double m_s = 1.0;
};
