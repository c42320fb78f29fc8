#pragma once

#include "widgets/home/home_screen.h"

#include <QList>
#include <QWidget>

class HomeButton;
class QBoxLayout;
class ProfileCard;
class PublicSwitchRow;
class QLabel;
class QSpacerItem;
class QVBoxLayout;
class SeatsDropDown;
class StyledTextField;

// The controls of the home screen's left column, top to bottom: title with the rankings
// and settings buttons, the sign-in buttons or the profile card, the room code with
// Enter Room, the error line, the public switch, the seats and the create button.
class HomeControlsPanel : public QWidget {
    Q_OBJECT
public:
    explicit HomeControlsPanel(QWidget* parent = nullptr);

    void setProps(const HomeScreenProps& props, double scale);
    void setCallbacks(const HomeScreenCallbacks* callbacks) { m_callbacks = callbacks; }

    QLabel* titleLabel() const { return m_title; }
    HomeButton* rankingsButton() const { return m_rankings; }
    HomeButton* settingsButton() const { return m_settings; }
    HomeButton* googleButton() const { return m_google; }
    HomeButton* appleButton() const { return m_apple; }
    ProfileCard* profileCard() const { return m_profile; }
    StyledTextField* roomCodeField() const { return m_roomCode; }
    HomeButton* enterRoomButton() const { return m_enterRoom; }
    QLabel* errorLabel() const { return m_error; }
    PublicSwitchRow* publicSwitch() const { return m_public; }
    QLabel* seatsLabel() const { return m_seatsLabel; }
    SeatsDropDown* seatsDropDown() const { return m_seats; }
    HomeButton* createButton() const { return m_create; }
    // Whether the Google button shows the loaded logo (else the letter G).
    bool googleLogoShown() const;
    // Whether Enter Room stands under the room-code field (a field beside it would cut its
    // label).
    bool roomCodeStacked() const { return m_roomCodeStacked; }
    // The width the panel needs to show every text it holds now whole: its widest line,
    // with Enter Room under the field where beside it would not fit.
    double widestLine() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRoomCodeRow();
    void retranslate();
    void applyScale();
    void applyState();
    void paintGoogleLogo(QPainter& painter, const QRectF& box);
    void call(const std::function<void()>& callback) const;
    QSpacerItem* addGap(QVBoxLayout* layout, double logical, bool scaled = true);

    const HomeScreenCallbacks* m_callbacks = nullptr;
    HomeScreenProps m_props;
    double m_scale = 1.0;
    struct Gap {
        QSpacerItem* item;
        double logical;
        bool scaled;
    };
    QList<Gap> m_gaps;
    QVBoxLayout* m_column;
    QLabel* m_title;
    HomeButton* m_rankings;
    HomeButton* m_settings;
    HomeButton* m_google;
    HomeButton* m_apple;
    QSpacerItem* m_signInGap;
    ProfileCard* m_profile;
    QBoxLayout* m_codeRow;
    bool m_roomCodeStacked = false;
    StyledTextField* m_roomCode;
    QSpacerItem* m_enterGap;
    HomeButton* m_enterRoom;
    QLabel* m_error;
    QSpacerItem* m_errorGap;
    PublicSwitchRow* m_public;
    QLabel* m_seatsLabel;
    SeatsDropDown* m_seats;
    HomeButton* m_create;
};
