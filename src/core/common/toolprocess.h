#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class QTimer;

// The one way this program runs a child process (ffmpeg, ffprobe): every child ends with the
// program, runs at the priority its owner chose, may have a deadline, has its output bounded and
// is killed with a bounded wait.
namespace tovana {

enum class ToolPriority {
    Normal,
    Lowest, // takes only the time the conversions leave over (previews)
};

// How a run ended.
enum class ToolEnd {
    Exited,      // on its own; see the exit code
    Crashed,     // by a signal, or killed through kill()
    NotStarted,  // the program could not be started
    TimedOut,    // the deadline passed; it was killed
    TooMuchData, // standard output passed the cap; it was killed
};

class ToolProcess : public QObject {
    Q_OBJECT

public:
    enum class Output {
        Collect, // standard output kept (up to the cap), the log's tail kept
        Stream,  // standard output handed on as it arrives, the log's tail kept
        Discard, // both go nowhere
    };

    // How long kill() and the deadline wait for the process to go.
    static constexpr int killWaitMs = 3000;
    static constexpr qint64 defaultOutputCap = 16 * 1024 * 1024;
    static constexpr qsizetype defaultLogTailBytes = 24000;

    explicit ToolProcess(QObject *parent = nullptr);
    // Ends a process still running, without reporting it.
    ~ToolProcess() override;

    // Set before start().
    void setWorkingDirectory(const QString &dir) { workDir = dir; }
    void setPriority(ToolPriority value) { priority = value; }
    void setDeadline(int ms) { deadlineMs = ms; } // 0: none
    void setOutput(Output mode) { outputMode = mode; }
    void setOutputCap(qint64 bytes) { outputCap = bytes; }
    // The log comes on standard output, in order with it.
    void setMergedChannels(bool merged) { mergeChannels = merged; }
    void setLogTailBytes(qsizetype bytes) { logTailBytes = bytes; }

    // `finished` follows once, always from the event loop when the program cannot start.
    void start(const QString &program, const QStringList &args,
               QIODevice::OpenMode mode = QIODevice::ReadOnly);
    // Ends the process and waits a little for it; its end is reported (Crashed).
    void kill();
    // Ends the process as kill() does; nothing more is reported.
    void discard();
    // Stops the process where it stands and lets it go on (SIGSTOP/SIGCONT; on Windows the
    // whole process is suspended and resumed). False when it could not be reached. The deadline
    // waits while the process stands still.
    bool suspend();
    bool resume();

    // Writes to the process's standard input (started with QIODevice::ReadWrite); false when
    // it could not take the bytes.
    bool write(const QByteArray &bytes);

    bool isRunning() const;
    QString program() const { return programPath; }
    QString errorString() const;
    const QByteArray &output() const { return collected; }
    const QByteArray &logTail() const { return tail; }

signals:
    // Output::Stream: each piece of standard output as it arrives.
    void outputArrived(const QByteArray &bytes);
    // Each piece of the log as it arrives (also kept in the tail).
    void logArrived(const QByteArray &bytes);
    void finished(tovana::ToolEnd end, int exitCode);

private:
    void readOutput();
    void readLog();
    void endWith(ToolEnd end);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void report(ToolEnd end, int exitCode);

    QProcess *process = nullptr;
    QTimer *deadline = nullptr;
    QString programPath;
    QString workDir;
    ToolPriority priority = ToolPriority::Normal;
    int deadlineMs = 0;
    int deadlineLeftMs = -1; // while suspended: what the deadline had left
    Output outputMode = Output::Collect;
    qint64 outputCap = defaultOutputCap;
    bool mergeChannels = false;
    qsizetype logTailBytes = defaultLogTailBytes;
    QByteArray collected;
    QByteArray tail;
    bool ending = false; // a deadline or the cap decided the end
    ToolEnd endReason = ToolEnd::Crashed;
    bool reported = false;
};

} // namespace tovana
