/*
 * Turns one queue item into what its table row shows: text, tool tip, tone and bar percentage. The
 * functions only read what they are given and keep nothing between calls, so a row is right as
 * soon as it is asked for again. cellText, cellToolTip and cellTone choose by column, and the
 * helpers above them settle the columns with several cases. A column without an answer gives empty
 * text or a plain tone, not an error.
 */
#include "gui/queue/queuecells.h"

#include "core/media/mediainfo.h"
#include "core/queue/queuefiles.h"

#include <QFileInfo>

namespace tovana {

namespace {

// Indexed by QueueColumn, so the order must match the enum. A column added there without a title
// here still compiles, and its header comes out empty.
const char *const titles[QueueColumnCount] = {"상태", "파일명", "코덱", "해상도",
                                              "길이", "크기",   "자막", "진행률"};

// Text, tool tip and tone all ask here, so they change together. The flag counts only while the
// item runs: one still set after the run has ended does not show.
bool isStalled(const QueueItem &item)
{
    return item.stalled && item.status == QueueStatus::Running;
}

// A finished row says 100% whatever percent was last stored. A cancelled row shows a word here,
// while barPercent still hands out its percentage.
QString progressText(const QueueItem &item)
{
    switch (item.status) {
    case QueueStatus::Done:
        return QStringLiteral("100%");
    case QueueStatus::Failed:
        return QStringLiteral("실패");
    case QueueStatus::Canceled:
        return QStringLiteral("취소됨");
    case QueueStatus::Running:
    case QueueStatus::Checking:
        return QStringLiteral("%1%").arg(item.percent);
    case QueueStatus::Skipped:
        return QStringLiteral("-");
    case QueueStatus::Waiting:
        break;
    }
    return QStringLiteral("0%");
}

// A probe that is pending and one that failed both show "-"; cellToolTip tells the failure. The
// default case is the length, as cellText passes just the three media columns.
QString mediaText(const QueueItem &item, int column)
{
    if (item.probe != ProbeState::Probed)
        return QStringLiteral("-");
    switch (column) {
    case CodecColumn:
        return mediaCodecText(item.media);
    case ResolutionColumn:
        return mediaResolutionText(item.media);
    default:
        return mediaLengthText(item.media);
    }
}

QString nameText(const QueueItem &item)
{
    // A file a watched folder queued says which: "[감시: 받은영상] a.mp4".
    const QString name =
        item.watchFolder.isEmpty()
            ? item.name
            : QStringLiteral("[감시: %1] ").arg(QFileInfo(item.watchFolder).fileName()) + item.name;
    // Both marks can stand together, this one in front: "[개별 설정] [감시: 받은영상] a.mp4".
    return item.ownSettings ? QStringLiteral("[개별 설정] ") + name : name;
}

// The order of the tests is the precedence: off, then an embedded track, then a chosen file, then
// whatever was found. With "a.srt" chosen the result is "SRT (입힘)".
QString subtitleText(const SubtitleState &subtitle)
{
    if (subtitle.off)
        return QStringLiteral("끔");
    if (subtitle.track)
        return QStringLiteral("내장:") + subtitle.language;
    if (subtitle.sideCarChosen)
        return QFileInfo(subtitle.path).suffix().toUpper() + QStringLiteral(" (입힘)");
    return subtitle.found.isEmpty() ? QStringLiteral("없음")
                                    : subtitle.found.join(QStringLiteral(" · "));
}

// Tests in the same order as subtitleText; a different order would colour a cell for a state its
// text does not name.
Tone subtitleTone(const SubtitleState &subtitle)
{
    if (subtitle.off)
        return Tone::Muted;
    if (subtitle.track)
        return Tone::Good;
    if (subtitle.sideCarChosen)
        return subtitle.chosenAfterOff ? Tone::Muted : Tone::Good;
    return subtitle.found.isEmpty() ? Tone::Muted : Tone::Good;
}

} // namespace

QString columnTitle(int column)
{
    // The range is checked before the array is read, so a negative or too large column gives an
    // empty string.
    return column >= 0 && column < QueueColumnCount ? QString::fromUtf8(titles[column]) : QString();
}

QString statusText(QueueStatus status)
{
    // Without a default label, compilers that check switches over enums can point out a status
    // added later and not handled here.
    switch (status) {
    case QueueStatus::Running:
        return QStringLiteral("인코딩");
    case QueueStatus::Checking:
        return QStringLiteral("검사 중");
    case QueueStatus::Done:
        return QStringLiteral("완료");
    case QueueStatus::Failed:
        return QStringLiteral("실패");
    case QueueStatus::Skipped:
        return QStringLiteral("건너뜀");
    case QueueStatus::Canceled:
        return QStringLiteral("취소됨");
    case QueueStatus::Waiting:
        break;
    }
    return QStringLiteral("대기");
}

QString cellText(const QueueItem &item, int column)
{
    switch (column) {
    case StatusColumn:
        // Both arguments go in with one arg call, so a "%1" inside the note stays as it is and is
        // not filled in.
        if (item.status == QueueStatus::Skipped && !item.skipNote.isEmpty())
            return QStringLiteral("%1 (%2)").arg(statusText(item.status), item.skipNote);
        return isStalled(item) ? QStringLiteral("응답 없음") : statusText(item.status);
    case NameColumn:
        return nameText(item);
    case CodecColumn:
    case ResolutionColumn:
    case LengthColumn:
        return mediaText(item, column);
    case SizeColumn:
        return sizeText(item.size);
    case SubtitleColumn:
        return subtitleText(item.subtitle);
    case ProgressColumn:
        return progressText(item);
    }
    return {};
}

QString cellToolTip(const QueueItem &item, int column)
{
    switch (column) {
    case StatusColumn:
        if (item.status == QueueStatus::Failed)
            return QStringLiteral("우클릭 → 실패 원인 보기");
        if (item.status == QueueStatus::Canceled)
            return QStringLiteral("인코딩을 중지했습니다. 다음 시작에 다시 인코딩합니다.");
        if (item.status == QueueStatus::Checking)
            return QStringLiteral("인코딩을 마쳤습니다. 출력 파일을 검사한 뒤 저장합니다.");
        if (isStalled(item))
            return QStringLiteral("ffmpeg의 진행이 멈췄습니다. 계속 기다리거나 인코딩을 취소할 수 "
                                  "있습니다.");
        break;
    case NameColumn:
        return item.ownSettings
                   ? item.path + QStringLiteral("\n이 파일만의 인코딩 설정으로 변환합니다.")
                   : item.path;
    case CodecColumn:
    case ResolutionColumn:
    case LengthColumn:
        // A probe still pending gets no tool tip; its "-" stands alone.
        if (item.probe == ProbeState::Failed)
            return item.probeError;
        break;
    case SubtitleColumn:
        // Depends on the path alone, so the file is named even when subtitles are off or an
        // embedded track is chosen.
        if (!item.subtitle.path.isEmpty())
            return QStringLiteral("자막 파일 감지됨: %1").arg(item.subtitle.path);
        break;
    }
    return {};
}

Tone cellTone(const QueueItem &item, int column)
{
    if (column == SubtitleColumn)
        return subtitleTone(item.subtitle);
    if (column != StatusColumn)
        return Tone::Plain;
    switch (item.status) {
    case QueueStatus::Done:
        return Tone::Good;
    case QueueStatus::Failed:
        return Tone::Bad;
    case QueueStatus::Skipped:
        return Tone::Muted;
    case QueueStatus::Canceled:
        return Tone::Caution;
    case QueueStatus::Running:
        return isStalled(item) ? Tone::Bad : Tone::Plain;
    case QueueStatus::Checking:
    case QueueStatus::Waiting:
        break;
    }
    return Tone::Plain;
}

// None is not the same as 0: a running item at 0 has an empty bar, a waiting one has no bar
// although its text reads "0%". A cancelled item keeps the bar where it stopped.
std::optional<int> barPercent(const QueueItem &item)
{
    if (item.status == QueueStatus::Running || item.status == QueueStatus::Checking ||
        item.status == QueueStatus::Canceled)
        return item.percent;
    if (item.status == QueueStatus::Done)
        return 100;
    return std::nullopt;
}

} // namespace tovana
