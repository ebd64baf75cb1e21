#pragma once

#include <QObject>
#include <QString>

class QProcess;
class QTimer;

namespace tovana {

// Whether ffmpeg (or another tool, such as ffprobe) runs here: "-version" must end with exit code
// 0 within the deadline. Asks in the background and reports once.
class ToolCheck : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 5000;

    // An empty `program` is ffmpeg.
    explicit ToolCheck(QObject *parent = nullptr, int timeoutMs = defaultTimeoutMs,
                       const QString &program = {});
    ~ToolCheck() override;

    void start();

signals:
    void finished(bool available);

private:
    void settle(bool available);

    int timeoutMs;
    QString program;
    QProcess *process = nullptr;
    QTimer *deadline = nullptr;
    bool settled = false;
};

} // namespace tovana
