#include "core/settings/snapshot.h"
#include "gui/window/mainwindow.h"
#include "support/cli/clirun.h"
#include "support/core/faketool.h"
#include "support/gui/guitest.h"

#include <QComboBox>
#include <QProcess>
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
