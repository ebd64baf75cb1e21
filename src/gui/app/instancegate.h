#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One Tovana per desktop session. The first start takes the lock on the kept queue and listens
// on a local socket in the session's runtime folder; a later start hands its files and folders
// to it and ends. A copy that finds the lock taken but no one answering opens without the kept
// queue, so two windows never write the same queue file.
namespace tovana {

// What a later start sends: the paths, absolute, as one JSON line.
QByteArray handOverMessage(const QStringList &paths);
// The paths of a received message; nothing when it is not one.
std::optional<QStringList> readHandOverMessage(const QByteArray &line);

class InstanceGate : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First,      // this process keeps the queue and takes later starts' files
        HandedOver, // the running window has the paths; this process ends
        Alone,      // another copy holds the queue but does not answer
    };

    // `queuePath`: the kept queue whose lock decides who is first.
    explicit InstanceGate(const QString &queuePath, QObject *parent = nullptr);
    ~InstanceGate() override;

    // Where later starts reach the first one: a socket in XDG_RUNTIME_DIR.
    static QString serverName();

    enum class Listen {
        Now,
        Later, // by `listen`: later starts wait for it (a window paints first)
    };

    // Relative paths are taken from the current folder before they are handed over.
    Claim claim(const QStringList &paths, Listen when = Listen::Now);
    // Takes later starts' files from now on; only after a claim that came out first.
    void listen();

signals:
    // A later start's files and folders, to be queued, with the window brought to the front.
    void pathsReceived(const QStringList &paths);

private:
    bool handOver(const QStringList &paths) const;
    void readFrom(QLocalSocket *socket);

    QLockFile lock;
    QLocalServer *server = nullptr;
};

} // namespace tovana
