// The peek at one member of a large JSON list: the answers its contract gives on the texts that
// trip a scanner (escapes on every side of a scan step, nesting, a key named twice, text cut
// short), and the same answer as the plain character-by-character reference on many texts.

#include "platform/socket/json_peek.h"
#include "support/json_peek_reference.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const QLatin1StringView kPhase("phase");

// What the test compares: nothing, or the peeked text with where it lies in the message (the
// answer is a view into it, so the same characters elsewhere would be a different answer).
QString described(const std::optional<QStringView>& peeked, QStringView json)
{
    if (!peeked)
        return QStringLiteral("-");
    return QStringLiteral("%1@%2").arg(peeked->toString()).arg(peeked->data() - json.data());
}

QString peeked(QStringView json, qsizetype index = 1, QLatin1StringView key = kPhase)
{
    const auto p = jsonPeekString(json, index, key);
    return p ? p->toString() : QStringLiteral("-");
}

void compareWithReference(QStringView json, qsizetype index, QLatin1StringView key)
{
    const QString fast = described(jsonPeekString(json, index, key), json);
    const QString plain = described(jsonpeekreference::jsonPeekString(json, index, key), json);
    if (fast != plain)
        qWarning().noquote() << "text:" << json.toString();
    QCOMPARE(fast, plain);
}

// A text of `length` letters with `run` backslashes ending at `at`, then a quote: the quote is
// the string's end when the run is even.
QString backslashesBeforeQuote(int length, int at, int run)
{
    QString text(length, u'a');
    for (int i = 0; i < run; ++i)
        text[at - 1 - i] = u'\\';
    text[at] = u'"';
    return text;
}

class RandomJson {
public:
    explicit RandomJson(quint32 seed) : m_random(seed) {}

    // A list whose element 1 is a map naming "phase" from none to twice at its top, with
    // values nesting further maps and lists that may name it too; then, as often as not, cut
    // short or with one character written over by one that matters to a scanner.
    QString text()
    {
        m_escapes = m_random.bounded(2) == 0;
        QString json = "[" + value(2) + "," + map(2, m_random.bounded(3)) + "]";
        switch (m_random.bounded(4)) {
        case 0:
            json.truncate(m_random.bounded(json.size() + 1));
            break;
        case 1:
            json[m_random.bounded(json.size())] = pick(u" \"\\{}[],:x");
            break;
        default:
            break;
        }
        return json;
    }

private:
    QChar pick(QStringView from) { return from.at(m_random.bounded(from.size())); }

    QString space()
    {
        return m_random.bounded(4) == 0 ? QString(m_random.bounded(1, 3), pick(u" \t\n\r")) : QString();
    }

    // Contents that cross scan steps, with escapes, runs of backslashes, quotes and brackets.
    QString stringText()
    {
        // Those with a backslash last: a text without escapes takes the scan's quickest steps.
        static const QStringView pieces[] = {
            u"a",        u"word ", u"{",          u"}",      u"[",
            u"]",        u",",     u":",          u"\u00e9", u"\u200d",
            u"\u0301",   u"phase", u"\U0001F469", u"\\\"",   u"\\\\",
            u"\\\\\\\"", u"\\n",   u"\\u00e9",    u"\\/",    u"\\\"phase\\\":\\\"x\\\""};
        const int plainPieces = 13;
        QString text;
        const int count = m_random.bounded(12);
        for (int i = 0; i < count; ++i) {
            text += pieces[m_random.bounded(m_escapes ? int(std::size(pieces)) : plainPieces)];
        }
        if (m_random.bounded(3) == 0)
            text += QString(m_random.bounded(1, 150), u'x');
        return "\"" + text + "\"";
    }

    // Most keys plain, as a room writes them; now and then one with escapes, which ends the peek.
    QString key()
    {
        return m_random.bounded(6) == 0 ? stringText() : QStringLiteral("\"k%1\"").arg(m_random.bounded(100));
    }

    // The value a room's "phase" has, of a length that ends anywhere in a scan step.
    QString plainString() { return u'"' + QString(m_random.bounded(40), u'p') + u'"'; }

    QString map(int depth, int phases)
    {
        const int count = m_random.bounded(5) + phases;
        QList<bool> isPhase(count, false);
        for (int i = 0; i < phases; ++i)
            isPhase[m_random.bounded(count)] = true;
        QString json = "{" + space();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                json += "," + space();
            const bool phase = isPhase[i] || m_random.bounded(8) == 0;
            json += (phase ? QStringLiteral("\"phase\"") : key()) + space() + ":" + space() +
                    (phase && m_random.bounded(2) == 0 ? plainString() : value(depth - 1)) + space();
        }
        return json + "}";
    }

    QString list(int depth)
    {
        QString json = "[";
        const int count = m_random.bounded(4);
        for (int i = 0; i < count; ++i)
            json += QString(i > 0 ? "," : "") + space() + value(depth - 1);
        return json + space() + "]";
    }

    QString value(int depth)
    {
        switch (m_random.bounded(depth > 0 ? 6 : 4)) {
        case 0:
            return QStringLiteral("12.5e3");
        case 1:
            return QStringLiteral("null");
        case 2:
        case 3:
            return stringText();
        case 4:
            return map(depth, m_random.bounded(2));
        default:
            return list(depth);
        }
    }

    QRandomGenerator m_random;
    bool m_escapes = false;
};

} // namespace

