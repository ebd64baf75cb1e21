/*
 * Builds the ffmpeg arguments for cutting soft text subtitles to a segment, and strips that cut
 * from an encode's arguments. buildFfmpegCommand names the file with cueFilePath, has cueCutArgs
 * write the run that fills it, and reads it as input 1. That run must finish before an encode that
 * reads the file.
 */
#include "core/command/cuecut.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace tovana {

QString cueWindowFilter(double length)
{
    // With length 10, a cue at -2 lasting 5 becomes 0 to 3, and one at 8 lasting 5 is shortened to
    // 2. Dropping comes first: a cue ended at -1 would otherwise get a negative duration.
    const QString end = QString::number(length, 'f', 6);
    // Timestamps and durations in the stream's time base; a seeked input's segment starts at 0.
    return QStringLiteral("noise=drop='lte(pts+duration,0)+gte(pts*tb,%1)',"
                          "setts=pts='max(PTS,0)':dts='max(PTS,0)':"
                          "duration='min(PTS+DURATION,%1/TB)-max(PTS,0)'")
        .arg(end);
}

QStringList cueCutArgs(const QStringList &inputs, const QStringList &seek,
                       const QList<CueTrack> &tracks, double length, const QString &file)
{
    // Its progress blocks tell the watch it still runs: its position moves only at a cue.
    QStringList args{QStringLiteral("-y"),       QStringLiteral("-hide_banner"),
                     QStringLiteral("-nostdin"), QStringLiteral("-progress"),
                     QStringLiteral("pipe:1"),   QStringLiteral("-nostats")};
    for (const QString &input : inputs)
        args << seek << QStringLiteral("-i") << input;
    args << "-f"
         << "lavfi"
         << "-i"
         << "anullsrc=r=8000:cl=mono:d=0.001";
    // Subtitles are mapped before the sound so that track k is stream k of the cut file, the
    // number planCueCut gives the encode.
    for (const CueTrack &t : tracks)
        args << QStringLiteral("-map") << QStringLiteral("%1:%2").arg(t.input).arg(t.stream);
    args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(inputs.size());
    for (int k = 0; k < tracks.size(); ++k)
        args << QStringLiteral("-c:s:%1").arg(k) << tracks.at(k).codec;
    args << QStringLiteral("-bsf:s") << cueWindowFilter(length) << QStringLiteral("-c:a")
         << QStringLiteral("pcm_s16le") << QStringLiteral("-f") << QStringLiteral("matroska")
         << file;
    return args;
}

QStringList withoutCueInput(const QStringList &args, const QString &cueFile)
{
    // Without a cut, input 1 may be a side-car file whose maps must stay.
    if (cueFile.isEmpty())
        return args;
    const auto at = [&args](qsizetype i) { return i < args.size() ? args.at(i) : QString(); };
    QStringList out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // The offset belongs to the input after it, so all four arguments go together.
        if (arg == QLatin1String("-itsoffset") && at(i + 2) == QLatin1String("-i") &&
            at(i + 3) == cueFile)
            i += 3;
        else if (arg == QLatin1String("-i") && at(i + 1) == cueFile)
            ++i;
        else if (arg == QLatin1String("-map") && at(i + 1).startsWith(QLatin1String("1:")))
            ++i;
        else
            out << arg;
    }
    return out;
}

QString cueFilePath(const QString &outputPath)
{
    const QFileInfo output(outputPath);
    // Hashing gives the same output name the same short cut name each time.
    const QByteArray digest =
        QCryptographicHash::hash(output.fileName().toUtf8(), QCryptographicHash::Sha1).toHex();
    return output.path() + QStringLiteral("/.tovana-cues-") + QLatin1String(digest.left(12)) +
           QStringLiteral(".mkv");
}

} // namespace tovana
