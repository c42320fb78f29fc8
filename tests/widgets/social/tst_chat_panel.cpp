// The chat panel, its participants bar, the two drawers and the unread badge.

#include "support/animation_test_support.h"
#include "support/picture_checks.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/end_drawer.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/kit/sideways_row.h"
#include "widgets/social/animated_chat_badge.h"
#include "widgets/social/chat_drawers.h"
#include "widgets/social/chat_messages_model.h"
#include "widgets/social/chat_panel.h"
#include "widgets/social/chat_participants.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace widgets_test;

namespace {

using room_maps::Seat;

// Spectators take only the id and the name of a seat.
RoomPtr makeRoom(int chatLines,
                 QList<Seat> seats = {{.id = "p1", .name = "Ana", .host = true}, {.id = "p2", .name = "bob"}},
                 QList<Seat> spectators = {}, QString phase = "lobby", int logLines = 0)
{
    QJsonArray players;
    for (const Seat& s : seats)
        players.append(room_maps::seat(s));
    QJsonArray watchers;
    for (const Seat& s : spectators)
        watchers.append(QJsonObject{{"id", s.id}, {"name", s.name}});
    QJsonArray chat;
    for (int i = 0; i < chatLines; ++i)
        chat.append(QJsonObject{{"playerId", i % 2 ? "p1" : "p2"},
                                {"name", i % 2 ? "Ana" : "bob"},
                                {"text", QString("line %1 with a few more words to wrap").arg(i)}});
    QJsonArray log;
    for (int i = 0; i < logLines; ++i)
        log.append(QString("entry %1").arg(i));
    return RoomState::fromMap(QJsonObject{{"roomCode", "ROOM1"},
                                          {"phase", phase},
                                          {"hostId", "p1"},
                                          {"players", players},
                                          {"spectators", watchers},
                                          {"chat", chat},
                                          {"log", log}});
}

// A lobby whose chat holds the lines numbered `first` to `first + count - 1` (the lines
// makeRoom writes), then `repeats` more copies of the last of them: a full chat that
// moved on is a later `first` with the same `count`.
RoomPtr roomWithLines(int first, int count, int repeats = 0)
{
    QJsonArray chat;
    auto line = [](int i) {
        return QJsonObject{{"playerId", i % 2 ? "p1" : "p2"},
                           {"name", i % 2 ? "Ana" : "bob"},
                           {"text", QString("line %1 with a few more words to wrap").arg(i)}};
    };
    for (int i = first; i < first + count; ++i)
        chat.append(line(i));
    for (int i = 0; i < repeats; ++i)
        chat.append(line(first + count - 1));
    return RoomState::fromMap(
        QJsonObject{{"roomCode", "ROOM1"},
                    {"phase", "lobby"},
                    {"hostId", "p1"},
                    {"players", QJsonArray{room_maps::seat({.id = "p1", .name = "Ana"})}},
                    {"chat", chat}});
}

// Every change a list model announces to its view.
struct ModelSignals {
    explicit ModelSignals(QAbstractItemModel* model)
        : resets(model, &QAbstractItemModel::modelReset), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), changed(model, &QAbstractItemModel::dataChanged),
          layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    int total() const
    {
        return int(resets.size() + inserted.size() + removed.size() + changed.size() + layout.size());
    }
    QSignalSpy resets, inserted, removed, changed, layout;
};

// The share of the middle half (both ways) of `picture` that is a bright colour, not the
// grey, white or brown of text, outline and pill.
double colourShare(const QImage& picture)
{
    const QRect middle(picture.width() / 4, picture.height() / 4, picture.width() / 2, picture.height() / 2);
    int coloured = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.hsvSaturation() > 120 && c.value() > 120)
                ++coloured;
        }
    return double(coloured) / (middle.width() * middle.height());
}

struct PanelFixture {
    explicit PanelFixture(RoomPtr room, std::optional<QString> me = QStringLiteral("p1"))
    {
        panel = new ChatPanel(
            {room, me, [this](const QString& t) { sent << t; }, false, [this] { return connected; }},
            &window);
        panel->setGeometry(0, 0, 360, 640);
        panel->show();
        QTest::qWait(20);
    }
    HostWindow window{QSize(900, 700)};
    ChatPanel* panel = nullptr;
    QStringList sent;
    bool connected = true;
};

// A room in play whose log holds `entries`, newest first.
RoomPtr playingRoomWithLog(const QStringList& entries)
{
    QJsonArray log;
    for (const QString& e : entries)
        log.append(e);
    return RoomState::fromMap(
        QJsonObject{{"roomCode", "ROOM1"},
                    {"phase", "playing"},
                    {"hostId", "p1"},
                    {"players", QJsonArray{room_maps::seat({.id = "p1", .name = "Ana"})}},
                    {"log", log}});
}

// The end drawer of `window`, opened on the game log of a room in play whose log holds
// `entries`; null when it did not open on that content.
GameLogChatDrawerContent* openGameLog(QWidget& window, const QStringList& entries)
{
    auto* drawer = new EndDrawer(&window);
    const RoomPtr room = playingRoomWithLog(entries);
    drawer->setContentBuilder([room] {
        return new GameLogChatDrawerContent({room, QStringLiteral("p1"), {}, 1, {}});
    });
    drawer->open();
    return qobject_cast<GameLogChatDrawerContent*>(drawer->content());
}

const QStringList kLongLog{
    QStringLiteral("Ana activated Ancient Tide Warden, Keeper of the Seventh Lighthouse of the Northern "
                   "Reef, and every opponent discarded a Pearl of their choice from their hand."),
    QStringLiteral("Bo took a Pearl 5 from the market."),
    QStringLiteral("Wide:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"),
    QStringLiteral("Cy refreshed all 4 Pearls in the market."),
    QStringLiteral("Ana placed Mistral Archivist from the deck into their portal, then ended the turn."),
    QStringLiteral("Game started.")};

// Chat lines any player can type that cost the most to lay out, each at the input's limit:
// families with skin tones joined into one run by zero-width joiners, and one letter under
// every combining mark that fits (the reader keeps a few of them).
QString joinedFamilies(int codePoints = ChatPanel::kMaxInput)
{
    static const char32_t people[] = {0x1F468, 0x1F469, 0x1F467, 0x1F466};
    QList<char32_t> points;
    for (int i = 0; points.size() < codePoints; ++i) {
        if (!points.isEmpty())
            points.append(0x200D);
        points.append(people[i % 4]);
        points.append(char32_t(0x1F3FB + i % 5));
    }
    points.resize(codePoints);
    return QString::fromUcs4(points.constData(), points.size());
}

QString tower(int codePoints = ChatPanel::kMaxInput)
{
    QList<char32_t> points{U'a'};
    for (int m = 1; m < codePoints; ++m)
        points.append(char32_t(0x0300 + (m * 7) % 0x70));
    return QString::fromUcs4(points.constData(), points.size());
}

// A lobby whose 1,000 lines (the `first`th on) are `text` after the line's number, every
// other one the local player's; the players' names are made of the same characters.
RoomPtr hostileChat(const QString& text, int first = 0)
{
    QJsonArray chat;
    for (int i = first; i < first + 1000; ++i)
        chat.append(QJsonObject{{"playerId", i % 2 ? "p1" : "p2"},
                                {"name", i % 2 ? "Ana" : "bob"},
                                {"text", QString::number(i) + text}});
    const QString name = text.left(60);
    return RoomState::fromMap(
        QJsonObject{{"roomCode", "ROOM1"},
                    {"phase", "lobby"},
                    {"hostId", "p1"},
                    {"players", QJsonArray{room_maps::seat({.id = "p1", .name = name}),
                                           room_maps::seat({.id = "p2", .name = name})}},
                    {"chat", chat}});
}

