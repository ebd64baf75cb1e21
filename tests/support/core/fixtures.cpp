/*
 * Makes the input files tests need and reads or writes small files, reporting failure through
 * return values. Clips come from ffmpeg's synthetic sources, so no sample media is required. Files
 * with raw byte names are made through POSIX calls instead of Qt and are remembered, so that the
 * destructor can remove them.
 */
#include "support/core/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovana::test {

bool runFfmpeg(const QStringList &args, QString *errorOutput, int timeoutMs)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-v", "error", "-nostdin"} + args);
    // This is also false when ffmpeg could not be started, so a missing program returns here with
    // errorOutput untouched. The second wait lets the killed process end before the QProcess is
    // destroyed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (errorOutput)
        *errorOutput = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makeClip(const QString &path, double seconds, const QStringList &extraOutputArgs)
{
    const QString t = QString::number(seconds);
    QStringList args{"-f",       "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=" + t,
                     "-f",       "lavfi", "-i", "sine=frequency=440:duration=" + t,
                     "-shortest"};
    args << extraOutputArgs << path;
    return runFfmpeg(args);
}

bool writeSrt(const QString &path, const QString &text, double seconds)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Fractions are dropped and the hour is fixed at 00, so the length should stay below 3600
    // seconds: 75.9 gives s = 75 and the end time "00:01:15,000".
    const int s = int(seconds);
    const QString end = QStringLiteral("00:%1:%2,000")
                            .arg(s / 60, 2, 10, QLatin1Char('0'))
                            .arg(s % 60, 2, 10, QLatin1Char('0'));
    f.write(QStringLiteral("1\n00:00:00,000 --> %1\n%2\n\n").arg(end, text).toUtf8());
    return true;
}

bool writeFileOfSize(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.resize(bytes);
}

AudioStreamInfo soundTrack(const QString &codec, int channels, int streamIndex)
{
    AudioStreamInfo track;
    track.codec = codec;
    track.channels = channels;
    track.sampleRate = 48000;
    track.streamIndex = streamIndex;
    return track;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

RawNamedFiles::RawNamedFiles(const QString &folder) : folder(QFile::encodeName(folder)) {}

RawNamedFiles::~RawNamedFiles()
{
    // Goes backwards because rmdir removes only empty folders: after make("d", true) and
    // make("d/f"), the file goes first and then its folder.
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        if (it->second)
            ::rmdir(it->first.constData());
        else
            ::unlink(it->first.constData());
    }
}

bool RawNamedFiles::make(const QByteArray &rawName, bool isFolder)
{
    const QByteArray path = folder + '/' + rawName;
    if (isFolder) {
        if (::mkdir(path.constData(), 0755) != 0)
            return false;
    } else {
        // O_EXCL refuses a name that already exists, so nothing this object did not create gets
        // recorded and later deleted.
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, "x", 1) == 1;
        // The close comes first in the condition so that the descriptor is released even after a
        // failed write. The file is removed here because it has not been recorded for the
        // destructor yet.
        if (::close(fd) != 0 || !written) {
            ::unlink(path.constData());
            return false;
        }
    }
    made.append({path, isFolder});
    return true;
}

} // namespace tovana::test
