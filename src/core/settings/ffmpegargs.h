#pragma once

#include "core/settings/conversionsettings.h"

#include <QString>
#include <QStringList>
#include <optional>

// The ffmpeg command line of one conversion, decided from plain values: the conversion settings
// and one queued file's subtitle choice.
namespace tovana {

// What the queue says about subtitles for one file.
struct RowSubtitle {
    std::optional<int> track; // embedded subtitle stream, counted among subtitle streams from 0
    bool off = false;         // the user chose to burn nothing into this file
    QString path;             // external subtitle file found beside the video or chosen
};

struct FfmpegCommand {
    QStringList args;
    QString workDir;      // ffmpeg must run here so the bare subtitle file name resolves
    QString subtitleFile; // absolute path of the subtitle file the filter reads; empty: none
};

FfmpegCommand buildFfmpegCommand(const ConversionSettings &settings, const RowSubtitle &row,
                                 const QString &inputPath, const QString &outputPath);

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

// A placement in numeric-keypad order to the legacy SSA alignment number.
int ssaAlignment(int subAlign);

// The force_style option of the subtitles filter, already escaped for the filter graph.
QString subtitleStyle(const ConversionSettings &settings);

// A file name made safe to stand as the first option of a filter in a filter graph, so that ffmpeg
// opens exactly that file from its working directory.
QString escapeFilterFileName(const QString &fileName);

} // namespace tovana
