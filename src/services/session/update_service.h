#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

enum class UpdateStatus { None, Optional, Required };

// What the version check found. Immutable.
struct UpdateInfo {
    UpdateStatus status = UpdateStatus::None;
    QString storeUrl;      // "android_url" of the version document
    QString latestVersion; // "latest_version", as the document writes it
};

// Once per start: reads "<service>/version" and compares the running version with the
// document's minimum and latest. Any failure gives no result (and so no dialog); the
// check never holds the start-up for longer than its limits.
class UpdateService {
public:
    struct Limits {
        int connectMs = 5'000;  // to reach the server and send the request
        int headMs = 5'000;     // from then to the answer's status line and headers
        int overallMs = 15'000; // everything, the body included
    };

    // A version document is a few hundred bytes; an answer past this is not one.
    static constexpr qint64 kBodyCapBytes = 64 * 1024;

    static QCoro::Task<std::optional<UpdateInfo>> check();
    // The same against another address, running version and limits (for tests).
    static QCoro::Task<std::optional<UpdateInfo>> check(QUrl versionUrl, QString currentVersion,
                                                        Limits limits);

    // "1.10.0-beta" -> [1, 10, 0]: every piece between dots, its non-digits removed; an
    // empty piece, or one too long for a 64-bit number, is 0. Pieces are 64-bit so that a
    // date-like build number ("1.0.2024061512") still compares as the number it is.
    static QList<qint64> parseVersion(const QString& text);
    // Whether `a` is lower than `b`, compared over the positions of `b` (missing numbers
    // of `a` count as 0; numbers of `a` beyond `b` are not looked at).
    static bool isOlderThan(const QList<qint64>& a, const QList<qint64>& b);
    static QUrl versionUrl();
    // The answer for a running version and a document body; throws std::runtime_error
    // naming what is wrong with the body.
    static UpdateInfo evaluate(const QString& currentVersion, const QByteArray& body);
    // The body as one log line: at most kBodyLogLength characters, control characters
    // escaped ("\n", "\u001b"), and "…" where it was cut, so that a server can neither
    // flood the log nor write lines of its own into it.
    static constexpr int kBodyLogLength = 200;
    static QString bodyForLog(const QString& body);

    UpdateService() = delete;
};
