/*
 * Starts a GET whose signals run the owner's callbacks, and takes such a reply down again without
 * those callbacks firing. The three connections use the owner as their context object, which lets
 * the teardown cut them with one disconnect.
 */
#include "core/update/boundedreply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tovana {

QNetworkReply *sendBounded(QNetworkAccessManager &network, const QNetworkRequest &request,
                           qint64 readBufferBytes, QObject *owner, ReplyHandlers handlers)
{
    QNetworkReply *reply = network.get(request);
    reply->setReadBufferSize(readBufferBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, owner,
                     [reply, headers = std::move(handlers.headers)] {
                         const QVariant length =
                             reply->header(QNetworkRequest::ContentLengthHeader);
                         headers(length.isValid() ? length.toLongLong() : -1);
                     });
    QObject::connect(reply, &QNetworkReply::readyRead, owner, std::move(handlers.arrived));
    QObject::connect(reply, &QNetworkReply::finished, owner, std::move(handlers.ended));
    return reply;
}

void abandonReply(QNetworkReply *reply, QObject *owner)
{
    if (!reply)
        return;
    // Comes before abort(), which emits finished() and would otherwise run the owner's ended
    // handler during the teardown.
    reply->disconnect(owner);
    reply->abort();
    reply->deleteLater();
}

} // namespace tovana
