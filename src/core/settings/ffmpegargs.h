#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The ffmpeg command line of one conversion, decided from plain values: the settings panel's state
// and one queue row's subtitle choice. No widgets here; MainWindow::buildArgs fills the structs.
namespace tovana {

// The panel's values as the controls hold them. Defaults are what a missing control reads as.
// Texts are taken as typed; the builder trims line-edit texts itself.
struct PanelValues {
    int container = 0; // item of the container combo box; 4 is GIF
    int vcodec = 0;
    int encoder = 0;
    int resolutionIndex = 0;
    QString resolutionText;
    QString resW;
    QString resH;
    int resizeFilter = 0;
    int aspectMode = 0;
    bool tonemap = false;
    int fpsIndex = 0;
    QString fpsText;
    QString fpsEdit;
    bool cfr = false;
    bool modeQuality = false;
    int crf = 23;
    QString vbitrate;
    QString keyint;
    int acodec = 0;
    int abitrateIndex = 0;
    QString abitrateText;
    int achannels = 0;
    int asamplerateIndex = 0;
    QString asamplerateText;
    bool trimSeg = false;
    QString trimStart;
    QString trimEnd;
    bool exVideoOnly = false;
    bool exAudioOnly = false;
    bool subBurn = false;
    QString subPath;
    QString subFont;
    QString subSize;
    bool subOutline = false;
    QString subAlign;
    QString subMarginV;
    QString subMarginL;
    QString subMarginR;
};

// What the queue row says about subtitles for its file.
struct RowSubtitle {
    std::optional<int> track; // embedded subtitle stream, counted among subtitle streams from 0
    bool off = false;         // the user chose to burn nothing into this file
    QString path;             // external subtitle file found beside the video or chosen
};

struct FfmpegCommand {
    QStringList args;
    QString workDir; // ffmpeg must run here so the bare subtitle file name resolves
};

FfmpegCommand buildFfmpegCommand(const PanelValues &panel, const RowSubtitle &row,
                                 const QString &inputPath, const QString &outputPath);

// Which software encoders stand behind the "소프트웨어" choice for H.264 and H.265.
enum class SoftwareEncoders { MediaFoundation, Libx };
#ifdef Q_OS_WIN
inline constexpr SoftwareEncoders nativeSoftwareEncoders = SoftwareEncoders::MediaFoundation;
#else
inline constexpr SoftwareEncoders nativeSoftwareEncoders = SoftwareEncoders::Libx;
#endif

QString videoEncoderName(int vcodec, int encoder,
                         SoftwareEncoders software = nativeSoftwareEncoders);

// Quality-mode rate control for an encoder at quantiser q.
QStringList qualityArgs(const QString &encoderName, int q);

// subAlign (numeric-keypad order, as text) to the legacy SSA alignment number.
int ssaAlignment(const QString &subAlignText);

// The force_style option of the subtitles filter, already escaped for the filter graph.
QString subtitleStyle(const PanelValues &panel);

// A file name made safe to stand as the first option of a filter in a filter graph, so that ffmpeg
// opens exactly that file from its working directory.
QString escapeFilterFileName(const QString &fileName);

} // namespace tovana
