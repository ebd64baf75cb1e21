/*
 * Works out the video bit rate that fits an output into a wanted size, and rewrites ffmpeg
 * argument lists to encode at that rate. targetRateFor reads the size text, estimates the sound
 * and hands both to targetVideoRate, which answers with a rate or a refusal text. The pass and
 * sound helpers edit a finished argument list and take its last element as the output, so the list
 * must not be empty. The first pass has to run before the second, with the same `logPrefix`. No
 * state is kept between calls.
 */
#include "core/command/targetsize.h"

#include "core/settings/compat.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tovana {

namespace {

// What a container adds to its streams: a share of the data (packet headers, index) and a fixed
// part (headers, the MP4 index's boxes), and what is kept back for the encoder's own error.
struct Overhead {
    double share;
    qint64 fixedBytes;
};

// Gif has no figures of its own and falls through to the general 2% at the end.
Overhead overheadOf(Container container)
{
    switch (container) {
    case Container::Mp4:
    case Container::Mov:
        return {0.015, 8192};
    case Container::Mkv:
    case Container::WebM:
        return {0.012, 8192};
    case Container::Gif:
        break;
    }
    return {0.02, 8192};
}

// Taken as a factor of 0.97 on the bytes left after the container's share.
constexpr double encoderMargin = 0.03;

// Sound whose rate the encoder decides: what its defaults give for one track.
int defaultTrackKbps(AudioCodec codec)
{
    // Copy lands in the default too: outputAudioKbps asks for it when a copied track reports no
    // bit rate.
    switch (codec) {
    case AudioCodec::Flac:
    case AudioCodec::Alac:
        return 1100;
    case AudioCodec::Ac3:
        return 448;
    default:
        return 192;
    }
}

// Position of the first match, or -1; callers must test it before reading the value that follows.
int indexOfOption(const QStringList &args, const QString &option)
{
    return int(args.indexOf(option));
}

QString videoEncoderOf(const QStringList &args)
{
    const int at = indexOfOption(args, QStringLiteral("-c:v"));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

std::optional<qint64> parseSizeText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*([KMG]?)(I?B?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // "24MiB" splits into 24, M and iB, giving 24 * 1024^2 = 25,165,824 bytes; "25" has no unit
    // and gives 25,000,000.
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString unit = m.captured(2).toUpper();
    const QString tail = m.captured(3).toUpper();
    if (tail == QLatin1String("I"))
        return std::nullopt; // "MI" without its B
    const bool binary = tail.startsWith(QLatin1Char('I'));
    // A binary tail needs a unit letter, so "5iB" is refused.
    if (binary && unit.isEmpty())
        return std::nullopt;
    const double base = binary ? 1024.0 : 1000.0;
    const int power = unit == QLatin1String("K")   ? 1
                      : unit == QLatin1String("G") ? 3
                                                   : 2; // megabytes, also for a plain number
    const double bytes = m.captured(1).toDouble() * std::pow(base, power);
    // The lower bound turns away zero; the upper one keeps the cast to qint64 in range.
    if (!(bytes >= 1) || bytes > 1e15)
        return std::nullopt;
    return qint64(bytes);
}

TargetRate targetVideoRate(qint64 targetBytes, double seconds, int audioKbps, Container container)
{
    if (targetBytes <= 0)
        return {0, QStringLiteral("목표 크기가 올바르지 않습니다.")};
    // Written as a negation so that NaN is refused along with zero and negative lengths.
    if (!(seconds > 0))
        return {0, QStringLiteral("길이를 알 수 없어 목표 크기에 맞출 수 없습니다.")};
    const Overhead overhead = overheadOf(container);
    // For 25,000,000 bytes of MP4: less 8192, divided by 1.015, times 0.97 leaves about 23,883,798
    // bytes for the streams. Over 60 seconds that is 3184 kbps, and with 192 kbps of sound the
    // video gets 2992.
    const double streamBytes = (double(targetBytes) - double(overhead.fixedBytes)) /
                               (1.0 + overhead.share) * (1.0 - encoderMargin);
    const double totalKbps = streamBytes * 8.0 / 1000.0 / seconds;
    const double videoKbps = std::floor(totalKbps - audioKbps);
    if (videoKbps < lowestVideoKbps) {
        return {0, QStringLiteral("목표 크기가 너무 작습니다: %1초 길이에 오디오 %2 kbps를 "
                                  "넣으면 비디오에 %3 kbps밖에 남지 않습니다 (최소 %4 kbps).")
                       .arg(QString::number(seconds, 'f', 1))
                       .arg(audioKbps)
                       .arg(std::max(0, int(videoKbps)))
                       .arg(lowestVideoKbps)};
    }
    // The cap keeps the conversion to int in range for huge targets or very short clips.
    return {int(std::min(videoKbps, 1e6)), {}};
}

int outputAudioKbps(const ConversionSettings &settings, const SourceFile &source)
{
    // The codec is resolved from the adjusted settings, not from the raw choice.
    const ConversionSettings s = compatibleSettings(settings);
    const AudioCodec codec = resolvedAudioCodec(s, source);
    if (codec == AudioCodec::None)
        return 0;
    // A source without media details counts as one track with default values, so the estimate
    // still reserves room for sound.
    const QList<AudioStreamInfo> tracks =
        source.media ? source.media->audio : QList<AudioStreamInfo>{AudioStreamInfo{}};
    const AudioBitrateChoice *chosen = choiceAt(audioBitrateChoices, s.abitrate);
    int total = 0;
    for (const AudioStreamInfo &track : tracks) {
        // A copied track's rate is rounded up to whole kbps: 128,001 bit/s counts as 129. A chosen
        // rate gets 5% on top in whole numbers: 192 becomes 201.
        if (codec == AudioCodec::Copy && audioCopyFits(s.container, track.codec))
            total += track.bitRate > 0 ? (track.bitRate + 999) / 1000 : defaultTrackKbps(codec);
        else if (chosen && chosen->kbps > 0 && hasRateModes(codec))
            total += chosen->kbps + chosen->kbps / 20; // VBR and ABR stray a little
        else
            total += defaultTrackKbps(codec);
    }
    return total;
}

TargetRate targetRateFor(const ConversionSettings &settings, const SourceFile &source,
                         double seconds)
{
    const std::optional<qint64> bytes = parseSizeText(settings.targetSize);
    if (!bytes)
        return {0, QStringLiteral("목표 크기 '%1'을(를) 알 수 없습니다. 예: 25, 25M, 24MiB")
                       .arg(settings.targetSize)};
    return targetVideoRate(*bytes, seconds, outputAudioKbps(settings, source), settings.container);
}

int lowerVideoKbps(int videoKbps, qint64 actualBytes, qint64 targetBytes)
{
    if (actualBytes <= 0)
        return videoKbps;
    // Scales by how far the output overshot, less another 5%: 3000 kbps that gave 26 MB for a 25
    // MB target becomes 2740.
    const double scaled = videoKbps * (double(targetBytes) / double(actualBytes)) * 0.95;
    // The result is at least 1 kbps lower than before until it reaches lowestVideoKbps, where it
    // stops falling; a retry loop needs its own end.
    return std::max(lowestVideoKbps, std::min(videoKbps - 1, int(scaled)));
}

QStringList withVideoKbps(QStringList args, int kbps)
{
    // Without "-b:v" the list comes back unchanged.
    const int at = indexOfOption(args, QStringLiteral("-b:v"));
    const QString rate = QString::number(kbps) + QLatin1Char('k');
    if (at >= 0 && at + 1 < args.size())
        args[at + 1] = rate;
    return args;
}

bool encodesInTwoPasses(const QStringList &args)
{
    static const QStringList twoPass = {QStringLiteral("libx264"), QStringLiteral("libvpx-vp9"),
                                        QStringLiteral("libaom-av1")};
    // A rate must be present as well: the encoder's name alone is not enough.
    return twoPass.contains(videoEncoderOf(args)) && args.contains(QStringLiteral("-b:v"));
}

QStringList firstPassArgs(const QStringList &jobArgs, const QString &logPrefix,
                          const QString &scratch)
{
    // ffmpeg applies output options to the file named after them, so the output comes off first
    // and `scratch` goes on last.
    QStringList args = jobArgs.mid(0, jobArgs.size() - 1); // without the output
    // No progress for the window: the look before the encode is silent.
    if (const int at = indexOfOption(args, QStringLiteral("-progress")); at >= 0)
        args.remove(at, 2);
    args.removeAll(QStringLiteral("-nostats"));
    args << QStringLiteral("-an") << QStringLiteral("-sn") << QStringLiteral("-pass")
         << QStringLiteral("1") << QStringLiteral("-passlogfile") << logPrefix << scratch;
    return args;
}

QStringList soundOnlyArgs(const QStringList &jobArgs, const QString &file)
{
    // The output's type options stay in the list; "-vn" and the others then leave only the sound.
    QStringList args = jobArgs.mid(0, jobArgs.size() - 1);
    if (const int at = indexOfOption(args, QStringLiteral("-progress")); at >= 0)
        args.remove(at, 2);
    args << QStringLiteral("-vn") << QStringLiteral("-sn") << QStringLiteral("-dn") << file;
    return args;
}

bool writesSound(const QStringList &jobArgs)
{
    return !jobArgs.contains(QStringLiteral("-an"));
}

int measuredAudioKbps(qint64 soundBytes, double seconds)
{
    if (soundBytes <= 0 || !(seconds > 0))
        return 0;
    // 1,500,000 bytes over 60 seconds are exactly 200 kbps; one byte more gives 201, so the
    // video's share is not overestimated.
    return int(std::ceil(double(soundBytes) * 8.0 / 1000.0 / seconds));
}

QStringList secondPassArgs(const QStringList &jobArgs, const QString &logPrefix)
{
    QStringList args = jobArgs;
    // Each insert goes right before the output, so the four arguments end up in the order written
    // here.
    args.insert(args.size() - 1, QStringLiteral("-pass"));
    args.insert(args.size() - 1, QStringLiteral("2"));
    args.insert(args.size() - 1, QStringLiteral("-passlogfile"));
    args.insert(args.size() - 1, logPrefix);
    return args;
}

} // namespace tovana
