#include "core/engine/outputcheck.h"

#include "core/engine/progress.h"
#include "core/settings/compat.h"

#include <algorithm>
#include <cmath>

namespace tovana {

namespace {

struct Span {
    double start = 0;
    double duration = 0;
};

// The time the mapped streams cover in the source, or 0 when a stream's own length is not known.
double mappedSpan(const QList<Span> &streams, bool startsAtZero)
{
    if (streams.isEmpty())
        return 0;
    double first = streams.first().start;
    double last = 0;
    for (const Span &s : streams) {
        if (!(s.duration > 0))
            return 0;
        first = std::min(first, s.start);
        last = std::max(last, startsAtZero ? s.duration : s.start + s.duration);
    }
    return startsAtZero ? last : last - first;
}

QString seconds(double s)
{
    return QString::number(s, 'f', 1);
}

QString failure(const QString &what)
{
    return QStringLiteral("출력 검사 실패: ") + what;
}

} // namespace

OutputExpectation expectedOutput(const ConversionSettings &settings, const SourceFile &source)
{
    const ConversionSettings s = compatibleSettings(settings);
    OutputExpectation e;
    if (!source.media)
        return e;
    const MediaInfo &m = *source.media;
    const OutputKind kind = outputKind(s, source);
    e.video = kind != OutputKind::Audio && m.hasVideo;
    e.audio = resolvedAudioCodec(s, source) != AudioCodec::None && !m.audio.isEmpty();

    QList<Span> mapped;
    if (e.video)
        mapped.append({m.video.startTime, m.video.duration});
    if (e.audio) {
        for (const AudioStreamInfo &a : m.audio) {
            mapped.append({a.startTime, a.duration});
            if (kind == OutputKind::Audio)
                break; // sound alone takes the first track
        }
    }
    const bool lateStart = e.video && !copiesVideo(s, source) && startsPictureLate(m);
    double length = mappedSpan(mapped, lateStart);
    // Without the streams' own lengths the container's stands for them; a picture moved to the
    // start has no such stand-in.
    if (!(length > 0) && !lateStart)
        length = m.duration;
    const bool trimmed = s.trim == TrimMode::Segment;
    e.duration = trimmed ? segmentDuration(length, s.trimStart, s.trimEnd) : length;
    // MP4 and MOV hide the frames before the start behind an edit list; Matroska shows them.
    const bool editList = s.container == Container::Mp4 || s.container == Container::Mov;
    e.mayRunLonger = trimmed && copiesVideo(s, source) && !editList;
    return e;
}

double lengthTolerance(double expected)
{
    return std::max(0.5, 0.02 * expected);
}

OutputFindings findingsOf(const MediaInfo &written, qint64 size, double lastPosition)
{
    OutputFindings f;
    f.size = size;
    f.readable = true;
    f.video = written.hasVideo;
    f.audio = !written.audio.isEmpty();
    f.duration = written.duration;
    f.lastPosition = lastPosition;
    return f;
}

QString outputCheckFailure(const OutputExpectation &expected, const OutputFindings &found)
{
    if (found.size <= 0)
        return failure(QStringLiteral("파일이 비어 있습니다"));
    if (!found.readable)
        return failure(QStringLiteral("ffprobe가 파일을 읽지 못했습니다"));
    if (expected.video && !found.video)
        return failure(QStringLiteral("영상 스트림이 없습니다"));
    if (expected.audio && !found.audio)
        return failure(QStringLiteral("소리 스트림이 없습니다"));
    if (expected.duration > 0) {
        const double tolerance = lengthTolerance(expected.duration);
        // A header may claim the whole length while ffmpeg stopped early (a source cut short);
        // its position says nothing of a length too long (a copy's frames before the start).
        const bool reported = found.lastPosition > 0;
        const double shortest =
            reported ? std::min(found.duration, found.lastPosition) : found.duration;
        if (shortest < expected.duration - tolerance)
            return failure(QStringLiteral("길이 %1초, 예상 %2초")
                               .arg(seconds(shortest), seconds(expected.duration)));
        if (!expected.mayRunLonger && found.duration > expected.duration + tolerance)
            return failure(QStringLiteral("길이 %1초, 예상 %2초")
                               .arg(seconds(found.duration), seconds(expected.duration)));
    }
    if (!found.decodeError.isEmpty())
        return failure(QStringLiteral("디코딩 오류: ") + found.decodeError);
    return {};
}

} // namespace tovana
