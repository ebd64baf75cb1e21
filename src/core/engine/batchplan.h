#pragma once

#include "core/command/ffmpegargs.h"
#include "core/engine/encodejob.h"
#include "core/queue/queueitem.h"
#include "core/settings/compat.h"
#include "core/settings/conversionsettings.h"

#include <QList>
#include <functional>
#include <QString>

// Turning the queue and the settings into the files of a batch: where each output goes, and the
// ffmpeg job of each file.
namespace tovana {

struct OutputOptions {
    bool sameFolder = false; // each output beside its source
    QString folder;          // otherwise here; a relative folder is taken from the current one
    bool keepTree = false;   // there, in the subfolder each file had below the folder it came with
};

// Why the output folder cannot take the batch; empty when it can. A missing folder is created
// with its parents first, so the first batch on a fresh account does not fail every file.
QString prepareOutputFolder(const OutputOptions &options);

// Why no file can be written in `folder` (read-only, no permission, missing, ...); empty when
// one can. The window and tovana-cli check each output place with it before a batch starts.
QString folderWriteProblem(const QString &folder);

// The folder the outputs go to when not beside their sources, made absolute.
QString absoluteOutputFolder(const OutputOptions &options);

// What happens to an output that already exists on disk: it is replaced, its file is skipped, or
// the output takes the next free numbered name.
enum class ExistingOutputs { Overwrite, Skip, Rename };

// One file of a batch, fixed when the batch starts.
struct PlannedFile {
    quint64 id = 0;
    QString input;
    QString output;
    RowSubtitle subtitle;
    ConversionSettings settings;  // the file's own, or the batch's
    bool skip = false;            // its output exists and is kept
    bool replaceExisting = false; // its output exists and is replaced
    QString skipNote;             // skipped for this (shown after "건너뜀"); empty: see `skip`
};

RowSubtitle rowSubtitle(const SubtitleState &state);

// The queued file as its command line sees it: its path, and what its probe found once it is in.
SourceFile sourceOf(const QueueItem &item);

// The outputs of the whole batch, in queue order, free of collisions with each other and with
// every input; outputs already on disk are handled as `existing` says. With a `count`, only the
// first files, as the whole batch's plan names them (a long batch's first files can start early).
QList<PlannedFile> planOutputs(const QList<QueueItem> &items, const ConversionSettings &settings,
                               const OutputOptions &options,
                               ExistingOutputs existing = ExistingOutputs::Overwrite,
                               qsizetype count = -1);

// "<name>: <why>" for each probed file whose asked-for picture copy becomes an encode, in queue
// order: said before the start, never found out afterwards.
QStringList copyRefusals(const QList<QueueItem> &items, const ConversionSettings &settings);

// The planned outputs that already exist on disk, in queue order.
QStringList existingOutputs(const QList<PlannedFile> &files);

// The output of a file planned before its probe came in, once the probe tells what it writes (a
// Theora picture in an .ogg is a video, not a sound file): the same name with that extension,
// numbered past the names `taken` says another file of the batch has and those on disk.
// Unchanged when the extension holds.
QString outputForProbedSource(const PlannedFile &file, const SourceFile &source,
                              const std::function<bool(const QString &)> &taken);

// The job of a planned file from what is known of its source (its probe, and what was found in
// it before the encode), with the private folder its partial output is written in; with "이미
// 목표 형식이면 건너뛰기" a source already right gives a job that is skipped, and a target size that
// cannot be met one that is refused.
EncodeJob makeJob(const PlannedFile &file, const SourceFile &source,
                  const MachineSupport &machine = {});

} // namespace tovana
