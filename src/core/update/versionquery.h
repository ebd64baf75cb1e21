#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace tovana {

// One request for the version information: the reply is read into memory only up to
// maxVersionInfoBytes, and the whole exchange is given up at a deadline, however slowly the
// bytes come in. `finished` is emitted from within the reply's own finish, once.
class VersionQuery : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Pending, Received, Failed, TimedOut, TooLarge };
    // What the network thread may hold for the reply before it is read here.
    static constexpr qint64 readBufferBytes = 64 * 1024;

    VersionQuery(QNetworkAccessManager &network, const QNetworkRequest &request,
                 std::chrono::milliseconds deadline, QObject *parent = nullptr);
    ~VersionQuery() override;

    Outcome outcome() const { return state; }
    const QByteArray &body() const { return received; }
    QString errorString() const { return error; }

signals:
    void finished();

private:
    void take();
    void giveUp(Outcome why);
    void settle();

    QPointer<QNetworkReply> reply;
    QTimer deadlineTimer;
    QByteArray received;
    QString error;
    Outcome state = Outcome::Pending;
};

} // namespace tovana
