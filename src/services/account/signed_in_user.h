#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The longest opponent names a history entry keeps, in characters: the names of the
// others at a table, each cut as shown, joined by ", ".
inline constexpr int kOpponentNamesMaxChars = 300;

// The most finished games a history keeps, the newest: the saved user lives in the settings
// file, which is refused past 1 MiB, and a game costs up to about 1 KB there (its opponents'
// names at their longest). Nothing shows the history; it only travels with the saved user.
inline constexpr int kHistoryMaxGames = 500;

// The opponents of one finished game as a history entry keeps them: on one line, at most
// kOpponentNamesMaxChars characters (boundedServerText).
QString opponentNames(const QString& names);

// One finished game in a user's history.
struct GameRecord {
    QString opponentName;
    int scoreDifference = 0; // own score minus the others', summed over the opponents
    QDateTime timestamp;     // local time

    // {"opponentName", "scoreDifference", "timestamp"}; the time as ISO 8601 local time
    // without a zone, with milliseconds.
    QJsonObject toJson() const;
    // Missing or null: "Unknown", 0, the current time. Throws FormatError for a value of
    // another type or a time that is not ISO 8601.
    static GameRecord fromJson(const QJsonObject& map);
};

// The signed-in user as remembered between starts. Immutable; shared as SignedInUserPtr.
// The player name is kept as it is shown (storedPlayerName) and a picture address only
// within its limit, whatever made the user: a sign-in, an edit, the server's word or an
// older settings file. They go into every handshake with the game server, whose requests
// are refused past a few kilobytes of header: a name of megabytes stored once would lock
// the user out of every connection until the next sign-out.
class SignedInUser {
public:
    static constexpr int kNewSignInPoints = 100;

    SignedInUser(QString provider, QString id, QString playerName, std::optional<QString> email,
                 std::optional<QString> photoUrl, int points = kNewSignInPoints,
                 QList<GameRecord> history = {});

    const QString& provider() const { return m_provider; } // "Google" or "Apple"
    const QString& id() const { return m_id; }
    const QString& playerName() const { return m_playerName; }
    const std::optional<QString>& email() const { return m_email; }
    const std::optional<QString>& photoUrl() const { return m_photoUrl; }
    // Ranking points: 100 for a new sign-in and after loading, then the server's. Never saved.
    int points() const { return m_points; }
    // Oldest first.
    const QList<GameRecord>& history() const { return m_history; }

    // A copy in which the history and the points may be replaced.
    std::shared_ptr<const SignedInUser> copyWith(std::optional<QList<GameRecord>> history = std::nullopt,
                                                 std::optional<int> points = std::nullopt) const;

    // The saved form (keys in the order "provider", "id", "playerName", "email",
    // "photoUrl", "history"); points are not part of it.
    QJsonObject toJson() const;
    // The same as compact JSON text with the keys in that order (and each history
    // element's keys in the order "opponentName", "scoreDifference", "timestamp").
    QString toJsonText() const;
    // Reads the saved form: missing or null gives "", "", "Player", none, none, no
    // history; a value of another JSON type throws FormatError. Points become 100. A name
    // or an address past its limit (from an older file) is cut or dropped with one line; a
    // name of blanks and invisible characters only reads "Player", an empty one stays empty.
    static std::shared_ptr<const SignedInUser> fromJson(const QJsonObject& map);

    // A name as the user keeps it, as every person's name is shown (personName): on one
    // line, without direction controls, at most kServerNameMaxChars characters; one of
    // blanks and invisible characters only is "Player", an empty one stays empty.
    static QString storedPlayerName(const QString& name);

private:
    QString m_provider;
    QString m_id;
    QString m_playerName;
    std::optional<QString> m_email;
    std::optional<QString> m_photoUrl;
    int m_points;
    QList<GameRecord> m_history;
};

using SignedInUserPtr = std::shared_ptr<const SignedInUser>;

// The failure of a sign-in; its message is shown to the user as it is.
class AuthException : public std::runtime_error {
public:
    explicit AuthException(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};
