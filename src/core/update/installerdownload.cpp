/*
 * Streams a reply into a file while hashing it, with two timers and one flag deciding how it ends.
 * start() opens the file, sends the request and arms the timers; take() moves each arrival through
 * the check and onto the disk; settle() runs when the reply finishes and picks the outcome. Early
 * stops go through giveUp(), which stores the reason and aborts the reply, so success, error and
 * cancel all end in settle().
 */
#include "core/update/installerdownload.h"

#include "core/update/boundedreply.h"
#include "core/update/deadlines.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace tovana {

InstallerDownload::InstallerDownload(QNetworkAccessManager &network, const InstallerOffer &offer,
                                     std::chrono::milliseconds stallDeadline, QObject *parent)
    : QObject(parent), network(network), offer(offer),
      check(offer.sha256, offer.size, offer.signature, offer.publicKey)
{
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(stallDeadline);
    connect(&stallTimer, &QTimer::timeout, this, [this] { giveUp(Outcome::Stalled); });
    overallTimer.setSingleShot(true);
    // An unknown size counts as 0, which leaves just the stall deadline. An offer of 16 MiB with a
    // stall deadline of 30 s gives 1024 s + 30 s.
    overallTimer.setInterval(downloadDeadline(std::max<qint64>(offer.size, 0), stallDeadline));
    connect(&overallTimer, &QTimer::timeout, this, [this] { giveUp(Outcome::Overdue); });
}

InstallerDownload::~InstallerDownload()
{
    abandonReply(reply, this);
}

bool InstallerDownload::start(const QString &path)
{
    file.setFileName(path);
    // Unbuffered, so a full disk shows at the write that fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    QNetworkRequest request(offer.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = sendBounded(
        network, request, readBufferBytes, this,
        {[this](qint64 length) { announced = length; }, [this] { take(); }, [this] { settle(); }});
    stallTimer.start();
    overallTimer.start();
    return true;
}

void InstallerDownload::cancel()
{
    giveUp(Outcome::Canceled);
}

qint64 InstallerDownload::total() const
{
    return offer.size >= 0 ? offer.size : announced;
}

void InstallerDownload::take()
{
    if (stopping)
        return;
    // Restarting the timer on each arrival makes it measure silence, not total time.
    stallTimer.start();
    const QByteArray bytes = reply->readAll();
    // Checked before the write, so bytes past the offered size never reach the file.
    if (!check.add(bytes)) {
        giveUp(Outcome::TooLarge);
        return;
    }
    if (file.write(bytes) != bytes.size()) {
        giveUp(Outcome::WriteFailed);
        return;
    }
    emit progress(received(), total());
}

void InstallerDownload::giveUp(Outcome why)
{
    if (stopping)
        return;
    // Set before abort(), which emits finished() and so enters settle() from inside this call;
    // settle() must then see the stop and its reason.
    stopping = true;
    stopReason = why;
    reply->abort(); // finishes the reply, which settles the download
}

void InstallerDownload::settle()
{
    stallTimer.stop();
    overallTimer.stop();
    if (!stopping && reply->error() == QNetworkReply::NoError)
        take(); // bytes that came with the end
    file.close();
    // Read after take() above, which can still give up, for example when the last bytes go past
    // the offered size.
    Outcome outcome = stopReason;
    if (!stopping && reply->error() != QNetworkReply::NoError) {
        outcome = Outcome::Failed;
        error = reply->errorString();
    } else if (!stopping) {
        outcome = verify();
    }
    stopping = true;
    reply->disconnect(this);
    reply->deleteLater();
    // Whoever reacts may delete this object, which must not happen inside the reply's signal.
    QMetaObject::invokeMethod(
        this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
}

// The file on disk must hold exactly what arrived: the checks ran on those bytes.
InstallerDownload::Outcome InstallerDownload::verify()
{
    const QFileInfo onDisk(file.fileName());
    if (!onDisk.exists() || onDisk.size() != received())
        return Outcome::Unreadable;
    switch (check.verdict()) {
    case InstallerCheck::Verdict::Verified:
        return Outcome::Verified;
    case InstallerCheck::Verdict::Short:
        return Outcome::Short;
    case InstallerCheck::Verdict::DigestMismatch:
        return Outcome::DigestMismatch;
    case InstallerCheck::Verdict::BadSignature:
        return Outcome::BadSignature;
    }
    return Outcome::Unreadable;
}

} // namespace tovana
