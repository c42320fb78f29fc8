#pragma once

#include "models/game_models.h"

#include <QWidget>

#include <functional>
#include <optional>

// An opponent in the target dialogs: the opponent line and the portal characters. The
// card answers a tap with onTap; a portal character with onPortalTap(slot), else onTap.
class CompactOpponentCharacters : public QWidget {
    Q_OBJECT
public:
    struct Props {
        PlayerPtr player = {};
        double characterTileWidth = 60;
        double scale = 1.0;
        bool selected = false;
        std::function<void()> onTap = {};
        std::function<void(int slot)> onPortalTap = {};
    };
    CompactOpponentCharacters(Props props, double width, QWidget* parent = nullptr);
    const Props& props() const { return m_props; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Props m_props;
    bool m_pressed = false;
};

// The visible pearls of an opponent's hand to pick one from.
class OpponentHandPearlPicker : public QWidget {
    Q_OBJECT
public:
    struct Props {
        PlayerPtr player = {};
        std::optional<int> chosenPearl = {};
        double scale = 1.0;
        double pearlTileWidth = 42;
        std::function<void(int pearlId)> onPick = {};
    };
    explicit OpponentHandPearlPicker(Props props, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};
