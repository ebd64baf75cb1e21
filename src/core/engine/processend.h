#pragma once

#include <QByteArrayView>
#include <QProcess>
#include <QString>

// How a failed ffmpeg ended, as the last line of its log: the log itself seldom says that the
// process was killed, or which code it ended with.
namespace tovana {

// Whether ffmpeg's log says it could not finish writing the output. ffmpeg still exits with 0
// when the disk fills while it writes the trailer (the index of an .mp4), so its word is taken.
bool reportsUnfinishedOutput(QByteArrayView log);

// The longest text reportsUnfinishedOutput looks for, to look again across two reads.
qsizetype unfinishedOutputMarkLength();

// "SIGKILL" for 9 and the like; empty for a number this system has no name for.
QString signalName(int signal);

// "ffmpeg가 신호 9(SIGKILL)로 종료되었습니다", "ffmpeg가 종료 코드 1로 끝났습니다", or the cancel's
// own line when the user's cancel ended it. On Unix the code of a crash is the signal's number.
QString ffmpegEndLine(QProcess::ExitStatus status, int exitCode, bool canceled);

// The end line of a file whose ffmpeg exited with 0 but did not finish its output.
QString unfinishedOutputLine();

// The log with the end line after its last line.
QString withEndLine(const QString &log, const QString &endLine);

} // namespace tovana
