/*
 * Runs the built program as a child process, offscreen and with the driver preloaded, and reads
 * back the report file. The order is resetProgramState, startProgram, then reportedLines on the
 * same QProcess, with the path that was named in the task.
 */
#include "support/gui/programrun.h"

#include "core/settings/settingsstore.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#ifndef TOVANA_DRIVER_PRELOAD
#define TOVANA_DRIVER_PRELOAD ""
#endif

namespace tovana::test {

QString driverPreload()
{
    return QStringLiteral(TOVANA_DRIVER_PRELOAD);
}

QString programStore()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/Tovana/queue.json";
}

void resetProgramState()
{
    clearSettings();
    setCheckUpdatesAtStart(false);
    // Removes the whole folder, so whatever lies beside queue.json goes too.
    QDir(QFileInfo(programStore()).path()).removeRecursively();
}

void startProgram(QProcess &program, const QString &task, const QStringList &args,
                  const QString &workDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LD_PRELOAD", driverPreload());
    env.insert("TOVANA_DRIVER", task);
    program.setProcessEnvironment(env);
    // Only the error output is forwarded; standard output stays readable through `program`.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!workDir.isEmpty())
        program.setWorkingDirectory(workDir);
    program.start(TOVANA_EXECUTABLE, args);
}

QStringList reportedLines(QProcess &program, const QString &reportPath, int timeoutMs)
{
    if (!program.waitForFinished(timeoutMs)) {
        program.kill();
        // Waits for the killed child, so the QProcess is not destroyed while it still runs.
        program.waitForFinished();
        return {"(the program did not end)"};
    }
    QFile report(reportPath);
    if (!report.open(QIODevice::ReadOnly))
        return {"(no report)"};
    // "Done\ta.mkv\nstatus bar: x\n" gives two lines; the empty part after the last newline is
    // dropped.
    return QString::fromUtf8(report.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace tovana::test
