#pragma once
// The real main page over the scripted game server (tests/peer/game_peer.js): the page is
// the window, its session connects as the program's does, and the test pushes what the
// server sends and reads what the server received.
//
//   page_test::PageRig rig({.signedIn = true, .connect = true});
//   QVERIFY(rig.ok);
//   rig.emitEvent("friend:online", QJsonObject{{"userId", "u-bo"}, {"name", "Bo"}});
//   QVERIFY(rig.request("friend:invite"));
//
// The request and dialog reads below the rig serve every window whose dialogs open on a
// route stack and every session over the scripted server (the turn flow's own rig too).
//
// Header only: the app tests link the page, the support library does not.

#include "app/page/page_session.h"
#include "app/vendral_page.h"
#include "services/account/signed_in_user.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"
#include "support/settings_test_store.h"
#include "support/socketio_peer_process.h"
#include "support/vendral_client_test_access.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/end_drawer.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/peek_dialog.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <memory>
#include <optional>

namespace page_test {

// How long a wait for what the page or the scripted server surely does may take: the
// sanitizers make these tests about three times slower, and a machine running many of them
// side by side slows each again several times. A wait ends as soon as its condition holds,
// so only a failing check pays for it.
inline constexpr int kSlowMachineMs = 20000;

// The report of the next request `name` that `peer` received, taken.
inline std::optional<QJsonObject> nextRequestReport(SocketIoPeerProcess& peer, const QString& name,
                                                    int timeoutMs = kSlowMachineMs)
{
    return peer.waitFor(QStringLiteral("event"), timeoutMs,
                        [name](const QJsonObject& r) { return r.value("name").toString() == name; });
}

// A request's first argument (empty when it had none).
inline std::optional<QJsonObject> firstArgument(const std::optional<QJsonObject>& report)
{
    if (!report)
        return std::nullopt;
    const QJsonArray args = report->value("args").toArray();
    return args.isEmpty() ? QJsonObject() : args[0].toObject();
}

// Whether such a request has arrived at `peer` by now and no check took it.
inline bool sawRequest(const SocketIoPeerProcess& peer, const QString& name)
{
    return peer.has(QStringLiteral("event"),
                    [name](const QJsonObject& r) { return r.value("name").toString() == name; });
}

// Whether `client` has sent such a request that no check took yet: a request sent before
// this call has arrived once the marker sent after it has.
inline bool sentBefore(VendralClient& client, SocketIoPeerProcess& peer, const QString& name)
{
    client.syncRoom();
    nextRequestReport(peer, QStringLiteral("room:sync"));
    return sawRequest(peer, name);
}

// How many dialogs the route stack of `window` holds.
inline int dialogDepth(QWidget* window)
{
    return ModalRouteStack::of(window)->depth();
}

// The dialog content on top of the route stack of `window`, none when it holds none.
inline QWidget* topDialogContent(QWidget* window)
{
    ModalRouteStack* stack = ModalRouteStack::of(window);
    return stack && stack->top() ? stack->top()->content() : nullptr;
}

// The dialog body of type T on top of the route stack of `window`, once its frame is placed.
template <class T> T* topDialog(QWidget* window, int timeoutMs = kSlowMachineMs)
{
    T* found = nullptr;
    const bool seen = QTest::qWaitFor(
        [&] {
            QWidget* content = topDialogContent(window);
            if (content == nullptr)
                return false;
            if (auto* frame = qobject_cast<DraggablePeekDialog*>(content); frame && !frame->isPlaced())
                return false;
            found = qobject_cast<T*>(content);
            if (found == nullptr)
                found = content->findChild<T*>();
            return found != nullptr;
        },
        timeoutMs);
    return seen ? found : nullptr;
}

// How the page starts.
struct PageStart {
    // The Google user "Ana" ("u-1") is on the page, as a restored sign-in leaves it.
    bool signedIn = true;
    // The session is connected: as that user, or as the guest "Ana" when nobody is signed in.
    bool connect = true;
    QSize size = QSize(1000, 760);
    // Notices and the end drawer arrive without their slide, so a test reads them at once.
    bool instantTransitions = false;
    // The scripted server's start options (game_peer.js), e.g. {"wireTimes": true}.
    QJsonObject peer = {};
    // How long the connection may take.
    int connectTimeoutMs = kSlowMachineMs;
};

class PageRig {
public:
    // Nothing runs yet: settings can be written before start() builds the page.
    PageRig() = default;
    explicit PageRig(const PageStart& how) { ok = start(how); }
    ~PageRig()
    {
        if (page) {
            ModalRouteStack::of(page.get())->dismissAll();
            QTest::qWait(5);
            page.reset();
        }
        peer.stop();
        Endpoints::clearOverridesForTesting();
    }
    PageRig(const PageRig&) = delete;
    PageRig& operator=(const PageRig&) = delete;

