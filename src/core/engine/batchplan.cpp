/*
 * Turns queued files into planned outputs and each planned file into an ffmpeg job.
 * prepareOutputFolder() makes sure that the destination exists and takes files. planOutputs() then
 * fixes names, skips and replacements for the batch in queue order, with one namer that sees all
 * the inputs. A file planned before its probe may need another extension, which
 * outputForProbedSource() settles. makeJob() works out the size limits, creates the partial output
 * and builds the command around its path; what stands in the way is left in the job's refusal
 * text.
 */
#include "core/engine/batchplan.h"

#include "core/command/targetsize.h"
#include "core/engine/folderlisting.h"
#include "core/engine/outputfiles.h"
#include "core/engine/outputnames.h"
#include "core/engine/progress.h"
#include "core/engine/skiprules.h"
#include "core/settings/compat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace tovana {

namespace {

// Gives the common file errors a text of their own and leaves the others to the system's message.
// ENOTDIR shares a text with EEXIST because a plain file standing where a folder should be leads
// to it.
QString reasonText(const std::error_code &error)
{
    switch (error.value()) {
    case EACCES:
    case EPERM:
        return QStringLiteral("권한이 없습니다.");
    case EEXIST:
    case ENOTDIR:
        return QStringLiteral("같은 이름의 파일이 있습니다.");
    case EROFS:
        return QStringLiteral("읽기 전용 위치입니다.");
    case ENOSPC:
        return QStringLiteral("디스크 공간이 부족합니다.");
    case ENOENT:
        return QStringLiteral("폴더가 없습니다.");
    default:
        return QString::fromLocal8Bit(error.message().c_str());
    }
}

// Whether files can be made in `folder` is only known by making one; the error says why not.
std::error_code writeError(const QString &folder)
{
#ifdef Q_OS_WIN
    // The probe file is removed when this object goes out of scope. QTemporaryFile gives no error
    // code here, so a failure is told as missing permission.
    QTemporaryFile probe(folder + QStringLiteral("/.tovana-write-XXXXXX"));
    return probe.open() ? std::error_code() : std::make_error_code(std::errc::permission_denied);
#else
    // mkstemp() writes the name it chose over the X characters, so it needs a buffer of its own;
    // unlink() then removes the file by that same name.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.tovana-write-XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {errno, std::generic_category()};
    ::close(fd);
    ::unlink(name.constData());
    return {};
#endif
}

} // namespace

QString folderWriteProblem(const QString &folder)
{
    const std::error_code error = writeError(folder);
    if (!error)
        return {};
    return QStringLiteral("출력 폴더에 파일을 쓸 수 없습니다.\n%1\n%2")
        .arg(QDir::toNativeSeparators(folder), reasonText(error));
}

QString absoluteOutputFolder(const OutputOptions &options)
{
    // Trimmed first, as prepareOutputFolder() does for its empty check, so spaces around a typed
    // path do not become part of it.
    return QDir::cleanPath(QFileInfo(options.folder.trimmed()).absoluteFilePath());
}

QString prepareOutputFolder(const OutputOptions &options)
{
    if (options.sameFolder)
        return {};
    if (options.folder.trimmed().isEmpty())
        return QStringLiteral("출력 폴더를 지정하세요.");
    const QString folder = absoluteOutputFolder(options);
#ifdef Q_OS_WIN
    const std::filesystem::path path(folder.toStdWString());
#else
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
#endif
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The folder is checked as well as the error, for a call that reports none but leaves no
    // folder there. That case gets an error of its own, so reasonText() has a reason to show.
    if (error || !QFileInfo(folder).isDir()) {
        if (!error)
            error = std::make_error_code(std::errc::not_a_directory);
        return QStringLiteral("출력 폴더를 만들 수 없습니다.\n%1\n%2")
            .arg(QDir::toNativeSeparators(folder), reasonText(error));
    }
    // An existing folder may still refuse files, so it is tried by writing one.
    return folderWriteProblem(folder);
}

RowSubtitle rowSubtitle(const SubtitleState &state)
{
    RowSubtitle s;
    s.track = state.track;
    s.off = state.off;
    s.path = state.path;
    return s;
}

SourceFile sourceOf(const QueueItem &item)
{
    SourceFile source(item.path);
    // Until the probe is in, the source goes on without media, and the functions that take it have
    // to work from the path alone.
    if (item.probe == ProbeState::Probed)
        source.media = item.media;
    return source;
}

