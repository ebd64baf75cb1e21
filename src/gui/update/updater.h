#pragma once

#include "core/update/deadlines.h"
#include "core/update/installerdownload.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QProgressDialog;
class QWidget;

namespace tovana {
class VersionQuery;
struct VersionInfo;
} // namespace tovana

// Asks the maker's update service for a newer version, offers it, downloads the installer,
// verifies its SHA-256 digest (and its signature when a key is built in) and starts it. A
// silent check speaks only when it has an offer.
class Updater : public QObject {
    Q_OBJECT

public:
    Updater(QWidget *parentWindow, const QString &productId, const QString &currentVersion);
    ~Updater() override;

    // Starts a check unless one is in flight (a manual one then makes it speak) or an offer is
    // open; during a download a manual check brings its progress to the front. Returns at once.
    void check(bool silent);

    // The Ed25519 public key (32 bytes) updates must be signed with; empty accepts unsigned
    // updates. Starts as the key built in with TOVANA_UPDATE_PUBKEY.
    void setPublicKey(const QByteArray &key) { publicKey = key; }
    void setDeadlines(const tovana::UpdateDeadlines &value) { deadlines = value; }

private:
    enum class Phase { Idle, Checking, Offering, Downloading };

    struct Download {
        tovana::InstallerDownload *transfer = nullptr;
        QProgressDialog *dialog = nullptr;
        QString folder; // private folder that holds only this download
        QString path;
    };

    QString endpoint() const;
    void checkFinished();
    void handleVersionInfo(const QByteArray &body, bool silent);
    void offer(const tovana::VersionInfo &info);
    void startDownload(const tovana::VersionInfo &info);
    void finishDownload(tovana::InstallerDownload::Outcome outcome);
    void startInstaller(const QString &path);
    static void discard(const Download &done);

    QWidget *parentWindow;
    QString productId;
    QString currentVersion;
    QByteArray publicKey;
    tovana::UpdateDeadlines deadlines;
    QNetworkAccessManager network{this};
    Phase phase = Phase::Idle;
    bool checkSilent = true;
    tovana::VersionQuery *query = nullptr;
    Download download;
};
