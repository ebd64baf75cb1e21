/*
 * Plans short ffmpeg runs on a source, runs them and folds their findings back into the SourceFile
 * before its encode. analysisRuns lists the runs, SourceAnalyzer starts one process for each, and
 * withAnalysis turns the collected text into a crop area and a subtitle script resolution. Runs
 * and outputs are matched by index alone, so both lists must keep the same order and the output
 * slots are sized before a process starts. The parsing functions hold no state and can be used
 * without the analyzer.
 */
#include "core/engine/sourceanalysis.h"

#include "core/command/ffmpegargs.h"
#include "core/common/toolprocess.h"
#include "core/settings/compat.h"
#include "core/subtitles/subtitlestyle.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace tovana {

namespace {

bool isAssCodec(const QString &codec)
{
    return codec == QLatin1String("ass") || codec == QLatin1String("ssa");
}

// Cropping and burning are filters, which need decoded frames, so audio output and copied video
// call for no look at the source.
bool reencodesVideo(const ConversionSettings &s, const SourceFile &source)
{
    return outputKind(s, source) != OutputKind::Audio && !copiesVideo(s, source);
}

// With a stream copy limited to zero seconds, ffmpeg writes the ASS header without the dialogue
// lines, so even a long subtitle gives a short output.
QStringList headerArgs(const QString &input, int subtitleStream)
{
    return {"-hide_banner", "-nostdin", "-v",   "error",
            "-i",           input,      "-map", QStringLiteral("0:s:%1").arg(subtitleStream),
            "-c",           "copy",     "-t",   "0",
            "-f",           "ass",      "-"};
}

} // namespace

QList<AnalysisRun> analysisRuns(const ConversionSettings &settings, const RowSubtitle &row,
                                const SourceFile &source)
{
    const ConversionSettings s = compatibleSettings(settings);
    QList<AnalysisRun> runs;
    if (!reencodesVideo(s, source))
        return runs;
    const bool hasPicture = source.media && source.media->hasVideo;
    if (s.fltCrop && hasPicture) {
        // Samples sit at equal steps inside the file: with 3 samples, a duration of 100 s gives
        // 25, 50 and 75 s.
        const double duration = source.media->duration;
        for (int i = 1; i <= cropSamples; ++i) {
            // Away from the start, which often fades in from black.
            const double at = duration > 0 ? duration * i / (cropSamples + 1) : 0.0;
            runs.append({AnalysisRun::CropSample,
                         {"-hide_banner", "-nostdin", "-ss", QString::number(at, 'f', 3), "-i",
                          source.path, "-frames:v", "5", "-vf",
                          "cropdetect=limit=0.09:round=2:reset=0", "-an", "-sn", "-f", "null", "-"},
                         {}});
            // Without a duration every sample would land at 0, so one is enough.
            if (duration <= 0)
                break;
        }
    }
    // GIF output has its subtitles burned even when the setting says Embedded, so it needs the
    // header too.
    const bool burns =
        s.subEmbed != SubtitleEmbed::Embedded || outputKind(s, source) == OutputKind::Gif;
    if (!burns)
        return runs;
    // A chosen track takes precedence: the function returns here whether or not that track is ASS,
    // and the subtitle file is not looked at.
    if (row.track && *row.track >= 0) {
        const bool ass = source.media && *row.track < source.media->subtitles.size() &&
                         isAssCodec(source.media->subtitles.at(*row.track).codec);
        if (ass)
            runs.append({AnalysisRun::SubtitleHeader, headerArgs(source.path, *row.track), {}});
        return runs;
    }
    const QString sideCar = subtitleFilePath(s.subPath, row);
    const QString ext = QFileInfo(sideCar).suffix().toLower();
    if (s.subBurn && (ext == QLatin1String("ass") || ext == QLatin1String("ssa")))
        runs.append({AnalysisRun::SubtitleHeader, headerArgs(sideCar, 0), {}});
    return runs;
}

std::optional<CropArea> parseCropDetect(const QString &log)
{
    static const QRegularExpression crop(
        QStringLiteral("crop=(-?\\d+):(-?\\d+):(-?\\d+):(-?\\d+)"));
    // cropdetect runs with reset=0, so its area only grows from frame to frame and the last report
    // covers all the frames before it.
    std::optional<CropArea> last;
    for (auto it = crop.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        last = CropArea{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                        m.captured(4).toInt()};
    }
    return last;
}

