#pragma once

#include <QDir>
#include <QFile>
#include <QString>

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

} // namespace tovana::test
