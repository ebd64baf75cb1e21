#pragma once

#include "core/media/tools.h"
#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace tovana {

class ToolProcess;
enum class ToolEnd;

// Which render runs and which result counts: at most one runs, a newer request replaces the one
// waiting, and a result is shown only when nothing newer was asked for meanwhile.
class LatestRender {
public:
    // True: start it now. False: it waits for the running one (taking the place of any waiting).
    bool ask();
    struct Ended {
        bool show = false;      // the result is of the newest request
        bool startNext = false; // the waiting request starts now
    };
    Ended end();
    bool running() const { return isRunning; }

private:
    bool isRunning = false;
    bool waiting = false;
};

// Where the position dialog takes its picture from: a queued video and the subtitle file it
// burns (empty: the sample line), with the ffmpeg the window runs.
struct SubtitleFrameSource {
    SourceFile source;
    QString subtitleFile;
    Tools tools;
};

// What one preview frame shows.
struct SubtitleFrameRequest {
    ConversionSettings settings; // font, size, colour, outline and placement as chosen
    SourceFile source;           // probed, so the frame comes from a third of its length
    QString line;                // the text burned in
    QSize fit;                   // device pixels the picture is scaled to fit in
};

// Frames of a source with the subtitle burned in by ffmpeg's subtitles filter (the burn-in
// encode's filters), one at a time, the newest request winning. The one-cue subtitle file lives
// in a folder only this user can enter.
class SubtitleFrameRenderer : public QObject {
    Q_OBJECT

public:
    static constexpr int deadlineMs = 20000;

    explicit SubtitleFrameRenderer(QObject *parent, const Tools &tools = Tools::located());
    ~SubtitleFrameRenderer() override;

    void request(const SubtitleFrameRequest &request);

signals:
    // The frame of the newest request, as PNG bytes.
    void rendered(const QByteArray &png);
    // Why the newest request gave no frame.
    void failed(const QString &reason);

private:
    void start();
    void ended(ToolEnd end, int exitCode);

    QString ffmpeg;
    std::unique_ptr<QTemporaryDir> folder;
    ToolProcess *process = nullptr;
    LatestRender turns;
    std::optional<SubtitleFrameRequest> next; // the request to run when the running one ends
};

} // namespace tovana
