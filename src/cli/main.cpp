/*
 * Takes tovana-cli from its arguments to its exit status. main() expands and parses the arguments,
 * resolves and checks the settings, gathers the inputs and looks for the tools, and returns at the
 * first check that fails. What passes goes one of three ways: the commands are printed, folders
 * are watched, or one batch is run. Printing returns its status directly, while the other two live
 * in the Qt event loop until their done signal hands a status to exit().
 */
#include "cli/batchrun.h"
#include "cli/reporter.h"
#include "cli/sourcelook.h"
#include "cli/watchrun.h"
#include "core/cli/cliarguments.h"
#include "core/cli/cliinputs.h"
#include "core/cli/clisettings.h"
#include "core/cli/optionsfile.h"
#include "core/cli/printedcommands.h"
#include "core/cli/reportlines.h"
#include "core/cli/settingsfile.h"
#include "core/cli/startchecks.h"
#include "core/cli/watchcommand.h"
#include "core/media/tools.h"
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace tovana;

namespace {

// Writes to standard error, so standard output stays free for results, and gives the status for
// the caller to return at once.
int usageError(const QString &message)
{
    writeNote(message + QStringLiteral("\n사용법은 tovana-cli --help를 보세요."));
    return int(CliExit::Usage);
}

// Whether a tool's path (beside tovana-cli, or a bare name for the search path) names a program.
// Looking is enough: a tool that is there but does not run fails each file with its log.
bool toolFound(const QString &path)
{
    const QFileInfo info(path);
    return info.isAbsolute() ? info.isExecutable()
                             : !QStandardPaths::findExecutable(path).isEmpty();
}

// Prints the batch's commands instead of running them. A file whose name cannot stand in a
// line is left out, and the others still print.
int printCommands(const CliOptions &options, const QList<CliInput> &inputs,
                  const QList<PlannedFile> &plan, const QHash<quint64, SourceFile> &sources,
                  const QString &currentDir)
{
    const bool table = options.print == PrintMode::Table;
    // Beside its input, an output can be written relative whenever the input is; in a chosen
    // folder, only if that folder was itself given as a relative path.
    const bool outputRelative = options.sameFolder || QDir::isRelativePath(options.outputFolder);
    QString out;
    int leftOut = 0;
    // The plan and the inputs are paired by position, so both must hold the same files in the same
    // order.
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const PlannedFile &file = plan.at(i);
        // Without probing the map is empty, and a source known only by its path stands in.
        const SourceFile source = sources.value(file.id, SourceFile(file.input));
        // Tested before the skip below, so a file with such a name counts as left out even if it
        // would have been skipped.
        if (const QString name = unprintableName(file, source, table); !name.isEmpty()) {
            writeNote(QStringLiteral("이름에 줄바꿈%1이 든 파일은 명령 줄로 쓸 수 없어 뺍니다: %2")
                          .arg(table ? QStringLiteral("이나 탭") : QString(), oneLine(name)));
            ++leftOut;
            continue;
        }
        // A skipped file does not raise leftOut. Of three files, one skipped and one with a line
        // break in its name, one command is printed, leftOut is 1 and the status is SomeFailed;
        // with the skipped one alone it would be Converted.
        if (file.skip) {
            writeNote(file.skipNote.isEmpty()
                          ? QStringLiteral("출력 파일이 이미 있어 건너뜁니다: %1")
                                .arg(QDir::toNativeSeparators(file.output))
                          : QStringLiteral("건너뜁니다 (%1): %2")
                                .arg(file.skipNote, QDir::toNativeSeparators(file.input)));
            continue;
        }
        PrintedNames names;
        names.currentDir = currentDir;
        names.relativeInput = inputs.at(i).relative;
        names.relativeOutput = names.relativeInput && outputRelative;
        names.ffmpeg = ffmpegPath();
        out +=
            (table ? parallelTableLine(file, source, names) : shellCommand(file, source, names)) +
            '\n';
    }
    writeOut(out);
    return int(leftOut > 0 ? CliExit::SomeFailed : CliExit::Converted);
}

