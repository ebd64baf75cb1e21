#include "core/media/mediaprobe.h"
#include "core/media/tools.h"
#include "core/settings/snapshot.h"
#include "gui/window/mainwindow.h"
#include "support/cli/clirun.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <functional>

using namespace tovana;

using Choose = std::function<void(MainWindow &)>;
Q_DECLARE_METATYPE(Choose)

namespace {

// What one printed line made ffmpeg see.
struct Seen {
    QString workDir;
    QStringList args;
};

// The second worked example (H.265 NVENC, letterbox, 30 fps CFR, bitrate, Opus, trimmed) as a
// stored snapshot holds it.
const QVariantMap nvencSnapshot{
    {"vcodec", 1},          {"encoder", 1},     {"resolution", 4}, {"aspectMode", 1},
    {"resizeFilter", 3},    {"fps", 3},         {"cfr", true},     {"modeBitrate", true},
    {"vbitrate", "5000"},   {"keyint", "60"},   {"acodec", 2},     {"abitrate", 3},
    {"achannels", 2},       {"asamplerate", 1}, {"trimSeg", true}, {"trimStart", "00:01:00"},
    {"trimEnd", "00:02:00"}};

QStringList setOptions(const QVariantMap &snapshot)
{
    QStringList options;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        options << "--set" << it.key() + '=' + it.value().toString();
    return options;
}

// What ffmpeg was given, by the source's file name: its folder and its arguments, the output
// (always last) as its extension alone, since a run writes a temporary name first.
using Recorded = QMap<QString, QStringList>;

Recorded readRecords(const QString &folder)
{
    Recorded all;
    for (QDirIterator it(folder, {"rec.*"}, QDir::Files); it.hasNext();) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList parts;
        for (const QByteArray &part : f.readAll().split('\0'))
            parts << QString::fromUtf8(part);
        parts.removeLast();
        if (parts.size() < 3)
            continue;
        const qsizetype input = parts.indexOf("-i");
        const QString source = input > 0 ? QFileInfo(parts.at(input + 1)).fileName() : "?";
        parts.last() = "<output>." + QFileInfo(parts.last()).suffix();
        all.insert(source, parts);
    }
    return all;
}

void pickPreset(MainWindow &w, int index)
{
    auto *preset = w.findChild<QComboBox *>(QStringLiteral("preset"));
    QVERIFY(preset);
    preset->setCurrentIndex(index);
    emit preset->activated(index); // as a user's pick of the item
}

} // namespace

