#pragma once

#include "core/queue/queueitem.h"

#include <QString>

// What the queue table shows of a file: the columns, each cell's text, tool tip and tone.
namespace tovana {

enum QueueColumn {
    StatusColumn = 0,
    NameColumn = 1,
    CodecColumn = 2,
    ResolutionColumn = 3,
    LengthColumn = 4,
    SizeColumn = 5,
    SubtitleColumn = 6,
    ProgressColumn = 7,
    QueueColumnCount = 8
};

// How a cell's text is to be shown; the view picks the colour.
enum class Tone { Plain, Good, Bad, Muted, Caution };

QString columnTitle(int column);

QString statusText(QueueStatus status);

// Each cell of a row: the name marked when the file has settings of its own or a watched folder
// queued it, the subtitle as "SRT · ASS", "없음", "끔", "내장:kor" or "SRT (입힘)".
QString cellText(const QueueItem &item, int column);
QString cellToolTip(const QueueItem &item, int column); // empty for none
Tone cellTone(const QueueItem &item, int column);
// The progress bar's 0..100 under the progress cell; none when no bar shows.
std::optional<int> barPercent(const QueueItem &item);

} // namespace tovana
