/*
 * Parses the command line into CliOptions and writes the help from the same option table.
 * parseCliArguments finds each option's row, works out its value and passes both to apply, which
 * checks that one value; checkTogether then judges the combination once everything is read. Errors
 * travel as text, an empty string meaning success, and the first one ends the parse.
 * withCliChoices later lays some of the options over settings that were loaded elsewhere.
 */
#include "core/cli/cliarguments.h"

#include "core/cli/clisettings.h"
#include "core/cli/setvalues.h"
#include "core/command/targetsize.h"
#include "core/common/constants.h"

#include <QFileInfo>

namespace tovana {

namespace {

// Ties a table row to its case in apply. The values are not indexes into optionSpecs, whose rows
// stand in a slightly different order. A new option needs an entry here, a row in the table and a
// case in apply.
enum class Opt {
    Output,
    SameFolder,
    Preset,
    Settings,
    Set,
    Jobs,
    StallTimeout,
    IfExists,
    Verify,
    Json,
    PrintCommands,
    PrintTable,
    NoProbe,
    Watch,
    Settle,
    NewOnly,
    MoveDone,
    TrashSource,
    OptionsFile,
    Recursive,
    KeepTree,
    SkipIfTarget,
    KeepIfSmaller,
    TargetSize,
    Report,
    Help,
    Version
};

// value decides how the parser treats the option: when it is set, an argument is required; when it
// is null, an attached value is an error.
struct OptionSpec {
    Opt opt;
    const char *longName;
    char shortName;    // 0: none
    const char *value; // the value's name in the help; null: the option takes none
    const char *help;
    const char *example;
};

// The order of the rows is the order of the help. The text is UTF-8 and is decoded with fromUtf8
// when the help is built. A %1 in a help text needs a replacement in cliHelpText, as --if-exists
// has.
const OptionSpec optionSpecs[] = {
    {Opt::Output, "output", 'o', "DIR", "결과를 DIR에 저장합니다 (없으면 만듭니다).", "-o ~/변환"},
    {Opt::SameFolder, "same-folder", 0, nullptr, "결과를 각 원본 영상 옆에 저장합니다.",
     "--same-folder"},
    {Opt::Preset, "preset", 'p', "NAME",
     "기본 프리셋(이름이나 짧은 이름) 또는 창에서 저장한 내 프리셋을 씁니다.", "--preset hq"},
    {Opt::Settings, "settings", 0, "FILE",
     "창이 저장하는 것과 같은 설정 JSON 파일을 읽습니다 (프리셋 다음에 적용).",
     "--settings 내설정.json"},
    {Opt::Set, "set", 0, "KEY=VALUE",
     "설정 하나를 바꿉니다 (여러 번 쓸 수 있고 마지막에 적용). KEY는 설정 JSON의 이름이고, "
     "목록 설정의 값은 아래 이름(또는 목록의 번호)입니다.",
     "--set vcodec=h265 --set abitrate=128k --set container=mkv --set threads=4"},
    {Opt::Jobs, "jobs", 'j', "N",
     "동시에 변환할 파일 수: 1-16 또는 auto (기본값 auto: 코어 수, 인코더, 화면 크기로 정함).",
     "-j 4"},
    {Opt::StallTimeout, "stall-timeout", 0, "SEC",
     "SEC초 동안 진행이 없는 파일은 멈추고 실패로 셉니다 (없으면 기다립니다). 1분 동안 진행이 "
     "없으면 (SEC의 절반이 더 짧으면 그때) '응답 없음'을 알립니다.",
     "--stall-timeout 300"},
    {Opt::IfExists, "if-exists", 0, "WHAT", "출력 파일이 이미 있을 때: %1.", "--if-exists skip"},
    {Opt::Verify, "verify", 0, "HOW",
     "출력을 이름 붙이기 전에 검사하는 방법: quick (스트림과 길이, 기본), full (모든 프레임 "
     "디코딩까지).",
     "--verify full"},
    {Opt::Json, "json", 0, nullptr,
     "진행 상황을 한 줄에 JSON 객체 하나씩 씁니다 (queued, probed, started, progress, "
     "stalled, resumed, finished, summary).",
     "--json"},
    {Opt::PrintCommands, "print-commands", 0, nullptr,
     "변환하지 않고, 파일마다 POSIX 셸이 그대로 실행할 명령 한 줄(하위 셸 안의 cd와 ffmpeg)을 "
     "씁니다. 파일을 살펴본 뒤 변환할 때와 똑같은 명령입니다.",
     "--print-commands > 명령.sh"},
    {Opt::PrintTable, "print-table", 0, nullptr,
     "변환하지 않고, 파일마다 보낼 파일, 받을 파일, 명령을 탭으로 나눈 한 줄을 씁니다 (GNU "
     "parallel --colsep '\\t'로 여러 컴퓨터에서 변환).",
     "--print-table > 작업.tsv"},
    {Opt::NoProbe, "no-probe", 0, nullptr,
     "파일을 살펴보지(ffprobe) 않고 --print-commands와 --print-table의 명령을 바로 씁니다. "
     "빠르지만 스트림 지정, 회전, HDR 처리, 소리만인지(확장자로 판단)와 검은 테두리 찾기가 빠져 "
     "변환할 때의 명령과 다를 수 있습니다.",
     "--print-commands --no-probe"},
    {Opt::Watch, "watch", 0, "DIR",
     "DIR과 뒤에 오는 폴더들을 감시하며, 들어와 다 쓰인 영상과 소리 파일을 한 번씩 "
     "변환합니다 (SIGINT나 SIGTERM까지). 변환한 파일은 감시 상태 파일에 기억합니다.",
     "--watch ~/받은영상 -o ~/변환"},
    {Opt::Settle, "settle", 0, "SEC",
     "파일의 크기와 수정 시각이 SEC초 동안 그대로이고 쓰기가 끝나야 변환합니다 (기본 5).",
     "--settle 10"},
    {Opt::NewOnly, "new-only", 0, nullptr,
     "처음 감시하는 폴더에 이미 있던 파일은 변환하지 않습니다 (멈춘 동안 들어온 파일은 "
     "변환합니다).",
     "--new-only"},
    {Opt::MoveDone, "move-done", 0, "DIR",
     "변환하고 출력 검사를 통과한 원본을 DIR로 옮깁니다 (감시 폴더 안의 위치를 지킵니다).",
     "--move-done ~/변환끝"},
    {Opt::OptionsFile, "options-file", 0, "FILE",
     "FILE의 줄마다 옵션 하나(와 그 값)나 인자 하나를 읽습니다 (#으로 시작하는 줄은 "
     "설명). 서비스의 watch.conf가 이렇게 읽힙니다.",
     "--options-file ~/.config/Tovana/watch.conf"},
    {Opt::Recursive, "recursive", 'r', nullptr,
     "폴더의 하위 폴더까지 넣습니다 (--watch는 하위 폴더까지 감시합니다; 숨은 폴더는 빼고, "
     "폴더 링크는 한 번만 따라갑니다).",
     "-r 사진첩/"},
    {Opt::KeepTree, "keep-tree", 0, nullptr,
     "-o 폴더 안에 원본의 폴더 구조를 그대로 만들어 저장합니다 (-r과 함께).",
     "-r --keep-tree -o 변환 드라마/"},
    {Opt::SkipIfTarget, "skip-if-target", 0, nullptr,
     "컨테이너, 비디오 코덱, 오디오 코덱이 이미 목표와 같고 바꿀 것이 없는 파일은 건너뜁니다.",
     "--skip-if-target"},
    {Opt::KeepIfSmaller, "keep-if-smaller", 0, nullptr,
     "결과가 원본보다 작을 때만 저장합니다 (크거나 같으면 지우고 건너뜀).", "--keep-if-smaller"},
    {Opt::TrashSource, "trash-source", 0, nullptr,
     "출력 검사를 통과해 저장한 결과의 원본을 휴지통으로 옮깁니다 (--watch나 "
     "--keep-if-smaller와 함께; 지우지 않습니다).",
     "--keep-if-smaller --trash-source"},
    {Opt::TargetSize, "target-size", 0, "SIZE",
     "결과 파일 크기를 맞춥니다 (M = 1,000,000바이트, MiB = 1,048,576바이트; 두 번 인코딩).",
     "--target-size 25M"},
    {Opt::Report, "report", 0, "FILE",
     "끝나면 파일마다 원본과 결과 크기, 비율, 시간, 속도를 FILE(.csv 또는 .json)에 씁니다.",
     "--report 결과.csv"},
    {Opt::Help, "help", 'h', nullptr, "이 도움말을 보여 줍니다.", "--help"},
    {Opt::Version, "version", 0, nullptr, "버전을 보여 줍니다.", "--version"},
};

struct IfExistsChoice {
    const char *name;
    ExistingOutputs existing;
    const char *label;
};
// Serves the parser, the error message and the help alike, so a choice added here appears in all
// three.
const IfExistsChoice ifExistsChoices[] = {
    {"overwrite", ExistingOutputs::Overwrite, "덮어쓰기"},
    {"skip", ExistingOutputs::Skip, "건너뛰기"},
    {"rename", ExistingOutputs::Rename, "번호 붙인 새 이름, 기본"}};

// With labels the names suit the help, as in "skip (건너뛰기)"; without them they suit the error
// message, which lists just what can be typed.
QString ifExistsNames(bool withLabels)
{
    QStringList names;
    for (const IfExistsChoice &choice : ifExistsChoices)
        names << (withLabels ? QStringLiteral("%1 (%2)").arg(QLatin1String(choice.name),
                                                             QString::fromUtf8(choice.label))
                             : QString::fromLatin1(choice.name));
    return names.join(QStringLiteral(", "));
}

// Matches the whole name, case included: abbreviations such as "--out" are not found and end as
// unknown options.
const OptionSpec *findLong(const QString &name)
{
    for (const OptionSpec &option : optionSpecs) {
        if (name == QLatin1String(option.longName))
            return &option;
    }
    return nullptr;
}

const OptionSpec *findShort(QChar c)
{
    for (const OptionSpec &option : optionSpecs) {
        // The shortName test passes over rows without a short form, whose 0 would otherwise match
        // a null character.
        if (option.shortName && c == QLatin1Char(option.shortName))
            return &option;
    }
    return nullptr;
}

QString optionName(const OptionSpec &option)
{
    return QStringLiteral("--") + QLatin1String(option.longName);
}

// Applies one option and its value; a usage error otherwise.
QString apply(CliOptions &o, const OptionSpec &option, const QString &value)
{
    // An option given twice takes its last value, except that --set and --watch add to their lists
    // and the two print modes exclude each other.
    switch (option.opt) {
    case Opt::Output:
        // Trimming is for the test alone; the folder is kept as typed, since a name may begin or
        // end with a space.
        if (value.trimmed().isEmpty())
            return QStringLiteral("-o에는 폴더 이름이 필요합니다.");
        o.outputFolder = value;
        return {};
    case Opt::SameFolder:
        o.sameFolder = true;
        return {};
    case Opt::Preset:
        o.preset = value;
        return {};
    case Opt::Settings:
        o.settingsFile = value;
        return {};
    case Opt::Set: {
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty key (0).
        if (eq <= 0)
            return QStringLiteral("--set에는 KEY=VALUE 형식이 필요합니다: %1").arg(value);
        // Splits at the first "=", so the value may hold more of them: "a=b=c" gives key "a" and
        // value "b=c". The key is trimmed, while the value stays as typed and may be empty.
        o.sets.append({value.left(eq).trimmed(), value.mid(eq + 1)});
        return {};
    }
    case Opt::Jobs: {
        if (value.trimmed() == QLatin1String("auto")) {
            // An empty jobs stands for auto, so "-j 4 -j auto" undoes the earlier number.
            o.jobs.reset();
            return {};
        }
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        // The message below fills in the typed text last, so a percent sign in it is not taken for
        // a placeholder.
        if (!ok || n < 1 || n > maxCliJobs)
            return QStringLiteral("-j에는 auto 또는 1부터 %1까지의 정수가 필요합니다: %2")
                .arg(maxCliJobs)
                .arg(value);
        o.jobs = n;
        return {};
    }
    case Opt::StallTimeout: {
        bool ok = false;
        const int seconds = value.trimmed().toInt(&ok);
        // The lower limit goes with stallTimes, which reports at half this time: 2 s gives a
        // report after 1 s, whereas 1 s would be reported after 500 ms and shown as 0 seconds.
        if (!ok || seconds < 2 || seconds > maxStallTimeout)
            return QStringLiteral("--stall-timeout에는 2부터 %1까지의 초가 필요합니다: %2")
                .arg(maxStallTimeout)
                .arg(value);
        o.stallTimeout = seconds;
        return {};
    }
    case Opt::IfExists:
        for (const IfExistsChoice &choice : ifExistsChoices) {
            if (value == QLatin1String(choice.name)) {
                o.existing = choice.existing;
                return {};
            }
        }
        // Reached when no choice matched; the comparison is exact, so "Skip" is refused.
        return QStringLiteral("--if-exists에는 %1 가운데 하나가 필요합니다: %2")
            .arg(ifExistsNames(false), value);
    case Opt::Verify:
        if (value != QLatin1String("quick") && value != QLatin1String("full"))
            return QStringLiteral("--verify에는 quick, full 가운데 하나가 필요합니다: %1")
                .arg(value);
        // An explicit quick also clears a full given earlier.
        o.fullDecodeCheck = value == QLatin1String("full");
        return {};
    case Opt::Json:
        o.json = true;
        return {};
    case Opt::PrintCommands:
    case Opt::PrintTable: {
        const PrintMode mode =
            option.opt == Opt::PrintCommands ? PrintMode::Commands : PrintMode::Table;
        // Repeating the same mode is fine; only the other one conflicts. It is checked here
        // because o.print holds a single mode, and the second would overwrite the first unnoticed.
        if (o.print != PrintMode::None && o.print != mode)
            return QStringLiteral("--print-commands와 --print-table은 함께 쓸 수 없습니다.");
        o.print = mode;
        return {};
    }
    case Opt::NoProbe:
        o.noProbe = true;
        return {};
    case Opt::Watch:
        o.watch = true;
        // The folder joins the ordinary inputs, so in "--watch a b" both a and b are watched: a
        // arrives here and b as a plain argument.
        o.inputs << value;
        return {};
    case Opt::Settle: {
        bool ok = false;
        const double seconds = value.trimmed().toDouble(&ok);
        // Written as !(seconds >= 0) so that NaN is refused too, which "seconds < 0" would let
        // through. Fractions and 0 are accepted.
        if (!ok || !(seconds >= 0) || seconds > maxSettleSeconds)
            return QStringLiteral("--settle에는 0부터 %1까지의 초가 필요합니다: %2")
                .arg(maxSettleSeconds)
                .arg(value);
        o.settleSeconds = seconds;
        return {};
    }
    case Opt::NewOnly:
        o.newOnly = true;
        return {};
    case Opt::MoveDone:
        if (value.trimmed().isEmpty())
            return QStringLiteral("--move-done에는 폴더 이름이 필요합니다.");
        o.moveDone = value;
        return {};
    case Opt::Recursive:
        o.recursive = true;
        return {};
    case Opt::KeepTree:
        o.keepTree = true;
        return {};
    case Opt::SkipIfTarget:
        o.skipIfTarget = true;
        return {};
    case Opt::KeepIfSmaller:
        o.keepIfSmaller = true;
        return {};
    case Opt::TrashSource:
        o.trashSource = true;
        return {};
    case Opt::OptionsFile:
        // Any --options-file that reaches this parser is an error, so a caller that supports it
        // has to replace it with the file's arguments beforehand.
        return QStringLiteral("--options-file은 옵션 파일 안에서 쓸 수 없습니다.");
    case Opt::TargetSize:
        // The size is parsed just to check it; the text itself is stored, because the settings
        // hold the target size as text.
        if (!parseSizeText(value))
            return QStringLiteral("--target-size에는 25M, 24MiB 같은 크기가 필요합니다: %1")
                .arg(value);
        o.targetSize = value.trimmed();
        return {};
    case Opt::Report: {
        // The suffix is what follows the last dot, in lower case, so "a.CSV" passes and a name
        // without a suffix is refused.
        const QString ext = QFileInfo(value).suffix().toLower();
        if (ext != QLatin1String("csv") && ext != QLatin1String("json"))
            return QStringLiteral("--report에는 .csv나 .json 파일 이름이 필요합니다: %1")
                .arg(value);
        o.reportFile = value;
        return {};
    }
    case Opt::Help:
        o.help = true;
        return {};
    case Opt::Version:
        o.version = true;
        return {};
    }
    // Every case above returns, so this is left for a value outside the enum.
    return {};
}

// What the options say together, once all are read.
QString checkTogether(const CliOptions &o)
{
    // Help and version need no inputs or output folder, so "--help" alone must pass. An option
    // that is wrong in itself has already ended the parse by now.
    if (o.help || o.version)
        return {};
    // Pairs each option that has a meaning only while watching with whether it was given.
    // settleSeconds is an optional because 0 is a valid value and could not mark "not given".
    const std::pair<const char *, bool> watchOnly[] = {{"--settle", o.settleSeconds.has_value()},
                                                       {"--new-only", o.newOnly},
                                                       {"--move-done", !o.moveDone.isEmpty()}};
    for (const auto &[name, given] : watchOnly) {
        if (given && !o.watch)
            return QStringLiteral("%1은(는) --watch와 함께 씁니다.").arg(QLatin1String(name));
    }
    // From here on the first rule broken is the one reported, so a command without inputs hears of
    // that before any conflict between its options.
    if (o.inputs.isEmpty())
        return QStringLiteral("변환할 영상 파일이나 폴더를 주세요.");
    if (o.watch && o.print != PrintMode::None)
        return QStringLiteral("--watch는 --print-commands, --print-table과 함께 쓸 수 없습니다.");
    if (!o.moveDone.isEmpty() && o.trashSource)
        return QStringLiteral("--move-done과 --trash-source는 함께 쓸 수 없습니다.");
    if (o.sameFolder && !o.outputFolder.isEmpty())
        return QStringLiteral("-o와 --same-folder는 함께 쓸 수 없습니다.");
    // With the test above, exactly one output place is required; there is no silent default.
    if (!o.sameFolder && o.outputFolder.isEmpty())
        return QStringLiteral("출력 위치를 정하세요: -o DIR 또는 --same-folder");
    // A conversion always probes, so leaving the probe out makes sense only for printed commands.
    if (o.noProbe && o.print == PrintMode::None)
        return QStringLiteral("--no-probe는 --print-commands나 --print-table과 함께만 씁니다.");
    // Both modes write to standard output, where JSON lines would mix with the commands or the
    // table.
    if (o.json && o.print != PrintMode::None)
        return QStringLiteral("--json은 --print-commands, --print-table과 함께 쓸 수 없습니다.");
    if (o.keepTree && o.sameFolder)
        return QStringLiteral("--keep-tree는 -o와 함께 씁니다 (--same-folder에는 폴더 구조가 "
                              "그대로 있습니다).");
    if (o.print != PrintMode::None && (!o.targetSize.isEmpty() || o.keepIfSmaller))
        return QStringLiteral("--target-size와 --keep-if-smaller는 결과를 보고 정하므로 "
                              "--print-commands, --print-table과 함께 쓸 수 없습니다.");
    // The source may go to the trash only where one of these modes is on. With --watch it is an
    // alternative to --move-done, which is why the two are refused together above.
    if (o.trashSource && !o.keepIfSmaller && !o.watch)
        return QStringLiteral("--trash-source는 --watch나 --keep-if-smaller와 함께 써야 합니다.");
    return {};
}

} // namespace

CliParse parseCliArguments(const QStringList &arguments)
{
    CliParse r;
    // Set by "--": every later argument is an input then, even one that starts with a dash.
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // A lone "-" counts as an input, and so does an empty argument. What passes this test is
        // at least two characters long, which the arg.at(1) below relies on.
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            r.options.inputs << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const OptionSpec *option = nullptr;
        // Being optional, it tells "--output=" (an empty value is attached) from "--output" (the
        // next argument is the value).
        std::optional<QString> attached; // "--name=value" or "-jN"
        if (arg.startsWith(QLatin1String("--"))) {
            const QString body = arg.mid(2);
            // Only the first "=" separates name and value: "--set=crf=30" gives the option "set"
            // and the value "crf=30".
            const qsizetype eq = body.indexOf(QLatin1Char('='));
            option = findLong(eq < 0 ? body : body.left(eq));
            if (eq >= 0)
                attached = body.mid(eq + 1);
        } else {
            option = findShort(arg.at(1));
            // The rest of a short option is its value, so "-j4" means 4. Flags cannot be bundled:
            // "-rj4" reads as -r with the value "j4" and is refused.
            if (arg.size() > 2)
                attached = arg.mid(2);
        }
        if (!option) {
            r.error = QStringLiteral("알 수 없는 옵션입니다: %1").arg(arg);
            return r;
        }
        QString value;
        if (option->value) {
            if (attached) {
                value = *attached;
            } else if (i + 1 < arguments.size()) {
                // Takes the next argument whatever it looks like and steps past it: "-o --json"
                // makes "--json" the folder. This lets values start with a dash.
                value = arguments.at(++i);
            } else {
                r.error = QStringLiteral("%1에는 %2 값이 필요합니다.")
                              .arg(optionName(*option), QLatin1String(option->value));
                return r;
            }
        } else if (attached) {
            r.error =
                QStringLiteral("%1은(는) 값을 받지 않습니다: %2").arg(optionName(*option), arg);
            return r;
        }
        // Options are applied in the order given, and on an error the options read so far stay in
        // r.options.
        r.error = apply(r.options, *option, value);
        if (!r.error.isEmpty())
            return r;
    }
    r.error = checkTogether(r.options);
    return r;
}

