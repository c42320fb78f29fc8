// The public rooms section: which rooms it shows, their rows, and its buttons; that the
// same rooms are not laid out again, that its header follows the language and its sizes
// the scale, and that thousands of rooms cost no widget each.

#include "models/server_text.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/social/public_rooms_section.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QListView>
#include <QPushButton>

using namespace widgets_test;

namespace {

QJsonObject room(const QString& code, bool canJoin, bool canSpectate = false)
{
    return QJsonObject{{"roomCode", code},   {"hostName", "Mia"},  {"playerCount", 2},
                       {"maxPlayers", 4},    {"canJoin", canJoin}, {"canSpectate", canSpectate},
                       {"spectatorCount", 2}};
}

QList<QJsonObject> manyRooms(int count)
{
    QList<QJsonObject> rooms;
    rooms.reserve(count);
    for (int i = 0; i < count; ++i)
        rooms << room(QStringLiteral("R%1").arg(i), i % 3 != 0, true);
    return rooms;
}

QStringList codes(const QList<QJsonObject>& rooms)
{
    QStringList out;
    for (const QJsonObject& r : rooms)
        out << r.value("roomCode").toString();
    return out;
}

QString isolated(const QString& name)
{
    return isolatedRun(name);
}

// A host name at the name cap that costs the most to lay out: a letter under marks and
// emoji joined into one run.
QString hostileName(int i)
{
    QString name = QString(QChar(u'a' + i % 26));
    for (int mark = 0; mark < 40; ++mark)
        name += QChar(char16_t(0x0300 + mark));
    for (int emoji = 0; emoji < 20; ++emoji)
        name += QStringLiteral("\U0001F469\u200D");
    return name;
}

QList<QJsonObject> hostileRooms(int count)
{
    QList<QJsonObject> rooms = manyRooms(count);
    for (int i = 0; i < count; ++i)
        rooms[i].insert(QStringLiteral("hostName"), hostileName(i));
    return rooms;
}

// Counts the layout requests a widget receives.
class LayoutCounter : public QObject {
public:
    explicit LayoutCounter(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

void clickButton(PublicRoomsSection* section, int row)
{
    QTest::mouseClick(section->listView()->viewport(), Qt::LeftButton, {}, section->buttonRect(row).center());
}

} // namespace

class TestPublicRoomsSection : public QObject {
    Q_OBJECT
private slots:
    void init() { setLanguage("en"); }
    void cleanupTestCase() { setLanguage("en"); }

    void visible_data()
    {
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<bool>("joinableOnly");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("home: everything") << QString() << false << QStringList{"A", "B", "C"};
        QTest::newRow("lobby: joinable, own excluded") << "A" << true << QStringList{"C"};
        QTest::newRow("empty exclusion ignored") << "" << true << QStringList{"A", "C"};
    }
    void visible()
    {
        QFETCH(QString, exclude);
        QFETCH(bool, joinableOnly);
        QFETCH(QStringList, shown);
        const QList<QJsonObject> rooms{room("A", true), room("B", false, true), room("C", true)};
        const std::optional<QString> ex = exclude.isNull() ? std::nullopt : std::optional<QString>(exclude);
        QCOMPARE(codes(visiblePublicRooms(rooms, ex, joinableOnly)), shown);
    }

    void lenientRows()
    {
        const PublicRoomRow row = readPublicRoomRow(QJsonObject{{"roomCode", "Z"}, {"canSpectate", true}});
        QCOMPARE(row.hostName, QStringLiteral("Player"));
        QCOMPARE(row.playerCount, 0);
        QCOMPARE(row.maxPlayers, 5);
        const PublicRoomRow odd =
            readPublicRoomRow(QJsonObject{{"hostName", 7}, {"playerCount", "3"}, {"maxPlayers", 4.9}});
        QCOMPARE(odd.hostName, QStringLiteral("Player"));
        QCOMPARE(odd.playerCount, 0);
        QCOMPARE(odd.maxPlayers, 4);
    }

