/*
 * Builds one shell script that mounts the tmpfs and then goes on with the caller's script, and
 * runs it through unshare with a time limit.
 */
#include "support/core/smallmount.h"

#include <QProcess>
#include <unistd.h>

namespace tovana::test {

ScriptResult runOnSmallTmpfs(const QString &folder, int kib, const QByteArray &script,
                             const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    QStringList command;
    if (::geteuid() != 0)
        command << "--map-root-user";
    // sh -c takes the first argument after the script as $0, so folder lands there and args begin
    // at $1.
    const QByteArray mount =
        "mount -t tmpfs -o size=" + QByteArray::number(kib) + "k tovana-test \"$0\" || exit 97\n";
    command << "--mount"
            << "--propagation"
            << "private"
            << "sh"
            << "-c" << QString::fromUtf8(mount + script) << folder << args;
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("unshare", command);
    ScriptResult result;
    if (!run.waitForFinished(timeoutMs)) {
        run.kill();
        run.waitForFinished();
        // ended stays false and exitCode -1, but what was written so far is kept.
        result.output = run.readAll();
        return result;
    }
    result.ended = run.exitStatus() == QProcess::NormalExit;
    result.exitCode = run.exitCode();
    result.output = run.readAll();
    return result;
}

} // namespace tovana::test
