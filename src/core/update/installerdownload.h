#pragma once

#include "core/update/installercheck.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovana {

// What the downloaded installer must match.
struct InstallerOffer {
    QUrl url;
    QString sha256;
    qint64 size = -1; // an offer without one is not downloaded (see downloadDeadline)
    QString signature;
    QByteArray publicKey; // empty when no signature is required
};

// Downloads the installer into a file as it arrives, through a bounded read buffer, and checks
// it on the way (InstallerCheck). It is given up when no bytes arrive for the stall deadline,
// when the whole takes longer than its size allows (downloadDeadline), when more bytes come than
// offered, or when the file cannot be written. `finished` comes once,
// from the event loop, never from within a call on this object.
class InstallerDownload : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Verified,       // every check passed; the file is complete and closed
        Canceled,       // by cancel()
        Failed,         // network or HTTP error: see errorString()
        Stalled,        // nothing arrived for the stall deadline
        Overdue,        // the whole took longer than its size allows
        Short,          // the transfer ended before the offered size
        TooLarge,       // more bytes came than offered
        WriteFailed,    // the file could not be written
        Unreadable,     // the file on disk is gone or differs in size from what arrived
        DigestMismatch, // SHA-256 differs
        BadSignature,   // a key is required and the signature does not verify
    };
    // What the network thread holds before it is written out. Each read takes about this much,
    // whose hashing stays within a few milliseconds of the event loop.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    InstallerDownload(QNetworkAccessManager &network, const InstallerOffer &offer,
                      std::chrono::milliseconds stallDeadline, QObject *parent = nullptr);
    ~InstallerDownload() override;

    // Creates `path` and sends the request; false, with nothing sent, when the file cannot be
    // created.
    bool start(const QString &path);
    void cancel();

    qint64 received() const { return check.received(); }
    // The offered size, else the announced length, else -1.
    qint64 total() const;
    QString errorString() const { return error; }

signals:
    void progress(qint64 received, qint64 total);
    void finished(tovana::InstallerDownload::Outcome outcome);

private:
    void take();
    void giveUp(Outcome why);
    void settle();
    Outcome verify();

    QNetworkAccessManager &network;
    InstallerOffer offer;
    InstallerCheck check;
    QFile file;
    QPointer<QNetworkReply> reply;
    QTimer stallTimer;
    QTimer overallTimer;
    QString error;
    qint64 announced = -1; // Content-Length, when the server sent one
    bool stopping = false;
    Outcome stopReason = Outcome::Failed;
};

} // namespace tovana