    // Counts beyond the range of int are held to it; a hostile host name is cut and loses
    // its direction controls; the code goes back to the server untouched.
    void hostileRows()
    {
        const QString longCode(100, QLatin1Char('C'));
        const PublicRoomRow row =
            readPublicRoomRow(QJsonObject{{"roomCode", longCode},
                                          {"hostName", QString(QChar(0x202E)) + QString(200, 'h')},
                                          {"playerCount", 1e300},
                                          {"maxPlayers", -1e300},
                                          {"spectatorCount", 1e20}});
        QCOMPARE(row.playerCount, std::numeric_limits<int>::max());
        QCOMPARE(row.maxPlayers, std::numeric_limits<int>::min());
        QCOMPARE(row.spectatorCount, std::numeric_limits<int>::max());
        QCOMPARE(row.hostName, QString(63, 'h') + QChar(0x2026));
        QCOMPARE(row.roomCode, longCode);
    }

    void rowsAndButtons()
    {
        HostWindow window(QSize(700, 600));
        QList<std::pair<QString, bool>> joins;
        PublicRoomsSection::Props props;
        props.rooms = {room("A", true), room("B", false, true)};
        props.onJoin = [&](const QString& c, bool j) { joins << std::make_pair(c, j); };
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 300);
        section->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(section->rowTitles(),
                 (QStringList{isolated("Mia") + "'s Room", isolated("Mia") + "'s Room"}));
        QCOMPARE(section->rowSubtitles(),
                 (QStringList{isolated("A") + " · 2/4", isolated("B") + " · In game · 2 watching"}));
        clickButton(section, 1);
        clickButton(section, 0);
        QCOMPARE(joins, (QList<std::pair<QString, bool>>{{"B", false}, {"A", true}}));
        // Beside the button nothing is raised.
        QTest::mouseClick(section->listView()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(joins.size(), 2);
        savePng(&window, "social", "public_rooms_en");
        props.connecting = true;
        section->setProps(props);
        QVERIFY(!section->buttonsEnabled());
        clickButton(section, 0);
        QCOMPARE(joins.size(), 2);
        QVERIFY(section->refreshButton()->isEnabled());
        savePng(&window, "social", "public_rooms_connecting");
        props.rooms = {};
        section->setProps(props);
        QVERIFY(section->showsEmptyText());
        QVERIFY(!section->listView()->isVisible());
    }

    // A list that could not be read is said so, not shown as a server without rooms; the
    // rooms of an earlier answer stay listed, and the next good answer brings the usual text.
    void unreadableListIsSaidSo_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<QString>("none");
        QTest::newRow("en") << "en"
                            << "The public rooms list could not be read."
                            << "No open public rooms right now.";
        QTest::newRow("ko") << "ko"
                            << "공개방 목록을 불러오지 못했습니다."
                            << "현재 참여 가능한 공개방이 없습니다.";
        QTest::newRow("ja") << "ja"
                            << "公開ルームの一覧を読み込めませんでした。"
                            << "現在参加できる公開ルームがありません。";
        QTest::newRow("zh") << "zh"
                            << "无法读取公开房间列表。"
                            << "当前没有可加入的公开房间。";
    }
    void unreadableListIsSaidSo()
    {
        QFETCH(QString, language);
        QFETCH(QString, unreadable);
        QFETCH(QString, none);
        setLanguage(language);
        QCOMPARE(publicRoomsEmptyText(true), unreadable);
        QCOMPARE(publicRoomsEmptyText(false), none);

        HostWindow window(QSize(700, 400));
        PublicRoomsSection::Props props;
        props.listUnreadable = true;
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 200);
        section->show();
        QVERIFY(section->showsEmptyText());
        QCOMPARE(section->emptyText(), unreadable);
        savePng(&window, "social", QStringLiteral("public_rooms_unreadable_%1").arg(language));
        // A good answer without rooms after the failure.
        props.listUnreadable = false;
        section->setProps(props);
        QCOMPARE(section->emptyText(), none);
        // A failure while rooms from before are listed: they stay.
        props.rooms = {room("A", true)};
        section->setProps(props);
        props.listUnreadable = true;
        section->setProps(props);
        QVERIFY(!section->showsEmptyText());
        QCOMPARE(section->rowTitles().size(), 1);
        props.rooms = {};
        section->setProps(props);
        QCOMPARE(section->emptyText(), unreadable);
    }

