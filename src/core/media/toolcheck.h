#pragma once

#include "core/media/tools.h"

#include <QObject>

namespace tovana {

class ToolProcess;

// Whether ffmpeg runs here: "-version" must end with exit code 0 within the deadline. Asks in the
// background and reports once.
class ToolCheck : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 5000;

    explicit ToolCheck(QObject *parent = nullptr, int timeoutMs = defaultTimeoutMs,
                       const Tools &tools = Tools::located());

    void start();

signals:
    void finished(bool available);

private:
    int timeoutMs;
    QString ffmpeg;
    ToolProcess *process = nullptr;
};

} // namespace tovana