    // Starts the server and the page; false when either did not come up as asked.
    bool start(const PageStart& how = {})
    {
        QStandardPaths::setTestModeEnabled(true);
        GameSpeed::resetForTesting();
        if (how.instantTransitions) {
            AnimationDriver::instance().setInstant(true);
        }
        if (!peer.start(how.peer) || !Endpoints::setServiceUrlOverride(peer.url()))
            return false;
        page = std::make_unique<VendralPage>();
        page->resize(how.size);
        page->show();
        // The restoring of a saved sign-in ends first (there is none here).
        if (!QTest::qWaitFor([&] { return !page->session().checkingSavedLogin(); }, kSlowMachineMs))
            return false;
        std::optional<QString> userId;
        if (how.signedIn) {
            userId = QStringLiteral("u-1");
            page->session().setUser(std::make_shared<SignedInUser>(
                QStringLiteral("Google"), *userId, QStringLiteral("Ana"), std::nullopt, std::nullopt));
        }
        if (!how.connect)
            return true;
        auto task = page->client().connect(QStringLiteral("en"), QStringLiteral("Ana"), userId);
        Q_UNUSED(task);
        if (!peer.waitFor(QStringLiteral("connection"), how.connectTimeoutMs).has_value() ||
            !QTest::qWaitFor([&] { return page->client().myPlayerId().has_value(); }, how.connectTimeoutMs))
            return false;
        me = *page->client().myPlayerId();
        return true;
    }

    // The next request of that name the server received, taken: its whole report (with
    // the server's times when it stamps them), or its first argument.
    std::optional<QJsonObject> report(const QString& name, int timeoutMs = kSlowMachineMs)
    {
        return nextRequestReport(peer, name, timeoutMs);
    }
    std::optional<QJsonObject> request(const QString& name, int timeoutMs = kSlowMachineMs)
    {
        return firstArgument(report(name, timeoutMs));
    }
    // Whether such a request has arrived by now and no check took it.
    bool sawRequest(const QString& name) const { return page_test::sawRequest(peer, name); }
    // Whether the page has sent such a request that no check took yet.
    bool received(const QString& name) { return sentBefore(page->client(), peer, name); }
    // The server sends `name` with `payload` to the page.
    void emitEvent(const QString& name, const QJsonValue& payload)
    {
        peer.send(QJsonObject{{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{payload}}});
    }

    template <class T> T* waitForChild(int timeoutMs = kSlowMachineMs)
    {
        T* found = nullptr;
        return QTest::qWaitFor([&] { return (found = page->findChild<T*>()) != nullptr; }, timeoutMs)
                   ? found
                   : nullptr;
    }

    // How many dialogs the page's route stack holds.
    int depth() const { return dialogDepth(page.get()); }
    // The dialog body of type T on top of the route stack, once its frame is placed.
    template <class T> T* top(int timeoutMs = kSlowMachineMs) { return topDialog<T>(page.get(), timeoutMs); }

    // The notice on screen, its message (empty when none) and its button with `text`.
    SnackBarNotice* notice() const { return SnackBarHost::of(page.get())->current(); }
    QString noticeMessage() const { return notice() ? notice()->message() : QString(); }
    QAbstractButton* noticeButton(const QString& text) const
    {
        if (!notice())
            return nullptr;
        for (QAbstractButton* b : notice()->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    SettingsTestStore store;
    SlowMachineConnects slowConnects;
    SocketIoPeerProcess peer{QStringLiteral(VENDRAL_PEER_DIR "/game_peer.js")};
    std::unique_ptr<VendralPage> page;
    QString me; // the session's player id once connected
    bool ok = false;
};

} // namespace page_test

// Qt Test's retrying checks with the wait above in place of their 5 s.
#define PAGE_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, page_test::kSlowMachineMs)
#define PAGE_TRY_COMPARE(actual, expected)                                                                   \
    QTRY_COMPARE_WITH_TIMEOUT(actual, expected, page_test::kSlowMachineMs)
