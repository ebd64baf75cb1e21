#include "core/cli/printedcommands.h"

#include "core/cli/shellquote.h"

#include <QDir>
#include <QFileInfo>

namespace tovana {

namespace {

// A relative name that ffmpeg or cd would read as an option ("-x") or ffmpeg as a protocol
// ("a:b.mp4") is made to start with "./".
QString safeRelative(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral(".");
    const QString first = path.section(QLatin1Char('/'), 0, 0);
    if (path.startsWith(QLatin1Char('-')) || first.contains(QLatin1Char(':')))
        return QStringLiteral("./") + path;
    return path;
}

QString relativeTo(const QString &dir, const QString &path)
{
    return safeRelative(QDir(dir).relativeFilePath(path));
}

struct Printed {
    QString workDir;
    QString outputDir; // empty when it is the working directory
    QStringList args;
    QStringList cueArgs; // the run before it, whose file goes after it; empty: none
    QString cueFile;
    QString input;    // from the current folder, for the table
    QString subtitle; // likewise; empty when no subtitle file is burned in
    QString output;
};

Printed printed(const PlannedFile &file, const SourceFile &source, const PrintedNames &names)
{
    const FfmpegCommand absolute =
        buildFfmpegCommand(file.settings, file.subtitle, source, file.output);
    const QString workDir = absolute.workDir;
    const QString outputDir = QFileInfo(file.output).absolutePath();
    Printed p;
    p.workDir = workDir;
    p.outputDir = QDir::cleanPath(outputDir) == QDir::cleanPath(workDir) ? QString() : outputDir;
    p.args = absolute.args;
    p.cueArgs = absolute.cueArgs;
    p.cueFile = absolute.cueFile;
    p.input = file.input;
    p.subtitle = absolute.subtitleFile;
    p.output = file.output;
    if (!names.relativeInput)
        return p;
    // Names inside the command are taken from the working directory it changes to.
    const auto fromWork = [&](const QString &path, bool relative) {
        return relative ? relativeTo(workDir, path) : path;
    };
    p.workDir = relativeTo(names.currentDir, workDir);
    if (!p.outputDir.isEmpty())
        p.outputDir = fromWork(outputDir, names.relativeOutput);
    SourceFile relative = source;
    relative.path = fromWork(file.input, true);
    const FfmpegCommand command = buildFfmpegCommand(file.settings, file.subtitle, relative,
                                                     fromWork(file.output, names.relativeOutput));
    p.args = command.args;
    p.cueArgs = command.cueArgs;
    p.cueFile = command.cueFile;
    p.input = relativeTo(names.currentDir, file.input);
    if (!p.subtitle.isEmpty())
        p.subtitle = relativeTo(names.currentDir, p.subtitle);
    if (names.relativeOutput)
        p.output = relativeTo(names.currentDir, file.output);
    return p;
}

} // namespace

QString shellCommand(const PlannedFile &file, const SourceFile &source, const PrintedNames &names)
{
    const Printed p = printed(file, source, names);
    QString line = QStringLiteral("(cd ") + shellQuote(p.workDir) + QStringLiteral(" && ");
    if (!p.outputDir.isEmpty())
        line += QStringLiteral("mkdir -p ") + shellQuote(p.outputDir) + QStringLiteral(" && ");
    const QString quiet = QStringLiteral(" < /dev/null > /dev/null");
    if (p.cueArgs.isEmpty())
        return line + shellWords(QStringList{names.ffmpeg} + p.args) + quiet + QLatin1Char(')');
    // The cut file goes whatever became of the encode, and the line ends as the encode did.
    return line + shellWords(QStringList{names.ffmpeg} + p.cueArgs) + quiet +
           QStringLiteral(" && ") + shellWords(QStringList{names.ffmpeg} + p.args) + quiet +
           QStringLiteral("; s=$?; rm -f ") + shellQuote(p.cueFile) + QStringLiteral("; exit $s)");
}

QString parallelTableLine(const PlannedFile &file, const SourceFile &source,
                          const PrintedNames &names)
{
    const Printed p = printed(file, source, names);
    const QString second = p.subtitle.isEmpty() ? p.input : p.subtitle;
    return QStringList{p.input, second, p.output, shellCommand(file, source, names)}.join(
        QLatin1Char('\t'));
}

QString unprintableName(const PlannedFile &file, const SourceFile &source, bool table)
{
    const FfmpegCommand command =
        buildFfmpegCommand(file.settings, file.subtitle, source, file.output);
    for (const QString &path : {file.input, file.output, command.subtitleFile, command.workDir}) {
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) ||
            (table && path.contains(QLatin1Char('\t'))))
            return path;
    }
    return {};
}

} // namespace tovana
