#pragma once
// A running table shown alone in a window of its own, as the layout tests look at it.

#include "support/room_fixtures.h"
#include "support/widgets_test_support.h"
#include "widgets/table/game_panel.h"

#include <QSize>
#include <QtTest>

#include <memory>

namespace table_test {

struct ShownTable {
    std::unique_ptr<widgets_test::HostWindow> window; // owns the panel
    GamePanel* panel = nullptr;
};

// The table as the room's own player sees it, filling a window of `size`, laid out, with no
// countdown and no sound.
inline ShownTable showTable(const QSize& size, const RoomPtr& room, VoiceController* voice = nullptr)
{
    ShownTable shown;
    shown.window = std::make_unique<widgets_test::HostWindow>(size);
    GamePanelConfig config;
    config.room = room;
    config.me = room_fixtures::seatOf(room, *room->myPlayerId);
    config.noTurnTimer = true;
    config.playSound = [](SoundEffect) {};
    config.voiceController = voice;
    shown.panel = new GamePanel(config, shown.window.get());
    shown.panel->setGeometry(shown.window->rect());
    shown.panel->show();
    QTest::qWait(0);
    return shown;
}

// Where `widget` lies in `ancestor`.
inline QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace table_test
