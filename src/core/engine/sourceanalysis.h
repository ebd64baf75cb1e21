#pragma once

#include "core/media/tools.h"
#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

// A short look at a source before it is encoded, when its settings need one: where the picture
// sits inside black borders (cropdetect on a few frames spread over the file), and the script
// resolution of an ASS subtitle that is to be burned (from its header).
namespace tovana {

class ToolProcess;

struct AnalysisRun {
    enum Kind { CropSample, SubtitleHeader, FirstPass }; // a first pass writes its own log file
    Kind kind = CropSample;
    QStringList args; // ffmpeg's arguments
    QString workDir;  // where it runs (a first pass reads subtitles as its encode does)
};

inline constexpr int cropSamples = 3;
inline constexpr int analysisTimeoutMs = 20000;

// The runs a file needs; none when its settings need no look.
QList<AnalysisRun> analysisRuns(const ConversionSettings &settings, const RowSubtitle &row,
                                const SourceFile &source);

// The last area cropdetect reported in its log, if any.
std::optional<CropArea> parseCropDetect(const QString &log);

// The area that holds the picture in every sample (dark frames find a smaller one, so the
// largest wins); none when that is the whole `width` x `height` frame or no sample found any.
std::optional<CropArea> combinedCrop(const QList<CropArea> &samples, int width, int height);

// `source` with what the runs wrote (standard output and error of each, in order).
SourceFile withAnalysis(SourceFile source, const QList<AnalysisRun> &runs,
                        const QList<QByteArray> &outputs);

// Runs the look of one file in the background, its runs side by side; a run that takes longer
// than the deadline is given up, and the file then converts without what it would have found.
class SourceAnalyzer : public QObject {
    Q_OBJECT

public:
    explicit SourceAnalyzer(QObject *parent = nullptr, int timeoutMs = analysisTimeoutMs,
                            const Tools &tools = Tools::located());

    void start(const SourceFile &source, const QList<AnalysisRun> &runs);

signals:
    void finished(const tovana::SourceFile &source);

private:
    void settle(int index, const QByteArray &output);

    int timeoutMs;
    QString ffmpeg;
    SourceFile source;
    QList<AnalysisRun> runs;
    QList<QByteArray> outputs;
    QList<ToolProcess *> processes;
    int open = 0;
};

} // namespace tovana