QList<PlannedFile> planOutputs(const QList<QueueItem> &items, const ConversionSettings &settings,
                               const OutputOptions &options, ExistingOutputs existing,
                               qsizetype count)
{
    // All the inputs go to the namer, even when count asks for only a few files: an output must
    // not land on a source further down the queue, and the first files must get the names the full
    // plan gives them.
    QStringList inputs;
    inputs.reserve(items.size());
    for (const QueueItem &item : items)
        inputs << item.path;
    const QString folder = options.sameFolder ? QString() : absoluteOutputFolder(options);
    OutputNamer names(inputs);
    if (existing == ExistingOutputs::Rename)
        names.avoidExistingFiles();
    QList<PlannedFile> files;
    // A negative count means the whole queue. The size check in the loop then never matches, while
    // a count of 0 ends it before the first file.
    files.reserve(count >= 0 ? std::min(count, items.size()) : items.size());
    // The namer gives a file queued twice the very same output text, and no other file that one.
    QHash<QString, int> firstWithOutput; // output -> the file that writes it first, when shared
    for (const QueueItem &item : items) {
        if (files.size() == count)
            break;
        PlannedFile file;
        file.id = item.id;
        file.input = item.path;
        file.subtitle = rowSubtitle(item.subtitle);
        // A file's own settings replace the batch's as a whole; the two are not mixed.
        file.settings = item.ownSettings.value_or(settings);
        // Known from the probe already: the file takes no output name.
        if (file.settings.skipIfTarget && item.probe == ProbeState::Probed &&
            alreadyInTarget(file.settings, file.subtitle, sourceOf(item), item.size)) {
            file.skip = true;
            file.skipNote = QString::fromUtf8(alreadyTargetNote);
            files.append(std::move(file));
            continue;
        }
        // A watched folder's own output folder comes first; the kept tree goes below either.
        QString dir = !item.outputFolder.isEmpty() ? item.outputFolder
                      : options.sameFolder         ? QFileInfo(item.path).absolutePath()
                                                   : folder;
        if (!options.sameFolder && options.keepTree && !item.subfolder.isEmpty())
            dir += QLatin1Char('/') + item.subfolder;
        // The extension comes from the settings this file runs with, so files in one batch can
        // differ in it. Names are taken in queue order, which makes the order of the items part of
        // the result.
        file.output = names.take(item.path, dir, outputExtension(file.settings, sourceOf(item)));
        const bool shared = names.sharesItsFile(item.path);
        // Only files that the namer calls shared are looked up. For a file queued at places 0 and
        // 3, the first stores index 0 and the second finds it, takes over its skip and is set to
        // replace. The stored index stays right because files only grows at its end.
        if (const auto first =
                shared ? firstWithOutput.constFind(file.output) : firstWithOutput.cend();
            first != firstWithOutput.cend()) {
            // A file queued twice writes the same output again: by then the file there is this
            // batch's own.
            file.skip = files.at(*first).skip;
            file.replaceExisting = true;
        } else {
            if (shared)
                firstWithOutput.insert(file.output, int(files.size()));
            // With Rename neither flag is set here, since the namer was told to avoid the names on
            // disk.
            const bool onDisk = names.onDisk(file.output);
            file.skip = onDisk && existing == ExistingOutputs::Skip;
            file.replaceExisting = onDisk && existing == ExistingOutputs::Overwrite;
        }
        files.append(std::move(file));
    }
    return files;
}

QStringList copyRefusals(const QList<QueueItem> &items, const ConversionSettings &settings)
{
    // Fitted once for the files without settings of their own, most of a long queue; only a
    // probed file that copies its picture can be refused.
    const ConversionSettings batch = compatibleSettings(settings);
    QStringList refusals;
    for (const QueueItem &item : items) {
        // A file with settings of its own is looked at even when the batch does not copy, because
        // its own may ask for a copy.
        if (item.probe != ProbeState::Probed ||
            (!item.ownSettings && batch.vcodec != VideoCodec::Copy))
            continue;
        const ConversionSettings own =
            item.ownSettings ? compatibleSettings(*item.ownSettings) : batch;
        if (const QString why = videoCopyRefusal(own, sourceOf(item)); !why.isEmpty())
            refusals << QStringLiteral("%1: %2").arg(QFileInfo(item.path).fileName(), why);
    }
    return refusals;
}

