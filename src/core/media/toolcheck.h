#pragma once

#include <QObject>

class QProcess;
class QTimer;

namespace tovana {

// Whether ffmpeg runs here: "-version" must end with exit code 0 within the deadline. Asks in the
// background and reports once.
class ToolCheck : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 5000;

    explicit ToolCheck(QObject *parent = nullptr, int timeoutMs = defaultTimeoutMs);
    ~ToolCheck() override;

    void start();

signals:
    void finished(bool available);

private:
    void settle(bool available);

    int timeoutMs;
    QProcess *process = nullptr;
    QTimer *deadline = nullptr;
    bool settled = false;
};

} // namespace tovana
