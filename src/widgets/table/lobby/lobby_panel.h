#pragma once
// The lobby panel: header with the voice buttons, rankings and settings; the room line; one
// card per seat; the invitation; the host's bot buttons; the message line; the start button
// and the way out.

#include "widgets/table/lobby/lobby_view.h"

#include <QList>
#include <QWidget>

#include <optional>

class ElidedLabel;
class LobbyButton;
class LobbySeatCard;
class StartGameButton;
class VoiceControls;
class VoiceOutputToggle;
class QVBoxLayout;

class LobbyPanel : public QWidget {
    Q_OBJECT
public:
    explicit LobbyPanel(QWidget* parent = nullptr);

    // `invitation` is the text the share button hands on; none: no share button.
    void setProps(const LobbyViewProps& props, const std::optional<QString>& invitation,
                  std::function<void()> onShare);

    const QList<LobbySeatCard*>& seatCards() const { return m_seats; }
    LobbyButton* shareButton() const { return m_share; }
    LobbyButton* botNormalButton() const { return m_botNormal; }
    LobbyButton* botAdvancedButton() const { return m_botAdvanced; }
    StartGameButton* startButton() const { return m_start; }
    LobbyButton* leaveButton() const { return m_leave; }
    // The width the panel needs to show its header and its buttons whole (the title at its
    // full size); seat names may still be cut.
    double widestLine() const;
    LobbyButton* rankingsButton() const { return m_rankings; }
    LobbyButton* settingsButton() const { return m_settings; }
    ElidedLabel* messageLabel() const { return m_message; }
    ElidedLabel* roomCodeLabel() const { return m_code; }
    bool messageIsError() const { return m_messageIsError; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTitle();
    void syncVoice(const LobbyViewProps& props);
    void syncSeats(const LobbyViewProps& props);

    QVBoxLayout* m_column = nullptr;
    ElidedLabel* m_title = nullptr;
    double m_scale = 1.0;
    QWidget* m_voiceHost = nullptr;
    VoiceControls* m_voice = nullptr;
    VoiceOutputToggle* m_output = nullptr;
    VoiceController* m_voiceController = nullptr;
    LobbyButton* m_rankings = nullptr;
    LobbyButton* m_settings = nullptr;
    ElidedLabel* m_lobbyLabel = nullptr;
    ElidedLabel* m_code = nullptr;
    QVBoxLayout* m_seatColumn = nullptr;
    QList<LobbySeatCard*> m_seats;
    LobbyButton* m_share = nullptr;
    QWidget* m_botRow = nullptr;
    LobbyButton* m_botNormal = nullptr;
    LobbyButton* m_botAdvanced = nullptr;
    ElidedLabel* m_message = nullptr;
    bool m_messageIsError = false;
    StartGameButton* m_start = nullptr;
    LobbyButton* m_leave = nullptr;
    QList<class QSpacerItem*> m_gaps; // the scaled gaps of the column, in order
    QList<double> m_gapSizes;         // their sizes before scaling
    QList<bool> m_gapScaled;
};
