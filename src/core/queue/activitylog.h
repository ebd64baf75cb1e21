#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tovana {

// One file's run as "작업 기록" keeps it: the exact command, what ffmpeg wrote (its log tail), how
// it ended and the size of what it wrote.
struct ActivityEntry {
    QDateTime ended;
    QString input;
    QString output;
    QString command;        // the program and its arguments as a shell line, run where it ran
    QString outcome;        // "완료", "실패", "취소됨"
    qint64 outputSize = -1; // -1: nothing written
    QString ffmpegOutput;
};

// The entries to keep: the newest `maxEntries`, each output cut to its last `maxOutputChars`.
inline constexpr int maxActivityEntries = 500;
inline constexpr int maxActivityOutputChars = 24000;
void boundActivity(QList<ActivityEntry> *entries);

// The stored form (JSON), and reading it back; what does not read is left out.
QByteArray activityJson(const QList<ActivityEntry> &entries);
QList<ActivityEntry> activityFromJson(const QByteArray &json);

// An entry as the text the user reads and copies.
QString activityText(const ActivityEntry &entry);

// The file kept beside the stored queue.
QString activityLogPath();

} // namespace tovana
