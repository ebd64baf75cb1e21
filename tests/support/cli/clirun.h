#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tovana::test {

// The built tovana-cli.
QString cliExecutable();

struct CliResult {
    bool ended = false; // false: it did not end in time and was killed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString errText() const { return QString::fromUtf8(err); }
    QString outText() const { return QString::fromUtf8(out); }
};

// Runs tovana-cli in `workDir` with its output on pipes (so never a terminal).
CliResult runCli(const QStringList &args, const QString &workDir,
                 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                 int timeoutMs = 120000);

// Every line of --json output as an object; a line that is not one fails the calling test.
QList<QJsonObject> jsonLines(const QByteArray &out);

// Runs a program to its end; its exit code, or -1 when it could not start or did not end.
int runTool(const QString &program, const QStringList &args, const QString &workDir = {},
            QByteArray *output = nullptr, int timeoutMs = 120000);

// The first video and audio codec ffprobe names in a file ("h264", "aac"); empty when none.
QStringList probedCodecs(const QString &path);

// The absolute path of `name` on the program search path; empty when it is not there.
QString findTool(const QString &name);

} // namespace tovana::test
