#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QTcpServer;
class QTcpSocket;

// One request that reached the listener.
struct LoopbackRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
};

// What the listener answers: a status, one content type and a body; the connection is
// closed after it.
struct LoopbackAnswer {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
};

// A tiny web listener on 127.0.0.1 (never any other interface) at a port the system
// chooses, for a browser to hand a result back to the application. Every request, of any
// path and method, is passed to the handler, which decides the answer; the listener
// writes it and closes that connection. It reads request heads only (bodies are not
// read) and drops a connection whose head is too large or does not arrive in time.
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<LoopbackAnswer(const LoopbackRequest&)>;

    explicit LoopbackListener(QObject* parent = nullptr);
    ~LoopbackListener() override;

    // Binds 127.0.0.1:0; false (with errorString) when it cannot.
    bool listen();
    bool isListening() const;
    quint16 port() const;
    QString errorString() const { return m_error; }

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Stops taking new connections; connections whose answer is being written finish
    // writing it, every other open connection is dropped at once.
    void close();

    static constexpr qsizetype kMaxHeadBytes = 16 * 1024;
    static constexpr int kHeadTimeoutMs = 10'000;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const LoopbackAnswer& answer);
    static QByteArray statusText(int status);

    QTcpServer* m_server = nullptr;
    Handler m_handler;
    QString m_error;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
