/*
 * Serves canned answers over loopback, driven by socket and timer signals, so the owning thread's
 * event loop must run during a transfer. Bytes of a connection are gathered until the request head
 * is complete; the request is then recorded, its route looked up and the head written. The body
 * follows either in timed chunks or as the socket drains. State that must outlast a call, such as
 * the body offset, sits in shared pointers held by the callbacks.
 */
#include "support/core/httpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tovana::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Parses the request head once it is complete; false while more bytes are needed.
bool parseRequestHead(const QByteArray &buffer, HttpRequest *request)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting at the line feed leaves a carriage return that trimmed() removes: "Range:
    // bytes=5-" is stored as "range" with the value "bytes=5-". A repeated header keeps its last
    // value.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request->method = requestLine.value(0);
    request->path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request->headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                    lines.at(i).mid(colon + 1).trimmed());
    }
    return true;
}

// Both helpers let generate win over body; they must agree, or the announced size would not match
// the bytes sent.
qint64 bodySize(const HttpRoute &route)
{
    return route.generate ? route.generatedSize : route.body.size();
}

QByteArray bodyPiece(const HttpRoute &route, qint64 offset, qint64 length)
{
    return route.generate ? route.generate(offset, length) : route.body.mid(offset, length);
}

} // namespace

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &HttpServer::acceptConnection);
    // Port 0 lets the system pick a free port, which port() then reports.
    server.listen(QHostAddress::LocalHost, 0);
}

QString HttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpServer::setRoute(const QString &path, const HttpRoute &route)
{
    // Paths match exactly, including any query string. Replacing a route does not disturb a
    // transfer under way, which works on its own copy.
    routes.insert(path.toUtf8(), route);
}

void HttpServer::setRedirect(const QString &path, const QString &location, int status)
{
    HttpRoute route;
    route.status = status;
    route.headers.append({"Location", location.toUtf8()});
    setRoute(path, route);
}

int HttpServer::requestCount(const QString &path) const
{
    const QByteArray key = path.toUtf8();
    int count = 0;
    for (const HttpRequest &r : received)
        count += r.path == key ? 1 : 0;
    return count;
}

void HttpServer::acceptConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
            buffer->append(socket->readAll());
            HttpRequest request;
            // A head may arrive in several reads, so the buffer is parsed again from the start
            // each time. Once answered, later bytes start no second response.
            if (*answered || !parseRequestHead(*buffer, &request))
                return;
            *answered = true;
            // Recorded before the signal is emitted, so a slot already finds the request in
            // requests(). Requests that end in a 404 count too.
            received.append(request);
            respond(socket, request);
            emit requestReceived(request.path);
        });
    }
}

void HttpServer::respond(QTcpSocket *socket, const HttpRequest &request)
{
    HttpRoute route;
    const auto found = routes.constFind(request.path);
    if (found != routes.constEnd()) {
        route = *found;
    } else {
        route.status = 404;
        route.body = "not found";
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status) + "\r\n";
    for (const auto &header : route.headers)
        head += header.first + ": " + header.second + "\r\n";
    // This announces the full size even when the body will be cut: with 1000 bytes and
    // closeAfterBytes at 400, the client is promised 1000 and gets 400.
    if (route.sendContentLength)
        head += "Content-Length: " + QByteArray::number(bodySize(route)) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    sendBody(socket, route, request.path);
}

void HttpServer::sendBody(QTcpSocket *socket, const HttpRoute &route, const QByteArray &path)
{
    // The smallest limit wins: a 1000-byte body with closeAfterBytes 600 and stallAfterBytes 400
    // stops at 400. Any stall limit keeps the connection open, even one beyond the end of the
    // body.
    qint64 end = bodySize(route);
    if (route.closeAfterBytes >= 0)
        end = qMin(end, route.closeAfterBytes);
    if (route.stallAfterBytes >= 0)
        end = qMin(end, route.stallAfterBytes);
    const bool stayOpen = route.stallAfterBytes >= 0;
    auto offset = std::make_shared<qint64>(0);
    QPointer<QTcpSocket> guard(socket);

    // Writes up to `limit` more bytes; true once everything up to `end` has been handed over.
    auto send = [this, guard, route, path, end, stayOpen, offset](qint64 limit) {
        // Callers check the guard first. While bytes remain, generate must return at least one
        // byte and no more than asked, because the offset advances by what it returned.
        const QByteArray piece = bodyPiece(route, *offset, qMin(limit, end - *offset));
        guard->write(piece);
        *offset += piece.size();
        sent[path] += piece.size();
        if (*offset < end)
            return false;
        // Qt sends the queued bytes before it closes the connection.
        if (!stayOpen)
            guard->disconnectFromHost();
        return true;
    };

    if (route.chunkBytes > 0) {
        // The socket owns the timer, so both go together. The first piece leaves after one delay;
        // a 10-byte body in chunks of 4 goes out as 4, 4 and 2.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [guard, timer, send, route] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState ||
                send(route.chunkBytes))
                timer->stop();
        });
        timer->start(route.chunkDelayMs);
        return;
    }

    // Large bodies go out as the peer takes them: never more than a few pieces are queued.
    constexpr qint64 piece = 256 * 1024;
    // Signals keep arriving while the queue drains after the last piece; this flag stops them from
    // sending or disconnecting again.
    auto done = std::make_shared<bool>(false);
    auto pump = [guard, send, done] {
        // Refilling below 1 MiB in steps of 256 KiB keeps the queue under 1.25 MiB.
        while (!*done && guard && guard->state() == QAbstractSocket::ConnectedState &&
               guard->bytesToWrite() < 4 * piece)
            *done = send(piece);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    // The first call starts the cycle; an empty body completes here, with one empty write.
    pump();
}

} // namespace tovana::test
