// The public rooms section: which rooms it shows, their rows, and its buttons.

#include "support/widgets_test_support.h"
#include "widgets/social/public_rooms_section.h"

#include <QPushButton>

using namespace widgets_test;

namespace {

QJsonObject room(const QString& code, bool canJoin, bool canSpectate = false)
{
    return QJsonObject{{"roomCode", code},   {"hostName", "Mia"},  {"playerCount", 2},
                       {"maxPlayers", 4},    {"canJoin", canJoin}, {"canSpectate", canSpectate},
                       {"spectatorCount", 2}};
}

QStringList codes(const QList<QJsonObject>& rooms)
{
    QStringList out;
    for (const QJsonObject& r : rooms)
        out << r.value("roomCode").toString();
    return out;
}

} // namespace

class TestPublicRoomsSection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLanguage("en"); }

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
        QCOMPARE(section->rowTitles(), (QStringList{"Mia's Room", "Mia's Room"}));
        QCOMPARE(section->rowSubtitles(), (QStringList{"A · 2/4", "B · In game · 2 watching"}));
        QTest::mouseClick(section->rowButtons().at(1), Qt::LeftButton);
        QCOMPARE(joins, (QList<std::pair<QString, bool>>{{"B", false}}));
        savePng(&window, "social", "public_rooms_en");
        props.connecting = true;
        section->setProps(props);
        for (QWidget* b : section->rowButtons())
            QVERIFY(!b->isEnabled());
        QVERIFY(section->refreshButton()->isEnabled());
        props.rooms = {};
        section->setProps(props);
        QVERIFY(section->showsEmptyText());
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
        QCOMPARE(section->rowSubtitles().at(0), QStringLiteral("A · 2/4명"));
        savePng(&window, "social", "public_rooms_ko");
        setLanguage("en");
    }
};

QTEST_MAIN(TestPublicRoomsSection)
#include "tst_public_rooms_section.moc"
