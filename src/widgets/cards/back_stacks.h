#pragma once

#include <QWidget>

#include <optional>

// A fan of face-down character cards for the diamonds a player owns (at most eight
// drawn). With nothing drawn the view keeps the size of its reserve, so a flight can aim
// at the place of the first card. The view itself is the place flights aim at.
class DiamondCardStack : public QWidget {
    Q_OBJECT
public:
    struct Props {
        int count = 0;
        std::optional<int> visibleCount = {}; // cards still flying in are left out; none: all
        double cardWidth = 31;
    };

    explicit DiamondCardStack(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }
    int drawnCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};

// The hidden hand of another player: a row or column of pearl backs (at most ten drawn).
// A count below 1 is an empty box of one card that is no landing place (isLandingPlace).
class PearlBackStack : public QWidget {
    Q_OBJECT
public:
    struct Props {
        int count = 0;
        int drawnCount = 0; // the backs that are not still flying in
        double cardWidth = 31;
        bool horizontal = false;
    };

    explicit PearlBackStack(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }
    bool isLandingPlace() const;
    // Where the next incoming pearl lands, in this view's coordinates.
    QRectF nextCardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};
