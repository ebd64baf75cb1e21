#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What ffprobe tells about one file, and the texts the queue shows for it.
namespace tovana {

struct SubtitleStream {
    int index = 0; // position among the file's subtitle streams, as the subtitle filter counts
    QString label; // "kor (제목) · subrip"
    QString codec;
    QString language;    // empty when untagged
    int streamIndex = 0; // position among all the file's streams, as "-map 0:N" counts
};

struct VideoStreamInfo {
    QString codec;
    int width = 0;
    int height = 0;
    QString pixelFormat;
    QString fieldOrder;     // "progressive", "tt", "bb", ... or empty
    QString colorTransfer;  // "smpte2084", "arib-std-b67", "bt709", ... or empty
    QString colorPrimaries; // "bt2020", "bt709", ... or empty
    QString sampleAspect;   // "1:1", "16:15", ... or empty
    int rotation = 0;       // display rotation in degrees, counter-clockwise, 0/90/180/270
    int streamIndex = 0;    // position among all the file's streams
    QString colorSpace;     // the matrix: "bt2020nc", "bt709", ... or empty
    double frameRate = 0;   // frames a second on average; 0 when unknown
    double startTime = 0;   // seconds where the stream starts in the file's time line
    double duration = 0;    // seconds of the stream alone; 0 when the file does not say
};

struct AudioStreamInfo {
    QString codec;
    int channels = 0;
    int sampleRate = 0;
    QString language;
    int streamIndex = 0; // position among all the file's streams
    QString layout;      // "stereo", "5.1(side)", ... or empty
    double startTime = 0;
    double duration = 0; // 0 when the file does not say
    int bitRate = 0;     // bits per second; 0 when the file does not say
};

struct MediaInfo {
    double duration = 0;   // seconds; 0 when unknown
    bool hasVideo = false; // a picture stream that is not just cover art
    VideoStreamInfo video;
    QList<AudioStreamInfo> audio;
    QList<SubtitleStream> subtitles;
    QString formatName; // ffprobe's names of the container format ("mpegts", "matroska,webm")
};

// Fields stored interlaced, as ffprobe reports the field order.
bool isInterlaced(const VideoStreamInfo &video);

// High dynamic range: a PQ (HDR10) or HLG transfer.
bool isHdr(const VideoStreamInfo &video);

// Reads ffprobe's "-show_format -show_streams -of json" output; false when it is not such a
// document.
bool parseMediaInfo(const QByteArray &json, MediaInfo *info);

// "H.264", "AAC", ...: the name users know a codec by; ffprobe's name in upper case otherwise.
QString codecDisplayName(const QString &codecName);

// The queue's codec, size and length texts; "-" where the file does not say.
QString mediaCodecText(const MediaInfo &info);      // the video codec, or the audio codec
QString mediaResolutionText(const MediaInfo &info); // "1920x1080" as displayed (rotation applied)
QString mediaLengthText(const MediaInfo &info);     // "01:23:45"

// "01:23:45" for a number of seconds, rounded to whole seconds.
QString clockText(double seconds);

} // namespace tovana
