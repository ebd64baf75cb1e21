/*
 * Decides which process owns the queue and passes paths between processes. `claim` first offers
 * its paths over the socket; if nobody answers it tries the lock, and if that is taken it keeps
 * offering until a deadline. In the owner, `listen` opens the server and `readFrom` takes one line
 * per connection, replies and emits the paths.
 */
#include "gui/app/instancegate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace tovana {

namespace {

constexpr int connectWaitMs = 1000;
constexpr int answerWaitMs = 5000;
// The first start may have taken the lock and not be listening yet.
constexpr int listenWaitMs = 3000;
constexpr qsizetype messageLimit = 16 * 1024 * 1024;
const QByteArray answer = "ok\n";

} // namespace

// Compact JSON escapes line breaks inside strings, so the final '\n' is the only one and the
// receiver can read up to it.
QByteArray handOverMessage(const QStringList &paths)
{
    return QJsonDocument(QJsonObject{{"paths", QJsonArray::fromStringList(paths)}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

std::optional<QStringList> readHandOverMessage(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    const QJsonValue paths = document.object().value(QLatin1String("paths"));
    if (!document.isObject() || !paths.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &path : paths.toArray()) {
        // One bad entry refuses the whole message. A relative path would be resolved against the
        // receiver's current folder, not the sender's.
        if (!path.isString() || !QDir::isAbsolutePath(path.toString()))
            return std::nullopt;
        out << path.toString();
    }
    return out;
}

InstanceGate::InstanceGate(const QString &queuePath, QObject *parent)
    : QObject(parent), lock(queuePath + QStringLiteral(".lock"))
{
    // The lock file cannot be created in a folder that does not exist.
    QDir().mkpath(QFileInfo(queuePath).path());
    // Held for the program's whole run: only a dead holder makes it stale, never its age.
    lock.setStaleLockTime(0);
}

InstanceGate::~InstanceGate() = default;

QString InstanceGate::serverName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tovana-") + qEnvironmentVariable("USERNAME");
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tovana.socket");
#endif
}

InstanceGate::Claim InstanceGate::claim(const QStringList &paths, Listen when)
{
    QStringList absolute;
    for (const QString &path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    if (handOver(absolute))
        return Claim::HandedOver;
    // No waiting here: a running owner keeps the lock until it ends.
    if (lock.tryLock(0)) {
        if (when == Listen::Now)
            listen();
        return Claim::First;
    }
    const QDeadlineTimer deadline(listenWaitMs);
    // The time limit is checked between attempts, so one already under way still runs to its own
    // end.
    while (!deadline.hasExpired()) {
        if (handOver(absolute))
            return Claim::HandedOver;
        QThread::msleep(100);
    }
    return Claim::Alone;
}

bool InstanceGate::handOver(const QStringList &paths) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(connectWaitMs))
        return false;
    socket.write(handOverMessage(paths));
    if (!socket.waitForBytesWritten(answerWaitMs))
        return false;
    QByteArray received;
    const QDeadlineTimer deadline(answerWaitMs);
    // The reply may arrive in pieces, so it is gathered up to the line end; a time-out or a closed
    // connection ends the loop early.
    while (!received.contains('\n') && !deadline.hasExpired() &&
           socket.waitForReadyRead(int(deadline.remainingTime())))
        received += socket.readAll();
    return received == answer;
}

void InstanceGate::listen()
{
    if (server)
        return;
    server = new QLocalServer(this);
    // The access option takes effect only when set before `listen`.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that was killed; the lock says none is running.
    QLocalServer::removeServer(serverName());
    if (!server->listen(serverName())) {
        qWarning("Later starts cannot reach this window (%s): %s", qPrintable(serverName()),
                 qPrintable(server->errorString()));
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server->nextPendingConnection())
            readFrom(socket);
    });
}

void InstanceGate::readFrom(QLocalSocket *socket)
{
    // A caller that never finishes its line is let go.
    QTimer::singleShot(answerWaitMs, socket, &QLocalSocket::abort);
    // Both an abort and a normal close lead here, which frees the socket; the timer above is bound
    // to it and goes with it.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        // A long message can arrive in several parts; until the line is complete this waits for
        // the next signal, but buffers no more than about 16 MiB.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > messageLimit)
                socket->abort();
            return;
        }
        const std::optional<QStringList> paths = readHandOverMessage(socket->readLine());
        if (!paths) {
            socket->abort();
            return;
        }
        // The reply is queued before the paths are emitted, and the disconnect lets pending bytes
        // go out before closing.
        socket->write(answer);
        socket->disconnectFromServer();
        emit pathsReceived(*paths);
    });
}

} // namespace tovana
