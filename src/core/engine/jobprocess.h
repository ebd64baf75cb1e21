#pragma once

#include "core/common/toolprocess.h"
#include "core/engine/afterencode.h"
#include "core/engine/encodejob.h"
#include "core/engine/progress.h"
#include "core/engine/stallwatch.h"
#include "core/media/tools.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

namespace tovana {

class OutputChecker;

// Bytes of the log tail kept for a failed file.
inline constexpr int logTailBytes = int(ToolProcess::defaultLogTailBytes);

// ffmpeg's log text: UTF-8, except the local 8-bit code page on Windows.
QString decodeLog(const QByteArray &bytes);

// One running ffmpeg: its progress lines parsed as they arrive, the tail of its log kept, a
// file whose position stops moving for `stallTimeoutMs` (a cue cut: that sends no progress block
// for so long) reported stalled. A failed file's log ends with a line saying how ffmpeg ended. A
// partial output is checked (OutputChecker) before it takes its name; ffmpeg has ended then
// (`encoded`), and pause, resume and kill reach the check.
class JobProcess : public QObject {
    Q_OBJECT

public:
    JobProcess(const EncodeJob &job, QObject *parent, int stallTimeoutMs = defaultStallTimeoutMs,
               const Tools &tools = Tools::located());
    ~JobProcess() override;

    // Runs the job's cue cut first when it has one, then the encode.
    void start();
    // Kills ffmpeg (the user's cancel) and waits a little for its end, which is then reported as
    // a failure. A paused ffmpeg is killed as it stands: nothing has to let it go on first.
    void kill();
    // Stops ffmpeg where it stands and lets it go on; false when it is not running (or already
    // in that state). The time in between counts in neither the speed nor the remaining time,
    // and a paused ffmpeg is not waiting for anything: it sends nothing until resumed.
    bool pause();
    bool resume();
    bool isPaused() const { return paused; }
    // ffmpeg ended well and the written file is being looked at.
    bool isChecking() const { return checker != nullptr; }

    const EncodeJob &job() const { return encodeJob; }
    // What became of a successful encode (see afterEncode); only a kept one took its name.
    const AfterEncode &outcome() const { return settled; }
    // What ffmpeg wrote to its error output, as far as the log tail keeps it.
    QString logText() const { return process ? decodeLog(process->logTail()) : QString(); }
    double position() const { return positionSec; }

signals:
    void progress(int percent, const QString &speed, const QString &eta);
    // No step for the stall time (true), or moving again (false); the process keeps running.
    void stalled(bool stalled);
    // ffmpeg wrote the whole file; its check begins, and `finished` comes after it.
    void encoded();
    // Once, after the process ended or could not start (and after the check).
    void finished(bool ok, const QString &errorLog);

private:
    void launch(const QStringList &args);
    void removeCueFile();
    void readProgress(const QByteArray &bytes);
    void scanLog(const QByteArray &bytes);
    void onFinished(ToolEnd end, int exitCode);
    void checkOutput();
    void finish(bool ok, const QString &log);

    EncodeJob encodeJob;
    Tools tools;
    ToolProcess *process = nullptr;
    OutputChecker *checker = nullptr; // while the written file is looked at
    StallWatch *stallWatch;
    ProgressReader progressReader;
    ProgressReader cutProgress; // the cue cut's blocks, which only keep the watch going
    QByteArray markWindow;      // the log's last bytes, for a mark split over two reads
    double positionSec = 0;
    QString lastSpeed;    // as ffmpeg sent it
    bool cutting = false; // the cue cut runs, the encode comes after it
    bool canceled = false;
    bool outputUnfinished = false; // ffmpeg said so, whatever its exit code
    AfterEncode settled;
    bool done = false;
    bool paused = false;
    QElapsedTimer pauseClock;
    double pausedSec = 0; // ended pauses
};

} // namespace tovana
