/*
 * Finds settings that would stop every file of a batch, and lists the folders the inputs lie in.
 * The two checks return a message for the user, or an empty string when there is nothing to
 * report.
 */
#include "core/cli/startchecks.h"

#include "core/engine/progress.h"

#include <QFileInfo>
#include <QSet>

namespace tovana {

// An empty time stays without a value and means no limit on that side, so the order is compared
// only when both are given. The comparison is in seconds, not text: start "90" and end "1:30.5"
// pass as 90 < 90.5.
QString trimProblem(const ConversionSettings &settings)
{
    if (settings.trim != TrimMode::Segment)
        return {};
    std::optional<double> times[2];
    const QString texts[2] = {settings.trimStart.trimmed(), settings.trimEnd.trimmed()};
    const char *names[2] = {"시작", "끝"};
    for (int i = 0; i < 2; ++i) {
        if (texts[i].isEmpty())
            continue;
        times[i] = parseFfmpegTime(texts[i]);
        // The missing value is tested first because the later tests read it.
        const QString problem = !times[i] ? QStringLiteral("ffmpeg의 시간 형식이 아닙니다")
                                : *times[i] < 0 ? QStringLiteral("0보다 앞설 수 없습니다")
                                : *times[i] >= maxFfmpegSeconds
                                    ? QStringLiteral("ffmpeg가 다룰 수 있는 시간을 넘습니다")
                                    : QString();
        if (!problem.isEmpty())
            return QStringLiteral("자르기 %1 시간 '%2': %3 (예: 00:01:30, 90, 1:30.5)")
                .arg(QString::fromUtf8(names[i]), texts[i], problem);
    }
    if (times[0] && times[1] && *times[1] <= *times[0])
        return QStringLiteral("자르기 끝 시간 '%1'이(가) 시작 시간 '%2'보다 앞서거나 같습니다")
            .arg(texts[1], texts[0]);
    return {};
}

QString burnedSubtitleProblem(const ConversionSettings &settings)
{
    if (!settings.subBurn || settings.subPath.trimmed().isEmpty())
        return {};
    // The path is tried as given and then trimmed, so a file whose name really ends in a space is
    // found too.
    if (QFileInfo(settings.subPath).isFile() || QFileInfo(settings.subPath.trimmed()).isFile())
        return {};
    return QStringLiteral("입힐 자막 파일이 없습니다: %1").arg(settings.subPath.trimmed());
}

QStringList sourceFolders(const QStringList &inputs)
{
    QStringList folders;
    QSet<QString> seen;
    for (const QString &input : inputs) {
        // Folders are compared as text without resolving links, so one folder reached through two
        // links is listed twice.
        const QString folder = QFileInfo(input).absolutePath();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    }
    return folders;
}

} // namespace tovana
