// The home screen with many public rooms, on the real main page against a local web
// service that answers "/rooms": the CPU the page takes while nothing changes with the
// largest list it keeps (the page fetches the list every 5 s), the longest block of the UI
// thread while the server lists 30,000 rooms (an answer of every key, past the body cap, and
// a lean one under it, of which the page keeps the first ones), and while an 8 MB error line
// is shown. Prints figures; asserts nothing about time. The last line is the headline.

#include "app/page/page_public_rooms.h"
#include "app/page/page_session.h"
#include "app/vendral_page.h"
#include "services/account/signed_in_user.h"
#include "services/session/endpoints.h"
#include "services/session/public_rooms.h"
#include "services/session/vendral_client.h"
#include "support/settings_test_store.h"
#include "widgets/social/public_rooms_section.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The page keeps no more than this, so a longer list idles the same.
constexpr int kIdleRooms = PublicRooms::kMaxRooms;
constexpr int kManyRooms = 30000;
constexpr int kIdleSeconds = 20;
constexpr int kTickMs = 2;

// A host name at the name cap that is as costly to lay out as text gets: emoji joined by
// zero-width joiners for odd rooms, letters each carrying dozens of combining marks for even
// ones (what the client keeps of them is bounded when read, the rest still reaches the rows).
QString hostileHostName(int i)
{
    QString name;
    if (i % 2 != 0) {
        const QString family =
            QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\u200D");
        while (name.size() < 400)
            name += family;
    } else {
        for (int letter = 0; letter < 8; ++letter) {
            name += QChar(u'a' + (i + letter) % 26);
            for (int mark = 0; mark < 40; ++mark)
                name += QChar(char16_t(0x0300 + mark % 0x70));
        }
    }
    return name;
}

