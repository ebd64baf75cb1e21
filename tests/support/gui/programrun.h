#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The built program started from outside with the window driver preloaded (Linux; see
// tests/support/driver/windowdriver.cpp).
namespace tovana::test {

// The driver to preload; empty where there is none.
QString driverPreload();

// Where the program (named "Tovana") keeps its queue in this sandbox.
QString programStore();

// Before each start of a case: cleared settings, no update check at start and no kept queue, so
// the program starts as a new user's.
void resetProgramState();

// Starts the program with the driver doing `task`; its errors go to the test's.
void startProgram(QProcess &program, const QString &task, const QStringList &args = {},
                  const QString &workDir = {});

// Runs the program with the driver doing `task` (a report into `reportPath`) and returns the
// report's lines; a line in brackets says what went wrong instead.
QStringList reportedLines(QProcess &program, const QString &reportPath, int timeoutMs = 30000);

} // namespace tovana::test
