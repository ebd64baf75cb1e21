#pragma once

#include "core/media/mediainfo.h"
#include "core/queue/queuefiles.h"
#include "core/settings/conversionsettings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tovana {

// Skipped: not converted, neither done nor failed: its output existed and the user chose to keep
// it, it already was what the settings ask for, or its output was not smaller (see skipNote).
// Canceled: the user stopped the batch while it ran; it runs again with the next start.
// Checking: ffmpeg wrote the whole file and its output is looked at before it takes its name.
enum class QueueStatus { Waiting, Running, Checking, Done, Failed, Skipped, Canceled };

// Whether a start converts the file: what is done or skipped stays so until queued again.
bool leftToRun(QueueStatus status);

// Whether a row may leave the queue now: a running or checked conversion must end first.
bool canRemove(QueueStatus status);

enum class ProbeState { Pending, Probed, Failed };

// The file's subtitle: what was found beside it and what the user picked from its list.
struct SubtitleState {
    QString path;             // the side-car found beside the video, or the one chosen
    std::optional<int> track; // a chosen embedded stream, counted among subtitle streams
    bool off = false;         // the user chose to burn nothing into this file
    QStringList found;        // the side-cars' kinds found beside it ("SRT", "ASS")
    QString language;         // the chosen stream's language code ("kor", "und")
    bool sideCarChosen = false;  // the side-car picked from the list
    bool chosenAfterOff = false; // ... while burning was off (it is shown as it was then)
};

// One queued file. The id stays with the file through moves and batches.
struct QueueItem {
    quint64 id = 0;
    QString path; // absolute
    QString name; // file name with extension
    qint64 size = 0;
    QString subfolder; // below the folder it was added with (see QueueFile)

    QueueStatus status = QueueStatus::Waiting;
    int percent = 0;
    QString speed;
    QString eta;
    bool stalled = false; // running, but ffmpeg has not moved for a while
    QString failureLog;   // ffmpeg's log of a failed or cancelled conversion
    QString skipNote;     // why it was skipped, shown after "건너뜀"; empty: its output was kept
    // Where the batch that plans this file puts its output, and where ffmpeg writes it until
    // complete (see createPartialOutput); a partial file still there after a crash is
    // half-written.
    QString output;
    QString partial;

    SubtitleState subtitle;
    // Options of this file alone; the panel's settings apply when there are none.
    std::optional<ConversionSettings> ownSettings;
    // Where it came from when a watched folder queued it, and that folder's output folder
    // (empty: the batch's output place).
    QString watchFolder;
    QString outputFolder;

    ProbeState probe = ProbeState::Pending;
    MediaInfo media;
    QString probeError;
};

// The subtitle of a newly queued file, from what was found beside it.
SubtitleState subtitleStateFor(const SideCarSubtitles &sideCars);

} // namespace tovana