// The window and tovana-cli give ffmpeg the same argument lists, byte for byte, for the same
// settings: the worked examples and every built-in preset, on a file with and without a side-car
// subtitle.
class SameCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString recorderDir;

    // Runs each printed line in a shell whose ffmpeg is a stand-in that writes what it was given.
    QList<Seen> runPrinted(const QByteArray &printed)
    {
        QList<Seen> all;
        for (const QByteArray &line : printed.split('\n')) {
            if (line.isEmpty())
                continue;
            QFile::remove(dir.filePath("seen"));
            QProcess sh;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("PATH", recorderDir + ':' + env.value("PATH"));
            sh.setProcessEnvironment(env);
            sh.start("/bin/sh", {"-c", QString::fromUtf8(line)});
            sh.waitForFinished(10000);
            QFile f(dir.filePath("seen"));
            if (!f.open(QIODevice::ReadOnly))
                return {};
            QList<QByteArray> parts = f.readAll().split('\0');
            parts.removeLast();
            Seen seen;
            seen.workDir = QString::fromUtf8(parts.takeFirst());
            for (const QByteArray &part : parts)
                seen.args << QString::fromUtf8(part);
            all << seen;
        }
        return all;
    }

    // A stand-in ffmpeg that writes what an encode was given (its folder, then its arguments)
    // into a file of its own in `records` and ends; any other run is the real ffmpeg's.
    void writeRecorder(const QString &bin, const QString &records)
    {
        QDir().mkpath(bin);
        const QByteArray real = test::findTool("ffmpeg").toUtf8();
        QVERIFY(test::writeFakeTool(
            bin, "ffmpeg",
            "case \" $* \" in *\" -progress \"*) ;; *) exec '" + real +
                "' \"$@\" ;; esac\n"
                "f=$(mktemp '" +
                QFile::encodeName(records) +
                "/rec.XXXXXX')\n"
                "{ pwd -P; printf '%s\\n' \"$@\"; } | tr '\\n' '\\0' > \"$f\""));
        QVERIFY(QFile::link(test::findTool("ffprobe"), bin + "/ffprobe"));
    }

    QString writeScript(const QString &work, const QByteArray &text)
    {
        QFile f(work + "/commands.sh");
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return work;
    }

    // The probed sources, made once with the real ffmpeg.
    QStringList recordedSources()
    {
        const QString folder = QFileInfo(dir.path()).canonicalFilePath() + "/sources";
        const QStringList names{"plain.mp4", "with sub.mkv", "hdr.mp4", "turned.mp4",
                                "two tracks.mkv"};
        if (QFileInfo::exists(folder + "/two tracks.mkv")) {
            QStringList paths;
            for (const QString &name : names)
                paths << folder + "/" + name;
            return paths;
        }
        QDir().mkpath(folder);
        const bool made =
            test::makeClip(folder + "/plain.mp4", 0.4) &&
            test::makeClip(folder + "/with sub.mkv", 0.4) &&
            test::writeSrt(folder + "/with sub.srt") &&
            test::makeClip(folder + "/hdr.mp4", 0.4,
                           {"-c:v", "libx264", "-pix_fmt", "yuv420p10le", "-color_primaries",
                            "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc"}) &&
            test::makeClip(folder + "/turned.mp4", 0.4, {"-metadata:s:v:0", "rotate=90"}) &&
            test::runFfmpeg(
                {"-f",   "lavfi", "-i",        "testsrc=size=160x90:rate=25:duration=0.4",
                 "-f",   "lavfi", "-i",        "sine=f=440:d=0.4",
                 "-f",   "lavfi", "-i",        "sine=f=880:d=0.4",
                 "-map", "0:v",   "-map",      "1:a",
                 "-map", "2:a",   "-c:v",      "libx264",
                 "-c:a", "aac",   "-shortest", folder + "/two tracks.mkv"});
        if (!made)
            return {};
        return recordedSources();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        recorderDir = dir.filePath("bin");
        QDir().mkpath(recorderDir);
        QVERIFY(test::writeFakeTool(recorderDir, "ffmpeg",
                                    "{ pwd -P; printf '%s\\n' \"$@\"; } | tr '\\n' '\\0' > " +
                                        QFile::encodeName(dir.filePath("seen"))));
        // Physical paths, as the shell reports its folder.
        const QString in = QFileInfo(dir.path()).canonicalFilePath() + "/in put";
        QDir().mkpath(in);
        for (const char *name : {"plain.mp4", "with sub.mkv", "with sub.srt"}) {
            QFile f(in + '/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    // What ffmpeg receives from the window's batch, from a tovana-cli run and from the printed
    // command run by a shell, on probed sources, is the same for every built-in preset and
    // source: plain, with a side-car subtitle, HDR, turned by its display matrix, two sound
    // tracks.
    void recordedRuns_data()
    {
        QTest::addColumn<int>("preset");
        for (int i = 0; i < choiceCount(presetChoices); ++i)
            QTest::newRow(presetChoices[i].label) << i;
    }
    void recordedRuns()
    {
        QFETCH(int, preset);
        test::clearSettings();
        const QString label = QString::fromUtf8(presetChoices[preset].label);
        const QString work = dir.filePath(QStringLiteral("recorded-%1").arg(preset));
        QDir().mkpath(work);
        const QStringList sources = recordedSources();
        QVERIFY(!sources.isEmpty());

        // The window's batch, with the recorder as its ffmpeg.
        const QString windowRecords = work + "/window";
        QDir().mkpath(windowRecords);
        writeRecorder(work + "/window-bin", windowRecords);
        {
            MainWindow w(Tools::located(work + "/window-bin"));
            MainWindowProbe p(w);
            for (const QString &source : sources)
                w.addPath(source);
            pickPreset(w, preset);
            // One file at a time, as the printed commands run: files side by side would each
            // get their share of the cores (-threads) on top of the settings' arguments.
            auto *concurrent = w.findChild<QComboBox *>(QStringLiteral("concurrent"));
            QVERIFY(concurrent);
            concurrent->setCurrentIndex(int(Concurrency::One));
            p.outputDirEdit()->setText(work + "/out-window");
            QTRY_VERIFY_WITH_TIMEOUT(p.mediaProbe()->pendingCount() == 0, 30000);
            p.startBatch();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QString f = p.progressBar()->format();
                    return f == "인코딩 완료" || f.endsWith(" — 목록 확인") ||
                           f.startsWith("인코딩 취소됨");
                },
                120000));
        }
        const Recorded window = readRecords(windowRecords);
        QCOMPARE(window.size(), sources.size());

        // tovana-cli's run and its printed commands, with the recorder first on the search path.
        const QString cliRecords = work + "/cli";
        const QString printRecords = work + "/printed";
        QDir().mkpath(cliRecords);
        QDir().mkpath(printRecords);
        writeRecorder(work + "/cli-bin", cliRecords);
        writeRecorder(work + "/print-bin", printRecords);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", work + "/cli-bin:" + env.value("PATH"));
        test::runCli(QStringList{"--preset", label, "-j", "1", "-o", work + "/out-cli"} + sources,
                     work, env);
        const Recorded cli = readRecords(cliRecords);
        const auto printed = test::runCli(
            QStringList{"--print-commands", "--preset", label, "-o", work + "/out-print"} + sources,
            work);
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.errText()));
        env.insert("PATH",
                   work + "/print-bin:" + QProcessEnvironment::systemEnvironment().value("PATH"));
        QCOMPARE(test::runTool("/bin/sh",
                               {"-c", "PATH='" + env.value("PATH") + "'; . ./commands.sh"},
                               writeScript(work, printed.out)),
                 0);
        const Recorded shell = readRecords(printRecords);

        for (auto it = window.cbegin(); it != window.cend(); ++it) {
            QCOMPARE(cli.value(it.key()), it.value());
            QCOMPARE(shell.value(it.key()), it.value());
        }
        QCOMPARE(cli.keys(), window.keys());
        QCOMPARE(shell.keys(), window.keys());

        // The probe is what makes them so: unprobed, the two tracks get no maps of their own.
        const auto unprobed = test::runCli(QStringList{"--print-commands", "--no-probe", "--preset",
                                                       label, "-o", work + "/out-print"} +
                                               sources,
                                           work);
        QVERIFY(unprobed.errText().contains("--no-probe: "));
        if (window.value("two tracks.mkv").contains("-map"))
            QVERIFY(!unprobed.outText().section('\n', 4, 4).contains("-map"));
    }

    void sameArguments_data()
    {
        QTest::addColumn<Choose>("window");   // sets the window's settings
        QTest::addColumn<QStringList>("cli"); // the same on the command line

        const auto applying = [](const QVariantMap &snapshot) {
            return Choose([snapshot](MainWindow &w) { w.applySettings(snapshot); });
        };
        QTest::newRow("default settings") << applying({}) << QStringList();
        QTest::newRow("H.265 NVENC example by --set")
            << applying(nvencSnapshot) << setOptions(nvencSnapshot);
        const QVariantMap audio{{"exAudioOnly", true}, {"acodec", 3}, {"abitrate", 7}};
        QTest::newRow("audio only, MP3 320") << applying(audio) << setOptions(audio);
        const QVariantMap vp9{{"vcodec", 2}, {"crf", 30}, {"subSize", 4}, {"subAlign", 8}};
        QTest::newRow("VP9 quality 30, subtitle placed") << applying(vp9) << setOptions(vp9);
        QFile file(dir.filePath("nvenc.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(snapshotToJson(nvencSnapshot).toUtf8());
        QTest::newRow("H.265 NVENC example as a settings file")
            << applying(nvencSnapshot) << QStringList{"--settings", file.fileName()};

        for (int i = 0; i < choiceCount(presetChoices); ++i) {
            const QString label = QString::fromUtf8(presetChoices[i].label);
            const Choose pick = [i](MainWindow &w) {
                auto *preset = w.findChild<QComboBox *>(QStringLiteral("preset"));
                QVERIFY(preset);
                preset->setCurrentIndex(i);
                emit preset->activated(i); // as a user's pick of the item
            };
            QTest::newRow(qPrintable("preset " + label)) << pick << QStringList{"--preset", label};
        }
    }
    void sameArguments()
    {
        QFETCH(Choose, window);
        QFETCH(QStringList, cli);
        test::clearSettings();
        const QString in = QFileInfo(dir.path()).canonicalFilePath() + "/in put";
        const QString out = dir.filePath("out");
        const auto printed =
            test::runCli(QStringList{"--print-commands"} + cli +
                             QStringList{"-o", out, in + "/plain.mp4", in + "/with sub.mkv"},
                         dir.path());
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.errText()));
        const QList<Seen> seen = runPrinted(printed.out);
        QCOMPARE(seen.size(), 2);

        MainWindow w;
        w.addPath(in + "/plain.mp4");
        w.addPath(in + "/with sub.mkv");
        window(w);
        const QStringList inputs{in + "/plain.mp4", in + "/with sub.mkv"};
        for (int row = 0; row < 2; ++row) {
            const QString output = seen.at(row).args.last();
            QCOMPARE(QFileInfo(output).path(), out);
            QString workDir;
            const QStringList args = w.buildArgs(inputs.at(row), output, row, &workDir);
            QCOMPARE(seen.at(row).args, args);
            QCOMPARE(seen.at(row).workDir, workDir);
        }
        // The side-car subtitle is burned in wherever the settings burn one.
        const bool burns = seen.at(1).args.join(' ').contains("subtitles=with sub.srt");
        QCOMPARE(burns,
                 w.buildArgs(inputs.at(1), "/o.mp4", 1, nullptr).join(' ').contains("subtitles="));
    }
};

TOVANA_TEST_MAIN(SameCommandsTest)
#include "tst_samecommands.moc"
