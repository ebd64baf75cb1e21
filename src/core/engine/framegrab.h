#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QTemporaryDir;
class QTimer;

namespace tovana {

// What the next preview frame is taken from: a running file at the position its encode reached.
struct GrabTarget {
    quint64 id = 0;
    int slot = 0; // the job's place in the batch; its frame file is named after it
    QString input;
    double position = 0;
};

// Preview frames beside a running batch: every 1.6 s one short ffmpeg run grabs a frame from the
// followed file, never two at once, into a folder only this user can enter.
class FrameGrabber : public QObject {
    Q_OBJECT

public:
    using Target = std::function<std::optional<GrabTarget>()>;

    explicit FrameGrabber(QObject *parent);
    ~FrameGrabber() override;

    void start(Target target);
    // No further grabs start; one still running delivers its frame.
    void stop();

signals:
    void frame(quint64 id, const QByteArray &jpeg);

private:
    void grab();

    Target target;
    QTimer *timer = nullptr;
    QProcess *process = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
};

} // namespace tovana
