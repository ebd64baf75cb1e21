#pragma once

#include <QtGlobal>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;

namespace tovana {

// What the owner of a bounded reply hears, each in the owner's thread: the announced length (-1
// when the server sent none) once the headers are in, each arrival of bytes, and the end.
struct ReplyHandlers {
    std::function<void(qint64 announced)> headers;
    std::function<void()> arrived;
    std::function<void()> ended;
};

// Sends a GET whose bytes wait in a read buffer of `readBufferBytes` until the owner reads them,
// so a fast server cannot fill memory behind a slow reader.
QNetworkReply *sendBounded(QNetworkAccessManager &network, const QNetworkRequest &request,
                           qint64 readBufferBytes, QObject *owner, ReplyHandlers handlers);

// A reply its owner leaves before it ended: nothing more reaches the owner, and it is aborted and
// deleted later. Nothing happens for nullptr.
void abandonReply(QNetworkReply *reply, QObject *owner);

} // namespace tovana
