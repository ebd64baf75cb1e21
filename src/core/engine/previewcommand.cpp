#include "core/engine/previewcommand.h"

#include "core/engine/progress.h"

#include <QFileInfo>
#include <algorithm>

namespace tovana {

namespace {

// The preview frames' size: wide enough for the dialog's panes.
const QString previewScale = QStringLiteral("scale=480:-1");
// The filter graphs of a preview run on one thread.
const QStringList singleThreaded{QStringLiteral("-filter_threads"), QStringLiteral("1")};

// Output options of the job that make no sense for one frame: where in the source the output
// starts and ends (the seek replaces them), and the progress report.
bool dropsWithValue(const QString &option)
{
    return option == QLatin1String("-ss") || option == QLatin1String("-to") ||
           option == QLatin1String("-t") || option == QLatin1String("-progress");
}

} // namespace

PreviewCommand previewCommand(const EncodeJob &job, double positionSec, const QString &sourceJpeg,
                              const QString &encodedBase)
{
    const QStringList &args = job.args;
    const qsizetype inputAt = args.indexOf(QStringLiteral("-i"));
    PreviewCommand command;
    if (inputAt < 0 || inputAt + 1 >= args.size())
        return command;

    // Options before the input (decoding choices) stay; the job's "-y" is ours too, and one
    // frame is not read at any pace.
    QStringList input;
    for (qsizetype i = 0; i < inputAt; ++i) {
        const QString &option = args.at(i);
        if (option == QLatin1String("-readrate"))
            ++i;
        else if (option != QLatin1String("-y") && option != QLatin1String("-re"))
            input << option;
    }
    // Between the input and the output path: the job's output options.
    QStringList output;
    double start = 0;
    bool video = true;
    for (qsizetype i = inputAt + 2; i + 1 < args.size(); ++i) {
        const QString &option = args.at(i);
        if (dropsWithValue(option) && i + 2 < args.size()) {
            if (option == QLatin1String("-ss"))
                start = parseFfmpegTime(args.at(i + 1)).value_or(0);
            ++i;
            continue;
        }
        if (option == QLatin1String("-nostats"))
            continue;
        if (option == QLatin1String("-vn"))
            video = false;
        if (option == QLatin1String("-c:v") && i + 2 < args.size() &&
            args.at(i + 1) == QLatin1String("copy"))
            command.copiesVideo = true;
        output << option;
    }

    const QString seek = QString::number(std::max(0.0, start + positionSec), 'f', 3);
    // Kept timestamps (from zero, as the job's are) put burned subtitles at that moment. One
    // decoding thread and one filter thread: the frames from the last key frame on are decoded in
    // turn anyway, and each thread more costs more to start and feed than it saves on a picture
    // or two (a third less processor time on a long 1080p group of pictures).
    command.args = QStringList{"-y", "-nostdin"} + singleThreaded + input +
                   QStringList{"-v", "error",   "-threads",       "1",  "-ss",
                               seek, "-copyts", "-start_at_zero", "-i", args.at(inputAt + 1)} +
                   QStringList{"-frames:v", "1",   "-vf", previewScale, "-q:v",
                               "4",         "-an", "-sn", "-dn",        sourceJpeg};
    if (video && !command.copiesVideo) {
        command.encodedFile = encodedBase + QLatin1Char('.') + QFileInfo(job.output).suffix();
        command.args += output;
        // One frame gains nothing from threads, and starting them costs more than it encodes.
        command.args += QStringList{"-threads", "1",         "-an", "-sn",
                                    "-dn",      "-frames:v", "1",   command.encodedFile};
    }
    return command;
}

QStringList decodedFrameArgs(const QString &encodedFile, const QString &png)
{
    return QStringList{"-y", "-nostdin"} + singleThreaded +
           QStringList{"-v", "error", "-threads",   "1",    "-i",  encodedFile, "-frames:v",
                       "1",  "-vf",   previewScale, "-c:v", "png", png};
}

} // namespace tovana
