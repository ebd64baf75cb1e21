#pragma once

#include "core/media/mediainfo.h"
#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QString>

// What a finished output must be before it takes its name, and the verdict on what was written:
// the streams the command mapped, a file that is not empty, and the length that was asked for.
namespace tovana {

struct OutputExpectation {
    bool video = false;        // a picture was mapped (only known with the source's probe)
    bool audio = false;        // sound was mapped
    double duration = 0;       // seconds asked for (the source's span or the trim's); 0: unknown
    bool mayRunLonger = false; // a copied segment shows from the key frame before its start
};

// What was found in the written file.
struct OutputFindings {
    qint64 size = 0;
    bool readable = false; // ffprobe read it as media
    bool video = false;
    bool audio = false;
    double duration = 0;
    double lastPosition = 0; // ffmpeg's last reported position; 0 when it reported none
    QString decodeError;     // the full decode's first complaint; empty: none or not run
};

// What the command of these settings maps from this source, and how long the output must be.
OutputExpectation expectedOutput(const ConversionSettings &settings, const SourceFile &source);

// How far a length may be from the one asked for: max(0.5 s, 2 %).
double lengthTolerance(double expected);

// The findings from ffprobe's JSON of the written file.
OutputFindings findingsOf(const MediaInfo &written, qint64 size, double lastPosition);

// The one line that says what is wrong ("출력 검사 실패: 영상 스트림이 없습니다"); empty when the
// output is what was asked.
QString outputCheckFailure(const OutputExpectation &expected, const OutputFindings &found);

} // namespace tovana