// Watches the folders until a signal ends the run.
int runWatch(const CliOptions &options, const ConversionSettings &settings,
             const OutputOptions &output)
{
    WatchRun::Request request;
    request.watch = watchOptions(options, absoluteOutputFolder(output));
    request.settings = settings;
    request.output = output;
    request.existing = options.existing;
    request.jobs = options.jobs;
    request.stallTimeout = options.stallTimeout;
    // An empty path stays empty, because QDir reads it as the current folder and finished files
    // would seem to have a place to go.
    request.moveDone =
        options.moveDone.isEmpty() ? QString() : QDir(options.moveDone).absolutePath();
    request.trashSource = options.trashSource;
    request.fullDecodeCheck = options.fullDecodeCheck;
    WatchRun run(std::move(request), makeWatchReporter(reportStyleFor(options.json)));
    QObject::connect(&run, &WatchRun::done, qApp,
                     [](int status) { QCoreApplication::exit(status); });
    // A problem comes back as text, and then the event loop is never entered.
    if (const QString problem = run.start(); !problem.isEmpty())
        return usageError(problem);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the arguments are read through it and before an event loop runs.
    QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    // writeOut() sends UTF-8 whatever the console's own code page is.
    SetConsoleOutputCP(CP_UTF8);
    DWORD mode = 0;
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    // The call fails when standard output is a file or a pipe, and the mode is then left alone.
    if (GetConsoleMode(console, &mode))
        SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#endif

    // The program's own name is dropped, and options files are expanded first so that the parser
    // sees one flat list.
    const ExpandedArguments arguments =
        expandOptionsFiles(QCoreApplication::arguments().mid(1), QDir::homePath(),
                           // Read within the settings file's bounds (no devices, nothing huge).
                           [](const QString &path) { return readSettingsFile(path).text; });
    if (!arguments.error.isEmpty())
        return usageError(arguments.error);
    const CliParse parse = parseCliArguments(arguments.arguments);
    if (!parse.error.isEmpty())
        return usageError(parse.error);
    const CliOptions &options = parse.options;
    // Help and version are answered before settings, inputs and tools are looked at, so they work
    // where one of those would fail.
    if (options.help) {
        writeOut(cliHelpText());
        return int(CliExit::Converted);
    }
    if (options.version) {
        writeOut(cliVersionText());
        return int(CliExit::Converted);
    }

    SettingsSources sources;
    sources.preset = options.preset;
    sources.sets = options.sets;
    if (!options.settingsFile.isEmpty()) {
        sources.fileName = options.settingsFile;
        const SettingsFileText file = readSettingsFile(options.settingsFile);
        // An unreadable settings file ends the run instead of falling back to other settings.
        if (!file.text)
            return usageError(file.error);
        sources.fileText = file.text;
    }
    const ResolvedSettings settings = resolveSettings(sources, userPresetText);
    if (!settings.error.isEmpty())
        return usageError(settings.error);

    // These depend on the settings alone, so they are checked before the inputs are gathered; the
    // first problem found is the one shown.
    for (const QString &problem :
         {trimProblem(settings.settings), burnedSubtitleProblem(settings.settings)}) {
        if (!problem.isEmpty())
            return usageError(problem);
    }

    const QString currentDir = QDir::currentPath();
    // A watch starts with no inputs of its own, so the input steps further down have nothing to do
    // for it.
    const CliInputs inputs = options.watch ? CliInputs{}
                                           : gatherInputs(options.inputs, currentDir, options.recursive);
    if (options.watch) {
        // Only the folder list is needed here, hence the empty output folder; runWatch() builds
        // the options again with the real one.
        const QStringList folders = watchOptions(options, {}).folders;
        if (const QString problem = watchFoldersProblem(folders, options.moveDone);
            !problem.isEmpty())
            return usageError(problem);
    }
    if (!inputs.error.isEmpty())
        return usageError(inputs.error);
    for (const QString &note : inputs.notes)
        writeNote(note);

    OutputOptions output;
    output.sameFolder = options.sameFolder;
    output.folder = options.outputFolder;
    output.keepTree = options.keepTree;
    const ConversionSettings chosen = withCliChoices(settings.settings, options);

    // Printing needs ffprobe alone, to know the sources as a run does.
    const QStringList tools = options.print == PrintMode::None
                                  ? QStringList{ffmpegPath(), ffprobePath()}
                              : options.noProbe ? QStringList()
                                                : QStringList{ffprobePath()};
    // Stops at the first tool not found, before an output folder is prepared.
    for (const QString &tool : tools) {
        if (!toolFound(tool)) {
            writeNote(
                QStringLiteral("%1을(를) 찾을 수 없습니다. ffmpeg와 ffprobe가 tovana-cli 옆이나 "
                               "PATH에 있어야 합니다.")
                    .arg(tool));
            return int(CliExit::ToolsMissing);
        }
    }

    // This branch returns before the output folder is prepared or the source folders are tested
    // for writing.
    if (options.print != PrintMode::None) {
        // The queue makes each file's row, subtitle included, as for a run.
        Queue queue;
        QList<QueueFile> files;
        for (const CliInput &input : inputs.files)
            files << input.file;
        queue.append(files);
        QList<PlannedFile> plan;
        if (options.noProbe) {
            writeNote(noProbeNote());
            QList<QueueItem> items;
            for (int row = 0; row < queue.count(); ++row)
                items << queue.at(row);
            // Planned from the rows as they were queued, with no probe results in them.
            plan = planOutputs(items, chosen, output, options.existing);
        } else {
            plan = probeAndPlan(queue, chosen, output, options.existing);
        }
        // Comes after the plan, since each file's planned settings decide which analyses its
        // source needs.
        const QHash<quint64, SourceFile> sources =
            options.noProbe ? QHash<quint64, SourceFile>() : lookAtSources(queue, plan);
        return printCommands(options, inputs.files, plan, sources, currentDir);
    }
    if (const QString problem = prepareOutputFolder(output); !problem.isEmpty())
        return usageError(problem);
    // Outputs land beside their sources here, so each source folder is tested before the first
    // encode instead of failing file by file.
    if (output.sameFolder) {
        QStringList sources;
        for (const CliInput &input : inputs.files)
            sources << input.file.path;
        for (const QString &folder : sourceFolders(sources)) {
            if (const QString problem = folderWriteProblem(folder); !problem.isEmpty())
                return usageError(problem);
        }
    }

    if (options.watch)
        return runWatch(options, chosen, output);

    // Filled by position: the values must stay in the order in which BatchRun::Request declares
    // its fields.
    BatchRun::Request request{inputs.files,
                              chosen,
                              output,
                              options.existing,
                              options.jobs,
                              options.stallTimeout,
                              options.fullDecodeCheck,
                              options.reportFile};
    BatchRun run(std::move(request), makeReporter(reportStyleFor(options.json)));
    QObject::connect(&run, &BatchRun::done, &app,
                     [](int status) { QCoreApplication::exit(status); });
    // From inside the event loop, so that a batch that ends at once (every output kept) can end it.
    QMetaObject::invokeMethod(&run, &BatchRun::start, Qt::QueuedConnection);
    return app.exec();
}