// Takes the union of the samples by their edges. For 1920x800 at (0,140) and 1900x780 at (10,150)
// the edges are left 0, top 140, right 1920 and bottom 940, which gives 1920x800 at (0,140).
std::optional<CropArea> combinedCrop(const QList<CropArea> &samples, int width, int height)
{
    int left = INT_MAX, top = INT_MAX, right = 0, bottom = 0;
    for (const CropArea &a : samples) {
        if (a.width <= 0 || a.height <= 0 || a.x < 0 || a.y < 0)
            continue; // a black frame finds nothing
        left = std::min(left, a.x);
        top = std::min(top, a.y);
        right = std::max(right, a.x + a.width);
        bottom = std::max(bottom, a.y + a.height);
    }
    if (right <= left || bottom <= top)
        return std::nullopt;
    // Right and bottom are clipped only when both frame sides are known.
    if (width > 0 && height > 0) {
        right = std::min(right, width);
        bottom = std::min(bottom, height);
    }
    // Even sides, for every encoder and 4:2:0.
    const CropArea area{(right - left) & ~1, (bottom - top) & ~1, left, top};
    // Clipping or rounding down can leave nothing: a width of 1 becomes 0.
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;
    // The frame is rounded down to even as well, otherwise a 1921 pixel wide frame would seem to
    // need a crop to 1920.
    if (area.x == 0 && area.y == 0 && area.width >= (width & ~1) && area.height >= (height & ~1))
        return std::nullopt;
    return area;
}

SourceFile withAnalysis(SourceFile source, const QList<AnalysisRun> &runs,
                        const QList<QByteArray> &outputs)
{
    QList<CropArea> samples;
    // Stops at the shorter list. An empty output, as a run that timed out leaves, matches nothing
    // and adds nothing, and a FirstPass run is passed over.
    for (int i = 0; i < runs.size() && i < outputs.size(); ++i) {
        const QString text = QString::fromUtf8(outputs.at(i));
        if (runs.at(i).kind == AnalysisRun::CropSample) {
            if (const std::optional<CropArea> area = parseCropDetect(text))
                samples << *area;
        } else if (runs.at(i).kind == AnalysisRun::SubtitleHeader &&
                   text.contains(QLatin1String("[Script Info]"))) {
            source.subtitleScript = parseScriptResolution(text);
        }
    }
    if (!samples.isEmpty() && source.media) {
        // ffmpeg turns the picture upright before its filters, so cropdetect measured the rotated
        // frame; for 90 and 270 degrees the stored width and height have to change places.
        const VideoStreamInfo &v = source.media->video;
        const bool sideways = v.rotation == 90 || v.rotation == 270;
        source.crop =
            combinedCrop(samples, sideways ? v.height : v.width, sideways ? v.width : v.height);
    }
    return source;
}

SourceAnalyzer::SourceAnalyzer(QObject *parent, int timeoutMs, const Tools &tools)
    : QObject(parent), timeoutMs(timeoutMs), ffmpeg(tools.ffmpeg)
{
}

// All the lists and the open count are set before the first process starts, because settle uses
// them. With no runs, finished is emitted before this call returns, so connect to it first.
void SourceAnalyzer::start(const SourceFile &file, const QList<AnalysisRun> &list)
{
    source = file;
    runs = list;
    outputs = QList<QByteArray>(runs.size());
    processes = QList<ToolProcess *>(runs.size(), nullptr);
    open = int(runs.size());
    if (open == 0) {
        emit finished(source);
        return;
    }
    for (int i = 0; i < runs.size(); ++i) {
        auto *process = new ToolProcess(this);
        processes[i] = process;
        process->setDeadline(timeoutMs);
        // cropdetect reports on the log, a subtitle header comes on standard output.
        process->setMergedChannels(true);
        // A crashed run still hands over what it wrote, as a report may already be in it; after
        // any other end the output counts as empty.
        connect(process, &ToolProcess::finished, this, [this, i, process](ToolEnd end) {
            const bool ran = end == ToolEnd::Exited || end == ToolEnd::Crashed;
            settle(i, ran ? process->output() : QByteArray());
        });
        if (!runs.at(i).workDir.isEmpty())
            process->setWorkingDirectory(runs.at(i).workDir);
        process->start(ffmpeg, runs.at(i).args);
    }
}

// Closes one run and counts it off; the one that brings the count to zero emits the result.
// Clearing the slot first makes a second end of the same run harmless to the count.
void SourceAnalyzer::settle(int index, const QByteArray &output)
{
    ToolProcess *process = processes.value(index);
    if (!process)
        return; // already settled
    processes[index] = nullptr;
    process->discard();
    // This runs inside the process's own signal, so the object may only be deleted later.
    process->deleteLater();
    outputs[index] = output;
    if (--open == 0)
        emit finished(withAnalysis(source, runs, outputs));
}

} // namespace tovana
