#pragma once
// A turn flow over a real session: the scripted game server pushes room states, the flow
// opens its dialogs through the route stack of a host window, and the test answers them
// with clicks and reads what the server received (through the page rig's reads).

#include "app/turn_flow/turn_flow.h"
#include "platform/clock.h"
#include "support/client_session_fixture.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/modal_route_stack.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace turn_rig {

using room_maps::Room;

inline void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

class Rig {
public:
    // `followRefresh`: the flow hears every session change, as the page's listener runs it.
    explicit Rig(bool followRefresh = true, QSize size = QSize(1000, 700)) : window(size)
    {
        ok = session.startPeer() && session.connect().has_value();
        if (!ok)
            return;
        me = *session.client->myPlayerId();
        // Dialog timers and animations run on a clock of their own; the session keeps its clock.
        previousClock = Clock::setInstance(&dialogClock);
        previousDriver = AnimationDriver::setInstance(&dialogDriver);
        TurnFlowHooks hooks;
        hooks.playSound = [this](TurnFlowSound s) { sounds << s; };
        hooks.showActivationPopup = [this] { return popupSetting; };
        hooks.recordGame = [this](int difference, const QString& names) {
            records << qMakePair(difference, names);
        };
        flow = std::make_unique<TurnFlow>(session.client.get(), &window, hooks);
        if (followRefresh)
            QObject::connect(session.client.get(), &VendralClient::changed, flow.get(), &TurnFlow::refresh);
    }
    ~Rig()
    {
        if (ModalRouteStack* stack = ModalRouteStack::of(&window))
            stack->dismissAll();
        QTest::qWait(5);
        flow.reset();
        if (previousClock != nullptr) {
            AnimationDriver::setInstance(previousDriver);
            Clock::setInstance(previousClock);
        }
    }

    // The room map with "p1" standing for this client's seat.
    QJsonObject mapOf(const Room& room)
    {
        QJsonObject map = room_maps::mapAs(room, me);
        map.insert("pearlDeckCount", ++sequence);
        return map;
    }

    // Pushes a room state and waits until the session has applied it.
    bool apply(const Room& room)
    {
        const int mark = sequence + 1;
        if (!session.pushRoom(mapOf(room)))
            return false;
        for (int i = 0; i < 200; ++i) {
            const RoomPtr now = session.client->room();
            if (now && now->pearlDeckCount == mark) {
                QTest::qWait(2); // the prompts open after the frame
                return true;
            }
            session.clock.advance(1000);
            QTest::qWait(1);
        }
        return false;
    }

    // The next request of that name that the server received (its first argument).
    std::optional<QJsonObject> request(const QString& name, int timeoutMs = page_test::kSlowMachineMs)
    {
        return page_test::firstArgument(page_test::nextRequestReport(session.peer, name, timeoutMs));
    }

    // Whether the server has received such a request that no check took yet.
    bool received(const QString& name) { return page_test::sentBefore(*session.client, session.peer, name); }

    QStringList soundNames() const
    {
        QStringList out;
        for (TurnFlowSound s : sounds)
            out << (s == TurnFlowSound::Win ? "win" : s == TurnFlowSound::Lost ? "lost" : "warning");
        return out;
    }

    int depth() { return page_test::dialogDepth(&window); }
    QWidget* topContent() { return page_test::topDialogContent(&window); }
    // The dialog body of type T on top, once its frame is placed.
    template <class T> T* top(int timeoutMs = page_test::kSlowMachineMs)
    {
        return page_test::topDialog<T>(&window, timeoutMs);
    }

    template <class T> QList<T*> visible(const char* name)
    {
        QList<T*> out;
        for (T* w : window.findChildren<T*>(QLatin1String(name)))
            if (w->isVisible())
                out << w;
        return out;
    }

    QPushButton* button(const char* name)
    {
        const QList<QPushButton*> all = visible<QPushButton>(name);
        return all.isEmpty() ? nullptr : all.last();
    }

    widgets_test::HostWindow window;
    clientfx::Session session;
    ManualClock dialogClock;
    AnimationDriver dialogDriver{dialogClock};
    Clock* previousClock = nullptr;
    AnimationDriver* previousDriver = nullptr;
    std::unique_ptr<TurnFlow> flow;
    QString me;
    bool ok = false;
    bool popupSetting = true;
    int sequence = 0;
    QList<TurnFlowSound> sounds;
    QList<QPair<int, QString>> records;
};

} // namespace turn_rig
