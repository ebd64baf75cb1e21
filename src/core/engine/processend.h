#pragma once

#include <QProcess>
#include <QString>

// How a failed ffmpeg ended, as the last line of its log: the log itself seldom says that the
// process was killed, or which code it ended with.
namespace tovana {

// "SIGKILL" for 9 and the like; empty for a number this system has no name for.
QString signalName(int signal);

// "ffmpeg가 신호 9(SIGKILL)로 종료되었습니다", "ffmpeg가 종료 코드 1로 끝났습니다", or the cancel's
// own line when the user's cancel ended it. On Unix the code of a crash is the signal's number.
QString ffmpegEndLine(QProcess::ExitStatus status, int exitCode, bool canceled);

// The log with the end line after its last line.
QString withEndLine(const QString &log, const QString &endLine);

} // namespace tovana