QByteArray roomsBody(int count, bool hostileNames = false)
{
    QJsonArray rooms;
    for (int i = 0; i < count; ++i) {
        rooms.append(QJsonObject{
            {"roomCode", QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0'))},
            {"hostName", hostileNames ? hostileHostName(i) : QStringLiteral("Host number %1").arg(i)},
            {"playerCount", 1 + i % 4},
            {"maxPlayers", 5},
            {"canJoin", i % 3 != 0},
            {"canSpectate", true},
            {"spectatorCount", i % 5}});
    }
    return QJsonDocument(QJsonObject{{"rooms", rooms}}).toJson(QJsonDocument::Compact);
}

// Only the keys that make a room listable, so that 30,000 of them fit under the body cap.
QByteArray leanRoomsBody(int count)
{
    QJsonArray rooms;
    for (int i = 0; i < count; ++i)
        rooms.append(QJsonObject{{"roomCode", QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0'))},
                                 {"canJoin", true}});
    return QJsonDocument(QJsonObject{{"rooms", rooms}}).toJson(QJsonDocument::Compact);
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        runFor(5);
    }
    return true;
}

// The longest gap between two ticks of a fast timer: how long the UI thread was held.
class BlockWatch : public QObject {
public:
    BlockWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// How often widgets were painted, laid out and resized while it watched, by class: what
// works while nothing changes.
class WorkCounter : public QObject {
public:
    void start()
    {
        m_counts.clear();
        qApp->installEventFilter(this);
    }
    QString stop()
    {
        qApp->removeEventFilter(this);
        QStringList out;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            out << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const char* kind = nullptr;
        switch (event->type()) {
        case QEvent::Paint:
            kind = "paint";
            break;
        case QEvent::LayoutRequest:
            kind = "layout";
            break;
        case QEvent::Resize:
            kind = "resize";
            break;
        default:
            break;
        }
        if (kind && watched->isWidgetType())
            ++m_counts[QStringLiteral("%1 %2").arg(QLatin1String(kind),
                                                   QLatin1String(watched->metaObject()->className()))];
        return false;
    }

private:
    QMap<QString, int> m_counts;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    SettingsTestStore store;

    QByteArray body = roomsBody(kIdleRooms);
    int served = 0;
    QHttpServer server;
    server.route("/rooms", [&body, &served] {
        ++served;
        return QHttpServerResponse("application/json", body);
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    if (port == 0 || !Endpoints::setServiceUrlOverride(QStringLiteral("http://127.0.0.1:%1").arg(port))) {
        std::fprintf(stderr, "no local web service\n");
        return 1;
    }

    VendralPage page;
    page.resize(1280, 800);
    page.show();
    waitFor([&] { return !page.session().checkingSavedLogin(); }, 5000);
    page.session().setUser(std::make_shared<SignedInUser>(QStringLiteral("Google"), QStringLiteral("u-1"),
                                                          QStringLiteral("Ana"), std::nullopt, std::nullopt));
    // One fetch of what the server serves now, to its end: a poll already under way is let
    // finish first, so that the answer waited for is the new body's.
    const auto fetchNow = [&] {
        waitFor([&] { return !page.publicRooms().loading(); }, 60000);
        const int before = served;
        page.refreshPublicRooms();
        return waitFor([&] { return served > before && !page.publicRooms().loading(); }, 60000);
    };
    const auto fetched = [&](int count) {
        return fetchNow() && !page.publicRooms().lastFetchFailed() &&
               page.publicRooms().rooms().size() == qsizetype(std::min(count, PublicRooms::kMaxRooms));
    };

    // 1. The largest list kept, then nothing changes for a while: the page's own poll keeps fetching
    //    the same list.
    if (!fetched(kIdleRooms)) {
        std::fprintf(stderr, "the rooms never arrived\n");
        return 1;
    }
    // The CPU share of the idle home over kIdleSeconds, with the list `what` shown.
    const auto idleShareOf = [&](const char* what) {
        runFor(1000);
        WorkCounter work;
        work.start();
        const int servedBefore = served;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(kIdleSeconds * 1000);
        const double idleCpu = processCpuSeconds() - cpu0;
        const double share = 100.0 * idleCpu / (double(wall.elapsed()) / 1000.0);
        std::printf("idle, %d rooms with %s on the home screen: %.3f s CPU over %.1f s (%d fetches of %lld "
                    "bytes): %.2f %% of a core\n",
                    kIdleRooms, what, idleCpu, double(wall.elapsed()) / 1000.0, served - servedBefore,
                    static_cast<long long>(body.size()), share);
        std::printf("  what worked meanwhile: %s\n", qPrintable(work.stop()));
        return share;
    };
    const double idleShare = idleShareOf("plain host names");
    body = roomsBody(kIdleRooms, true);
    if (!fetched(kIdleRooms)) {
        std::fprintf(stderr, "the hostile rooms never arrived\n");
        return 1;
    }
    const double hostileIdleShare = idleShareOf("hostile host names");
    body = roomsBody(kIdleRooms);
    fetched(kIdleRooms);

    // What a resize and a long error line cost with few rooms, to compare with below.
    BlockWatch watch;
    watch.start();
    page.resize(1600, 1000);
    runFor(500);
    const double fewResizeBlock = watch.stopMs();
    page.resize(1280, 800);
    runFor(500);
    watch.start();
    page.client().setLocalError(QStringLiteral("Room is full."));
    runFor(500);
    const double shortErrorBlock = watch.stopMs();
    page.client().clearLocalError();
    runFor(300);
    WorkCounter errorWork;
    errorWork.start();
    watch.start();
    page.client().setLocalError(QString(8 * 1024 * 1024, QLatin1Char('x')));
    runFor(500);
    const double fewErrorBlock = watch.stopMs();
    std::printf("  what an 8 MB error line made work: %s\n", qPrintable(errorWork.stop()));
    page.client().clearLocalError();
    runFor(300);
    std::printf("with %d rooms: a resize to 1600x1000 blocks %.1f ms, a short error line %.1f ms, an 8 MB "
                "error line %.1f ms\n",
                kIdleRooms, fewResizeBlock, shortErrorBlock, fewErrorBlock);

    // 2. The server lists 30,000 rooms: the longest block of the UI thread while they are
    //    fetched, read and shown, then again when the same list comes back. With every key the
    //    answer is past the body cap and dropped (the page keeps what it showed); the lean
    //    answer is read, and its first rooms are kept.
    const auto serveMany = [&](const QByteArray& next, const char* what) {
        body = next;
        watch.start();
        QElapsedTimer arrival;
        arrival.start();
        const bool done = fetchNow();
        const qint64 arrivalMs = arrival.elapsed();
        runFor(500);
        const double block = watch.stopMs();
        std::printf("%d rooms listed, %s (%lld bytes): %s in %lld ms, %lld rooms shown%s, longest UI block "
                    "%.1f ms\n",
                    kManyRooms, what, static_cast<long long>(body.size()), done ? "answered" : "NOT answered",
                    arrivalMs, static_cast<long long>(page.publicRooms().rooms().size()),
                    page.publicRooms().lastFetchFailed() ? " (the answer was dropped)" : "", block);
        return block;
    };
    const double fullBlock = serveMany(roomsBody(kManyRooms), "every key");
    const double manyBlock = serveMany(leanRoomsBody(kManyRooms), "lean");
    watch.start();
    fetchNow();
    runFor(500);
    const double sameBlock = watch.stopMs();
    std::printf("the same %d lean rooms again: longest UI block %.1f ms\n", kManyRooms, sameBlock);
    // A resize to a large window rescales the list.
    watch.start();
    page.resize(1600, 1000);
    runFor(500);
    const double resizeBlock = watch.stopMs();
    std::printf("%lld rooms shown rescaled by a resize to 1600x1000: longest UI block %.1f ms\n",
                static_cast<long long>(page.publicRooms().rooms().size()), resizeBlock);

    // Where the time of one arrival goes: reading the answer, and the section's rows.
    {
        QElapsedTimer t;
        t.start();
        const std::optional<QList<QJsonObject>> read = PublicRooms::readBody(body);
        const qint64 readMs = t.elapsed();
        PublicRoomsSection::Props props;
        props.rooms = read.value_or(QList<QJsonObject>{});
        t.restart();
        PublicRoomsSection section(props);
        const qint64 firstMs = t.elapsed();
        PublicRoomsSection::Props again = props;
        again.rooms = *PublicRooms::readBody(body);
        t.restart();
        section.setProps(again);
        const qint64 sameMs = t.elapsed();
        again.scale = 1.35;
        t.restart();
        section.setProps(again);
        const qint64 scaleMs = t.elapsed();
        std::printf("parts with %d lean rooms listed: reading the answer %lld ms, first rows %lld ms, the "
                    "same rows again %lld "
                    "ms, rescaled %lld ms\n",
                    kManyRooms, readMs, firstMs, sameMs, scaleMs);
    }

    // 3. An 8 MB error line.
    watch.start();
    page.client().setLocalError(QString(8 * 1024 * 1024, QLatin1Char('x')));
    runFor(500);
    const double errorBlock = watch.stopMs();
    std::printf("an 8 MB error line: longest UI block %.1f ms\n", errorBlock);

    // A resize lays the whole home screen out again (backdrop, catalogue, controls) whatever
    // the rooms: it is printed above beside its cost with few rooms, and left out here.
    const double worst = std::max({fullBlock, manyBlock, sameBlock, errorBlock});
    std::printf("headline: idle with %d rooms %.2f %% of a core, with hostile host names %.2f %% (goal < 1 "
                "%%); longest UI block while %d rooms "
                "are listed, listed again and an 8 MB line is shown %.1f ms (goal < 100 ms)\n",
                kIdleRooms, idleShare, hostileIdleShare, kManyRooms, worst);
    return 0;
}
