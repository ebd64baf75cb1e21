#include "support/core/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace tovana::test {

namespace {
const char scratchVariable[] = "TOVANA_TEST_SCRATCH";
} // namespace

UnprivilegedRun rerunUnprivileged(const char *function)
{
    UnprivilegedRun run;
    // In /tmp, not in the build tree, which may lie below a folder closed to others (root's
    // home); the program runs from a copy there for the same reason.
    QTemporaryDir scratch(QStringLiteral("/tmp/tovana-unprivileged-XXXXXX"));
    scratch.setAutoRemove(true);
    const QString program =
        scratch.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                      QFile::ExeOther;
    if (!scratch.isValid() || !QFile::setPermissions(scratch.path(), open | QFile::WriteOther) ||
        !QFile::copy(QCoreApplication::applicationFilePath(), program) ||
        !QFile::setPermissions(program, open)) {
        run.output = "no scratch folder";
        return run;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(scratchVariable, scratch.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups", program,
                 QString::fromLatin1(function)});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    run.output = child.readAll();
    const QByteArray passedEnd = "::" + QByteArray(function) + "()";
    bool ranAndPassed = false;
    for (const QByteArray &line : run.output.split('\n'))
        ranAndPassed = ranAndPassed || (line.startsWith("PASS   : ") && line.endsWith(passedEnd));
    run.passed =
        child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ranAndPassed;
    return run;
}

QString unprivilegedScratch(const QString &ownFolder)
{
    return qEnvironmentVariableIsSet(scratchVariable) ? qEnvironmentVariable(scratchVariable)
                                                      : ownFolder;
}

} // namespace tovana::test
