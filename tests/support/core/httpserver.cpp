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

void sendBody(QTcpSocket *socket, const HttpRoute &route)
{
    QByteArray body = route.body;
    const bool truncate = route.closeAfterBytes >= 0 && route.closeAfterBytes < body.size();
    if (truncate)
        body.truncate(route.closeAfterBytes);
    if (route.chunkBytes <= 0) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    auto *timer = new QTimer(socket);
    auto offset = std::make_shared<qsizetype>(0);
    QPointer<QTcpSocket> guard(socket);
    QObject::connect(timer, &QTimer::timeout, socket,
                     [guard, timer, body, offset, chunk = route.chunkBytes] {
                         if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                             timer->stop();
                             return;
                         }
                         guard->write(body.mid(*offset, chunk));
                         *offset += chunk;
                         if (*offset >= body.size()) {
                             timer->stop();
                             guard->disconnectFromHost();
                         }
                     });
    timer->start(route.chunkDelayMs);
}

} // namespace

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &HttpServer::acceptConnection);
    server.listen(QHostAddress::LocalHost, 0);
}

QString HttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpServer::setRoute(const QString &path, const HttpRoute &route)
{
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
            if (*answered || !parseRequestHead(*buffer, &request))
                return;
            *answered = true;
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
    if (route.sendContentLength)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    sendBody(socket, route);
}

} // namespace tovana::test
