#pragma once

#include "core/settings/choices.h"

#include <QString>
#include <QStringList>

// The arguments of one audio encoder.
namespace tovana {

// ffmpeg's encoder for a codec ("aac", "libopus", ...); empty for "자동", "복사" and "없음".
QString audioEncoderName(AudioCodec codec);

// Bit rate and rate mode of an encoder at `kbps` (0: the encoder's own default). The mode is
// the one the encoder has nearest to `mode`: LAME's CBR, ABR and VBR quality, Opus's hard,
// constrained and free VBR, Vorbis's quality; AAC, MP2, AC3 and WMA take the bit rate alone and
// lossless codecs nothing.
QStringList audioRateArgs(AudioCodec codec, AudioRateMode mode, int kbps);

// Quality numbers nearest a bit rate: LAME's -q:a (0 best .. 9) and Vorbis's -q:a (0 .. 10).
int lameQuality(int kbps);
int vorbisQuality(int kbps);

} // namespace tovana
