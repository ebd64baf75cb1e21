/*
 * Keeps the window's record of ended encodes, oldest first, from one run to the next. Entries read
 * from the JSON file go in front of those already recorded, each ended file is appended, and the
 * list is bounded after either step. Saving writes the whole list again.
 */
#include "gui/window/mainwindow.h"

#include "core/cli/shellquote.h"
#include "core/engine/batchsession.h"
#include "gui/batch/activitylogdialog.h"
#include "gui/batch/batchcontroller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tovana {

// A missing, unreadable or oversized file gives an empty list, with no sign of which it was.
QList<ActivityEntry> MainWindow::readActivity(const QString &path)
{
    QFile file(path);
    // Bounded when written; a file grown beyond reason by hand is not read.
    if (file.size() < 256 * 1024 * 1024 && file.open(QIODevice::ReadOnly))
        return activityFromJson(file.readAll());
    return {};
}

void MainWindow::restoreActivity(QList<ActivityEntry> stored)
{
    // Anything recorded meanwhile is newer than what was kept.
    activity = std::move(stored) + activity;
    // Two lists that each keep within the bound can exceed it once joined.
    boundActivity(&activity);
}

void MainWindow::recordActivity(bool ok, const EncodeJob &job, const QString &ffmpegOutput)
{
    QString command = shellWords(QStringList{tools.ffmpeg} + job.args);
    // Both values go into one arg() call, so a "%2" inside the folder name is not taken for a
    // placeholder.
    if (!job.workDir.isEmpty())
        command = QStringLiteral("cd %1 && %2").arg(shellQuote(job.workDir), command);
    // Success is tested first: a file that completed is recorded as such even if the batch was
    // cancelled.
    const QString outcome = ok                               ? QStringLiteral("완료")
                            : batch->session()->isCanceled() ? QStringLiteral("취소됨")
                                                             : QStringLiteral("실패");
    const QFileInfo written(job.output);
    // A size of -1 marks an entry without a usable output, as opposed to an empty file of 0 bytes.
    activity.append({QDateTime::currentDateTimeUtc(), job.input, job.output, command, outcome,
                     ok && written.exists() ? written.size() : -1, ffmpegOutput});
    boundActivity(&activity);
}

void MainWindow::saveActivity()
{
    const QString path = activityLogPath();
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile replaces the old log only on commit(), so a failed write leaves the previous one
    // in place.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(activityJson(activity)) >= 0)
        file.commit();
}

void MainWindow::showActivity(const QString &input)
{
    finishStartup();
    ActivityLogDialog dialog(this);
    dialog.setEntries(activity);
    if (!input.isEmpty())
        dialog.showFile(input);
    dialog.exec();
}

} // namespace tovana
