#pragma once

#include "core/media/tools.h"

#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace tovana::bench {

// A generated clip: test pattern and a sine tone of its own pitch, H.264 and AAC.
struct ClipSpec {
    QString path;
    QString size = QStringLiteral("160x90");
    double seconds = 2;
    int tone = 440;
};

inline QStringList clipArgs(const ClipSpec &clip)
{
    const QString seconds = QString::number(clip.seconds);
    return {
        "-y",        "-v",
        "error",     "-nostdin",
        "-f",        "lavfi",
        "-i",        QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(clip.size, seconds),
        "-f",        "lavfi",
        "-i",        QStringLiteral("sine=frequency=%1:duration=%2").arg(clip.tone).arg(seconds),
        "-shortest", "-c:v",
        "libx264",   "-preset",
        "ultrafast", "-c:a",
        "aac",       clip.path};
}

// Makes the clips, several at once; false when one of them fails.
inline bool makeClips(const QList<ClipSpec> &clips, int atOnce = 8)
{
    for (int first = 0; first < clips.size(); first += atOnce) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = first; i < std::min<int>(first + atOnce, int(clips.size())); ++i) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(ffmpegPath(), clipArgs(clips.at(i)));
        }
        for (const auto &p : running) {
            if (!p->waitForFinished(120000) || p->exitStatus() != QProcess::NormalExit ||
                p->exitCode() != 0)
                return false;
        }
    }
    return true;
}

// Reads the files to their end, so that every timed leg finds them in the page cache alike (the
// first would otherwise read them from the disk, or their last written pages still going out).
inline bool readThrough(const QList<ClipSpec> &clips)
{
    for (const ClipSpec &clip : clips) {
        QFile file(clip.path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        while (!file.read(1 << 20).isEmpty()) {
        }
    }
    return true;
}

} // namespace tovana::bench
