#pragma once

#include "services/account/signed_in_user.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class HomeButton;
class ProfileAvatar;
class QBoxLayout;
class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;

// The signed-in user's card on the home screen: avatar with the inbox badges, the name,
// the provider with the points chip, and Logout.
class ProfileCard : public QWidget {
    Q_OBJECT
public:
    struct Props {
        SignedInUserPtr user;
        int receivedNotes = 0;
        int unreadCount = 0;
        bool logoutEnabled = true;
        double scale = 1.0;
    };

    explicit ProfileCard(QWidget* parent = nullptr);

    void setProps(const Props& props);
    void setOnLogout(std::function<void()> onLogout) { m_onLogout = std::move(onLogout); }
    void setOnAvatarTap(std::function<void()> onTap);

    ProfileAvatar* avatar() const { return m_avatar; }
    ElidedLabel* nameLabel() const { return m_name; }
    ElidedLabel* providerLabel() const { return m_provider; }
    QString pointsText() const;
    HomeButton* logoutButton() const { return m_logout; }

    // Whether the points chip stands under the provider (beside it, one would be cut).
    bool detailsStacked() const { return m_detailsStacked; }
    // The least width that keeps Logout, the provider and the points chip whole (the chip
    // under the provider), and the name while it is not long; a longer name is cut.
    double widestLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeDetails();

    Props m_props;
    std::function<void()> m_onLogout;
    QHBoxLayout* m_row;
    QVBoxLayout* m_textColumn;
    QBoxLayout* m_detailRow;
    bool m_detailsStacked = false;
    ProfileAvatar* m_avatar;
    QSpacerItem* m_avatarGap;
    ElidedLabel* m_name;
    ElidedLabel* m_provider;
    class PointsChip* m_points;
    HomeButton* m_logout;
};
