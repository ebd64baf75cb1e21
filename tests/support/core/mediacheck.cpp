/*
 * Inspects finished media by running ffprobe and ffmpeg and returning plain values a test can
 * compare. Failures come back as recognizable results instead of errors, such as an empty string,
 * a marked text, an empty frame or -1. For pictures, one frame is decoded to an uncompressed image
 * and parsed into RGB bytes, which can then be compared with another frame.
 */
#include "support/core/mediacheck.h"

#include "support/core/fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace tovana::test {

double probeDuration(const QString &path)
{
    // Empty or non-numeric output, such as "N/A", becomes 0.
    return probeValues({"-show_entries", "format=duration", path}).toDouble();
}

QString probeValues(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            QStringList{"-v", "error", "-of", "default=noprint_wrappers=1:nokey=1"} + args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString subtitleCues(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-nostdin", "-i", path, "-map", "0:s:0", "-f", "srt", "-"});
    // SubRip text begins with a cue number, so the prefix cannot be mistaken for cues.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "unread: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

RgbFrame frameAt(const QString &video, double seconds)
{
    // A binary PPM: "P6\n<width> <height>\n255\n" and the pixels.
    QTemporaryDir dir;
    const QString ppm = dir.filePath(QStringLiteral("frame.ppm"));
    // A seek, even to 0, loses the only frame of a still image.
    const QStringList seek =
        seconds > 0 ? QStringList{"-ss", QString::number(seconds)} : QStringList();
    if (!runFfmpeg(seek +
                   QStringList{"-i", video, "-frames:v", "1", "-c:v", "ppm", "-f", "image2", ppm}))
        return {};
    QFile f(ppm);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // Only the first 64 bytes are split, since pixel data may contain newlines too. Four parts
    // prove that all three header lines ended within them.
    const QList<QByteArray> head = data.left(64).split('\n');
    if (head.size() < 4 || head.at(0) != "P6" || head.at(2) != "255")
        return {};
    const QList<QByteArray> size = head.at(1).split(' ');
    RgbFrame frame;
    frame.width = size.value(0).toInt();
    frame.height = size.value(1).toInt();
    // The 3 counts the newlines: for "160 90" the offset is 2 + 6 + 3 + 3 = 14, and 43200 pixel
    // bytes must follow.
    const qsizetype offset = head.at(0).size() + head.at(1).size() + head.at(2).size() + 3;
    frame.pixels = data.mid(offset);
    if (frame.pixels.size() != qsizetype(frame.width) * frame.height * 3)
        return {};
    return frame;
}

int changedPixels(const RgbFrame &a, const RgbFrame &b)
{
    if (a.isNull() || b.isNull() || a.width != b.width || a.height != b.height)
        return -1;
    int changed = 0;
    for (qsizetype i = 0; i + 2 < a.pixels.size(); i += 3) {
        int difference = 0;
        // The quint8 casts matter where char is signed, as 200 would read as -56. The largest
        // channel difference decides: 200 against 120 is 80 and does not count, 200 against 119
        // does.
        for (int c = 0; c < 3; ++c)
            difference = std::max(
                difference, std::abs(int(quint8(a.pixels[i + c])) - int(quint8(b.pixels[i + c]))));
        changed += difference > 80 ? 1 : 0;
    }
    return changed;
}

} // namespace tovana::test
