/*
 * Replaces each options file on a command line by the arguments written in it, in place, so the
 * order around it is kept. expandOptionsFiles walks the arguments and gets each text through
 * `read`; optionsFileArguments splits that text into lines.
 */
#include "core/cli/optionsfile.h"

#include <QRegularExpression>

namespace tovana {

namespace {

const QLatin1String optionName("--options-file");

// Cutting only the "~" keeps the slash: "~/a" with home "/home/u" gives "/home/u/a". A form such
// as "~name" stays as it is.
QString withHome(const QString &argument, const QString &home)
{
    if (argument == QLatin1String("~"))
        return home;
    if (argument.startsWith(QLatin1String("~/")))
        return home + argument.mid(1);
    return argument;
}

} // namespace

QStringList optionsFileArguments(const QString &text, const QString &home)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList arguments;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first gap splits, so "-o ~/my files" becomes "-o" and one value with its blank
        // kept.
        const QRegularExpressionMatch gap = blanks.match(line);
        if (line.startsWith(QLatin1Char('-')) && gap.hasMatch()) {
            arguments << line.left(gap.capturedStart())
                      << withHome(line.mid(gap.capturedEnd()), home);
        } else {
            arguments << withHome(line, home);
        }
    }
    return arguments;
}

ExpandedArguments
expandOptionsFiles(const QStringList &arguments, const QString &home,
                   const std::function<std::optional<QString>(const QString &)> &read)
{
    ExpandedArguments r;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // "--" is copied with all that follows, so a later --options-file is left as a plain
        // argument.
        if (arg == QLatin1String("--")) {
            r.arguments << arguments.mid(i);
            break;
        }
        QString file;
        if (arg == optionName) {
            if (i + 1 >= arguments.size()) {
                r.error = QStringLiteral("--options-file에는 FILE 값이 필요합니다.");
                return r;
            }
            file = arguments.at(++i);
        } else if (arg.startsWith(optionName + QLatin1Char('='))) {
            file = arg.mid(optionName.size() + 1);
        } else {
            r.arguments << arg;
            continue;
        }
        const std::optional<QString> text = read(file);
        if (!text) {
            r.error = QStringLiteral("옵션 파일을 읽을 수 없습니다: %1").arg(file);
            return r;
        }
        // Added to the result and not scanned again, so a file that names itself cannot loop.
        r.arguments << optionsFileArguments(*text, home);
    }
    return r;
}

} // namespace tovana
