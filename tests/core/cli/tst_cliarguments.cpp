#include "core/cli/cliarguments.h"
#include "core/common/constants.h"
#include "support/core/sandbox.h"

#include <QRegularExpression>

using namespace tovana;

class CliArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void stallTimeout()
    {
        const CliParse given = parseCliArguments({"--stall-timeout", "300", "-o", "o", "a.mp4"});
        QCOMPARE(given.error, QString());
        QCOMPARE(given.options.stallTimeout, std::optional<int>(300));
        QCOMPARE(parseCliArguments({"-o", "o", "a.mp4"}).options.stallTimeout, std::nullopt);
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");   // a part of the usage error; empty: none
        QTest::addColumn<QString>("options"); // what was read, see describe()

        QTest::newRow("output folder and files")
            << QStringList{"-o", "out", "a.mp4", "clips"} << ""
            << "in=a.mp4|clips out=out same=0 jobs=- exists=rename print=none json=0 sets=";
        QTest::newRow("long forms with =, attached -j, later wins")
            << QStringList{"--output=o", "-j4", "--jobs", "16", "--if-exists=skip", "x.mkv"} << ""
            << "in=x.mkv out=o same=0 jobs=16 exists=skip print=none json=0 sets=";
        QTest::newRow("same folder, --set in order, json")
            << QStringList{"--same-folder", "--set",       "crf=20",    "--set=container=1",
                           "--json",        "--if-exists", "overwrite", "a.mp4"}
            << ""
            << "in=a.mp4 out= same=1 jobs=- exists=overwrite print=none json=1 "
               "sets=crf:20,container:1";
        QTest::newRow("a value holding =")
            << QStringList{"--set", "subPath=a=b.srt", "-o", "o", "v"} << ""
            << "in=v out=o same=0 jobs=- exists=rename "
               "print=none json=0 sets=subPath:a=b.srt";
        QTest::newRow("-- ends the options")
            << QStringList{"--print-table", "-o", "o", "--", "-weird.mp4", "--json"} << ""
            << "in=-weird.mp4|--json out=o same=0 jobs=- exists=rename print=table json=0 sets=";
        QTest::newRow("help needs nothing else") << QStringList{"--help"} << ""
                                                 << "help";
        QTest::newRow("version needs nothing else") << QStringList{"--version"} << ""
                                                    << "version";

        const auto bad = [](const char *name, const QStringList &args, const char *error) {
            QTest::newRow(name) << args << QString::fromUtf8(error) << "";
        };
        bad("unknown option", {"--frobnicate", "-o", "o", "a.mp4"}, "--frobnicate");
        bad("unknown short option", {"-x", "a.mp4"}, "-x");
        bad("missing value", {"a.mp4", "-o"}, "--output");
        bad("value on a flag", {"--json=yes", "-o", "o", "a.mp4"}, "--json=yes");
        bad("jobs zero", {"-j", "0", "-o", "o", "a.mp4"}, "1부터 16까지");
        bad("jobs too many", {"-j", "17", "-o", "o", "a.mp4"}, "17");
        bad("jobs not a number", {"-j", "many", "-o", "o", "a.mp4"}, "many");
        bad("set without =", {"--set", "crf", "-o", "o", "a.mp4"},
            "KEY=VALUE 형식이 필요합니다: crf");
        bad("set with empty key", {"--set", "=3", "-o", "o", "a.mp4"}, "=3");
        bad("stall timeout too short", {"--stall-timeout", "1", "-o", "o", "a.mp4"},
            "2부터 86400까지의 초가 필요합니다: 1");
        bad("stall timeout not a number", {"--stall-timeout=soon", "-o", "o", "a.mp4"}, "soon");
        bad("if-exists unknown", {"--if-exists", "keep", "-o", "o", "a.mp4"}, "keep");
        bad("no inputs", {"-o", "o"}, "영상 파일이나 폴더를 주세요");
        bad("no output place", {"a.mp4"}, "-o DIR 또는 --same-folder");
        bad("both output places", {"-o", "o", "--same-folder", "a.mp4"}, "함께 쓸 수 없습니다");
        bad("empty output folder", {"-o", "", "a.mp4"}, "폴더 이름이 필요합니다");
        bad("json while printing", {"--json", "--print-commands", "-o", "o", "a.mp4"}, "--json");
        bad("no-probe without printing", {"--no-probe", "-o", "o", "a.mp4"},
            "--no-probe는 --print-commands나 --print-table과 함께만");
        bad("two print forms", {"--print-commands", "--print-table", "-o", "o", "a.mp4"},
            "--print-table");
        bad("target size no size", {"--target-size", "big", "-o", "o", "a.mp4"}, "big");
        bad("target size zero", {"--target-size", "0M", "-o", "o", "a.mp4"}, "0M");
        bad("report of another type", {"--report", "r.txt", "-o", "o", "a.mp4"}, ".csv나 .json");
        bad("trash without keep-if-smaller", {"--trash-source", "-o", "o", "a.mp4"},
            "--keep-if-smaller와 함께");
        bad("tree beside the sources", {"--keep-tree", "--same-folder", "a.mp4"}, "--keep-tree");
        bad("target size printed", {"--target-size", "8M", "--print-commands", "-o", "o", "a"},
            "결과를 보고 정하므로");
        bad("keep-if-smaller printed", {"--keep-if-smaller", "--print-table", "-o", "o", "a"},
            "결과를 보고 정하므로");
    }

    // The library options land in the options, and those about converting in the settings.
    void libraryOptions()
    {
        const CliParse parse = parseCliArguments(
            {"-r", "--keep-tree", "--skip-if-target", "--keep-if-smaller", "--trash-source",
             "--target-size", "24MiB", "--report=r.JSON", "-o", "o", "드라마"});
        QCOMPARE(parse.error, QString());
        const CliOptions &o = parse.options;
        QVERIFY(o.recursive && o.keepTree);
        QCOMPARE(o.reportFile, QStringLiteral("r.JSON"));
        const ConversionSettings s = withCliChoices(ConversionSettings(), o);
        QCOMPARE(s.rateMode, RateMode::TargetSize);
        QCOMPARE(s.targetSize, QStringLiteral("24MiB"));
        QVERIFY(s.skipIfTarget && s.keepIfSmaller && s.trashSource);

        // Without them the settings stay as they are, also what a preset turned on.
        ConversionSettings own;
        own.rateMode = RateMode::Bitrate;
        own.keepIfSmaller = true;
        const ConversionSettings kept =
            withCliChoices(own, parseCliArguments({"-o", "o", "a.mp4"}).options);
        QCOMPARE(kept.rateMode, RateMode::Bitrate);
        QVERIFY(kept.keepIfSmaller && !kept.skipIfTarget);
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QFETCH(QString, options);
        const CliParse parse = parseCliArguments(args);
        if (!error.isEmpty()) {
            QVERIFY2(parse.error.contains(error), qPrintable(parse.error));
            return;
        }
        QCOMPARE(parse.error, QString());
        QCOMPARE(describe(parse.options), options);
    }

    // --watch takes folders (its value and the other inputs); its own options need it.
    void watchParse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("options");
        QTest::newRow("folders, settle, new only, move done")
            << QStringList{"-o",       "out", "--watch",    "a",           "b",
                           "--settle", "0.5", "--new-only", "--move-done", "done"}
            << ""
            << "watch in=a|b settle=0.5 new=1 move=done trash=0";
        QTest::newRow("defaults, = form")
            << QStringList{"--same-folder", "--watch=a", "--trash-source"} << ""
            << "watch in=a settle=5 new=0 move= trash=1";
        const auto bad = [](const char *name, const QStringList &args, const char *error) {
            QTest::newRow(name) << args << QString::fromUtf8(error) << "";
        };
        bad("settle without watch", {"--settle", "3", "-o", "o", "a.mp4"},
            "--settle은(는) --watch");
        bad("new only without watch", {"--new-only", "-o", "o", "a.mp4"}, "--new-only");
        bad("move done without watch", {"--move-done", "d", "-o", "o", "a.mp4"}, "--move-done");
        bad("negative settle", {"--watch", "a", "--settle", "-1", "-o", "o"}, "0부터 3600까지");
        bad("settle not a number", {"--watch", "a", "--settle", "soon", "-o", "o"}, "soon");
        bad("settle too long", {"--watch", "a", "--settle", "1e9", "-o", "o"}, "1e9");
        bad("watch needs a folder", {"-o", "o", "--watch"}, "--watch에는 DIR");
        bad("move and trash", {"--watch", "a", "--move-done", "d", "--trash-source", "-o", "o"},
            "함께 쓸 수 없습니다");
        bad("watch and print", {"--watch", "a", "--print-commands", "-o", "o"}, "--watch는");
        bad("watch needs an output place", {"--watch", "a"}, "-o DIR 또는 --same-folder");
    }
    void watchParse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QFETCH(QString, options);
        const CliParse parse = parseCliArguments(args);
        if (!error.isEmpty()) {
            QVERIFY2(parse.error.contains(error), qPrintable(parse.error));
            return;
        }
        QCOMPARE(parse.error, QString());
        const CliOptions &o = parse.options;
        QVERIFY(o.watch);
        QCOMPARE(QStringLiteral("watch in=%1 settle=%2 new=%3 move=%4 trash=%5")
                     .arg(o.inputs.join('|'))
                     .arg(o.settleSeconds.value_or(defaultSettleSeconds))
                     .arg(int(o.newOnly))
                     .arg(o.moveDone)
                     .arg(int(o.trashSource)),
                 options);
    }

    // The help and the parser know the same options, and each comes with an example.
    void helpListsEveryOptionTheParserTakes()
    {
        const QString help = cliHelpText();
        const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?\\s*(--[a-z-]+)"),
                                        QRegularExpression::MultilineOption);
        QStringList listed;
        for (auto it = option.globalMatch(help); it.hasNext();)
            listed << it.next().captured(1);
        const QStringList expected{
            "--output",         "--same-folder",   "--preset",       "--settings",
            "--set",            "--jobs",          "--stall-timeout", "--if-exists",
            "--verify",         "--json",          "--print-commands", "--print-table",
            "--no-probe",       "--watch",         "--settle",       "--new-only",
            "--move-done",      "--options-file",  "--recursive",    "--keep-tree",
            "--skip-if-target", "--keep-if-smaller", "--trash-source", "--target-size",
            "--report",         "--help",          "--version"};
        QCOMPARE(listed, expected);
        QCOMPARE(help.count(QStringLiteral("예: ")), listed.size());
        for (const QString &name : listed) {
            const CliParse parse = parseCliArguments({name, "x", "x", "x"});
            QVERIFY2(!parse.error.contains(QStringLiteral("알 수 없는 옵션")), qPrintable(name));
        }
        QVERIFY(help.contains(QStringLiteral("hq")));
        QCOMPARE(cliVersionText(),
                 QStringLiteral("tovana-cli %1\n").arg(QLatin1String(appVersion)));
    }

private:
    static QString describe(const CliOptions &o)
    {
        if (o.help)
            return QStringLiteral("help");
        if (o.version)
            return QStringLiteral("version");
        static const char *const existing[] = {"overwrite", "skip", "rename"};
        static const char *const print[] = {"none", "commands", "table"};
        QStringList sets;
        for (const auto &[key, value] : o.sets)
            sets << key + QLatin1Char(':') + value;
        return QStringLiteral("in=%1 out=%2 same=%3 jobs=%4 exists=%5 print=%6 json=%7 sets=%8")
            .arg(o.inputs.join(QLatin1Char('|')), o.outputFolder, QString::number(o.sameFolder),
                 o.jobs ? QString::number(*o.jobs) : QStringLiteral("-"),
                 QLatin1String(existing[int(o.existing)]), QLatin1String(print[int(o.print)]),
                 QString::number(o.json), sets.join(QLatin1Char(',')));
    }
};

TOVANA_CORE_TEST_MAIN(CliArgumentsTest)
#include "tst_cliarguments.moc"
