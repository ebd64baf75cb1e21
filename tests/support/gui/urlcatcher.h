#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace tovana::test {

// Records what the desktop's default handler was asked to open (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace tovana::test
