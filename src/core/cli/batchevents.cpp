/*
 * Turns a plan into the files to report, a stall option into its two times, and results into
 * counts and an exit status. queuedFiles gathers the identity of every input before it writes a
 * note, because a note may depend on an input later in the plan.
 */
#include "core/cli/batchevents.h"

#include "core/engine/outputnames.h"
#include "core/engine/stallwatch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace tovana {

namespace {

// Why `file` got another name than <folder>/<input base name>.<extension>.
QString outputNote(const PlannedFile &file, const QSet<QString> &inputIds)
{
    const QString plain =
        plainOutputPath(file.input, QFileInfo(file.output).path(), outputExtension(file.settings));
    if (QDir::cleanPath(plain) == QDir::cleanPath(file.output))
        return {};
    // The input test comes first: a plain name that belongs to an input usually exists too and
    // would otherwise get the vaguer reason. What neither test explains is put down to another
    // output of the plan.
    const QString why =
        inputIds.contains(fileIdentity(plain)) ? QStringLiteral("입력 파일과 이름이 같음")
        : QFileInfo::exists(plain) ? QStringLiteral("같은 이름의 파일이 이미 있음")
                                   : QStringLiteral("다른 영상의 출력과 이름이 같음");
    return QStringLiteral("%1 대신 %2 (%3)")
        .arg(QFileInfo(plain).fileName(), QFileInfo(file.output).fileName(), why);
}

} // namespace

QList<QueuedFile> queuedFiles(const QList<PlannedFile> &plan)
{
    QSet<QString> inputIds;
    for (const PlannedFile &file : plan)
        inputIds.insert(fileIdentity(file.input));
    QList<QueuedFile> queued;
    for (const PlannedFile &file : plan)
        queued.append({file.id, file.input, file.output, file.skip, file.replaceExisting,
                       outputNote(file, inputIds)});
    return queued;
}

StallTimes stallTimes(std::optional<int> giveUpSeconds)
{
    if (!giveUpSeconds)
        return {defaultStallTimeoutMs, 0};
    const int giveUpMs = *giveUpSeconds * 1000;
    // Halving keeps the report ahead of giving up: 40 s gives 20000 and 40000 ms, while for long
    // times the default is the smaller value.
    return {std::min(defaultStallTimeoutMs, giveUpMs / 2), giveUpMs};
}

QString givenUpLine(int seconds)
{
    return QStringLiteral("응답 없음: %1초 동안 진행이 없어 멈췄습니다 (--stall-timeout)")
        .arg(seconds);
}

CliExit batchExit(const BatchCounts &counts)
{
    if (counts.interrupted)
        return CliExit::Interrupted;
    return counts.failed > 0 ? CliExit::SomeFailed : CliExit::Converted;
}

void count(BatchCounts &counts, FileResult result)
{
    switch (result) {
    case FileResult::Converted:
        ++counts.converted;
        break;
    case FileResult::Failed:
        ++counts.failed;
        break;
    case FileResult::Canceled:
        ++counts.canceled;
        break;
    case FileResult::Skipped:
        ++counts.skipped;
        break;
    }
}

} // namespace tovana
