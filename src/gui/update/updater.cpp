#include "gui/update/updater.h"

#include "core/common/constants.h"
#include "core/update/sha256.h"
#include "core/update/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>

namespace {

const QString boxTitle = QStringLiteral("Zendri");

// Only the last path component of the offered name is used, with either separator; names that
// would leave the download folder ("." and "..") fall back to the default name.
QString installerFileName(const QString &offered)
{
    QString name = offered;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("Zendri-update.exe");
    return name;
}

// A folder only the current user can enter, so nobody can swap the installer between the
// digest check and its start; empty when it cannot be created.
QString createPrivateFolder()
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/Zendri-update-XXXXXX"));
    if (!folder.isValid())
        return QString();
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

Updater::Updater(QWidget *parentWindow, const QString &productId, const QString &currentVersion)
    : QObject(parentWindow), parentWindow(parentWindow), productId(productId),
      currentVersion(currentVersion)
{
}

Updater::~Updater() = default;

QString Updater::endpoint() const
{
    const QString overridden = qEnvironmentVariable("ZENDRI_UPDATE_URL");
    if (!overridden.isEmpty())
        return overridden;
    return tovana::updateServiceHost() + QStringLiteral("/api/version/") + productId;
}

void Updater::check(bool silent)
{
    if (busy)
        return;
    busy = true;

    QNetworkRequest request(QUrl(endpoint(), QUrl::TolerantMode));
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    request.setTransferTimeout(std::chrono::milliseconds(10000));
#else
    request.setTransferTimeout(10000);
#endif
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Vorlux-%1/%2").arg(productId, currentVersion));
    QNetworkReply *reply = network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, silent] {
        busy = false;
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            if (!silent)
                QMessageBox::warning(parentWindow, boxTitle,
                                     tr("업데이트 확인 실패:\n%1").arg(reply->errorString()));
            return;
        }
        handleVersionInfo(reply->readAll(), silent);
    });
}

void Updater::handleVersionInfo(const QByteArray &body, bool silent)
{
    const QJsonObject info = QJsonDocument::fromJson(body).object();
    const QString version = info.value(QLatin1String("version")).toString();
    const QString url = info.value(QLatin1String("url")).toString();
    const QString file = info.value(QLatin1String("file")).toString();
    const QString sha256 = info.value(QLatin1String("sha256")).toString();
    const QString notes = info.value(QLatin1String("notes")).toString();

    if (version.isEmpty() || url.isEmpty() || sha256.isEmpty()) {
        if (!silent)
            QMessageBox::warning(parentWindow, boxTitle, tr("업데이트 정보를 읽을 수 없습니다."));
        return;
    }
    if (tovana::compareVersions(version, currentVersion) <= 0) {
        if (!silent)
            QMessageBox::information(parentWindow, boxTitle,
                                     tr("최신 버전을 사용 중입니다. (v%1)").arg(currentVersion));
        return;
    }

    QMessageBox offer(QMessageBox::Information, boxTitle,
                      tr("새 버전 v%1 이 있습니다. (현재 v%2)").arg(version, currentVersion),
                      QMessageBox::NoButton, parentWindow);
    if (!notes.isEmpty())
        offer.setInformativeText(notes);
    QPushButton *updateNow = offer.addButton(tr("지금 업데이트"), QMessageBox::AcceptRole);
    offer.addButton(tr("나중에"), QMessageBox::RejectRole);
    offer.exec();
    if (offer.clickedButton() == updateNow)
        startDownload(url, file, sha256.toLower());
}

void Updater::startDownload(const QString &url, const QString &file, const QString &digest)
{
    Download download;
    download.digest = digest;
    download.folder = createPrivateFolder();
    if (!download.folder.isEmpty())
        download.path = QDir(download.folder).filePath(installerFileName(file));

    download.dialog =
        new QProgressDialog(tr("업데이트 다운로드 중..."), tr("취소"), 0, 1000, parentWindow);
    download.dialog->setWindowTitle(boxTitle);
    download.dialog->setWindowModality(Qt::WindowModal);
    download.dialog->setMinimumDuration(0);
    download.dialog->setAutoClose(false);
    download.dialog->setAutoReset(false);
    download.dialog->setValue(0);
    download.dialog->show();

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    download.reply = network.get(request);

    download.file = new QFile(download.path, download.reply);
    if (download.folder.isEmpty() ||
        !download.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        download.reply->abort();
        download.reply->deleteLater();
        download.dialog->deleteLater();
        if (!download.folder.isEmpty())
            QDir().rmdir(download.folder);
        QMessageBox::warning(parentWindow, boxTitle, tr("임시 파일을 만들 수 없습니다."));
        return;
    }

    QNetworkReply *reply = download.reply;
    QFile *out = download.file;
    QProgressDialog *dialog = download.dialog;
    connect(reply, &QNetworkReply::readyRead, out, [reply, out] { out->write(reply->readAll()); });
    connect(reply, &QNetworkReply::downloadProgress, dialog,
            [dialog](qint64 received, qint64 total) {
                if (total > 0)
                    dialog->setValue(int(received * 1000 / total));
            });
    connect(dialog, &QProgressDialog::canceled, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, download] { finishDownload(download); });
}

void Updater::finishDownload(const Download &download)
{
    download.dialog->hide(); // not left behind the message boxes below
    download.dialog->deleteLater();
    download.reply->deleteLater();
    download.file->write(download.reply->readAll());
    download.file->close();

    if (download.reply->error() != QNetworkReply::NoError) {
        discard(download);
        if (download.reply->error() == QNetworkReply::OperationCanceledError)
            return;
        QMessageBox::warning(parentWindow, boxTitle,
                             tr("다운로드 실패:\n%1").arg(download.reply->errorString()));
        return;
    }

    std::string actual;
    try {
        std::uint64_t bytesRead = 0;
        actual = kov::sha256File(download.path.toStdWString(), bytesRead);
    } catch (const kov::KovError &) {
        discard(download);
        QMessageBox::critical(parentWindow, boxTitle, tr("다운로드한 파일을 확인할 수 없습니다."));
        return;
    }
    if (QString::fromStdString(actual) != download.digest) {
        discard(download);
        QMessageBox::critical(parentWindow, boxTitle,
                              tr("다운로드한 파일이 손상되었습니다 (SHA-256 불일치)."));
        return;
    }

#ifndef Q_OS_WIN
    // Executable only once it is known to be the installer that was offered.
    QFile::setPermissions(download.path, QFile::permissions(download.path) | QFile::ExeOwner);
#endif
    if (QProcess::startDetached(download.path, {})) {
        QCoreApplication::quit();
        return;
    }
    QMessageBox::warning(parentWindow, boxTitle, tr("설치 프로그램을 실행할 수 없습니다."));
}

void Updater::discard(const Download &download)
{
    QFile::remove(download.path);
    QDir().rmdir(download.folder);
}
