#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The signed-in user's round avatar with the inbox badges: a mail badge at the lower right
// once there are received notes, and the unread count at the upper right. The badges may
// stand a little outside the avatar's square, so the widget keeps room for them.
class ProfileAvatar : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString playerName;
        QString photoUrl; // empty: none; only http(s) addresses are loaded
        int receivedNotes = 0;
        int unreadCount = 0;
        double scale = 1.0;
    };

    explicit ProfileAvatar(QWidget* parent = nullptr);

    void setProps(const Props& props);
    const Props& props() const { return m_props; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    // Room beyond the avatar's square for the badges (top and right 6, bottom 2).
    static constexpr int kOverhangTop = 6;
    static constexpr int kOverhangRight = 6;
    static constexpr int kOverhangBottom = 2;
    // The avatar's square inside the widget.
    QRectF avatarSquare() const;
    // Whether a picture address is in use (a web address); otherwise the text is drawn.
    bool showsPhotoAddress() const;
    QString shownText() const;
    bool tappable() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Props m_props;
    std::function<void()> m_onTap;
};
