#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The links handed to the application: the one it was started with (from its command
// line) and those that arrive while it runs (from a later start, through SingleInstance).
// It knows links only; what a link means is decided by whoever listens.
class DeepLinkSource : public QObject {
    Q_OBJECT
public:
    explicit DeepLinkSource(QObject* parent = nullptr);

    // The process-wide source; main() fills it before the page takes it.
    static DeepLinkSource& instance();

    // The first argument that is an absolute link of the own scheme or http(s); others
    // (files, options) are not links.
    static std::optional<QUrl> linkFromArguments(const QStringList& positionalArguments);
    // A text handed over by another start, read the same way; none when it is no link.
    static std::optional<QUrl> linkFromText(const QString& text);

    void setInitialLink(const std::optional<QUrl>& link) { m_initial = link; }
    const std::optional<QUrl>& initialLink() const { return m_initial; }

    // Passes a link that arrived while running on. Until someone listens (the page comes
    // only after the splash and the update dialog) the latest such link is kept for it.
    void deliver(const QUrl& link);
    // Tells that links may be lost: a later start's links cannot arrive, or one handed over
    // something that is no link. `why` is for the log; until someone listens the latest
    // failure is kept for it, as a link is.
    void reportFailure(const QString& why);
    // Calls `onLink` with the kept link, if any, and then with every link that arrives,
    // while `context` lives and the connection holds; `onFailure` (when given) likewise
    // with a kept failure and every later one. One listener at a time.
    QMetaObject::Connection listen(QObject* context, std::function<void(const QUrl&)> onLink,
                                   std::function<void()> onFailure = {});
    // The link kept for the listener to come, if any.
    const std::optional<QUrl>& waitingLink() const { return m_waiting; }
    bool failureWaiting() const { return m_failureWaiting; }

    // The page takes the source once; a second take is a programming error (false).
    bool take();
    bool isTaken() const { return m_taken; }
    void resetForTesting();

signals:
    // Every delivered link, whether anyone listens yet or not.
    void linkReceived(const QUrl& link);
    // Every reported failure, likewise.
    void failed(const QString& why);

private:
    std::optional<QUrl> m_initial;
    std::optional<QUrl> m_waiting;
    QPointer<QObject> m_listener;
    QMetaObject::Connection m_failureSub;
    bool m_failureWaiting = false;
    bool m_taken = false;
};