class TestJsonPeek : public QObject {
    Q_OBJECT
private slots:
    void peeksTheTopMemberOnly_data();
    void peeksTheTopMemberOnly();
    void escapedQuotesAtEveryPosition_data();
    void escapedQuotesAtEveryPosition();
    void truncatedAtEveryLength();
    void agreesWithThePlainScan();
};

void TestJsonPeek::peeksTheTopMemberOnly_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << R"(["room:update",{"id":3,"phase":"playing"}])" << 1 << "playing";
    QTest::newRow("first element") << R"([{"phase":"lobby"},{"phase":"playing"}])" << 0 << "lobby";
    QTest::newRow("after nesting") << R"([[1,{"phase":"a"}],{"x":{"phase":"b"},"phase":"c"}])" << 1 << "c";
    QTest::newRow("past the list") << R"(["a",{"phase":"x"}])" << 2 << "-";
    QTest::newRow("not a map") << R"(["a",["phase","x"]])" << 1 << "-";
    QTest::newRow("not a list") << R"({"phase":"x"})" << 0 << "-";
    QTest::newRow("empty map") << R"(["a",{}])" << 1 << "-";
    QTest::newRow("absent") << R"(["a",{"stage":"x"}])" << 1 << "-";
    QTest::newRow("empty value") << R"(["a",{"phase":""}])" << 1 << "";
    QTest::newRow("not a string") << R"(["a",{"phase":3}])" << 1 << "-";
    QTest::newRow("a map value") << R"(["a",{"phase":{"phase":"x"}}])" << 1 << "-";
    QTest::newRow("whitespace") << "[ \"a\" ,\n\t{ \"id\" : [ 1 , 2 ] ,\r\n \"phase\" : \"x\" } ]" << 1
                                << "x";
    QTest::newRow("escaped value") << R"(["a",{"phase":"pl\u0061ying"}])" << 1 << "-";
    QTest::newRow("escaped key") << R"(["a",{"ph\u0061se":"x"}])" << 1 << "-";
    QTest::newRow("escaped other key") << R"(["a",{"phase":"x","\n":1}])" << 1 << "-";
    QTest::newRow("escaped other value") << R"(["a",{"t":"\"\\","phase":"x"}])" << 1 << "x";
    QTest::newRow("named twice") << R"(["a",{"phase":"x","phase":"x"}])" << 1 << "-";
    QTest::newRow("named twice, once not a string") << R"(["a",{"phase":1,"phase":"x"}])" << 1 << "-";
    QTest::newRow("named again deeper")
        << R"(["a",{"phase":"x","m":{"phase":"y"},"l":[{"phase":"z"}]}])" << 1 << "x";
    QTest::newRow("named only deeper") << R"(["a",{"m":{"phase":"y"},"l":[{"phase":"z"}]}])" << 1 << "-";
    QTest::newRow("key spelt inside a string") << R"(["a",{"t":"\",\"phase\":\"y","phase":"x"}])" << 1 << "x";
    QTest::newRow("brackets inside strings") << R"(["a",{"l":["]}","{["],"phase":"x"}])" << 1 << "x";
    QTest::newRow("even backslashes end it") << R"(["a",{"t":"\\\\","phase":"x"}])" << 1 << "x";
    QTest::newRow("mismatched brackets pass") << R"(["a",{"l":[1},"phase":"x"}])" << 1 << "x";
    QTest::newRow("text after the map") << R"(["a",{"phase":"x"}] trailing)" << 1 << "x";
    QTest::newRow("non-ASCII") << "[\"a\",{\"\u00e9\":\"\u00e9\u0301\",\"phase\":\"\u00e9t\u00e9\"}]" << 1
                               << "\u00e9t\u00e9";
    QTest::newRow("surrogate pairs") << "[\"\U0001F469\u200d\U0001F467\",{\"phase\":\"\U0001F525\"}]" << 1
                                     << "\U0001F525";
    QTest::newRow("cut short in nesting") << R"(["a",{"phase":"x","l":[1,2)" << 1 << "-";
    QTest::newRow("cut short in a string") << R"(["a",{"phase":"x","t":"ab)" << 1 << "-";
    QTest::newRow("cut after a backslash") << R"(["a",{"phase":"x","t":"ab\)" << 1 << "-";
    QTest::newRow("cut before the close") << R"(["a",{"phase":"x")" << 1 << "-";
    QTest::newRow("missing colon") << R"(["a",{"phase" "x"}])" << 1 << "-";
    QTest::newRow("missing comma") << R"(["a",{"t":1 "phase":"x"}])" << 1 << "-";
    QTest::newRow("trailing comma") << R"(["a",{"phase":"x",}])" << 1 << "-";
}

