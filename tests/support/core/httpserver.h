#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace tovana::test {

// What the server answers on one path.
struct HttpRoute {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Slow bodies: when chunkBytes > 0 the body goes out in pieces of that size, chunkDelayMs
    // apart.
    int chunkBytes = 0;
    int chunkDelayMs = 0;
    // Without a Content-Length the body ends when the server closes the connection.
    bool sendContentLength = true;
    // When >= 0 the connection is dropped after that many body bytes (a broken transfer).
    qint64 closeAfterBytes = -1;
    // When >= 0 the server goes quiet after that many body bytes but keeps the connection open.
    qint64 stallAfterBytes = -1;
    // Large bodies made on the fly: when set, the body is `generatedSize` bytes and
    // generate(offset, length) returns the bytes from `offset` on. Only a few pieces are ever
    // ahead of what the peer has taken, so neither side needs the whole body in memory.
    std::function<QByteArray(qint64 offset, qint64 length)> generate;
    qint64 generatedSize = 0;
};

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
};

// A small HTTP/1.1 server on 127.0.0.1 with a random port, answering configured routes
// (everything else gets 404) and recording every request. One request per connection.
class HttpServer : public QObject {
    Q_OBJECT

public:
    explicit HttpServer(QObject *parent = nullptr);

    bool isListening() const { return server.isListening(); }
    quint16 port() const { return server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path` (which starts with '/').
    QString url(const QString &path) const;

    void setRoute(const QString &path, const HttpRoute &route);
    void setRedirect(const QString &path, const QString &location, int status = 302);

    const QList<HttpRequest> &requests() const { return received; }
    int requestCount(const QString &path) const;
    void clearRequests() { received.clear(); }
    // Body bytes handed to the sockets of every request on `path` so far.
    qint64 bodyBytesSent(const QString &path) const { return sent.value(path.toUtf8()); }

signals:
    void requestReceived(const QByteArray &path);

private:
    void acceptConnection();
    void respond(QTcpSocket *socket, const HttpRequest &request);
    void sendBody(QTcpSocket *socket, const HttpRoute &route, const QByteArray &path);

    QTcpServer server;
    QHash<QByteArray, HttpRoute> routes;
    QList<HttpRequest> received;
    QHash<QByteArray, qint64> sent;
};

} // namespace tovana::test
