/*
 * Converts a signed-in user and the games in its history to the saved JSON form and back. The
 * constructor passes the name through storedPlayerName and the picture address through
 * photoAddress, and keeps only the newest kHistoryMaxGames games, so fromJson, copyWith and a
 * fresh sign-in all end under the same limits. toJson builds a QJsonObject, while toJsonText
 * writes the same fields as text in a fixed key order, building each object by hand from compact
 * single values. Times are written as local ISO 8601 text with milliseconds by isoLocalTime and
 * read back by parseIsoTime.
 */
#include "services/account/signed_in_user.h"

#include "models/format_error.h"
#include "models/record_reader.h"
#include "models/server_text.h"
#include "models/social_text.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace {

QString isoLocalTime(const QDateTime& time)
{
    // Local time without a zone, milliseconds always written.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Accepts text with or without milliseconds; a time carrying a zone or offset is converted to
// local time, so a record written elsewhere reads back at the same instant.
std::optional<QDateTime> parseIsoTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

} // namespace

QString opponentNames(const QString& names)
{
    return boundedServerText(names, kOpponentNamesMaxChars);
}

QJsonObject GameRecord::toJson() const
{
    QJsonObject map;
    map.insert(QStringLiteral("opponentName"), opponentName);
    map.insert(QStringLiteral("scoreDifference"), scoreDifference);
    map.insert(QStringLiteral("timestamp"), isoLocalTime(timestamp));
    return map;
}

GameRecord GameRecord::fromJson(const QJsonObject& map)
{
    const RecordReader read(map);
    GameRecord record;
    // A missing or null name reads "Unknown", and every name is cut to the same bound as a new
    // entry, so longer text from an old file is shortened on load.
    record.opponentName = opponentNames(read.text("opponentName", QStringLiteral("Unknown")));
    record.scoreDifference = read.wholeNumber("scoreDifference", 0);
    // Only an absent or null timestamp falls back to the current time; one that is present but
    // does not parse throws instead of being replaced.
    if (const std::optional<QString> text = read.optionalText("timestamp")) {
        const std::optional<QDateTime> time = parseIsoTime(*text);
        if (!time)
            throw FormatError(QStringLiteral("timestamp"), QStringLiteral("an ISO 8601 time"),
                              QStringLiteral("text"));
        record.timestamp = *time;
    } else {
        record.timestamp = QDateTime::currentDateTime();
    }
    return record;
}

SignedInUser::SignedInUser(QString provider, QString id, QString playerName, std::optional<QString> email,
                           std::optional<QString> photoUrl, int points, QList<GameRecord> history)
    : m_provider(std::move(provider)), m_id(std::move(id)), m_playerName(storedPlayerName(playerName)),
      m_email(std::move(email)), m_photoUrl(photoAddress(photoUrl)), m_points(points),
      m_history(std::move(history))
{
    // History is oldest first, so the excess is cut from the front: with 503 games, indexes 0 to 2
    // go and the newest 500 stay.
    if (m_history.size() > kHistoryMaxGames)
        m_history.remove(0, m_history.size() - kHistoryMaxGames);
}

SignedInUserPtr SignedInUser::copyWith(std::optional<QList<GameRecord>> history,
                                       std::optional<int> points) const
{
    // Goes back through the constructor, so a replaced history longer than kHistoryMaxGames is
    // trimmed again.
    return std::make_shared<const SignedInUser>(m_provider, m_id, m_playerName, m_email, m_photoUrl,
                                                points.value_or(m_points), history.value_or(m_history));
}

QJsonObject SignedInUser::toJson() const
{
    QJsonObject map;
    map.insert(QStringLiteral("provider"), m_provider);
    map.insert(QStringLiteral("id"), m_id);
    map.insert(QStringLiteral("playerName"), m_playerName);
    // A missing email is written as null rather than left out, so the saved object always carries
    // every key.
    map.insert(QStringLiteral("email"), m_email ? QJsonValue(*m_email) : QJsonValue(QJsonValue::Null));
    map.insert(QStringLiteral("photoUrl"),
               m_photoUrl ? QJsonValue(*m_photoUrl) : QJsonValue(QJsonValue::Null));
    QJsonArray history;
    for (const GameRecord& record : m_history)
        history.append(record.toJson());
    map.insert(QStringLiteral("history"), history);
    return map;
}