void TestJsonPeek::peeksTheTopMemberOnly()
{
    QFETCH(QString, json);
    QFETCH(int, index);
    QFETCH(QString, value);
    QCOMPARE(peeked(json, index), value);
    compareWithReference(json, index, kPhase);
}

// The scan takes 8 characters a step in strings and 64 in nesting: longer than two steps.
constexpr int kPastTwoSteps = 140;

// The quote that ends a string, or one written escaped inside it, at every place of the first
// scan steps of a string value, of a key, and of a string deep in the nesting the peek skips;
// and the bracket that ends the nesting at every place too.
void TestJsonPeek::escapedQuotesAtEveryPosition_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("value");

    for (int run = 0; run <= 4; ++run) {
        for (int at = run; at < kPastTwoSteps; ++at) {
            const QString contents = backslashesBeforeQuote(kPastTwoSteps, at, run);
            const bool ends = run % 2 == 0;
            // Written whole, with the text's own close: ended early, the rest is not JSON.
            const QString other = "\"" + contents + "\"";
            const QString tag = QStringLiteral("run %1 at %2").arg(run).arg(at);
            QTest::addRow("%s, other value", qPrintable(tag))
                << ("[\"a\",{\"t\":" + other + ",\"phase\":\"x\"}]") << (ends ? "-" : "x");
            QTest::addRow("%s, nested", qPrintable(tag))
                << ("[\"a\",{\"m\":[{\"t\":" + other + "}],\"phase\":\"x\"}]") << (ends ? "-" : "x");
            QTest::addRow("%s, before the map", qPrintable(tag))
                << ("[" + other + ",{\"phase\":\"x\"}]") << (ends ? "-" : "x");
            // The peeked value itself: cut at an even run, escaped (so nothing) at an odd one.
            QTest::addRow("%s, the value", qPrintable(tag))
                << ("[\"a\",{\"phase\":\"" + contents.left(at) + "\"}]")
                << (run == 0 ? contents.left(at) : QStringLiteral("-"));
        }
    }
    for (int at = 0; at < kPastTwoSteps; ++at) {
        const QString padding = "\"" + QString(at, u'x') + "\"";
        QTest::addRow("nesting closed after %d", at)
            << ("[\"a\",{\"m\":[[" + padding + "]],\"phase\":\"x\"}]") << "x";
        QTest::addRow("nesting left open after %d", at)
            << ("[\"a\",{\"m\":[[" + padding + "],\"phase\":\"x\"}]") << "-";
        // Not JSON, but a backslash between the nesting's values stands for itself, as before.
        QTest::addRow("backslash outside a string after %d", at)
            << ("[\"a\",{\"m\":[" + QString(at, u'1') + "\\\"]\"],\"phase\":\"x\"}]") << "x";
    }
}

void TestJsonPeek::escapedQuotesAtEveryPosition()
{
    QFETCH(QString, json);
    QFETCH(QString, value);
    QCOMPARE(peeked(json), value);
    compareWithReference(json, 1, kPhase);
}

// Every prefix of a message stops short of the map's close, so none gives an answer, until the
// map is whole.
void TestJsonPeek::truncatedAtEveryLength()
{
    const QString json =
        "[\"room:update\", {\"t\":\"a\\\"b\\\\\",\"phase\":\"playing\",\"log\":[{\"k\":\"\U0001F469"
        "\u200d\U0001F467\",\"p\":{\"phase\":\"x\"}},[1,2.5,null]],\"n\":-3e2 }]";
    const qsizetype close = json.lastIndexOf(u'}') + 1;
    for (qsizetype length = 0; length <= json.size(); ++length) {
        const QStringView prefix = QStringView(json).left(length);
        QCOMPARE(peeked(prefix), length < close ? QStringLiteral("-") : QStringLiteral("playing"));
        compareWithReference(prefix, 1, kPhase);
    }
}

void TestJsonPeek::agreesWithThePlainScan()
{
    RandomJson random(20261217);
    int found = 0;
    for (int i = 0; i < 100000; ++i) {
        const QString json = random.text();
        compareWithReference(json, 1, kPhase);
        compareWithReference(json, 0, kPhase);
        found += jsonPeekString(json, 1, kPhase).has_value();
    }
    // The texts reach the answers that matter, not only the failures.
    QVERIFY2(found > 5000, qPrintable(QString::number(found)));
}

QTEST_GUILESS_MAIN(TestJsonPeek)
#include "tst_json_peek.moc"
