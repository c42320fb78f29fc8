#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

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

    // Passes a link that arrived while running to the listeners.
    void deliver(const QUrl& link) { emit linkReceived(link); }

    // The page takes the source once; a second take is a programming error (false).
    bool take();
    bool isTaken() const { return m_taken; }
    void resetForTesting();

signals:
    void linkReceived(const QUrl& link);

private:
    std::optional<QUrl> m_initial;
    bool m_taken = false;
};