// One chat line painted as the list paints it: once to be laid out, then in a row of its
// laid-out height `top` down a 360-wide picture of `height`, with a window 600 wide.
struct PaintedBubble {
    QImage picture;
    QRect row;
};
PaintedBubble paintBubble(const ChatMessage& message, int top, int height)
{
    ChatMessagesModel model;
    model.setMessages({std::make_shared<const ChatMessage>(message)}, QStringLiteral("p1"));
    ChatBubbleDelegate delegate;
    delegate.setWindowWidth(600);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 360, 0);
    QImage picture(360, height, QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 2; ++pass) {
        option.rect = QRect(QPoint(0, top), delegate.sizeHint(option, model.index(0)));
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        delegate.paint(&painter, option, model.index(0));
    }
    return {picture, option.rect};
}

} // namespace

class TestChatPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLanguage("en");
        AnimationDriver::instance().setInstant(true);
    }

    void sending_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("left");
        QTest::newRow("enter trims") << "  hi there  " << true << QStringList{"hi there"} << "";
        QTest::newRow("button trims") << " yo " << false << QStringList{"yo"} << "";
        QTest::newRow("blanks only") << "   " << true << QStringList{} << "   ";
        QTest::newRow("markup sent as text") << "<b>x</b>" << true << QStringList{"<b>x</b>"} << "";
    }
    void sending()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QStringList, sent);
        QFETCH(QString, left);
        PanelFixture f(makeRoom(2));
        f.panel->input()->setFocus();
        f.panel->input()->setText(typed);
        if (enter)
            QTest::keyClick(f.panel->input(), Qt::Key_Return);
        else
            f.panel->send(false);
        QCOMPARE(f.sent, sent);
        QCOMPARE(f.panel->input()->text(), left);
        if (enter)
            QVERIFY(f.panel->input()->hasFocus());
    }

    void notConnectedKeepsTheMessage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << "en"
                            << "Not connected to the server. The message was not sent.";
        QTest::newRow("ko") << "ko"
                            << "서버에 연결되어 있지 않아 메시지를 보내지 못했습니다.";
        QTest::newRow("ja") << "ja"
                            << "サーバーに接続されていないため、メッセージを送信できませんでした。";
        QTest::newRow("zh") << "zh"
                            << "未连接到服务器，消息未发送。";
    }
    void notConnectedKeepsTheMessage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, line);
        setLanguage(lang);
        PanelFixture f(makeRoom(2));
        f.connected = false;
        QCOMPARE(f.panel->errorText(), QString());
        f.panel->input()->setFocus();
        f.panel->input()->setText(QStringLiteral(" gg all "));
        QTest::keyClick(f.panel->input(), Qt::Key_Return);
        QCOMPARE(f.sent, QStringList{});
        QCOMPARE(f.panel->input()->text(), QStringLiteral(" gg all "));
        QVERIFY(f.panel->input()->hasFocus());
        QCOMPARE(f.panel->errorText(), line);
        QVERIFY(f.panel->findChild<QWidget*>(QStringLiteral("chatNotSent"))->isVisible());
        // A quick phrase cannot go out either, and the typed text stays.
        QTest::mouseClick(f.panel->phraseChips().at(0), Qt::LeftButton);
        QCOMPARE(f.sent, QStringList{});
        QCOMPARE(f.panel->input()->text(), QStringLiteral(" gg all "));
        // Back online: the kept text goes out and the line goes away.
        f.connected = true;
        f.panel->send(false);
        QCOMPARE(f.sent, QStringList{"gg all"});
        QCOMPARE(f.panel->input()->text(), QString());
        QCOMPARE(f.panel->errorText(), QString());
        setLanguage("en");
    }

    void chatListScrollsByDragging()
    {
        PanelFixture f(makeRoom(40));
        QScrollBar* bar = f.panel->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 200 && bar->value() == bar->maximum());
        const int bottom = bar->value();
        const QPoint middle = f.panel->list()->mapTo(&f.window, f.panel->list()->rect().center());
        drag(&f.window, middle, middle + QPoint(0, 150));
        QCOMPARE(bar->value(), bottom - 150);
    }

    // A long chat in the drawer scrolls with the program's thin bar, not the platform's
    // wide light one, as the game log beside it does.
    void longChatHasTheThinScrollBar()
    {
        HostWindow window(QSize(900, 700));
        auto* drawer = new EndDrawer(&window);
        const RoomPtr room = makeRoom(
            40, {{.id = "p1", .name = "Ana", .host = true}, {.id = "p2", .name = "bob", .connected = false}});
        drawer->setContentBuilder([room] { return new ChatDrawerContent(room, QStringLiteral("p1"), {}); });
        drawer->open();
        QTest::qWait(50);
        ChatPanel* panel = drawer->content()->findChild<ChatPanel*>();
        QVERIFY(panel);
        QScrollBar* bar = panel->list()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        QCOMPARE(bar->width(), kThinScrollBarWidth);
        QCOMPARE(bar->styleSheet(), thinScrollBarStyle(Qt::Vertical, QColor(255, 255, 255, 70)));
        savePng(&window, "social", "chat_drawer_long");
    }

    void gameLogRowHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("short") << "Game started." << 1;
        QTest::newRow("long sentence") << kLongLog.at(0) << 3;
        QTest::newRow("one word wider than the row") << kLongLog.at(2) << 2;
    }
    void gameLogRowHeight()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const QFont font = appFont(13);
        const QFontMetricsF metrics(font);
        const int height = ::gameLogRowHeight(text, font, 300);
        // The padding above and below, the divider, and at least the lines the text needs.
        QVERIFY2(height >= int(lines * metrics.height()) + 2 * kGameLogPaddingV + 1,
                 qPrintable(QString::number(height)));
        if (lines == 1)
            QVERIFY(height < int(2 * metrics.height()) + 2 * kGameLogPaddingV);
    }

    // Every log row is as tall as its wrapped text with the padding, and nothing runs out
    // sideways: no horizontal scrolling, the last row reachable.
    void gameLogShowsWholeEntries()
    {
        HostWindow window(QSize(900, 700));
        QStringList entries = kLongLog;
        for (int i = 0; i < 12; ++i)
            entries << QStringLiteral("Bo took a Pearl %1 from the market.").arg(i % 9 + 1);
        auto* content = openGameLog(window, entries);
        QVERIFY(content);
        QListView* log = content->logList();
        QTest::qWait(50);
        QCOMPARE(log->model()->rowCount(), entries.size());
        QVERIFY(!log->horizontalScrollBar()->isVisible());
        QCOMPARE(log->horizontalScrollBar()->maximum(), 0);
        const int width = log->viewport()->width();
        for (int row = 0; row < entries.size(); ++row) {
            const QRect r = log->visualRect(log->model()->index(row, 0));
            QCOMPARE(r.height(), ::gameLogRowHeight(entries.at(row), log->font(), width));
            QVERIFY(r.width() <= width);
        }
        QVERIFY(log->visualRect(log->model()->index(0, 0)).height() >
                log->visualRect(log->model()->index(1, 0)).height() * 2);
        savePng(&window, "social", "game_log_drawer_long");
        // The log scrolls by dragging, down to its last row.
        QScrollBar* bar = log->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const QPoint middle = log->mapTo(&window, log->rect().center());
        drag(&window, middle, middle - QPoint(0, 5000));
        QCOMPARE(bar->value(), bar->maximum());
        const QRect last = log->visualRect(log->model()->index(entries.size() - 1, 0));
        QVERIFY(last.bottom() < log->viewport()->height());
    }

    // A log of 2,000 entries that each cost milliseconds to lay out: the open drawer lays
    // out the rows it shows, and a room state with one more entry only that entry's row.
    void hostileLogLaysOutOnlyWhatItShows()
    {
        QStringList entries;
        for (int i = 0; i < 2000; ++i)
            entries << QString::number(i) + joinedFamilies(150) + QStringLiteral(" took a Pearl 5.");
        HostWindow window(QSize(1280, 800));
        auto* content = openGameLog(window, entries);
        QVERIFY(content);
        QTest::qWait(200);
        QCOMPARE(content->logLines().size(), 2000);
        const int opened = content->logRowsLaidOut();
        QVERIFY2(opened > 0 && opened <= 40, qPrintable(QStringLiteral("%1 rows laid out").arg(opened)));
        // The first rows are as tall as their text: nothing of them is cut.
        QListView* log = content->logList();
        const QRect first = log->visualRect(log->model()->index(0, 0));
        QCOMPARE(first.height(),
                 ::gameLogRowHeight(content->logLines().first(), log->font(), log->viewport()->width()));
        entries.prepend(QStringLiteral("Game over."));
        entries.removeLast();
        content->setProps({playingRoomWithLog(entries), QStringLiteral("p1"), {}, 1, {}});
        QTest::qWait(100);
        QCOMPARE(content->logLines().first(), QStringLiteral("Game over."));
        const int more = content->logRowsLaidOut() - opened;
        QVERIFY2(more <= 3, qPrintable(QStringLiteral("%1 rows laid out").arg(more)));
        savePng(&window, "social", "game_log_hostile");
    }

    // A paint that comes right after a room state, before the event loop turns again, shows
    // the rows: the lists place what changed at once, so a stream of states never shows a
    // blank frame between two of them.
    void listsShowRowsInThePaintRightAfterAState_data()
    {
        QTest::addColumn<bool>("gameLog");
        QTest::addColumn<bool>("allNew");
        QTest::newRow("game log, one more entry") << true << false;
        QTest::newRow("game log, every entry new") << true << true;
        QTest::newRow("chat, one more line") << false << false;
        QTest::newRow("chat, every line new") << false << true;
    }
    void listsShowRowsInThePaintRightAfterAState()
    {
        QFETCH(bool, gameLog);
        QFETCH(bool, allNew);
        const auto showsRows = [](QListView* list) {
            const QImage shot = list->viewport()->grab().toImage();
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    if (shot.pixel(x, y) != shot.pixel(0, 0))
                        return true;
            return false;
        };
        if (gameLog) {
            QStringList entries;
            for (int i = 0; i < 300; ++i)
                entries << QStringLiteral("Bo took a Pearl %1 from the market.").arg(i % 9 + 1);
            HostWindow window(QSize(1280, 800));
            auto* content = openGameLog(window, entries);
            QVERIFY(content);
            QTest::qWait(100);
            QListView* log = content->logList();
            QVERIFY(showsRows(log));
            // Scrolled into the log, the reader stays there.
            QScrollBar* bar = log->verticalScrollBar();
            QVERIFY(bar->maximum() > 4000);
            bar->setValue(3000);
            if (allNew)
                for (QString& e : entries)
                    e.replace(QStringLiteral("Bo"), QStringLiteral("Cy"));
            else
                entries.prepend(QStringLiteral("Game over."));
            content->setProps({playingRoomWithLog(entries), QStringLiteral("p1"), {}, 1, {}});
            QVERIFY(showsRows(log));
            QCOMPARE(bar->value(), 3000);
            QTest::qWait(50);
            QCOMPARE(bar->value(), 3000);
        } else {
            PanelFixture f(roomWithLines(0, 60));
            QListView* list = f.panel->list();
            QTRY_VERIFY(showsRows(list));
            f.panel->setProps(
                {allNew ? roomWithLines(500, 60) : roomWithLines(0, 61), QStringLiteral("p1"), {}, false});
            QVERIFY(showsRows(list));
        }
    }

    void quickPhraseKeepsTheInput()
    {
        PanelFixture f(makeRoom(0));
        f.panel->input()->setText("draft");
        QCOMPARE(f.panel->phraseChips().size(), 6);
        QTest::mouseClick(f.panel->phraseChips().at(5), Qt::LeftButton);
        QCOMPARE(f.sent, QStringList{"Well played!"});
        QCOMPARE(f.panel->input()->text(), QStringLiteral("draft"));
        QCOMPARE(f.panel->emojiButtons().size(), 10);
    }

    void emojiTap()
    {
        PanelFixture f(makeRoom(0));
        f.panel->input()->setText("abcd");
        f.panel->input()->setCursorPosition(1);
        // Never focused: appended.
        f.panel->insertEmoji(QStringLiteral("👍"));
        QCOMPARE(f.panel->input()->text(), QStringLiteral("abcd👍"));
        f.panel->input()->setFocus();
        QTRY_VERIFY(f.panel->input()->hasFocus());
        f.panel->input()->setCursorPosition(2);
        f.panel->insertEmoji(QStringLiteral("🔥"));
        QCOMPARE(f.panel->input()->text(), QStringLiteral("ab🔥cd👍"));
        QCOMPARE(f.panel->input()->cursorPosition(), 4);
        f.panel->input()->setSelection(0, 2);
        f.panel->insertEmoji(QStringLiteral("😎"));
        QCOMPARE(f.panel->input()->text(), QStringLiteral("😎🔥cd👍"));
        QVERIFY(f.sent.isEmpty()); // an emoji is never sent by itself
    }

    // Every quick emoji shows in colour, the heart and the faces that text fonts also
    // carry as outlines too, and a tap puts it in the input.
    void quickEmojiInColour()
    {
        PanelFixture f(makeRoom(0));
        QCOMPARE(f.panel->emojiButtons().size(), quickChatEmojis().size());
        QString typed;
        for (int i = 0; i < f.panel->emojiButtons().size(); ++i) {
            QWidget* button = f.panel->emojiButtons().at(i);
            const QString emoji = quickChatEmojis().at(i);
            const double share = colourShare(button->grab().toImage());
            QVERIFY2(share > 0.15,
                     qPrintable(QStringLiteral("%1: %2 of its middle in colour").arg(emoji).arg(share)));
            QTest::mouseClick(button, Qt::LeftButton);
            typed += emoji;
            QCOMPARE(f.panel->input()->text(), typed);
        }
        QVERIFY(f.sent.isEmpty());
        savePng(f.panel->findChild<QWidget*>("chatEmojiRow"), "social", "chat_emoji_row");
    }

    // An emoji typed, sent and named shows in colour wherever the chat draws it, not only in
    // the quick strip: the text fonts carry some emoji (a heart, a few faces) as outlines,
    // and the colour font is asked first.
    void emojiInColourEverywhere_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("where");
        const QStringList emoji{QString::fromUtf16(u"\u2764\uFE0F"),
                                QStringLiteral("😂"),
                                QStringLiteral("😢"),
                                QStringLiteral("😮"),
                                QStringLiteral("👍"),
                                QStringLiteral("🎉"),
                                QStringLiteral("🔥")};
        for (const QString& where : QStringList{"field", "bubble", "own bubble", "name"})
            for (const QString& e : emoji)
                QTest::newRow(qPrintable(QStringLiteral("%1 in the %2").arg(e, where))) << e << where;
    }
    void emojiInColourEverywhere()
    {
        QFETCH(QString, emoji);
        QFETCH(QString, where);
        const QString line = QStringLiteral("ok ") + emoji + emoji;
        const RoomPtr room = RoomState::fromMap(
            QJsonObject{{"roomCode", "ROOM1"},
                        {"phase", "lobby"},
                        {"hostId", "p1"},
                        {"players", QJsonArray{room_maps::seat({.id = "p1", .name = "Ana"}),
                                               room_maps::seat({.id = "p2", .name = "Bo" + emoji + emoji})}},
                        {"chat", QJsonArray{QJsonObject{{"playerId", where == "own bubble" ? "p1" : "p2"},
                                                        {"name", "Bo"},
                                                        {"text", line}}}}});
        PanelFixture f(room);
        QWidget* shown = f.panel->list()->viewport();
        if (where == "field") {
            f.panel->input()->setText(line);
            shown = f.panel->input();
        } else if (where == "name") {
            shown = f.panel->participants()->playerChips().at(1);
        }
        QTest::qWait(50);
        const QImage picture = shown->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                coloured += c.hsvSaturation() > 120 && c.value() > 120 ? 1 : 0;
            }
        picture.save(QStringLiteral("%1/emoji_colour_%2.png")
                         .arg(outputDir("social"), QString(QTest::currentDataTag()).replace(' ', '_')));
        // Two emoji of 14 pixels: well over a hundred pixels of colour; an outline has none.
        QVERIFY2(coloured > 60, qPrintable(QStringLiteral("%1 pixels in colour").arg(coloured)));
    }

    void ownLines()
    {
        ChatMessagesModel model;
        const RoomPtr room = makeRoom(3);
        model.setMessages(room->chat, QStringLiteral("p1"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0).data(ChatMessagesModel::OwnRole).toBool(), false);
        QCOMPARE(model.index(1).data(ChatMessagesModel::OwnRole).toBool(), true);
        model.setMessages(room->chat, std::nullopt);
        QCOMPARE(model.index(1).data(ChatMessagesModel::OwnRole).toBool(), false);
    }

    // One chat line in one word, from the input's limit up to a megabyte (what a server that
    // does not cut might send): it wraps inside its bubble, the bubble at most 55 % of the
    // window, and measuring and painting it costs its length (the toolkit's own wrap held
    // the window for minutes on a megabyte; this takes about a second, seven on a busy
    // machine, and the bound leaves four times that).
    void longWordWrapsInItsBubble_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("own");
        for (const int length : {ChatPanel::kMaxInput, 1000, 1 << 20}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, other").arg(length))) << length << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, own").arg(length))) << length << true;
        }
    }
    void longWordWrapsInItsBubble()
    {
        QFETCH(int, length);
        QFETCH(bool, own);
        const QString word(length, QChar('w'));
        ChatMessagesModel model;
        model.setMessages({std::make_shared<const ChatMessage>(ChatMessage{own ? "p1" : "p2", "bob", word})},
                          QStringLiteral("p1"));
        ChatBubbleDelegate delegate;
        delegate.setWindowWidth(600);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 360, 0);
        QElapsedTimer timer;
        timer.start();
        const QSize hint = delegate.sizeHint(option, model.index(0));
        option.rect = QRect(QPoint(0, 0), hint);
        QImage picture(360, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            delegate.paint(&painter, option, model.index(0));
        }
        const qint64 ms = timer.elapsed();
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        // Once painted, the row is as tall as its wrapped lines.
        const QSize painted = delegate.sizeHint(option, model.index(0));
        QVERIFY(painted.height() > hint.height() / 2);
        // Wrapped, not run off: every line holds what the bubble's width takes.
        const double textWidth = 600 * ChatBubbleDelegate::kMaxWidthShare - 2 * 12;
        const QFontMetricsF metrics(appFont(14));
        const double lines =
            std::ceil(metrics.horizontalAdvance(word.left(2000)) * (length / 2000.0) / textWidth);
        QVERIFY2(painted.height() >= lines * metrics.height() * 0.9,
                 qPrintable(QStringLiteral("%1 for %2 lines").arg(painted.height()).arg(lines)));
        // Nothing is painted beyond the bubble's side (55 % of the window plus its margin).
        const int bubbleRight = own ? 360 : int(std::ceil(10 + 600 * ChatBubbleDelegate::kMaxWidthShare)) + 1;
        const int bubbleLeft = own ? 360 - bubbleRight : 0;
        for (int y = 0; y < picture.height(); y += 7) {
            for (int x = 0; x < bubbleLeft; ++x)
                QCOMPARE(qAlpha(picture.pixel(x, y)), 0);
            for (int x = bubbleRight + 1; x < 360 && !own; ++x)
                QCOMPARE(qAlpha(picture.pixel(x, y)), 0);
        }
    }

    // A long word at the input's limit and one of a thousand, among ordinary lines, looked at.
    void longWordPicture()
    {
        QJsonArray chat{
            QJsonObject{{"playerId", "p2"}, {"name", "bob"}, {"text", "before the long ones"}},
            QJsonObject{
                {"playerId", "p2"}, {"name", "bob"}, {"text", QString(ChatPanel::kMaxInput, QChar('w'))}},
            QJsonObject{
                {"playerId", "p1"}, {"name", "Ana"}, {"text", "an own line " + QString(1000, QChar('m'))}},
            QJsonObject{{"playerId", "p2"}, {"name", "bob"}, {"text", "and after"}}};
        const RoomPtr room = RoomState::fromMap(
            QJsonObject{{"roomCode", "ROOM1"},
                        {"phase", "lobby"},
                        {"hostId", "p1"},
                        {"players", QJsonArray{room_maps::seat({.id = "p1", .name = "Ana"}),
                                               room_maps::seat({.id = "p2", .name = "bob"})}},
                        {"chat", chat}});
        HostWindow window(QSize(900, 700));
        auto* drawer = new EndDrawer(&window);
        drawer->setContentBuilder([room] { return new ChatDrawerContent(room, QStringLiteral("p1"), {}); });
        drawer->open();
        QTest::qWait(300);
        savePng(&window, "social", "chat_long_word");
        ChatPanel* panel = drawer->content()->findChild<ChatPanel*>();
        QVERIFY(panel);
        panel->list()->verticalScrollBar()->setValue(0);
        QTest::qWait(20);
        savePng(&window, "social", "chat_long_word_top");
    }

    void scrollsToTheNewestLine()
    {
        PanelFixture f(makeRoom(30));
        QScrollBar* bar = f.panel->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Grows: scrolls to the end.
        f.panel->setProps({makeRoom(31), QStringLiteral("p1"), {}, false});
        QTRY_COMPARE(bar->value(), bar->maximum());
        // The same lines in new records: the list stays where the user left it and the
        // model tells its view of no change.
        QTest::qWait(30);
        const int middle = bar->maximum() / 2;
        bar->setValue(middle);
        const ModelSignals spy(f.panel->model());
        f.panel->setProps({makeRoom(31), QStringLiteral("p1"), {}, false});
        QTest::qWait(30);
        QCOMPARE(bar->value(), middle);
        QCOMPARE(spy.total(), 0);
        // Shrinks: scrolls too.
        f.panel->setProps({makeRoom(25), QStringLiteral("p1"), {}, false});
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(f.panel->model()->rowCount(), 25);
    }

    // A new line eases the list to its end over the scroll's time, wherever the reader was:
    // the rows are placed in the state's own turn (its paint shows them where the list
    // was), and the list moves only once the scroll runs, never in one jump.
    void newLineEasesToTheEnd_data()
    {
        QTest::addColumn<bool>("fromTheEnd");
        QTest::newRow("the list at its end") << true;
        QTest::newRow("the list scrolled up") << false;
    }
    void newLineEasesToTheEnd()
    {
        QFETCH(bool, fromTheEnd);
        widgets_test::ManualAnimationTime time;
        PanelFixture f(makeRoom(30));
        QScrollBar* bar = f.panel->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        time.runOut();
        QCOMPARE(bar->value(), bar->maximum());
        if (!fromTheEnd) {
            bar->setValue(bar->maximum() / 2);
            QTest::qWait(20);
        }
        const int before = bar->value();
        f.panel->setProps({makeRoom(31), QStringLiteral("p1"), {}, false});
        QCOMPARE(f.panel->model()->rowCount(), 31);
        QVERIFY(bar->maximum() > before);
        QCOMPARE(bar->value(), before);
        // The scroll starts after the state's turn, from where the list was.
        QTest::qWait(0);
        QCOMPARE(bar->value(), before);
        time.advance(ChatPanel::kScrollMs / 2);
        savePng(f.panel, "social",
                QStringLiteral("chat_scroll_halfway_%1")
                    .arg(fromTheEnd ? QStringLiteral("from_the_end") : QStringLiteral("from_the_middle")));
        QVERIFY2(
            bar->value() > before && bar->value() < bar->maximum(),
            qPrintable(QStringLiteral("%1 of %2..%3").arg(bar->value()).arg(before).arg(bar->maximum())));
        time.advance(ChatPanel::kScrollMs);
        QCOMPARE(bar->value(), bar->maximum());
        // At the end the list follows its rows again, as they are measured.
        QTest::qWait(20);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A full chat keeps its length while lines come and go: each new line still reaches
    // the list, at its end, without laying out the whole list again, and the list scrolls
    // to it; the same full chat again leaves the list where the user left it.
    void fullChatMovesOnInPlace_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("nextFirst");
        QTest::addColumn<int>("nextCount");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::newRow("999th line") << 0 << 998 << 0 << 999 << 0 << 0 << 1;
        QTest::newRow("1,000th line") << 0 << 999 << 0 << 1000 << 0 << 0 << 1;
        QTest::newRow("1,001st line") << 0 << 1000 << 1 << 1000 << 0 << 1 << 1;
        QTest::newRow("two more of a full chat") << 5 << 1000 << 7 << 1000 << 0 << 2 << 2;
        QTest::newRow("the last line sent again") << 0 << 1000 << 1 << 999 << 1 << 1 << 1;
        QTest::newRow("the same full chat") << 1 << 1000 << 1 << 1000 << 0 << 0 << 0;
    }
    void fullChatMovesOnInPlace()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, nextFirst);
        QFETCH(int, nextCount);
        QFETCH(int, repeats);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        PanelFixture f(roomWithLines(first, count));
        auto* bubbles = qobject_cast<ChatBubbleDelegate*>(f.panel->list()->itemDelegate());
        QVERIFY(bubbles);
        QScrollBar* bar = f.panel->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 10000);
        QTRY_COMPARE(bar->value(), bar->maximum());
        const int middle = bar->maximum() / 2;
        bar->setValue(middle);
        QTest::qWait(20);
        // Every row measured at the list's width (the first layout measures some before
        // the scroll bar narrows the list).
        f.panel->list()->doItemsLayout();
        const int measuredBefore = bubbles->linesMeasured();
        const ModelSignals spy(f.panel->model());
        const RoomPtr next = roomWithLines(nextFirst, nextCount, repeats);
        f.panel->setProps({next, QStringLiteral("p1"), {}, false});
        QCOMPARE(spy.resets.size(), 0);
        QCOMPARE(spy.removed.size(), removed ? 1 : 0);
        QCOMPARE(spy.inserted.size(), inserted ? 1 : 0);
        if (removed)
            QCOMPARE(spy.removed.first().at(2).toInt() - spy.removed.first().at(1).toInt() + 1, removed);
        if (inserted) {
            QCOMPARE(spy.inserted.first().at(1).toInt(), nextCount + repeats - inserted);
            QCOMPARE(spy.inserted.first().at(2).toInt(), nextCount + repeats - 1);
        }
        QCOMPARE(f.panel->model()->rowCount(), nextCount + repeats);
        const QModelIndex last = f.panel->model()->index(nextCount + repeats - 1);
        QCOMPARE(last.data().toString(), next->chat.last()->text);
        if (inserted) {
            QTRY_COMPARE(bar->value(), bar->maximum());
        } else {
            QTest::qWait(30);
            QCOMPARE(bar->value(), middle);
        }
        // The rows that stayed are not measured again: a few rows are, never the thousand.
        const int measured = bubbles->linesMeasured() - measuredBefore;
        QVERIFY2(measured <= inserted + 2, qPrintable(QStringLiteral("%1 rows measured").arg(measured)));
    }

    // A thousand lines that each cost milliseconds to lay out: opening the drawer lays out
    // the lines it shows, not the thousand; the same lines again lay out nothing, one more
    // line only the rows it brings into view; the list still ends at the newest line.
    void hostileChatLaysOutOnlyWhatItShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("joined emoji") << joinedFamilies(196);
        QTest::newRow("combining marks") << tower(196);
        QTest::newRow("long words") << QString(196, QChar('w'));
    }
    void hostileChatLaysOutOnlyWhatItShows()
    {
        QFETCH(QString, text);
        HostWindow window(QSize(1280, 800));
        auto* drawer = new EndDrawer(&window);
        const RoomPtr room = hostileChat(text);
        drawer->setContentBuilder([room] { return new ChatDrawerContent(room, QStringLiteral("p1"), {}); });
        drawer->open();
        auto* content = qobject_cast<ChatDrawerContent*>(drawer->content());
        QVERIFY(content);
        ChatPanel* panel = content->panel();
        auto* bubbles = qobject_cast<ChatBubbleDelegate*>(panel->list()->itemDelegate());
        QScrollBar* bar = panel->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTest::qWait(ChatPanel::kScrollMs + 100);
        QCOMPARE(bar->value(), bar->maximum());
        // The rows of a screen, with those the first layout saw at another width.
        const int opened = bubbles->linesMeasured();
        QVERIFY2(opened <= 60, qPrintable(QStringLiteral("%1 lines laid out").arg(opened)));
        // The rows at the end are as tall as their bubbles: the newest line is whole.
        const QModelIndex last = panel->model()->index(999);
        QStyleOptionViewItem option;
        option.initFrom(panel->list());
        option.widget = panel->list();
        option.rect = panel->list()->visualRect(last);
        QCOMPARE(option.rect.height(), bubbles->sizeHint(option, last).height());
        QVERIFY(option.rect.bottom() < panel->list()->viewport()->height() + 1);
        // Settled: no row asks for the list to be placed again.
        QSignalSpy relayouts(bubbles, &QAbstractItemDelegate::sizeHintChanged);
        panel->list()->viewport()->update();
        QTest::qWait(100);
        QCOMPARE(relayouts.size(), 0);
        content->setRoom(hostileChat(text), QStringLiteral("p1"));
        QTest::qWait(50);
        QCOMPARE(bubbles->linesMeasured(), opened);
        content->setRoom(hostileChat(text, 1), QStringLiteral("p1"));
        QTest::qWait(ChatPanel::kScrollMs + 100);
        const int more = bubbles->linesMeasured() - opened;
        QVERIFY2(more <= 3, qPrintable(QStringLiteral("%1 lines laid out").arg(more)));
        QCOMPARE(bar->value(), bar->maximum());
        savePng(&window, "social", "chat_hostile_" + QString(QTest::currentDataTag()).replace(' ', '_'));
    }

    // Laying out an emoji decodes its picture: the rows of a chat of emoji lines come a few
    // each turn of the event loop (none in the turn that built the chat), the rest the next
    // turns, and once settled the chat looks as the same chat laid out all at once. Lines of
    // letters cost nothing of that: a paint lays out every row it shows.
    void emojiRowsComeAFewATurn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("nextRows"); // rows the second turn lays out; 0: all at once
        // 65 emoji a line: a row a turn. 28: three rows.
        QTest::newRow("joined emoji") << joinedFamilies(196) << 1;
        QTest::newRow("emoji and words") << QString(QStringLiteral("go \U0001F389 ")).repeated(28) << 3;
        QTest::newRow("long words") << QString(196, QChar('w')) << 0;
        QTest::newRow("ordinary lines") << QStringLiteral(" with a few more words to wrap") << 0;
    }
    void emojiRowsComeAFewATurn()
    {
        QFETCH(QString, text);
        QFETCH(int, nextRows);
        const RoomPtr room = hostileChat(text);
        QImage pictures[2];
        for (const bool atOnce : {false, true}) {
            HostWindow window(QSize(1280, 800));
            auto* content = new ChatDrawerContent(room, QStringLiteral("p1"), {}, &window);
            content->setGeometry(1280 - 360, 0, 360, 800);
            QListView* list = content->panel()->list();
            auto* bubbles = qobject_cast<ChatBubbleDelegate*>(list->itemDelegate());
            QVERIFY(bubbles);
            if (atOnce)
                bubbles->setEmojiPerTurn(0);
            content->show();
            // One paint in the turn that built the chat, then one in the next turn.
            list->doItemsLayout();
            list->viewport()->repaint();
            const int firstTurn = bubbles->linesMeasured();
            QTest::qWait(0);
            list->viewport()->repaint();
            const int secondTurn = bubbles->linesMeasured() - firstTurn;
            if (nextRows > 0 && !atOnce) {
                QCOMPARE(firstTurn, 0);
                QCOMPARE(secondTurn, nextRows);
                QVERIFY(bubbles->rowsWaiting());
            } else {
                QVERIFY2(firstTurn >= 4, qPrintable(QStringLiteral("%1 rows laid out").arg(firstTurn)));
                QCOMPARE(secondTurn, 0);
                QVERIFY(!bubbles->rowsWaiting());
            }
            QTest::qWait(ChatPanel::kScrollMs + 100);
            QTRY_VERIFY(!bubbles->rowsWaiting());
            QScrollBar* bar = list->verticalScrollBar();
            QTRY_COMPARE(bar->value(), bar->maximum());
            // The rows in view were each laid out once, not once a turn.
            QVERIFY2(bubbles->linesMeasured() <= 60,
                     qPrintable(QStringLiteral("%1 rows laid out").arg(bubbles->linesMeasured())));
            pictures[atOnce] = list->viewport()->grab().toImage();
            savePng(&window, "social",
                    QStringLiteral("chat_rows_%1_%2")
                        .arg(QString(QTest::currentDataTag()).replace(' ', '_'),
                             atOnce ? QStringLiteral("at_once") : QStringLiteral("a_few_a_turn")));
        }
        QCOMPARE(pictures[0], pictures[1]);
    }

    // A text never runs out of its bubble: not a run of joined emoji that cannot wrap, not
    // marks stacked on a letter (even more than the reader keeps), not a name.
    void textStaysInItsBubble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("own");
        for (const bool own : {false, true}) {
            const char* side = own ? ", own" : ", other";
            QTest::newRow(qPrintable(QStringLiteral("joined emoji") + side)) << joinedFamilies() << own;
            QTest::newRow(qPrintable(QStringLiteral("a tower") + side)) << tower() << own;
            QTest::newRow(qPrintable(QStringLiteral("towers") + side))
                << QString(tower(20) + ' ').repeated(10) << own;
        }
    }
    void textStaysInItsBubble()
    {
        QFETCH(QString, text);
        QFETCH(bool, own);
        const auto [picture, row] = paintBubble(ChatMessage{own ? "p1" : "p2", tower(64), text}, 100, 400);
        // Nothing above or below the row, nor beyond the bubble's side.
        const int bubbleRight = own ? 360 : int(std::ceil(10 + 600 * ChatBubbleDelegate::kMaxWidthShare)) + 1;
        const int bubbleLeft = own ? 360 - bubbleRight : 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < 360; ++x) {
                const bool inRow = y >= row.top() && y <= row.bottom() && x >= bubbleLeft && x <= bubbleRight;
                if (!inRow && qAlpha(picture.pixel(x, y)) != 0)
                    QFAIL(qPrintable(QStringLiteral("painted at %1, %2 outside %3..%4 x %5..%6")
                                         .arg(x)
                                         .arg(y)
                                         .arg(bubbleLeft)
                                         .arg(bubbleRight)
                                         .arg(row.top())
                                         .arg(row.bottom())));
            }
        picture.save(
            QStringLiteral("%1/chat_bubble_%2.png")
                .arg(QDir::tempPath(), QString(QTest::currentDataTag()).replace(' ', '_').remove(',')));
    }

    // A row is as tall as its bubble, with or without the sender's name above the text: the
    // bubble ends inside the row, with the gap under it, and so does the text.
    void bubbleFitsItsRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::newRow("a name") << QStringLiteral("Bo") << false;
        QTest::newRow("no name") << QString() << false;
        QTest::newRow("an empty name") << QString("") << false;
        QTest::newRow("own line") << QStringLiteral("Ana") << true;
    }
    void bubbleFitsItsRow()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        const auto [picture, row] = paintBubble(
            ChatMessage{own ? "p1" : "p2", name, QStringLiteral("a line long enough to wrap in its bubble")},
            20, 200);
        const auto rowPainted = [&picture](int y) {
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) != 0)
                    return true;
            return false;
        };
        const int bottom = row.bottom();
        picture.save(QStringLiteral("%1/chat_bubble_fits_%2.png")
                         .arg(outputDir("social"), QString(QTest::currentDataTag()).replace(' ', '_')));
        QVERIFY2(!rowPainted(bottom) && !rowPainted(bottom - 1),
                 "the bubble runs to the row's bottom edge: it is cut there");
        QVERIFY2(rowPainted(bottom - 4), "the bubble ends well above the row's bottom edge");
    }

    void longChat()
    {
        PanelFixture f(makeRoom(1000));
        QCOMPARE(f.panel->model()->rowCount(), 1000);
        QScrollBar* bar = f.panel->list()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(bar->maximum() > 10000);
        // The view holds no widget per line.
        QVERIFY(f.panel->list()->findChildren<QWidget*>().size() < 20);
    }

    void emptyTexts()
    {
        PanelFixture f(makeRoom(0));
        QVERIFY(f.panel->showsEmptyText());
        QCOMPARE(f.panel->emptyText(), QStringLiteral("No messages yet.\nChat with friends in the lobby!"));
        f.panel->setProps({makeRoom(0), QStringLiteral("p1"), {}, true});
        QCOMPARE(f.panel->emptyText(),
                 QStringLiteral("No messages yet.\nChat with friends during the game!"));
    }

    void participants_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("initial");
        QTest::newRow("accented lower case unchanged") << QStringLiteral("élodie") << QString() << "é";
        QTest::newRow("empty name") << "" << QString() << "?";
        QTest::newRow("empty photo shows the letter") << "zed"
                                                      << ""
                                                      << "z";
    }
    void participants()
    {
        QFETCH(QString, name);
        QFETCH(QString, photo);
        QFETCH(QString, initial);
        PanelFixture f(makeRoom(0,
                                {{.id = "p1",
                                  .name = name,
                                  .host = true,
                                  .photo = photo.isNull() ? std::nullopt : std::optional(photo)},
                                 {.id = "b1", .name = "Bot A", .bot = true, .connected = false}},
                                {{.id = "s1", .name = "Watcher"}}));
        ChatParticipantsBar* bar = f.panel->participants();
        QCOMPARE(bar->playersHeader(), QStringLiteral("2 in this room"));
        QCOMPARE(bar->spectatorsHeader(), QStringLiteral("1 watching"));
        const auto players = bar->playerChips();
        QCOMPARE(players.size(), 2);
        QCOMPARE(players[0]->avatar()->shownInitial(), initial);
        QVERIFY(players[0]->props().isMe);
        QCOMPARE(players[0]->tag(), QStringLiteral("Host"));
        QCOMPARE(players[1]->tag(), QStringLiteral("Bot"));
        QCOMPARE(players[1]->shownOpacity(), 0.55);
        const auto watchers = bar->spectatorChips();
        QCOMPARE(watchers.size(), 1);
        QCOMPARE(watchers[0]->tag(), QStringLiteral("Watch"));
        QCOMPARE(watchers[0]->shownOpacity(), 1.0);
    }

    // Names of invisible characters, as a server sends them, show as an unnamed player's in
    // the chips and above the bubbles; a line whose sender has no name at all has no name
    // line, and its bubble is whole.
    void invisibleNamesShowAsUnnamedPlayers()
    {
        const QString fillers = QStringLiteral("\u3164\u115F\u1160\uFFA0");
        const RoomPtr room = RoomState::fromMap(QJsonObject{
            {"roomCode", "ROOM1"},
            {"phase", "lobby"},
            {"hostId", "p1"},
            {"players", QJsonArray{room_maps::seat({.id = "p1", .name = "Ana"}),
                                   room_maps::seat({.id = "p2", .name = fillers})}},
            {"spectators", QJsonArray{QJsonObject{{"id", "s1"}, {"name", fillers}}}},
            {"chat", QJsonArray{QJsonObject{{"playerId", "p2"}, {"name", fillers}, {"text", "who am I?"}},
                                QJsonObject{{"playerId", "s1"},
                                            {"text", "no name at all, and a line long "
                                                     "enough to wrap in its bubble"}},
                                QJsonObject{{"playerId", "p1"}, {"name", "Ana"}, {"text", "hi"}}}}});
        HostWindow window(QSize(900, 700));
        auto* drawer = new EndDrawer(&window);
        drawer->setContentBuilder([room] { return new ChatDrawerContent(room, QStringLiteral("p1"), {}); });
        drawer->open();
        QTest::qWait(300);
        ChatPanel* panel = drawer->content()->findChild<ChatPanel*>();
        QVERIFY(panel);
        for (ChatParticipantChip* chip :
             {panel->participants()->playerChips().at(1), panel->participants()->spectatorChips().at(0)}) {
            QCOMPARE(chip->props().name, QStringLiteral("Player"));
            QCOMPARE(chip->avatar()->shownInitial(), QStringLiteral("P"));
        }
        QCOMPARE(panel->model()->index(0).data(ChatMessagesModel::NameRole).toString(),
                 QStringLiteral("Player"));
        QCOMPARE(panel->model()->index(1).data(ChatMessagesModel::NameRole).toString(), QString());
        savePng(&window, "social", "chat_invisible_names");
    }

    // A name under a tower of marks (more than the reader keeps) is drawn inside its pill:
    // the chip's edges look as they do with a plain name.
    void towerNameStaysInItsChip()
    {
        auto picture = [](const QString& name) {
            ChatParticipantChip chip(
                {.name = name, .photoUrl = QString("x"), .isHost = true, .hostLabel = "Host"});
            chip.resize(160, chip.sizeHint().height());
            return chip.grab().toImage();
        };
        const QImage plain = picture(QStringLiteral("aaa"));
        const QImage towers = picture(tower(16).repeated(3));
        QCOMPARE(towers.size(), plain.size());
        towers.save(QDir::tempPath() + "/chat_chip_towers.png");
        for (const int y : {0, 1, towers.height() - 2, towers.height() - 1})
            for (int x = 0; x < towers.width(); ++x)
                QVERIFY2(towers.pixel(x, y) == plain.pixel(x, y),
                         qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
    }

    // A chip measures and elides its name once, and again when the font or the room for the
    // name changes: after a resize and after a change of language it looks and sizes as a
    // chip made then.
    void chipMeasuresItsNameAgainWhenItMust_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << QStringLiteral("Ana");
        QTest::newRow("long") << QStringLiteral("Anastasia Wilhelmina Featherstonehaugh");
        QTest::newRow("joined emoji") << joinedFamilies(64);
    }
    void chipMeasuresItsNameAgainWhenItMust()
    {
        QFETCH(QString, name);
        const ChatParticipantChip::Props props{
            .name = name, .photoUrl = QString("x"), .isHost = true, .hostLabel = "Host"};
        auto fresh = [&props](int width) {
            ChatParticipantChip chip(props);
            chip.resize(width, chip.sizeHint().height());
            return std::pair{chip.sizeHint(), chip.grab().toImage()};
        };
        ChatParticipantChip chip(props);
        chip.resize(chip.sizeHint());
        chip.grab();
        for (const int width : {110, 170}) {
            chip.resize(width, chip.sizeHint().height());
            QCOMPARE(chip.grab().toImage(), fresh(width).second);
        }
        setLanguage("ko");
        const auto [size, picture] = fresh(170);
        QCOMPARE(chip.sizeHint(), size);
        QCOMPARE(chip.grab().toImage(), picture);
        setLanguage("en");
    }

    void spectatorOnlyRoom()
    {
        PanelFixture f(makeRoom(0, {}, {{.id = "s1", .name = "Watcher"}}));
        QVERIFY(f.panel->participants()->isVisible());
        QCOMPARE(f.panel->participants()->playersHeader(), QStringLiteral("0 in this room"));
        QCOMPARE(f.panel->participants()->playerChips().size(), 0);
        QCOMPARE(f.panel->participants()->spectatorChips().size(), 1);
        PanelFixture empty(makeRoom(0, {}, {}));
        QVERIFY(empty.panel->participants()->isHidden());
    }

    // A room state that changes none of the people (a new line of chat) keeps the chips and
    // where their sideways row was scrolled to; a player going offline shows at once.
    void participantsKeptWhileThePeopleStay()
    {
        // A room has five seats at most; names long enough to need a sideways row.
        QList<Seat> seats;
        for (int i = 1; i <= 5; ++i)
            seats << Seat{.id = QString("p%1").arg(i),
                          .name = QString("Player number %1 with a long name").arg(i),
                          .host = i == 1};
        PanelFixture f(makeRoom(0, seats));
        ChatParticipantsBar* bar = f.panel->participants();
        QList<QPointer<ChatParticipantChip>> chips;
        for (ChatParticipantChip* chip : bar->playerChips())
            chips << chip;
        QPointer<QScrollArea> row = bar->findChild<QScrollArea*>();
        QVERIFY(row);
        QTRY_VERIFY(row->horizontalScrollBar()->maximum() > 0);
        row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
        const int scrolled = row->horizontalScrollBar()->value();

        f.panel->setProps({makeRoom(3, seats), QStringLiteral("p1"), {}, false});
        QTest::qWait(20);
        QVERIFY(row);
        QCOMPARE(row->horizontalScrollBar()->value(), scrolled);
        for (int i = 0; i < chips.size(); ++i) {
            QVERIFY(chips[i]);
            QCOMPARE(bar->playerChips().value(i), chips[i].data());
        }

        seats[3].connected = false;
        f.panel->setProps({makeRoom(3, seats), QStringLiteral("p1"), {}, false});
        QCOMPARE(bar->playerChips().size(), 5);
        QCOMPARE(bar->playerChips()[3]->shownOpacity(), 0.55);
        QCOMPARE(bar->playerChips()[2]->shownOpacity(), 1.0);
    }

    void gameDrawerTabs()
    {
        HostWindow window;
        QList<int> reported;
        GameLogChatDrawerContent::Props props{
            makeRoom(2, {{.id = "p1", .name = "Ana", .host = true}}, {}, "playing", 3),
            QStringLiteral("p1"),
            {},
            1,
            [&](int i) { reported << i; }};
        auto* drawer = new GameLogChatDrawerContent(props, &window);
        drawer->setGeometry(0, 0, 360, 640);
        drawer->show();
        QCOMPARE(drawer->currentTab(), 1);
        QCOMPARE(drawer->logLines(), (QStringList{"entry 0", "entry 1", "entry 2"}));
        drawer->selectTab(0);
        QCOMPARE(reported, QList<int>{0});
        // A new initial tab from outside that differs from the old and the shown one.
        props.initialTab = 1;
        drawer->setProps(props); // same as before: nothing
        QCOMPARE(drawer->currentTab(), 0);
        props.initialTab = 0;
        drawer->setProps(props);
        props.initialTab = 5; // limited to 1
        drawer->setProps(props);
        QCOMPARE(drawer->currentTab(), 1);
        QCOMPARE(reported, (QList<int>{0, 1}));
        QCOMPARE(clampDrawerTab(-3), 0);
        // Rooms that come while the chat is shown are in the log when it is shown again.
        drawer->selectTab(0);
        props.room = makeRoom(2, {{.id = "p1", .name = "Ana", .host = true}}, {}, "playing", 5);
        drawer->setProps(props);
        drawer->selectTab(1);
        QCOMPARE(drawer->logList()->model()->rowCount(), 5);
        QCOMPARE(drawer->logLines().last(), QStringLiteral("entry 4"));
    }

    // The rows that run past the drawer's edge (five players' chips, the emoji, the
    // phrases) scroll sideways by a mouse drag, and show it: their content fades out into
    // the drawer at each edge beyond which more of the row lies.
    void sidewaysRowsScrollAndShowThatTheyDo_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("players") << "chatPlayersRow";
        QTest::newRow("emoji") << "chatEmojiRow";
        QTest::newRow("phrases") << "chatPhraseRow";
    }
    void sidewaysRowsScrollAndShowThatTheyDo()
    {
        QFETCH(QString, row);
        HostWindow window(QSize(1024, 600));
        auto* drawer = new EndDrawer(&window);
        const RoomPtr room = makeRoom(3, {{.id = "p1", .name = "Annabelle", .host = true},
                                          {.id = "p2", .name = "Bartholomew"},
                                          {.id = "p3", .name = "Cordelia"},
                                          {.id = "p4", .name = "Desmond"},
                                          {.id = "b", .name = "Bot", .bot = true}});
        drawer->setContentBuilder([room] { return new ChatDrawerContent(room, QStringLiteral("p1"), {}); });
        drawer->open();
        QTest::qWait(50);
        auto* strip = drawer->findChild<SidewaysRow*>(row);
        QVERIFY(strip);
        QScrollBar* bar = strip->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 60);
        QVERIFY(strip->fadesEnd());
        QVERIFY(!strip->fadesStart());
        // The last pixels of the row are the drawer's colour, not a chip cut in half.
        const QColor drawerColour = QColor::fromRgba(Palette::chatDrawer);
        auto edgePixel = [&](int x) {
            const QImage picture = window.grab().toImage();
            const QPoint at = strip->mapTo(&window, QPoint(x, strip->height() / 2));
            return QColor(picture.pixel(at * picture.devicePixelRatio()));
        };
        auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <
                   12;
        };
        QVERIFY(near(edgePixel(strip->width() - 1), drawerColour));

        const QPoint from = strip->mapTo(&window, QPoint(strip->width() / 2, strip->height() / 2));
        drag(&window, from, from - QPoint(50, 0));
        QCOMPARE(bar->value(), 50);
        QVERIFY(strip->fadesStart() && strip->fadesEnd());
        QVERIFY(near(edgePixel(0), drawerColour));
        drag(&window, from, from - QPoint(strip->width(), 0));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(strip->fadesStart());
        QVERIFY(!strip->fadesEnd());
        drawer->close();
    }

    // A sideways swipe over the in-game drawer's pages turns to the other tab, as a tap on
    // it does; a row inside that scrolls sideways keeps the swipe.
    void swipeSwitchesTheGameDrawerTabs_data()
    {
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QString>("over");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("endTab");
        QTest::newRow("chat, to the left: game log") << 0 << "list" << -120 << 1;
        QTest::newRow("game log, to the right: chat") << 1 << "list" << 120 << 0;
        QTest::newRow("game log, to the left: stays") << 1 << "list" << -120 << 1;
        QTest::newRow("chat, to the right: stays") << 0 << "list" << 120 << 0;
        QTest::newRow("chat, short drag: stays") << 0 << "list" << -20 << 0;
        QTest::newRow("chat, over the emoji: the row scrolls") << 0 << "chatEmojiRow" << -120 << 0;
    }
    void swipeSwitchesTheGameDrawerTabs()
    {
        QFETCH(int, startTab);
        QFETCH(QString, over);
        QFETCH(int, dx);
        QFETCH(int, endTab);
        HostWindow window(QSize(900, 700));
        QList<int> reported;
        GameLogChatDrawerContent::Props props{
            makeRoom(4, {{.id = "p1", .name = "Ana", .host = true}}, {}, "playing", 30),
            QStringLiteral("p1"),
            {},
            startTab,
            [&](int i) { reported << i; }};
        auto* drawer = new GameLogChatDrawerContent(props, &window);
        drawer->setGeometry(0, 0, 360, 640);
        drawer->show();
        QTest::qWait(20);
        QWidget* target = nullptr;
        if (over == "list")
            target = startTab == 0 ? static_cast<QWidget*>(drawer->panel()->list()) : drawer->logList();
        else
            target = drawer->findChild<SidewaysRow*>(over);
        QVERIFY(target && target->isVisible());
        const QPoint from = target->mapTo(&window, target->rect().center());
        drag(&window, from, from + QPoint(dx, 6));
        QCOMPARE(drawer->currentTab(), endTab);
        QCOMPARE(reported, endTab == startTab ? QList<int>{} : QList<int>{endTab});
        if (over != "list")
            QVERIFY(static_cast<SidewaysRow*>(target)->horizontalScrollBar()->value() > 0);
    }

    void badge_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::newRow("start") << 0.0 << 1.0 << 1.0;
        QTest::newRow("end") << 1.0 << 1.0 << 1.0;
        QTest::newRow("near the peak") << 0.13 << 1.3 << 1.35;
        QTest::newRow("near the dip") << 0.26 << 0.92 << 0.95;
    }
    void badge()
    {
        QFETCH(double, t);
        QFETCH(double, lo);
        QFETCH(double, hi);
        const double s = chatBadgePopScale(t);
        QVERIFY2(s >= lo - 1e-9 && s <= hi + 1e-9, qPrintable(QString::number(s)));
    }

    void badgePops()
    {
        widgets_test::ManualAnimationTime time;
        HostWindow window;
        auto* badge = new AnimatedChatBadge(new QPushButton("chat"), &window);
        badge->resize(60, 60);
        badge->show();
        QVERIFY(!badge->badgeShown());
        badge->setCount(2);
        QVERIFY(badge->popping());
        // The peak comes early in the 520 ms (the ease-out reaches 35 % at about 70 ms).
        time.advance(70);
        QVERIFY2(badge->scale() > 1.3, qPrintable(QString::number(badge->scale())));
        time.advance(430);
        QVERIFY(badge->popping());
        time.advance(40); // the first frame past 520 ms
        QVERIFY(!badge->popping());
        QCOMPARE(badge->scale(), 1.0);
        badge->setCount(3);
        QVERIFY(badge->popping());
        time.advance(540);
        QVERIFY(!badge->popping());
        QCOMPARE(badge->scale(), 1.0);
        badge->setCount(0);
        QVERIFY(!badge->popping());
        QVERIFY(!badge->badgeShown());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << "en";
        QTest::newRow("ko") << "ko";
    }
    void pictures()
    {
        QFETCH(QString, lang);
        setLanguage(lang);
        HostWindow window(QSize(900, 700));
        auto* drawer = new EndDrawer(&window);
        const RoomPtr room = makeRoom(6,
                                      {{.id = "p1", .name = "Ana", .host = true},
                                       {.id = "p2", .name = "bob", .connected = false},
                                       {.id = "b", .name = "Bot", .bot = true}},
                                      {{.id = "s1", .name = "Watcher"}});
        drawer->setContentBuilder([room] { return new ChatDrawerContent(room, QStringLiteral("p1"), {}); });
        drawer->open();
        QTest::qWait(50);
        const QString chat = savePng(&window, "social", "chat_drawer_" + lang);
        auto* lobby = qobject_cast<ChatDrawerContent*>(drawer->content());
        QVERIFY(lobby);
        expectWholeDrawer(&window, lobby, chat);
        // The newest line is in view at the list's end, and the quick emoji in colour.
        ChatPanel* panel = lobby->panel();
        QListView* list = panel->list();
        const QRect lastRow = list->visualRect(panel->model()->index(panel->model()->rowCount() - 1));
        QVERIFY2(list->viewport()->rect().contains(lastRow), qPrintable(chat));
        QImage row = panel->findChild<QWidget*>("chatEmojiRow")->grab().toImage();
        QVERIFY2(colourShare(row) > 0.05, qPrintable(chat));
        drawer->close();
        auto* game = new EndDrawer(&window);
        const RoomPtr playing = makeRoom(0, {{.id = "p1", .name = "Ana", .host = true}}, {}, "playing", 4);
        game->setContentBuilder([playing] {
            return new GameLogChatDrawerContent({playing, QStringLiteral("p1"), {}, 1, {}});
        });
        game->open();
        QTest::qWait(50);
        const QString log = savePng(&window, "social", "game_log_drawer_" + lang);
        auto* logDrawer = qobject_cast<GameLogChatDrawerContent*>(game->content());
        QVERIFY(logDrawer);
        expectWholeDrawer(&window, logDrawer, log);
        QCOMPARE(logDrawer->currentTab(), 1);
        QCOMPARE(logDrawer->logLines().size(), 4);
        setLanguage("en");
    }

private:
    // A drawer's picture: it lies in the window, no text of it is cut, and no part of it
    // lets the page behind show.
    static void expectWholeDrawer(QWidget* window, QWidget* content, const QString& picture)
    {
        const QRect inWindow(content->mapTo(window, QPoint(0, 0)), content->size());
        QStringList problems = picture_checks::outsideTheWindow(window);
        problems += picture_checks::cutTexts(content);
        problems += picture_checks::pageShowsThrough(window, inWindow);
        const QString failed = picture_checks::failures(picture, problems);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
};

QTEST_MAIN(TestChatPanel)
#include "tst_chat_panel.moc"
