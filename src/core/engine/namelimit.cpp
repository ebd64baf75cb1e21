/*
 * Shortens file names to what the target file system accepts. The limit and the length are counted
 * in the same unit, encoded bytes or UTF-16 units on Windows, and only the stem is ever cut.
 */
#include "core/engine/namelimit.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <algorithm>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace tovana {

namespace {
constexpr int defaultNameLimit = 255;
} // namespace

int fileNameLimit(const QString &dir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dir)
    return defaultNameLimit;
#else
    QString folder = dir;
    // pathconf fails for a folder that does not exist, so the loop climbs until a parent answers;
    // a root that is its own parent ends it.
    for (;;) {
        const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
        if (limit > 0)
            return int(std::min<long>(limit, 4096));
        const QString parent = QFileInfo(folder).path();
        if (parent == folder || parent.isEmpty())
            return defaultNameLimit;
        folder = parent;
    }
#endif
}

int fileNameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return int(name.size());
#else
    return int(QFile::encodeName(name).size());
#endif
}

QString fittedFileName(const QString &stem, const QString &tail, int limit)
{
    // A UTF-16 unit takes at most three bytes: most names fit without being encoded.
    if ((stem.size() + tail.size()) * 3 <= limit)
        return stem + tail;
    const int room = limit - fileNameLength(tail);
    if (fileNameLength(stem) <= room)
        return stem + tail;
    // In UTF-8, "가나다" with ".mp4" and limit 10 leaves room for 6 bytes: the cut stops after two
    // syllables, giving "가나.mp4".
    qsizetype cut = 0;
    if (room > 0) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, stem);
        for (qsizetype end = graphemes.toNextBoundary(); end > 0;
             end = graphemes.toNextBoundary()) {
            if (fileNameLength(stem.left(end)) > room)
                break;
            cut = end;
        }
    }
    return stem.left(cut) + tail;
}

} // namespace tovana