    void lenientHostNames_data()
    {
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero-width only") << "\u200B\u200D"
                                         << "Player";
        QTest::newRow("blanks only") << "   "
                                     << "Player";
        QTest::newRow("visible among invisible") << "\u200BMia"
                                                 << "\u200BMia";
    }
    void lenientHostNames()
    {
        QFETCH(QString, hostName);
        QFETCH(QString, shown);
        QCOMPARE(readPublicRoomRow(QJsonObject{{"hostName", hostName}}).hostName, shown);
    }

    void picturesKo()
    {
        setLanguage("ko");
        HostWindow window(QSize(700, 600));
        PublicRoomsSection::Props props;
        props.rooms = {room("A", true), room("B", false, true)};
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 300);
        section->show();
        QCOMPARE(section->rowSubtitles().at(0), isolated("A") + QStringLiteral(" · 2/4명"));
        savePng(&window, "social", "public_rooms_ko");
    }

    // At the widths the home screen and the lobby give the panel (the narrowest column at
    // 1024 wide, 1280, 1366, and the widest column at the large scale), in every language,
    // the header and every row's title and subtitle are whole: font metrics against the
    // room the row leaves beside its button.
    void textsStayWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        for (const QString& language : {"en", "ko", "ja", "zh"}) {
            for (const auto& [width, scale] : {std::pair{280, 1.0}, {358, 1.0}, {380, 1.0}, {380, 1.35}}) {
                QTest::newRow(qPrintable(QStringLiteral("%1_%2_%3").arg(language).arg(width).arg(scale)))
                    << QString(language) << width << scale;
            }
        }
    }
    void textsStayWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(double, scale);
        setLanguage(language);
        HostWindow window(QSize(width + 40, 600));
        PublicRoomsSection::Props props;
        props.scale = scale;
        // A six-letter code, a joinable room and a running one with watchers.
        QJsonObject joinable = room("K7Q2XM", true);
        joinable.insert("hostName", "Mina");
        joinable.insert("maxPlayers", 5);
        QJsonObject running = room("W4N8PD", false, true);
        running.insert("hostName", "Mina");
        running.insert("spectatorCount", 12);
        props.rooms = {joinable, running};
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, width, section->sizeHint().height());
        section->show();
        QTest::qWait(0);
        QVERIFY(!section->titleLabel()->isElided());
        const PublicRoomRowMetrics& metrics =
            static_cast<PublicRoomDelegate*>(section->listView()->itemDelegate())->metrics();
        const QFontMetricsF title(appFont(PublicRoomRowMetrics::kTitleSize * scale, 700));
        const QFontMetricsF subtitle(appFont(PublicRoomRowMetrics::kSubtitleSize * scale, 500));
        for (int row = 0; row < section->model()->rowCount(); ++row) {
            const PublicRoomLine line = section->model()->line(row);
            const QRect rect = section->listView()->visualRect(section->model()->index(row));
            const double room = metrics.textWidth(rect, PublicRoomDelegate::buttonLabel(line.room.canJoin));
            QVERIFY2(title.horizontalAdvance(line.title) <= room, qPrintable(line.title));
            // On one line or two, broken between its pieces; never cut.
            const QStringList lines = publicRoomSubtitleLines(line.subtitle, room, subtitle);
            QCOMPARE(lines.join(QStringLiteral(" · ")), line.subtitle);
            for (const QString& piece : lines)
                QVERIFY2(subtitle.horizontalAdvance(piece) <= room,
                         qPrintable(QStringLiteral("%1 in %2").arg(piece).arg(room)));
            QVERIFY(metrics.rowHeight >= title.lineSpacing() + lines.size() * subtitle.lineSpacing());
        }
        savePng(&window, "social",
                QStringLiteral("public_rooms_whole_%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    }

    void subtitleLines_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        const QFontMetricsF m(appFont(12, 500));
        const QString a = QStringLiteral("K7Q2XM");
        const QString b = QStringLiteral("In game");
        const QString c = QStringLiteral("12 watching");
        const QString all = a + " · " + b + " · " + c;
        QTest::newRow("fits") << all << m.horizontalAdvance(all) << QStringList{all};
        QTest::newRow("last piece goes down")
            << all << m.horizontalAdvance(a + " · " + b) << QStringList{a + " · " + b, c};
        const double narrow = m.horizontalAdvance(QStringLiteral("K7Q2"));
        QTest::newRow("narrower than a piece: cut only then")
            << all << narrow
            << QStringList{m.elidedText(a, Qt::ElideRight, narrow),
                           m.elidedText(b + " · " + c, Qt::ElideRight, narrow)};
    }
    void subtitleLines()
    {
        QFETCH(QString, subtitle);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        QCOMPARE(publicRoomSubtitleLines(subtitle, width, QFontMetricsF(appFont(12, 500))), lines);
    }

    // The page hands the rooms over on every build and after every fetch: the rows are
    // only redone when what they show changed.
    void sameContentIsNotRebuilt()
    {
        PublicRoomsSection::Props props;
        props.rooms = {room("A", true), room("B", false, true)};
        PublicRoomsSection section(props);
        const int resets = section.model()->resetCount();
        section.setProps(props); // the same list
        QCOMPARE(section.model()->resetCount(), resets);
        PublicRoomsSection::Props fetched = props;
        fetched.rooms = {room("A", true), room("B", false, true)}; // a new fetch, equal content
        section.setProps(fetched);
        QCOMPARE(section.model()->resetCount(), resets);
        fetched.connecting = true; // only the buttons change
        section.setProps(fetched);
        QCOMPARE(section.model()->resetCount(), resets);
        fetched.rooms = {room("A", true), room("C", true)};
        section.setProps(fetched);
        QCOMPARE(section.model()->resetCount(), resets + 1);
        QCOMPARE(section.rowSubtitles().at(1), isolated("C") + QStringLiteral(" · 2/4"));
    }

    void headerFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("ko") << "ko"
                            << "참여 가능한 공개방"
                            << "새로고침"
                            << " · 2/4명";
        QTest::newRow("ja") << "ja"
                            << "参加できる公開ルーム"
                            << "更新"
                            << " · 2/4人";
        QTest::newRow("zh") << "zh"
                            << "可加入的公开房间"
                            << "刷新"
                            << " · 2/4人";
        QTest::newRow("en") << "en"
                            << "Open Public Rooms"
                            << "Refresh"
                            << " · 2/4";
    }
    void headerFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, refresh);
        QFETCH(QString, subtitle);
        setLanguage("en");
        PublicRoomsSection::Props props;
        props.rooms = {room("A", true)};
        PublicRoomsSection section(props);
        setLanguage(language);
        QCOMPARE(section.titleLabel()->text(), title);
        QCOMPARE(section.refreshButton()->toolTip(), refresh);
        QCOMPARE(section.rowSubtitles().at(0), isolated("A") + subtitle);
    }

    // A language round trip leaves every measure as it was, at either scale.
    void sizesStayAfterALanguageRoundTrip_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.35") << 1.35;
    }
    void sizesStayAfterALanguageRoundTrip()
    {
        QFETCH(double, scale);
        HostWindow window(QSize(700, 600));
        PublicRoomsSection::Props props;
        props.rooms = {room("A", true), room("B", false, true)};
        props.scale = scale;
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 300);
        section->show();
        const QFont titleFont = section->titleLabel()->textFont();
        const int rowHeight = section->listView()->height();
        const QRect button = section->buttonRect(0);
        setLanguage("ko");
        setLanguage("en");
        QCOMPARE(section->titleLabel()->textFont(), titleFont);
        QCOMPARE(section->listView()->height(), rowHeight);
        QCOMPARE(section->buttonRect(0), button);
    }

    // On large windows the page gives 1.35: the header, the rows and the buttons grow.
    void scaleReachesEveryMeasure()
    {
        HostWindow window(QSize(700, 600));
        PublicRoomsSection::Props props;
        props.rooms = {room("A", true)};
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 300);
        section->show();
        const int titleSize = QFontInfo(section->titleLabel()->textFont()).pixelSize();
        const int listHeight = section->listView()->height();
        const int buttonHeight = section->buttonRect(0).height();
        const int margin = section->layout()->contentsMargins().left();
        const int resets = section->model()->resetCount();
        props.scale = 1.35;
        section->setProps(props);
        QCOMPARE(titleSize, 16);
        QVERIFY(QFontInfo(section->titleLabel()->textFont()).pixelSize() >= 21);
        QVERIFY(section->listView()->height() > listHeight * 1.25);
        QVERIFY(section->buttonRect(0).height() > buttonHeight * 1.25);
        QVERIFY(section->layout()->contentsMargins().left() > margin);
        QCOMPARE(section->model()->resetCount(), resets); // the same rows, only larger
        // The list measured its rows again: one row fills the list's height.
        QTRY_COMPARE(section->listView()->visualRect(section->model()->index(0)).height(),
                     section->listView()->height());
        savePng(&window, "social", "public_rooms_large");
    }

    // Thousands of rooms are one list: no widget per room, and a change of one room is
    // one reset of the model.
    // The poll brings the same rooms every few seconds, and the screen around the section
    // lays itself out for its own reasons (an error line, a moved column): the rows are then
    // neither measured nor laid out again, and show what they showed.
    void samePollMeasuresAndLaysOutNothing()
    {
        HostWindow window(QSize(700, 900));
        PublicRoomsSection::Props props;
        props.rooms = hostileRooms(1000);
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 600);
        section->show();
        QTRY_VERIFY(section->listView()->height() > 0);
        QTest::qWait(50);
        const QStringList titles = section->rowTitles();
        const QStringList subtitles = section->rowSubtitles();
        const int listHeight = section->listView()->height();
        const int fits = section->subtitleFits();
        const int resets = section->model()->resetCount();
        LayoutCounter sectionLayouts(section);
        LayoutCounter listLayouts(section->listView());

        PublicRoomsSection::Props polled = props;
        polled.rooms = hostileRooms(1000); // read again from an equal answer
        section->setProps(polled);
        section->setGeometry(20, 60, 420, 640); // moved and taller, as wide
        QTest::qWait(50);
        QCOMPARE(section->subtitleFits(), fits);
        QCOMPARE(section->model()->resetCount(), resets);
        QCOMPARE(sectionLayouts.count, 0);
        QCOMPARE(listLayouts.count, 0);
        QCOMPARE(section->listView()->height(), listHeight);
        QCOMPARE(section->rowTitles(), titles);
        QCOMPARE(section->rowSubtitles(), subtitles);

        // A narrower list does measure again, and so does another language.
        section->setGeometry(20, 60, 300, 640);
        QCOMPARE(section->subtitleFits(), fits + 1);
        setLanguage("ko");
        QCOMPARE(section->subtitleFits(), fits + 2);
        QVERIFY(section->rowSubtitles() != subtitles);
    }

    void thousandsOfRoomsAreOneList()
    {
        HostWindow window(QSize(700, 600));
        PublicRoomsSection::Props props;
        props.rooms = manyRooms(30000);
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 300);
        section->show();
        QCOMPARE(section->model()->rowCount(), 30000);
        QVERIFY2(section->findChildren<QWidget*>().size() < 20, "no widget per room");
        // The view measures its rows again after a resize only on its next turn.
        QTRY_COMPARE(section->listView()->height(),
                     30000 * section->listView()->visualRect(section->model()->index(0)).height());
        const int resets = section->model()->resetCount();
        PublicRoomsSection::Props again = props;
        again.rooms = manyRooms(30000);
        section->setProps(again);
        QCOMPARE(section->model()->resetCount(), resets);
        again.rooms[29999] = room("LAST", true);
        section->setProps(again);
        QCOMPARE(section->model()->resetCount(), resets + 1);
        QCOMPARE(section->model()->line(29999).room.roomCode, QStringLiteral("LAST"));
    }

    // A host name written right to left, or carrying an override, stays inside its own
    // run: the application's words around it keep their order.
    void hostNamesAreIsolated()
    {
        HostWindow window(QSize(700, 600));
        PublicRoomsSection::Props props;
        QJsonObject hostile = room("A", true);
        hostile.insert("hostName", QString(QChar(0x202E)) + "LIVE");
        QJsonObject arabic = room("B", true);
        arabic.insert("hostName", QString::fromUtf8("\u0645\u064A\u0627"));
        props.rooms = {hostile, arabic};
        auto* section = new PublicRoomsSection(props, &window);
        section->setGeometry(20, 20, 420, 300);
        section->show();
        QCOMPARE(section->rowTitles().at(0), isolated("LIVE") + "'s Room");
        QCOMPARE(section->rowTitles().at(1), isolated(QString::fromUtf8("\u0645\u064A\u0627")) + "'s Room");
        savePng(&window, "social", "public_rooms_bidi");
    }
};

QTEST_MAIN(TestPublicRoomsSection)
#include "tst_public_rooms_section.moc"
