/*
 * Turns an audio codec, a rate mode and a bit rate into ffmpeg's encoder name and rate options.
 * audioRateArgs first lets effectiveRateMode settle the mode for the codec, then chooses between a
 * bit rate and a quality number, which comes from the nearest average in a table. A rate of zero
 * or less adds no bit rate.
 */
#include "core/command/audioargs.h"

#include "core/settings/compat.h"

#include <cstdlib>
#include <iterator>

namespace tovana {

namespace {

// The average bit rate of each quality number, from the encoders' own tables.
constexpr int lameAverages[] = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};
// The index is the quality number, and here it rises with the rate, while in lameAverages 0 is the
// highest rate.
constexpr int vorbisAverages[] = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};

// The strict comparison keeps the lower index on a tie: 170 lies between 175 and 165 in
// lameAverages and gives 3. A rate beyond either end gets the end's number.
template <std::size_t N> int nearest(const int (&averages)[N], int kbps)
{
    int best = 0;
    for (int q = 1; q < int(N); ++q) {
        if (std::abs(averages[q] - kbps) < std::abs(averages[best] - kbps))
            best = q;
    }
    return best;
}

QString kbit(int kbps)
{
    return QString::number(kbps) + QLatin1Char('k');
}

} // namespace

QString audioEncoderName(AudioCodec codec)
{
    // Copy has no encoder, so it is answered before the table is asked.
    if (codec == AudioCodec::Copy)
        return {};
    const AudioCodecChoice *choice = choiceAt(audioCodecChoices, codec);
    return choice ? QLatin1String(choice->encoder) : QString();
}

int lameQuality(int kbps)
{
    return nearest(lameAverages, kbps);
}

int vorbisQuality(int kbps)
{
    return nearest(vorbisAverages, kbps);
}

QStringList audioRateArgs(AudioCodec codec, AudioRateMode wanted, int kbps)
{
    const AudioRateMode mode = effectiveRateMode(codec, wanted);
    QStringList args;
    switch (codec) {
    case AudioCodec::Opus: {
        const char *vbr = mode == AudioRateMode::Cbr   ? "off"
                          : mode == AudioRateMode::Abr ? "constrained"
                                                       : "on";
        if (kbps > 0)
            args << "-b:a" << kbit(kbps);
        // The mode is written even when no rate is given.
        args << "-vbr" << QLatin1String(vbr);
        return args;
    }
    case AudioCodec::Mp3:
        // Without a rate this falls back to quality 4, listed above as 165 kbit/s on average; 128
        // gives 5, whose 130 is nearest.
        if (mode == AudioRateMode::Vbr)
            return {"-q:a", QString::number(kbps > 0 ? lameQuality(kbps) : 4)};
        if (kbps <= 0)
            return {};
        // "-abr" makes the rate that follows an average to aim for instead of a constant one.
        if (mode == AudioRateMode::Abr)
            args << "-abr"
                 << "1";
        args << "-b:a" << kbit(kbps);
        return args;
    case AudioCodec::Vorbis:
        // Vorbis's managed bit rate refuses many rate and channel mixes; its quality scale
        // takes every one.
        if (kbps > 0)
            args << "-q:a" << QString::number(vorbisQuality(kbps));
        return args;
    case AudioCodec::Flac:
    case AudioCodec::Alac:
    case AudioCodec::Copy:
    case AudioCodec::None:
        // Lossless, copied and absent audio have no rate to set.
        return {};
    default:
        if (kbps > 0)
            args << "-b:a" << kbit(kbps);
        return args;
    }
}

} // namespace tovana
