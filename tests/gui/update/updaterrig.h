#pragma once

#include "gui/update/updater.h"
#include "support/core/httpserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// What the updater tests share: answering its boxes, its download folders, and a loopback
// server, window and updater made afresh for every test.
namespace tovana::test {

inline const QString updateNow = QStringLiteral("지금 업데이트");
inline const QString later = QStringLiteral("나중에");

struct SeenMessage {
    QString title;
    QString text;
    QString informative;
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers every message box while it lives: the update offer with `offerAnswer`, any other box
// with its OK button. Other modal windows (the download progress) are left alone.
class BoxWatcher : public QObject {
public:
    explicit BoxWatcher(const QString &offerAnswer) : offerAnswer(offerAnswer)
    {
        connect(&timer, &QTimer::timeout, this, &BoxWatcher::poll);
        timer.start(20);
    }
    QList<SeenMessage> seen;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.append({box->windowTitle(), box->text(), box->informativeText(), box->detailedText(),
                     box->icon()});
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == offerAnswer) {
                button->click();
                return;
            }
        }
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }
    QString offerAnswer;
    QTimer timer;
};

inline QByteArray versionJson(const QJsonObject &info)
{
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
}

inline QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

inline QStringList downloadFolders()
{
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("Zendri-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

inline QString onlyDownloadFolder()
{
    const QStringList folders = downloadFolders();
    return folders.size() == 1 ? QDir(QDir::tempPath()).filePath(folders.first()) : QString();
}

class UpdaterRig {
public:
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<QWidget> window;
    Updater *updater = nullptr;
    std::unique_ptr<QSignalSpy> repliesDone; // every finished request of the updater

    // From init(): no download folders left over, the version address on a new server.
    void start()
    {
        for (const QString &folder : downloadFolders())
            QDir(QDir(QDir::tempPath()).filePath(folder)).removeRecursively();
        server = std::make_unique<HttpServer>();
        QVERIFY(server->isListening());
        setUpdateUrl(server->url(QStringLiteral("/version")));
        window = std::make_unique<QWidget>();
        updater = new Updater(window.get(), QStringLiteral("tovana"), QStringLiteral("1.0.2"));
        auto *network = updater->findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        repliesDone = std::make_unique<QSignalSpy>(network, &QNetworkAccessManager::finished);
    }

    void stop()
    {
        repliesDone.reset();
        window.reset(); // deletes the updater
        server.reset();
    }

    static void setUpdateUrl(const QString &url) { qputenv("ZENDRI_UPDATE_URL", url.toUtf8()); }

    // Serves an offer of 1.0.3 whose installer is `installer` at /installer, offered with its
    // size; `extra` adds or replaces fields of the version information.
    void offerInstaller(const HttpRoute &installer, const QString &file, const QByteArray &digest,
                        const QString &installerPath = QStringLiteral("/installer"),
                        const QJsonObject &extra = {})
    {
        server->setRoute(QStringLiteral("/installer"), installer);
        QJsonObject fields{
            {"version", "1.0.3"},
            {"url", server->url(installerPath)},
            {"file", file},
            {"sha256", QString::fromLatin1(digest)},
            {"notes", "fixes"},
            {"size", double(installer.generate ? installer.generatedSize : installer.body.size())}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            fields.insert(it.key(), it.value());
        HttpRoute info;
        info.body = versionJson(fields);
        server->setRoute(QStringLiteral("/version"), info);
    }
};

} // namespace tovana::test
