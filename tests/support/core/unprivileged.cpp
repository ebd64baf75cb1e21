/*
 * Runs one test function of this program again in a child with user and group id 65534, and judges
 * it by the exit state and the child's own output. The scratch folder's path travels in an
 * environment variable: where it is set, unprivilegedScratch returns that path, elsewhere the
 * caller's folder.
 */
#include "support/core/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tovana::test {

namespace {
const char scratchVariable[] = "TOVANA_TEST_SCRATCH";
} // namespace

UnprivilegedRun rerunUnprivileged(const char *function)
{
    UnprivilegedRun run;
    // Removed when this function returns, after the child has ended.
    QTemporaryDir scratch;
    scratch.setAutoRemove(true);
    // Open to everyone, as /tmp is; its parents are open to be passed through.
    if (!scratch.isValid() ||
        !QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::WriteOther | QFile::ExeOther)) {
        run.output = "no scratch folder";
        return run;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(scratchVariable, scratch.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups",
                 QCoreApplication::applicationFilePath(), QString::fromLatin1(function)});
    // Also false when setpriv could not be started; the kill then has nothing to end.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    run.output = child.readAll();
    // For "opens" a line must end in "::opens()". The exit code alone is not enough: a skipped
    // function also exits with 0, but prints no PASS line.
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
