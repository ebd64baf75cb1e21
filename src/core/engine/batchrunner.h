#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;
class QTimer;

namespace tovana {

// One file's conversion, fixed when the batch starts.
struct EncodeJob {
    int row = 0;         // queue row at batch start; only echoed back in the signals
    QString name;        // input file name without folder, for display
    QString input;       // full path of the input
    QString output;      // full path of the output
    QString workDir;     // ffmpeg's working directory; empty: the program's own
    QStringList args;    // complete ffmpeg argument list
    double duration = 0; // seconds of what is encoded; 0 when unknown
};

// Runs a batch of jobs through ffmpeg one after another and reports progress, results and preview
// frames. Knows nothing of the window.
class Encoder : public QObject {
    Q_OBJECT

public:
    explicit Encoder(QObject *parent);
    ~Encoder() override;

    // Runs the jobs; the first fileStarted is emitted before this returns. Called once.
    void start(const QList<EncodeJob> &jobs);

public slots:
    void cancel();

signals:
    void fileStarted(int index1, int total, QString name, int row);
    void fileProgress(int row, int pct, QString speed, QString eta);
    void overallProgress(int pct);
    void fileFinished(int row, bool ok, QString errorLog);
    void allFinished(bool ok);
    void preview(QImage src, QImage enc);

private:
    void startNext();
    void readProgress();
    void collectStderr();
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcessError(QProcess *failed, QProcess::ProcessError error);
    void finishCurrent(bool ok, const QString &errorLog);
    void reportProgress();

    // Frame grabs (preview.cpp)
    void capturePreview();
    void onPreviewFinished(const QString &path);

    QList<EncodeJob> jobs;
    int current = -1;
    QProcess *process = nullptr;
    QProcess *previewProcess = nullptr;
    QTimer *previewTimer = nullptr;
    QByteArray stdoutBuffer;
    QByteArray stderrTail;
    double positionSec = 0;
    QString lastSpeed;
    bool canceled = false;
    bool anyFailed = false;
    // Owner-only folder for the frame files, so nobody can plant links where ffmpeg writes them.
    std::unique_ptr<QTemporaryDir> previewDir;
};

// Bytes of the log tail kept for a failed file.
inline constexpr int logTailBytes = 24000;

// ffmpeg's log text: UTF-8, except the local 8-bit code page on Windows.
QString decodeLog(const QByteArray &bytes);

} // namespace tovana
