#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <coroutine>
#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QTimer;

// Largest picture body taken for a person's photo or a logo.
inline constexpr qint64 kPhotoDownloadCap = 5 * 1024 * 1024;
// Largest picture body taken for card art.
inline constexpr qint64 kCardArtDownloadCap = 16 * 1024 * 1024;

// One GET (or POST) of an answer from outside whose body is held in memory up to a cap, within
// a time limit. The answer is refused as soon as its Content-Length announces more than the cap, and
// abandoned as soon as the bytes received pass it or a limit runs out: a server that sends
// without end, or drips a byte now and then, costs at most the cap and the limit. Abandoning
// aborts the transfer, so the connection is closed and nothing more is read.
class CappedDownload : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Pending, Complete, TooLarge, RefusedStatus, Failed, TimedOut };
    // The limit that ended a timed-out download.
    enum class Stage { None, Connect, Head, Whole, Stall };

    // Bytes the reply may hold before they are read; the body is read as it arrives.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    // No byte moving for this long ends the transfer.
    static constexpr int kTransferTimeoutMs = 30000;
    // A picture at its largest cap still arrives whole at about 1 Mbit/s.
    static constexpr int kPictureLimitMs = 150000;
    // A picture transfer that brings fewer than kPictureStallBytes in any kPictureStallMs
    // (about 3 kbit/s, far below any network a picture is shown over; card art is about 20 KB)
    // is dropped: a server that drips a byte now and then lets go of the connection within
    // seconds instead of holding it for the whole limit.
    static constexpr int kPictureStallMs = 5000;
    static constexpr qint64 kPictureStallBytes = 2048;

    struct Limits {
        qint64 byteCap = 0;
        // To reach the server and send the request; -1: only the whole limit counts.
        int connectMs = -1;
        // From the request sent to the answer's status line and headers; -1: as connectMs.
        int headMs = -1;
        // Everything, the body included.
        int wholeMs = kPictureLimitMs;
        // The body of an error status is kept too (capped the same way) instead of refused.
        bool keepAnyStatus = false;
        // Once the request is sent, every stallMs must bring at least stallBytes of the
        // answer's body (the head alone counts for nothing), or the transfer ends; -1: no
        // such rule.
        int stallMs = -1;
        qint64 stallBytes = 1;
    };
    // The limits of a picture: any 2xx status, `cap`, the picture limit and stall rule.
    static Limits pictureLimits(qint64 cap);

    // A picture: any 2xx status, the picture cap, the picture limit. Starts at once; `url`
    // must be an http or https address.
    CappedDownload(QNetworkAccessManager& network, const QUrl& url, qint64 cap, QObject* parent = nullptr);
    // A download that waits for begin(): no request goes out and no limit runs until then, so
    // one that waits for a free connection is not judged by the time it waited.
    struct Deferred {};
    CappedDownload(QNetworkAccessManager& network, QNetworkRequest request, const Limits& limits, Deferred,
                   QObject* parent = nullptr);
    // `request` as given (its redirect policy becomes no-less-safe, its transfer timeout
    // kTransferTimeoutMs when it has none).
    CappedDownload(QNetworkAccessManager& network, QNetworkRequest request, const Limits& limits,
                   QObject* parent = nullptr);
    // The same as a POST of `upload`, which the download takes over. The request counts as sent
    // once its head goes out with the first part of `upload`: the head limit covers sending the
    // rest.
    CappedDownload(QNetworkAccessManager& network, QNetworkRequest request, QHttpMultiPart* upload,
                   const Limits& limits, QObject* parent = nullptr);
    ~CappedDownload() override;

    // Sends the request of a deferred download; nothing for one that began already.
    void begin();
    bool hasBegun() const { return m_begun; }

    qint64 cap() const { return m_limits.byteCap; }
    // A second caller with a larger cap shares this download instead of starting another.
    void raiseCap(qint64 cap);

    Outcome outcome() const { return m_outcome; }
    bool isFinished() const { return m_outcome != Outcome::Pending; }
    // The whole body once complete; empty otherwise.
    const QByteArray& body() const { return m_body; }
    // The answer's HTTP status, 0 while none came.
    int statusCode() const { return m_status; }
    // The transfer's own error once it failed (NoError otherwise).
    QNetworkReply::NetworkError networkError() const { return m_error; }
    // The toolkit's words for that error (empty otherwise).
    const QString& errorText() const { return m_errorText; }
    // For TimedOut: which limit ran out, and that limit in milliseconds.
    Stage timedOutStage() const { return m_timedOutStage; }
    int timedOutAfterMs() const;
    // The largest number of body bytes held at once, for checks on what a hostile answer costs.
    qint64 peakBytesHeld() const { return m_peakHeld; }

    // `co_await download.done()` (name the value first): resumes once the outcome is known, at
    // once when it already is. It always resumes, also when the reply or the download itself
    // is destroyed meanwhile, and never from inside the download's own code, so the awaiting
    // frame may destroy the download right after. One frame awaits a download at a time.
    class Done {
    public:
        explicit Done(CappedDownload& download);
        bool await_ready() const noexcept { return m_download->isFinished(); }
        void await_suspend(std::coroutine_handle<> handle);
        // False when the download itself was destroyed meanwhile: then it is not to be touched.
        bool await_resume() const noexcept { return !m_wait->downloadGone; }

    private:
        friend class CappedDownload;
        struct Wait {
            std::coroutine_handle<> handle;
            bool downloadGone = false;
        };
        // Resumes the frame from the event loop, or at once when the loop is ending.
        static void wake(std::shared_ptr<Wait> wait);

        CappedDownload* m_download;
        // Shared with the download while the frame waits: the awaiter may be copied.
        std::shared_ptr<Wait> m_wait;
    };
    Done done() { return Done(*this); }

signals:
    // Emitted once, when the outcome is known (never from inside the constructor).
    void finished();

private:
    void start(QNetworkAccessManager& network, QNetworkRequest request, QHttpMultiPart* upload);
    void boundReadBuffer();
    void onRequestSent();
    void onMetaData();
    void onReadyRead();
    void onReplyFinished();
    void onReplyGone();
    void onLimit(Stage stage);
    void onStallWindow();
    bool statusAccepted() const;
    // Drops the connection and settles on `outcome`.
    void abandon(Outcome outcome);
    void settle(Outcome outcome);
    void stopTimers();

    Limits m_limits;
    Outcome m_outcome = Outcome::Pending;
    Stage m_timedOutStage = Stage::None;
    QByteArray m_body;
    qint64 m_peakHeld = 0;
    int m_status = 0;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorText;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_connectTimer = nullptr;
    QTimer* m_headTimer = nullptr;
    QTimer* m_wholeTimer = nullptr;
    QTimer* m_stallTimer = nullptr;
    // Body bytes taken when the current stall window began.
    qint64 m_stallWindowStart = 0;
    bool m_begun = false;
    // A deferred download's request, until begin() sends it.
    QNetworkAccessManager* m_network = nullptr;
    QNetworkRequest m_deferredRequest;
    std::shared_ptr<Done::Wait> m_waiter;
};
