/*
 * Turns the argument list into a start request in one pass from left to right, and holds the help
 * and version texts. An argument is tried as a path, then as an option of the program, then as one
 * of Qt's; what is left is an error. Help, version and errors end the pass at once, while an icon
 * export lets it go on, so a later `--help` still wins. Nothing is printed or opened here.
 */
#include "gui/app/startarguments.h"

#include "core/common/constants.h"

namespace tovana {

namespace {

// The options QGuiApplication and QApplication read themselves; Qt also accepts them with "--".
const QStringList qtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
const QStringList qtFlags = {"reverse", "widgetcount", "nograb", "dograb", "qmljsdebugger"};

enum class QtOption { None, Flag, WithValue };

// Strips one or two dashes and anything from '=' on, then looks the name up. "-style" gives
// `WithValue`, so the next argument belongs to it; "--style=fusion" carries its value and counts
// as a `Flag`. A lone "-" leaves an empty name and gives `None`.
QtOption qtOption(const QString &argument)
{
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const bool inlineValue = name.contains(QLatin1Char('='));
    name = name.section(QLatin1Char('='), 0, 0);
    if (qtFlags.contains(name))
        return QtOption::Flag;
    if (qtOptionsWithValue.contains(name))
        return inlineValue ? QtOption::Flag : QtOption::WithValue;
    return QtOption::None;
}

StartRequest failed(const QString &message)
{
    // Starts from a fresh request, so paths gathered before the error are dropped.
    StartRequest request;
    request.mode = StartRequest::Mode::Error;
    request.error =
        QStringLiteral("tovana: ") + message + QStringLiteral(" (도움말: tovana --help)");
    return request;
}

} // namespace

StartRequest parseStartArguments(const QStringList &arguments)
{
    StartRequest request;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            request.paths << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.mode = StartRequest::Mode::Help;
            return request;
        } else if (argument == QLatin1String("--version")) {
            request.mode = StartRequest::Mode::Version;
            return request;
        } else if (argument == QLatin1String("--export-icon")) {
            if (i + 1 >= arguments.size())
                return failed(QStringLiteral("--export-icon 다음에 ICO 파일 경로가 필요합니다"));
            request.mode = StartRequest::Mode::ExportIcon;
            // The next argument is taken as the path whatever it looks like, even with a leading
            // '-'.
            request.iconPath = arguments.at(++i);
        } else if (const QtOption qt = qtOption(argument); qt != QtOption::None) {
            // `i` moves on only for an option that needs a value, so in "-style fusion a.mp4" the
            // word "fusion" is skipped and only "a.mp4" is queued.
            if (qt == QtOption::WithValue && ++i >= arguments.size())
                return failed(QStringLiteral("%1 다음에 값이 필요합니다").arg(argument));
        } else {
            return failed(QStringLiteral("알 수 없는 옵션입니다: %1").arg(argument));
        }
    }
    if (request.mode == StartRequest::Mode::ExportIcon)
        request.paths.clear(); // exporting opens no window to queue them in
    return request;
}

QString helpText()
{
    return QStringLiteral(
        "사용법: tovana [옵션] [영상 파일 또는 폴더 ...]\n"
        "\n"
        "ffmpeg로 여러 영상을 한 번에 변환합니다. 주어진 파일과 폴더(바로 안의 영상 파일)를\n"
        "대기열에 넣고 창을 엽니다.\n"
        "\n"
        "옵션:\n"
        "  -h, --help             이 도움말을 보여 주고 끝냅니다\n"
        "  --version              버전을 보여 주고 끝냅니다\n"
        "  --export-icon <경로>   프로그램 아이콘을 ICO 파일로 쓰고 끝냅니다\n"
        "  --                     뒤의 인자는 '-'로 시작해도 파일로 봅니다\n"
        "\n"
        "Qt의 옵션(-platform, -style 등)도 받습니다.\n");
}

QString versionText()
{
    return QStringLiteral("Tovana %1\n").arg(QLatin1String(appVersion));
}

} // namespace tovana
