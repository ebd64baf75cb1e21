#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QFile;
class QNetworkReply;
class QProgressDialog;
class QWidget;

// Asks the maker's update service for a newer version, offers it, downloads the installer,
// verifies its SHA-256 digest and starts it. A silent check speaks only when it has an offer.
class Updater : public QObject {
    Q_OBJECT

public:
    Updater(QWidget *parentWindow, const QString &productId, const QString &currentVersion);
    ~Updater() override;

    // Starts a check unless one is in flight; returns at once.
    void check(bool silent);

private:
    struct Download {
        QNetworkReply *reply = nullptr;
        QFile *file = nullptr; // child of the reply
        QProgressDialog *dialog = nullptr;
        QString folder; // private folder that holds only this download
        QString path;
        QString digest; // lower case
    };

    QString endpoint() const;
    void handleVersionInfo(const QByteArray &body, bool silent);
    void startDownload(const QString &url, const QString &file, const QString &digest);
    void finishDownload(const Download &download);
    void discard(const Download &download);

    QWidget *parentWindow;
    QString productId;
    QString currentVersion;
    QNetworkAccessManager network{this};
    bool busy = false;
};