ConversionSettings withCliChoices(ConversionSettings settings, const CliOptions &options)
{
    // The rate mode has to change along with the size, so this overrides whichever mode the preset
    // or settings chose.
    if (!options.targetSize.isEmpty()) {
        settings.rateMode = RateMode::TargetSize;
        settings.targetSize = options.targetSize;
    }
    // These switches can only be turned on from the command line: one that the settings already
    // have on stays on when its option is absent.
    settings.skipIfTarget = settings.skipIfTarget || options.skipIfTarget;
    settings.keepIfSmaller = settings.keepIfSmaller || options.keepIfSmaller;
    settings.trashSource = settings.trashSource || options.trashSource;
    return settings;
}

QString cliHelpText()
{
    QString text = QStringLiteral(
        "사용법: tovana-cli [옵션] 영상파일또는폴더...\n"
        "Tovana 창과 같은 설정, 출력 이름, 변환 방식으로 영상을 ffmpeg로 변환합니다.\n"
        "폴더는 그 안의 영상 파일을 (-r이 없으면 하위 폴더 없이) 모두 넣고, 영상 옆의 같은 이름 "
        "자막 "
        "파일은 창에서처럼 입힙니다.\n\n옵션:\n");
    for (const OptionSpec &option : optionSpecs) {
        // The blank prefix is as wide as "-o, ", so the long names line up whether or not there is
        // a short one.
        QString names = option.shortName
                            ? QStringLiteral("-%1, ").arg(QLatin1Char(option.shortName))
                            : QStringLiteral("    ");
        names += optionName(option);
        if (option.value)
            names += QLatin1Char(' ') + QLatin1String(option.value);
        QString help = QString::fromUtf8(option.help);
        // Only this help text has a placeholder, and calling arg() on the others would log a
        // warning about a missing argument.
        if (option.opt == Opt::IfExists)
            help = help.arg(ifExistsNames(true));
        // The three texts go in with one arg() call, which does not search the inserted text for
        // placeholders again.
        text += QStringLiteral("  %1\n          %2\n          예: %3\n")
                    .arg(names, help, QString::fromUtf8(option.example));
    }
    QStringList presets;
    // presetAliases is read by the same index as presetChoices, so both must keep the same order
    // and presetAliases must be at least as long.
    for (int i = 0; i < choiceCount(presetChoices); ++i)
        presets << QStringLiteral("  %1\t%2")
                       .arg(QLatin1String(presetAliases[i]),
                            QString::fromUtf8(presetChoices[i].label));
    text += QStringLiteral("\n기본 프리셋 (짧은 이름, 이름):\n%1\n").arg(presets.join('\n'));
    // The lines come from setValueHelpLines, so the values listed are not repeated by hand here.
    text += QStringLiteral("\n--set 목록 설정의 값:\n  %1\n")
                .arg(setValueHelpLines().join(QStringLiteral("\n  ")));
    text +=
        QStringLiteral("\n예:\n"
                       "  tovana-cli --preset hq -o 변환 휴가영상/\n"
                       "  tovana-cli --preset webm --set crf=30 -j 2 --same-folder a.mp4 b.mkv\n"
                       "  tovana-cli --print-commands --preset h265 -o out clips | parallel -j4\n"
                       "  tovana-cli --watch ~/받은영상 --preset hq -o ~/변환\n"
                       "\n끝 상태: 0 모두 변환, 1 일부 실패, 2 잘못된 사용, 3 ffmpeg/ffprobe 없음, "
                       "130 중단됨 (--watch는 SIGTERM에 0)\n");
    return text;
}

QString noProbeNote()
{
    // Names the same gaps as the help of --no-probe in the option table; keep the two in step.
    return QStringLiteral(
        "--no-probe: 파일을 살펴보지 않은 명령입니다. 스트림 지정(-map), 회전, HDR 처리, 검은 "
        "테두리 찾기가 빠지고 소리만인지는 확장자로 정해, 변환할 때의 명령과 다를 수 있습니다.");
}

QString cliVersionText()
{
    return QStringLiteral("tovana-cli %1\n").arg(QLatin1String(appVersion));
}

} // namespace tovana