namespace {

// One JSON value as compact text (QJsonDocument writes only arrays and objects).
QByteArray compactValue(const QJsonValue& value)
{
    // Wrapping one value in an array gives, for example, ["id"]; dropping the first and last byte
    // leaves "id", quoted and escaped exactly as QJsonDocument writes it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray orderedObject(const QList<std::pair<QString, QJsonValue>>& entries)
{
    QByteArray out = "{";
    for (const auto& [key, value] : entries) {
        // A size above 1 means an entry already follows the opening brace, so every entry but the
        // first is preceded by a comma.
        if (out.size() > 1)
            out += ',';
        // Keys go through compactValue too, so they come out quoted and escaped like any string.
        out += compactValue(key) + ':' + compactValue(value);
    }
    return out + '}';
}

} // namespace

// QJsonObject keeps its keys sorted, so toJson cannot give the documented order; here every object
// is assembled as text in the order listed.
QString SignedInUser::toJsonText() const
{
    QByteArray history = "[";
    for (const GameRecord& record : m_history) {
        if (history.size() > 1)
            history += ',';
        history += orderedObject({{QStringLiteral("opponentName"), record.opponentName},
                                  {QStringLiteral("scoreDifference"), record.scoreDifference},
                                  {QStringLiteral("timestamp"), isoLocalTime(record.timestamp)}});
    }
    history += ']';
    const QJsonValue null(QJsonValue::Null);
    QByteArray head =
        orderedObject({{QStringLiteral("provider"), m_provider},
                       {QStringLiteral("id"), m_id},
                       {QStringLiteral("playerName"), m_playerName},
                       {QStringLiteral("email"), m_email ? QJsonValue(*m_email) : null},
                       {QStringLiteral("photoUrl"), m_photoUrl ? QJsonValue(*m_photoUrl) : null}});
    head.chop(1); // reopen the object for the history, which is already text
    // For example, head "{…,"photoUrl":null}" becomes "{…,"photoUrl":null" after the chop, and the
    // result is "{…,"photoUrl":null,"history":[…]}".
    return QString::fromUtf8(head + ",\"history\":" + history + '}');
}

QString SignedInUser::storedPlayerName(const QString& name)
{
    return personName(name);
}

SignedInUserPtr SignedInUser::fromJson(const QJsonObject& map)
{
    const RecordReader read(map);
    // Kept unbounded so that the check below can compare the saved length with what the
    // constructor stored.
    const QString playerName = read.text("playerName", QStringLiteral("Player"));
    const std::optional<QString> photoUrl = read.optionalText("photoUrl");
    // Points are not read from the map; a loaded user always starts at kNewSignInPoints.
    auto user = std::make_shared<const SignedInUser>(read.text("provider"), read.text("id"), playerName,
                                                     read.optionalText("email"), photoUrl, kNewSignInPoints,
                                                     read.recordList("history", &GameRecord::fromJson));
    // An older program stored whatever the server reported; the next save keeps the cut.
    if (boundServerText(playerName, kServerNameMaxChars).cut)
        qWarning().noquote() << QStringLiteral(
                                    "SignedInUser: the saved player name of %1 characters is cut to %2")
                                    .arg(playerName.size())
                                    .arg(user->playerName().size());
    // A present address that the constructor's photoAddress turned into nothing was dropped; the
    // warning gives only its length.
    if (photoUrl && !user->photoUrl())
        qWarning().noquote() << QStringLiteral(
                                    "SignedInUser: the saved photo address of %1 characters is dropped")
                                    .arg(photoUrl->size());
    return user;
}

// toStdString encodes UTF-8, which message() decodes again with fromUtf8.
AuthException::AuthException(const QString& message) : std::runtime_error(message.toStdString()) {}
