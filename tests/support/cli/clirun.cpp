/*
 * Runs tovana-cli and other programs to their end for the tests and turns their output into values
 * to compare. The calls block until the program ends or the time limit passes, and a program that
 * overruns is killed and waited for, so it does not live on into the next test.
 */
#include "support/cli/clirun.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace tovana::test {

QString cliExecutable()
{
    return QStringLiteral(TOVANA_CLI_EXECUTABLE);
}

CliResult runCli(const QStringList &args, const QString &workDir, const QProcessEnvironment &env,
                 int timeoutMs)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessEnvironment(env);
    p.start(cliExecutable(), args);
    CliResult r;
    r.ended = p.waitForFinished(timeoutMs);
    if (!r.ended) {
        p.kill();
        p.waitForFinished();
    }
    // A crash or a kill has no meaningful exit code, so it is given as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n')) {
        // Output ending in a newline splits into one extra empty piece: "{}\n" gives "{}" and "".
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (!document.isObject()) {
            // qFail records the failure but does not leave the test function, so the caller
            // carries on with the empty list.
            QTest::qFail(
                qPrintable(QStringLiteral("not a JSON object: ") + QString::fromUtf8(line)),
                __FILE__, __LINE__);
            return {};
        }
        objects << document.object();
    }
    return objects;
}

int runTool(const QString &program, const QStringList &args, const QString &workDir,
            QByteArray *output, int timeoutMs)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // On a timeout `output` is left as the caller passed it.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QStringList probedCodecs(const QString &path)
{
    QStringList codecs;
    // The list has two entries, video first, so a file without video still has its audio codec at
    // index 1.
    for (const char *stream : {"v:0", "a:0"}) {
        QByteArray out;
        runTool(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", stream, "-show_entries", "stream=codec_name",
                 "-of", "default=nw=1:nk=1", path},
                {}, &out);
        codecs << QString::fromUtf8(out).trimmed();
    }
    return codecs;
}

QString findTool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace tovana::test
