#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace tovana::test {

// Writes an executable shell script `name` into `dir` (a stand-in for ffmpeg or ffprobe that
// does on demand what the real tool cannot: hang, print a huge log, split its output).
inline bool writeFakeTool(const QString &dir, const QString &name, const QByteArray &body,
                          bool executable = true)
{
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    return f.setPermissions(perms);
}

// A stand-in ffmpeg for the hardware encoder check: the encoders named in `working` encode,
// those in `hanging` never finish (each records its process id in `pidFile` first, see
// pidfile.h), every other one fails as a missing GPU does.
inline QByteArray fakeEncoderFfmpeg(const QStringList &working, const QStringList &hanging = {},
                                    const QString &pidFile = {})
{
    QByteArray script = "case \"$*\" in\n";
    for (const QString &name : working)
        script += "  *" + name.toLatin1() + "*) exit 0 ;;\n";
    for (const QString &name : hanging)
        script += "  *" + name.toLatin1() + "*) echo $$ >> '" + pidFile.toLocal8Bit() +
                  "'; exec sleep 30 ;;\n";
    return script + "esac\necho 'Cannot load libcuda.so.1' >&2\nexit 1";
}

// A stand-in ffmpeg in front of the real one `realFfmpeg` whose encodes stop moving on demand,
// each after one progress step: one of a source named "stuck.mp4" for good, one of "late.mp4"
// for 7 s (after running the shell line `beforeLate`), then as the real one.
inline QByteArray stallingFfmpeg(const QString &realFfmpeg, const QByteArray &beforeLate = {})
{
    const QByteArray real = realFfmpeg.toUtf8();
    return "step() { printf 'out_time_us=1234\\nprogress=continue\\n'; }\n"
           "case \"$*\" in\n"
           "*stuck.mp4*) step; exec sleep 600 ;;\n"
           "*late.mp4*) step; " +
           beforeLate + "\nsleep 7; exec '" + real +
           "' \"$@\" ;;\n"
           "esac\n"
           "exec '" +
           real + "' \"$@\"";
}

} // namespace tovana::test
