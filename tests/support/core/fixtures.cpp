#include "support/core/fixtures.h"

#include <QFile>
#include <QProcess>

namespace tovana::test {

bool runFfmpeg(const QStringList &args, QString *errorOutput, int timeoutMs)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-v", "error", "-nostdin"} + args);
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

} // namespace tovana::test
