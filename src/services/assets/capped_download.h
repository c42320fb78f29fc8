#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Largest picture body taken for a person's photo or a logo.
inline constexpr qint64 kPhotoDownloadCap = 5 * 1024 * 1024;
// Largest picture body taken for card art.
inline constexpr qint64 kCardArtDownloadCap = 16 * 1024 * 1024;

// One GET of a web picture whose body is held in memory up to a cap. The answer is refused
// as soon as its Content-Length announces more than the cap, and abandoned as soon as the
// bytes received pass it: a server that sends without end costs at most the cap.
class CappedDownload : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Pending, Complete, TooLarge, RefusedStatus, Failed };

    // Bytes the reply may hold before they are read; the body is read as it arrives.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    static constexpr int kTransferTimeoutMs = 30000;

    // Starts at once; `url` must be an http or https address.
    CappedDownload(QNetworkAccessManager& network, const QUrl& url, qint64 cap, QObject* parent = nullptr);
    ~CappedDownload() override;

    qint64 cap() const { return m_cap; }
    // A second caller with a larger cap shares this download instead of starting another.
    void raiseCap(qint64 cap);

    Outcome outcome() const { return m_outcome; }
    bool isFinished() const { return m_outcome != Outcome::Pending; }
    // The whole body once complete; empty otherwise.
    const QByteArray& body() const { return m_body; }

signals:
    // Emitted once, when the outcome is known (never from inside the constructor).
    void finished();

private:
    void onMetaData();
    void onReadyRead();
    void onReplyFinished();
    // Drops the connection and settles on `outcome`.
    void abandon(Outcome outcome);
    void settle(Outcome outcome);

    qint64 m_cap;
    Outcome m_outcome = Outcome::Pending;
    QByteArray m_body;
    QPointer<QNetworkReply> m_reply;
};
