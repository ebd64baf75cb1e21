/*
 * Sends one request on construction, collects the reply in memory and reports its end with
 * finished(). The first outcome written over Pending stays, which giveUp() and settle() both
 * respect, so a reply stopped by the limit or the deadline is not reported as a network failure.
 */
#include "core/update/versionquery.h"

#include "core/update/boundedreply.h"
#include "core/update/versioninfo.h"

#include <QNetworkReply>

namespace tovana {

VersionQuery::VersionQuery(QNetworkAccessManager &network, const QNetworkRequest &request,
                           std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent), reply(sendBounded(network, request, readBufferBytes, this,
                                         {[this](qint64 announced) {
                                              if (announced > maxVersionInfoBytes)
                                                  giveUp(Outcome::TooLarge);
                                          },
                                          [this] { take(); }, [this] { settle(); }}))
{
    deadlineTimer.setSingleShot(true);
    connect(&deadlineTimer, &QTimer::timeout, this, [this] { giveUp(Outcome::TimedOut); });
    deadlineTimer.start(deadline);
}

VersionQuery::~VersionQuery()
{
    abandonReply(reply, this);
}

// Reads what has arrived, one byte past the limit at most, which is enough to know it is over.
void VersionQuery::take()
{
    // The limit is 1048576 bytes: with 1048570 received, at most 7 more are read, and a total of
    // 1048577 is too large.
    received += reply->read(maxVersionInfoBytes + 1 - received.size());
    if (received.size() > maxVersionInfoBytes)
        giveUp(Outcome::TooLarge);
}

void VersionQuery::giveUp(Outcome why)
{
    if (state != Outcome::Pending)
        return;
    // Set before abort(), which runs settle() from within this call; a state still Pending there
    // would be reported as Failed.
    state = why;
    reply->abort(); // finishes the reply, which settles the query
}

void VersionQuery::settle()
{
    deadlineTimer.stop();
    if (state == Outcome::Pending && reply->error() == QNetworkReply::NoError)
        take();
    // Tested again because take() above may have given up.
    if (state == Outcome::Pending) {
        const bool ok = reply->error() == QNetworkReply::NoError;
        state = ok ? Outcome::Received : Outcome::Failed;
        error = reply->errorString();
    }
    reply->deleteLater();
    emit finished();
}

} // namespace tovana
