#include "core/command/subtitleframe.h"

#include <algorithm>

namespace tovana {

QByteArray oneCueSubtitle(const QString &line)
{
    return "1\n00:00:00,000 --> 99:00:00,000\n" + line.toUtf8() + "\n\n";
}

double subtitleFrameMoment(double durationSec)
{
    return durationSec > 0 ? std::min(durationSec / 3, 60.0) : 0;
}

FfmpegCommand subtitleFrameCommand(const ConversionSettings &settings, const SourceFile &source,
                                   const QString &subtitleFile, double atSec, const QSize &fit)
{
    // The encode's own filters for this subtitle: burned from the side-car, over the whole source
    // (the seek picks the moment), with a picture encoded rather than copied.
    ConversionSettings s = settings;
    s.subBurn = true;
    s.subEmbed = SubtitleEmbed::Off;
    s.subPath = subtitleFile;
    s.trim = TrimMode::Whole;
    if (s.vcodec == VideoCodec::Copy)
        s.vcodec = VideoCodec::H264;
    // The one-cue file is text, laid out as text is, whatever the row's own subtitle was.
    SourceFile picture = source;
    picture.subtitleScript.reset();
    const FfmpegCommand encode =
        buildFfmpegCommand(s, RowSubtitle(), picture, QStringLiteral("frame.mkv"));
    const QStringList &args = encode.args;
    const qsizetype inputAt = args.indexOf(QStringLiteral("-i"));
    const qsizetype filtersAt = args.indexOf(QStringLiteral("-vf"));
    FfmpegCommand frame;
    if (inputAt < 0 || filtersAt < 0 || filtersAt + 1 >= args.size() ||
        !args.at(filtersAt + 1).contains(QLatin1String("subtitles=")))
        return frame;
    frame.workDir = encode.workDir;
    frame.subtitleFile = encode.subtitleFile;
    frame.args << QStringLiteral("-nostdin");
    for (qsizetype i = 0; i < inputAt; ++i) {
        if (args.at(i) != QLatin1String("-y"))
            frame.args << args.at(i);
    }
    // The picture the encode maps (a probed source may hold cover art first).
    const qsizetype mapAt = args.indexOf(QStringLiteral("-map"));
    const QString mapped =
        mapAt > inputAt && mapAt + 1 < args.size() ? args.at(mapAt + 1) : QStringLiteral("0:v:0");
    const QString scale = QStringLiteral("scale=%1:%2:force_original_aspect_ratio=decrease")
                              .arg(std::max(fit.width(), 2))
                              .arg(std::max(fit.height(), 2));
    frame.args << QStringLiteral("-v") << QStringLiteral("error") << QStringLiteral("-ss")
               << QString::number(std::max(0.0, atSec), 'f', 3) << QStringLiteral("-i")
               << source.path << QStringLiteral("-map") << mapped << QStringLiteral("-frames:v")
               << QStringLiteral("1") << QStringLiteral("-vf")
               << args.at(filtersAt + 1) + QLatin1Char(',') + scale << QStringLiteral("-c:v")
               << QStringLiteral("png") << QStringLiteral("-f") << QStringLiteral("image2pipe")
               << QStringLiteral("-");
    return frame;
}

} // namespace tovana
