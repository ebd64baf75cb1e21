/*
 * Asks the update service for the newest version, offers it in a message box and, if the user
 * accepts, downloads the installer and starts it once it is verified. Control runs from check()
 * through checkFinished(), handleVersionInfo() and offer() to startDownload(); the transfer's
 * finished signal then leads to finishDownload(). The phase field says which step is under way,
 * and check() reads it so that a second request joins the running step instead of starting
 * another. The download member holds the transfer, its dialog, file and folder, and is emptied
 * when the download ends.
 */
#include "gui/update/updater.h"

#include "core/common/constants.h"
#include "core/update/installername.h"
#include "core/update/releasenotes.h"
#include "core/update/signature.h"
#include "core/update/transfertext.h"
#include "core/update/version.h"
#include "core/update/versioninfo.h"
#include "core/update/versionquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

using tovana::InstallerDownload;

namespace {

const QString boxTitle = QStringLiteral("Zendri");

// A folder only the current user can enter, so nobody can swap the installer between the
// checks and its start; empty when it cannot be created.
QString createPrivateFolder()
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/Zendri-update-XXXXXX"));
    if (!folder.isValid())
        return QString();
    // The folder has to outlive this function's QTemporaryDir, so removing it is left to the
    // Updater.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

// The window is also the QObject parent, so the updater is deleted with it.
Updater::Updater(QWidget *parentWindow, const QString &productId, const QString &currentVersion)
    : QObject(parentWindow), parentWindow(parentWindow), productId(productId),
      currentVersion(currentVersion), publicKey(tovana::builtInUpdateKey())
{
}

Updater::~Updater()
{
    // A download cut short by closing the window leaves no partial installer behind.
    if (download.transfer) {
        // The transfer goes first, so it is no longer at work when the file and its folder are
        // removed.
        delete download.transfer;
        discard(download);
    }
}

QString Updater::endpoint() const
{
    // A non-empty variable replaces the whole address; the product id is not added to it.
    const QString overridden = qEnvironmentVariable("ZENDRI_UPDATE_URL");
    if (!overridden.isEmpty())
        return overridden;
    return tovana::updateServiceHost() + QStringLiteral("/api/version/") + productId;
}

void Updater::check(bool silent)
{
    switch (phase) {
    case Phase::Checking:
        // The check stays silent only if all its requests were: when the user asks during a silent
        // check, true && false gives false and the result is shown. A later silent request does
        // not mute a check the user asked for.
        checkSilent = checkSilent && silent;
        return;
    case Phase::Offering:
        return;
    case Phase::Downloading:
        if (!silent) {
            download.dialog->show();
            download.dialog->raise();
            download.dialog->activateWindow();
        }
        return;
    case Phase::Idle:
        break;
    }
    phase = Phase::Checking;
    checkSilent = silent;

    QNetworkRequest request(QUrl(endpoint(), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Vorlux-%1/%2").arg(productId, currentVersion));
    query = new tovana::VersionQuery(network, request, deadlines.versionCheck, this);
    connect(query, &tovana::VersionQuery::finished, this, &Updater::checkFinished);
}

void Updater::checkFinished()
{
    // query and phase are set back before any message box opens: a box runs its own event loop, in
    // which check() can be called again.
    tovana::VersionQuery *done = std::exchange(query, nullptr);
    done->deleteLater();
    phase = Phase::Idle;
    using Outcome = tovana::VersionQuery::Outcome;
    if (done->outcome() == Outcome::Received) {
        handleVersionInfo(done->body(), checkSilent);
        return;
    }
    if (checkSilent)
        return;
    QString text = tr("업데이트 정보를 읽을 수 없습니다.");
    if (done->outcome() == Outcome::TimedOut)
        text = tr("업데이트 확인 실패:\n서버 응답 시간이 초과되었습니다.");
    else if (done->outcome() == Outcome::Failed)
        text = tr("업데이트 확인 실패:\n%1").arg(done->errorString());
    QMessageBox::warning(parentWindow, boxTitle, text);
}

void Updater::handleVersionInfo(const QByteArray &body, bool silent)
{
    const std::optional<tovana::VersionInfo> info = tovana::parseVersionInfo(body);
    if (!info) {
        if (!silent)
            QMessageBox::warning(parentWindow, boxTitle, tr("업데이트 정보를 읽을 수 없습니다."));
        return;
    }
    // An equal version compares as 0 and counts as up to date. silent only mutes the messages
    // here; a newer version is offered either way.
    if (tovana::compareVersions(info->version, currentVersion) <= 0) {
        if (!silent)
            QMessageBox::information(parentWindow, boxTitle,
                                     tr("최신 버전을 사용 중입니다. (v%1)").arg(currentVersion));
        return;
    }
    if (!tovana::isWebAddress(info->url)) {
        if (!silent)
            QMessageBox::warning(parentWindow, boxTitle, tr("업데이트 정보를 읽을 수 없습니다."));
        return;
    }
    offer(*info);
}

void Updater::offer(const tovana::VersionInfo &info)
{
    QMessageBox box(QMessageBox::Information, boxTitle,
                    tr("새 버전 v%1 이 있습니다. (현재 v%2)").arg(info.version, currentVersion),
                    QMessageBox::NoButton, parentWindow);
    // Long notes go into the box's scrollable details, never whole into a label.
    const tovana::NotesView notes = tovana::notesView(info.notes);
    if (!notes.summary.isEmpty())
        box.setInformativeText(notes.summary);
    if (!notes.details.isEmpty())
        box.setDetailedText(notes.details);
    QPushButton *updateNow = box.addButton(tr("지금 업데이트"), QMessageBox::AcceptRole);
    box.addButton(tr("나중에"), QMessageBox::RejectRole);
    // check() returns at once in this phase, so no second box opens while exec() runs the event
    // loop. Anything but a click on updateNow, closing the box included, counts as declining.
    phase = Phase::Offering;
    box.exec();
    phase = Phase::Idle;
    if (box.clickedButton() != updateNow)
        return;
    // Without a size nothing bounds the download, nor tells how long it may take.
    if (info.size < 0) {
        QMessageBox::critical(parentWindow, boxTitle,
                              tr("업데이트 정보에 파일 크기가 없어 받을 수 없습니다."));
        return;
    }
    // Refused before anything is downloaded; the rule holds only when publicKey is set.
    if (!publicKey.isEmpty() && info.signature.isEmpty()) {
        QMessageBox::critical(parentWindow, boxTitle,
                              tr("업데이트에 서명이 없어 설치할 수 없습니다."));
        return;
    }
    startDownload(info);
}

void Updater::startDownload(const tovana::VersionInfo &info)
{
    const QString name = tovana::installerFileName(info.file);
    // An empty file name also leaves the folder empty, so both failures take the one branch below,
    // and start() is then not called.
    download.folder = name.isEmpty() ? QString() : createPrivateFolder();
    // Joined by hand: QDir::filePath takes a name starting with ':' for a resource path.
    download.path = download.folder + QLatin1Char('/') + name;
    const tovana::InstallerOffer offered{QUrl(info.url, QUrl::TolerantMode), info.sha256, info.size,
                                         info.signature, publicKey};
    download.transfer = new InstallerDownload(network, offered, deadlines.downloadStall, this);
    if (download.folder.isEmpty() || !download.transfer->start(download.path)) {
        delete download.transfer;
        if (!download.folder.isEmpty())
            QDir().rmdir(download.folder);
        // Clears the pointer to the deleted transfer, which the destructor would otherwise delete
        // again.
        download = Download();
        QMessageBox::warning(parentWindow, boxTitle, tr("임시 파일을 만들 수 없습니다."));
        return;
    }
    phase = Phase::Downloading;

    QProgressDialog *dialog =
        new QProgressDialog(tr("업데이트 다운로드 중..."), tr("취소"), 0, 1000, parentWindow);
    auto *bar = new QProgressBar;
    dialog->setBar(bar);
    dialog->setRange(0, 1000);
    dialog->setWindowTitle(boxTitle);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // Without these two settings the dialog would reset and hide itself on reaching 1000, before
    // finished arrives; finishDownload() hides it instead.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    dialog->show();
    download.dialog = dialog;

    // Queued: a modal progress dialog runs the event loop inside setValue.
    connect(
        download.transfer, &InstallerDownload::progress, dialog,
        [dialog, bar](qint64 received, qint64 total) {
            bar->setFormat(tovana::transferAmount(received, total));
            // Progress is in thousandths: 30 MB of 120 MB gives 250. qMin caps it at 1000 if more
            // arrives than was announced, and a total of 0 is skipped because it would divide by
            // zero.
            if (total > 0)
                dialog->setValue(int(qMin(received, total) * 1000 / total));
        },
        Qt::QueuedConnection);
    // Cancelling only tells the transfer; dialog, file and phase are dealt with in
    // finishDownload() once finished is emitted.
    connect(dialog, &QProgressDialog::canceled, download.transfer, &InstallerDownload::cancel);
    connect(download.transfer, &InstallerDownload::finished, this, &Updater::finishDownload);
}

void Updater::finishDownload(InstallerDownload::Outcome outcome)
{
    using Outcome = InstallerDownload::Outcome;
    // Taking the whole record out first leaves the member empty, so neither the destructor nor a
    // new check, possible while a message box is open, touches this download.
    const Download done = std::exchange(download, Download());
    phase = Phase::Idle;
    done.dialog->hide(); // not left behind the message boxes below
    done.dialog->deleteLater();
    // deleteLater() waits until control is back in the event loop, so the transfer can still be
    // read below.
    done.transfer->deleteLater();
    // A verified installer must stay on disk to be started; the other outcomes remove the file and
    // its folder.
    if (outcome != Outcome::Verified)
        discard(done);

    const QString amount =
        tovana::transferAmount(done.transfer->received(), done.transfer->total());
    switch (outcome) {
    case Outcome::Verified:
        startInstaller(done.path);
        return;
    case Outcome::Canceled:
        return;
    case Outcome::Failed:
        QMessageBox::warning(parentWindow, boxTitle,
                             tr("다운로드 실패:\n%1").arg(done.transfer->errorString()));
        return;
    case Outcome::Stalled:
        QMessageBox::warning(parentWindow, boxTitle,
                             tr("다운로드 실패:\n서버 응답이 멈췄습니다. (%1 받음)").arg(amount));
        return;
    case Outcome::Overdue:
        QMessageBox::warning(
            parentWindow, boxTitle,
            tr("다운로드 실패:\n다운로드가 너무 느려 중단했습니다. (%1 받음)").arg(amount));
        return;
    case Outcome::Short:
        QMessageBox::warning(
            parentWindow, boxTitle,
            tr("다운로드 실패:\n파일을 끝까지 받지 못했습니다. (%1 받음)").arg(amount));
        return;
    case Outcome::WriteFailed:
        QMessageBox::warning(parentWindow, boxTitle, tr("다운로드한 파일을 저장할 수 없습니다."));
        return;
    case Outcome::TooLarge:
        QMessageBox::critical(parentWindow, boxTitle,
                              tr("다운로드한 파일이 손상되었습니다 (크기 초과)."));
        return;
    case Outcome::Unreadable:
        QMessageBox::critical(parentWindow, boxTitle, tr("다운로드한 파일을 확인할 수 없습니다."));
        return;
    case Outcome::DigestMismatch:
        QMessageBox::critical(parentWindow, boxTitle,
                              tr("다운로드한 파일이 손상되었습니다 (SHA-256 불일치)."));
        return;
    case Outcome::BadSignature:
        QMessageBox::critical(parentWindow, boxTitle,
                              tr("다운로드한 파일의 서명이 올바르지 않아 설치할 수 없습니다."));
        return;
    }
}

void Updater::startInstaller(const QString &path)
{
#ifndef Q_OS_WIN
    // Executable only once it is known to be the installer that was offered.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
#endif
    // The installer runs detached, so it goes on after this program quits, and the program quits
    // only if the start succeeded.
    if (QProcess::startDetached(path, {})) {
        QCoreApplication::quit();
        return;
    }
    QMessageBox::warning(parentWindow, boxTitle, tr("설치 프로그램을 실행할 수 없습니다."));
}

void Updater::discard(const Download &done)
{
    // The file goes first, since rmdir() removes only an empty folder.
    QFile::remove(done.path);
    QDir().rmdir(done.folder);
}