QStringList existingOutputs(const QList<PlannedFile> &files)
{
    QStringList found;
    QSet<QString> seen;
    FolderListing listing;
    for (const PlannedFile &file : files) {
        // An output shared by a file queued twice is listed once.
        if (!seen.contains(file.output) && listing.exists(file.output)) {
            seen.insert(file.output);
            found << file.output;
        }
    }
    return found;
}

QString outputForProbedSource(const PlannedFile &file, const SourceFile &source,
                              const std::function<bool(const QString &)> &taken)
{
    const QString extension = outputExtension(file.settings, source);
    const QFileInfo planned(file.output);
    if (planned.suffix() == extension)
        return file.output;
    // Only the last extension is replaced: a planned a.b.ogg has the base a.b.
    const QString base = planned.path() + QLatin1Char('/') + planned.completeBaseName();
    QString candidate = base + QLatin1Char('.') + extension;
    // If clip.mp4 is taken, clip_2.mp4 is tried, then clip_3.mp4, until a name is free both in the
    // batch and on disk.
    for (int n = 2; taken(candidate) || QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(extension);
    return candidate;
}

EncodeJob makeJob(const PlannedFile &file, const SourceFile &source, const MachineSupport &machine)
{
    const ConversionSettings &settings = file.settings;
    EncodeJob job;
    // Without a probe the length counts as 0.
    const double fileDuration = source.media ? source.media->duration : 0.0;
    // With trimming, ffmpeg's out_time counts through the segment only.
    job.duration = settings.trim == TrimMode::Segment
                       ? segmentDuration(fileDuration, settings.trimStart, settings.trimEnd)
                       : fileDuration;
    // Read from disk now, not from the queue. A missing file gives 0, and afterEncode() makes no
    // comparison with the source when keepBelowBytes is 0.
    const qint64 sourceBytes = QFileInfo(file.input).size();
    if (settings.skipIfTarget && alreadyInTarget(settings, file.subtitle, source, sourceBytes))
        job.skipNote = QString::fromUtf8(alreadyTargetNote);
    if (settings.keepIfSmaller) {
        job.keepBelowBytes = sourceBytes;
        job.trashSource = settings.trashSource;
    }
    // A copy that can carry the computed rate into the command; the caller's source stays as it
    // is.
    SourceFile known = source;
    const ConversionSettings fitted = compatibleSettings(settings);
    // A target size needs a picture that is really encoded. A sound file, or a video whose picture
    // is copied, has no video rate to set.
    if (fitted.rateMode == RateMode::TargetSize &&
        outputKind(fitted, source) == OutputKind::Video && !copiesVideo(fitted, source)) {
        // Uses the trimmed length, so the target is spread over the part that is written and not
        // over the whole source.
        const TargetRate rate = targetRateFor(fitted, source, job.duration);
        job.refusal = rate.refusal;
        job.videoKbps = rate.videoKbps;
        // A size text that cannot be read gives 0, which turns the size check in afterEncode()
        // off.
        job.sizeLimit = parseSizeText(fitted.targetSize).value_or(0);
        known.targetVideoKbps = rate.videoKbps;
    }
    // Has to come before the command is built, because the path becomes part of its arguments. The
    // hold moves into the job and so stays with it.
    PartialOutput partial = createPartialOutput(file.output);
    job.partial = partial.path;
    job.partialHold = std::move(partial.hold);
    const FfmpegCommand command =
        buildFfmpegCommand(settings, file.subtitle, known, job.partial, machine);
    job.id = file.id;
    job.name = QFileInfo(file.input).fileName();
    job.input = file.input;
    job.output = file.output;
    job.replaceExisting = file.replaceExisting;
    job.workDir = command.workDir;
    job.args = command.args;
    job.cueArgs = command.cueArgs;
    job.cueFile = command.cueFile;
    job.expected = expectedOutput(settings, source);
    // A source the output cannot be made of is refused first; then a target it cannot meet.
    if (const QString refused = pictureOnlyRefusal(fitted, source); !refused.isEmpty())
        job.refusal = refused;
    // Comes last and only fills an empty refusal, so a reason that lies in the source or the
    // target is shown before a folder problem.
    if (job.refusal.isEmpty())
        job.refusal = partial.error; // no private folder for its output
    return job;
}

} // namespace tovana
