/*
 * Renders preview frames one at a time with ffmpeg. A request is stored in next and asks
 * LatestRender for the turn; start writes the cue file and launches the process, and ended either
 * reports the result or goes straight on to the waiting request. Each start must be matched by one
 * turns.end(), on the path that launches nothing as well, or later requests would wait forever.
 */
#include "core/engine/subtitlepreview.h"

#include "core/command/subtitleframe.h"
#include "core/common/toolprocess.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

namespace tovana {

namespace {

// The last line ffmpeg wrote to its log, for the reason shown.
QString lastLogLine(const QByteArray &log)
{
    // Trimming first keeps a final newline from yielding an empty last line. An empty log gives an
    // empty text, which ended replaces with a general message.
    const QList<QByteArray> lines = log.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).trimmed();
}

} // namespace

bool LatestRender::ask()
{
    if (isRunning) {
        waiting = true;
        return false;
    }
    isRunning = true;
    return true;
}

// With a request waiting, the turn passes straight to it: isRunning stays true, so the caller
// starts it without asking again.
LatestRender::Ended LatestRender::end()
{
    const Ended ended{!waiting, waiting};
    isRunning = waiting;
    waiting = false;
    return ended;
}

SubtitleFrameRenderer::SubtitleFrameRenderer(QObject *parent, const Tools &tools)
    : QObject(parent), ffmpeg(tools.ffmpeg),
      folder(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tovana-XXXXXX"))
{
}

SubtitleFrameRenderer::~SubtitleFrameRenderer()
{
    // The running ffmpeg goes before the folder it reads from, and its end reaches nobody.
    if (process)
        process->discard();
}

// The request is stored before asking, since start takes it from next; one still waiting there is
// overwritten.
void SubtitleFrameRenderer::request(const SubtitleFrameRequest &request)
{
    next = request;
    if (turns.ask())
        start();
}

void SubtitleFrameRenderer::start()
{
    // Emptying next leaves room for a request that arrives during this render.
    const SubtitleFrameRequest request = *next;
    next.reset();
    const QString subtitle = folder->isValid() ? folder->filePath(QStringLiteral("line.srt")) : "";
    QSaveFile file(subtitle);
    // commit puts the file in place only after a complete write, so ffmpeg cannot read half a cue.
    const bool written = !subtitle.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.write(oneCueSubtitle(request.line)) >= 0 && file.commit();
    const double at =
        subtitleFrameMoment(request.source.media ? request.source.media->duration : 0);
    const FfmpegCommand command =
        subtitleFrameCommand(request.settings, request.source, subtitle, at, request.fit);
    if (!written || command.args.isEmpty()) {
        // Nothing runs: the turn ends at once, and a newer request already waiting starts.
        if (turns.end().startNext)
            start();
        else
            emit failed(written ? QStringLiteral("이 설정으로는 자막을 입힐 화면이 없습니다.")
                                : QStringLiteral("임시 자막 파일을 쓸 수 없습니다."));
        return;
    }
    process = new ToolProcess(this);
    process->setWorkingDirectory(command.workDir);
    process->setDeadline(deadlineMs);
    connect(process, &ToolProcess::finished, this, &SubtitleFrameRenderer::ended);
    process->start(ffmpeg, command.args);
}

void SubtitleFrameRenderer::ended(ToolEnd end, int exitCode)
{
    // Output and log are read before the process is let go, and the pointer is cleared before
    // start can set a new one.
    const QByteArray png = process->output();
    const QString log = lastLogLine(process->logTail());
    process->deleteLater();
    process = nullptr;
    const LatestRender::Ended turn = turns.end();
    if (turn.startNext) {
        start(); // this result is stale
        return;
    }
    // Exit code 0 without any image bytes still counts as a failure.
    if (end == ToolEnd::Exited && exitCode == 0 && !png.isEmpty())
        emit rendered(png);
    else if (end == ToolEnd::NotStarted)
        emit failed(QStringLiteral("ffmpeg를 실행할 수 없습니다."));
    else if (end == ToolEnd::TimedOut)
        emit failed(QStringLiteral("ffmpeg가 제때 끝나지 않았습니다."));
    else
        emit failed(log.isEmpty() ? QStringLiteral("ffmpeg가 화면을 만들지 못했습니다.") : log);
}

} // namespace tovana
