#pragma once

#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"
#include "core/subtitles/subtitlestyle.h"

#include <QString>
#include <QStringList>

// The ffmpeg command line of one conversion, decided from plain values: the conversion settings,
// one queued file's subtitle choice and what is known of the source.
namespace tovana {

struct FfmpegCommand {
    QStringList args;
    QString workDir;      // ffmpeg must run here so the bare subtitle file name resolves
    QString subtitleFile; // absolute path of the subtitle file the command reads (burned by the
                          // filter, a soft track's second input, or through the cut below);
                          // empty: none
    QStringList cueArgs;  // the ffmpeg run before this one that cuts a segment's soft text
                          // subtitles to it (see cuecut.h); empty: none
    QString cueFile;      // what that run writes and this command reads in their place
};

// What this machine offers beyond the plain ffmpeg, found once in the background.
struct MachineSupport {
    bool openCl = false; // an OpenCL device works for tone mapping
    int threadsEach = 0; // the encoder's share of the cores while files run side by side; 0: all
};

// Choices no output can take are first replaced as compatibleSettings says, so the command never
// asks ffmpeg for a refused combination. What the source's probe says (its streams, size, colour,
// rotation) shapes the rest; without it the command is what the settings alone give.
FfmpegCommand buildFfmpegCommand(const ConversionSettings &settings, const RowSubtitle &row,
                                 const SourceFile &source, const QString &outputPath,
                                 const MachineSupport &machine = {});

// Which software encoders stand behind the "소프트웨어" choice for H.264 and H.265.
enum class SoftwareEncoders { MediaFoundation, Libx };
#ifdef Q_OS_WIN
inline constexpr SoftwareEncoders nativeSoftwareEncoders = SoftwareEncoders::MediaFoundation;
#else
inline constexpr SoftwareEncoders nativeSoftwareEncoders = SoftwareEncoders::Libx;
#endif

// The encoder behind a codec and encoder choice ("copy" for copying the stream). A codec outside
// the list counts as H.265, an encoder outside it as the nearest item.
QString videoEncoderName(VideoCodec vcodec, VideoEncoder encoder,
                         SoftwareEncoders software = nativeSoftwareEncoders);

// Quality-mode rate control for an encoder at quantiser q.
QStringList qualityArgs(const QString &encoderName, int q);

// The encoder's thread count: "-threads", and the pools of x265 and SVT-AV1, which ignore it.
QStringList threadArgs(const QString &encoderName, int threads);

// Encoders that take only even picture sizes (all but VP9 and GIF).
bool needsEvenSize(const QString &encoderName);

// Encoders that write 10-bit 4:2:0 pictures, and the pixel format they take for it (empty when
// they write 8-bit only).
QString tenBitPixelFormat(const QString &encoderName);

// A file name made safe to stand as the first option of a filter in a filter graph, so that ffmpeg
// opens exactly that file from its working directory.
QString escapeFilterFileName(const QString &fileName);

} // namespace tovana
