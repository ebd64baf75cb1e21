#include "core/engine/batchsession.h"
#include "support/core/batchharness.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>
#include <QThread>

using namespace tovana;

class BatchSessionTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString clip(const QString &name, double seconds = 2.0)
    {
        const QString path = dir.filePath("in/" + name);
        QDir().mkpath(QFileInfo(path).path());
        if (!QFileInfo::exists(path) && !test::makeClip(path, seconds))
            qWarning("cannot make %s", qPrintable(path));
        return path;
    }
    QString freshOut(const QString &name)
    {
        const QString out = dir.filePath(name);
        QDir(out).removeRecursively();
        return out;
    }
    static bool sameLength(const QString &a, const QString &b)
    {
        const double da = test::probeDuration(a), db = test::probeDuration(b);
        if (da > 0 && qAbs(da - db) < 0.15)
            return true;
        qWarning("%s: %g s, %s: %g s", qPrintable(a), da, qPrintable(b), db);
        return false;
    }

private slots:
    void convertsEveryFile_data()
    {
        QTest::addColumn<Concurrency>("concurrent");
        QTest::addColumn<int>("files");
        QTest::newRow("one at a time") << Concurrency::One << 1;
        QTest::newRow("two at once") << Concurrency::Two << 2;
        QTest::newRow("three at once") << Concurrency::Three << 3;
        QTest::newRow("four at once") << Concurrency::Four << 4;
    }
    void convertsEveryFile()
    {
        QFETCH(Concurrency, concurrent);
        QFETCH(int, files);
        const QStringList inputs{clip("a.mp4"), clip("한글 이름 클립.mkv", 3.0), clip("b, c.mov"),
                                 clip("d.mkv", 1.0), clip("e.mp4")};
        const QStringList outputs{"a.mp4", "한글 이름 클립.mp4", "b, c.mp4", "d.mp4", "e.mp4"};
        const QString out = freshOut("out");
        test::BatchHarness b;
        const QList<quint64> ids = b.add(inputs);
        // Lengths known ahead: files start in queue order and weigh by length.
        QVERIFY(b.waitForProbes());
        b.settings.concurrent = concurrent;
        b.output.folder = out;
        QVERIFY(b.start());
        QVERIFY(b.session()->isRunning());
        // The first files start before start() returns.
        QStringList statuses(files, "Running");
        while (statuses.size() < inputs.size())
            statuses << "Waiting";
        QCOMPARE(b.states(), statuses);
        QCOMPARE(b.session()->files().size(), inputs.size());

        // A file queued while the batch runs waits for the next one.
        b.add({clip("late.mp4")});
        QVERIFY(b.waitForEnd());
        QCOMPARE(b.started, ids);
        QCOMPARE(b.totals, QList<int>(inputs.size(), int(inputs.size())));
        QCOMPARE(b.mostRunning, files);
        // Each output is checked after its ffmpeg ended, beside the next encode: one at a time,
        // the second file starts while the first is checked (later ones too, unless the check
        // before is still running when their turn comes).
        QCOMPARE(QSet<quint64>(b.checked.cbegin(), b.checked.cend()),
                 QSet<quint64>(ids.cbegin(), ids.cend()));
        if (files == 1)
            QVERIFY(b.startedBesideCheck >= 1);
        // Between its encode and its end each row says its output is being checked.
        for (quint64 id : ids)
            QCOMPARE(b.statusSteps.value(id), (QStringList{"Running", "Checking", "Done"}));
        QVERIFY(b.summary->ok());
        QCOMPARE(b.summary->converted, int(inputs.size()));
        QCOMPARE(b.overall.last(), 100);
        QVERIFY2(std::is_sorted(b.overall.cbegin(), b.overall.cend()),
                 qPrintable(QString::number(b.overall.size())));
        for (int row = 0; row < inputs.size(); ++row) {
            QCOMPARE(b.state(row), QString("Done"));
            QCOMPARE(b.model.at(row).percent, 100);
            QVERIFY(b.failureLog(row).isEmpty());
            QVERIFY(sameLength(out + "/" + outputs[row], inputs[row]));
        }
        QCOMPARE(b.state(5), QString("Waiting"));
        // Outputs appear under their names only complete: no partial file is left beside them.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), inputs.size());
        QVERIFY(!b.session()->isRunning());
    }

    void corruptInputFailsWithItsLog()
    {
        const QString bad = dir.filePath("in/broken.mp4");
        QVERIFY(test::writeFileOfSize(bad, 4096));
        test::BatchHarness b;
        b.add({clip("a.mp4"), bad, clip("b, c.mov")});
        b.output.folder = freshOut("out-corrupt");
        QVERIFY(b.start());
        QVERIFY(b.waitForEnd());
        QCOMPARE(b.states(), (QStringList{"Done", "Failed", "Done"}));
        QCOMPARE(b.model.at(0).percent, 100);
        QCOMPARE(b.model.at(2).percent, 100);
        QVERIFY2(b.failureLog(1).contains("broken.mp4"), qPrintable(b.failureLog(1)));
        QCOMPARE(b.summary->failed, 1);
        QCOMPARE(b.summary->converted, 2);
        QVERIFY(!b.summary->ok());

        // Mended and run again: only the failed row starts over, and its log and tip go; the
        // done rows stay done.
        QFile::remove(bad);
        QVERIFY(test::makeClip(bad, 2.0));
        QVERIFY(b.start());
        QVERIFY2(QStringList({"Waiting", "Running"}).contains(b.state(1)), qPrintable(b.state(1)));
        QCOMPARE(b.state(0), QString("Done"));
        QCOMPARE(b.state(2), QString("Done"));
        QCOMPARE(b.model.at(1).percent, 0);
        QVERIFY(b.failureLog(1).isEmpty());
        QVERIFY(b.waitForEnd());
        QVERIFY(b.summary->ok());
        QCOMPARE(b.summary->converted, 1);
        QCOMPARE(b.states(), (QStringList{"Done", "Done", "Done"}));
        QVERIFY(b.failureLog(1).isEmpty());
    }

    void cancelDuringTheFirstOfTwo()
    {
        const QString out = freshOut("out-cancel");
        test::BatchHarness b;
        b.add({clip("long.mp4", 6.0), clip("a.mp4")});
        b.output.folder = out;
        QVERIFY(b.start());
        QVERIFY(b.waitForStarted(1));
        b.session()->cancel(); // the kill's end is handled before cancel() returns
        QVERIFY(b.summary);
        QVERIFY(b.summary->canceled);
        QCOMPARE(b.states(), (QStringList{"Canceled", "Waiting"}));
        QCOMPARE(b.model.at(1).percent, 0);
        QVERIFY(!b.session()->isRunning());
        QTest::qWait(300);
        QCOMPARE(b.state(1), QString("Waiting"));
        QCOMPARE(b.started.size(), 1);
        QVERIFY(!QFileInfo::exists(out + "/a.mp4"));
    }

    void sameNameGetsEnc()
    {
        const QString input = clip("same.mkv");
        const qint64 size = QFileInfo(input).size();
        test::BatchHarness b;
        b.add({input});
        b.output.sameFolder = true;
        b.settings.container = Container::Mkv;
        QVERIFY(b.start());
        QVERIFY(b.waitForEnd());
        QCOMPARE(b.state(0), QString("Done"));
        QVERIFY(QFileInfo::exists(dir.filePath("in/same_enc.mkv")));
        QCOMPARE(QFileInfo(input).size(), size);
        QFile::remove(dir.filePath("in/same_enc.mkv"));
    }

    void audioOnlyExtensions_data()
    {
        QTest::addColumn<AudioCodec>("acodec");
        QTest::addColumn<QString>("extension");
        QTest::newRow("MP3") << AudioCodec::Mp3 << "mp3";
        QTest::newRow("FLAC") << AudioCodec::Flac << "flac";
        QTest::newRow("AAC") << AudioCodec::Aac << "m4a";
    }
    void audioOnlyExtensions()
    {
        QFETCH(AudioCodec, acodec);
        QFETCH(QString, extension);
        const QString out = freshOut("out-audio");
        test::BatchHarness b;
        b.add({clip("a.mp4")});
        b.output.folder = out;
        b.settings.extract = ExtractMode::AudioOnly;
        b.settings.acodec = acodec;
        QVERIFY(b.start());
        QVERIFY(b.waitForEnd());
        QCOMPARE(b.state(0), QString("Done"));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"a." + extension});
        QVERIFY(qAbs(test::probeDuration(out + "/a." + extension) - 2.0) < 0.15);
        QCOMPARE(test::probeValues({"-show_entries", "stream=codec_type", out + "/a." + extension}),
                 QString("audio"));
    }

    void twoInputsOneNameAreNumbered()
    {
        const QString mkv = clip("twin.mkv", 2.0);
        const QString mov = clip("twin.mov", 3.0);
        const QString out = freshOut("out-twins");
        test::BatchHarness b;
        b.add({mkv, mov, mkv}); // queued twice: one input, one output
        b.output.folder = out;
        QVERIFY(b.start());
        QVERIFY(b.waitForEnd());
        QVERIFY(b.summary->ok());
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"twin.mp4", "twin_2.mp4"}));
        QVERIFY(sameLength(out + "/twin.mp4", mkv));
        QVERIFY(sameLength(out + "/twin_2.mp4", mov));
    }

    // A file planned before its probe said it holds a picture takes the video extension, numbered
    // past the output another file of the batch is to write (not on disk yet: it runs later).
    void probedExtensionStepsPastAnotherOutput()
    {
        const QString ogg = dir.filePath("in/theora.ogg");
        QVERIFY(QFileInfo::exists(ogg) ||
                test::makeClip(ogg, 1.0, {"-c:v", "libtheora", "-c:a", "libvorbis"}));
        const QString mov = clip("theora.mov", 2.0);
        const QString out = freshOut("out-probed");
        test::BatchHarness b;
        b.add({ogg, mov});
        b.output.folder = out;
        QVERIFY(b.start()); // before the probes are in
        QVERIFY(b.waitForEnd());
        QVERIFY(b.summary->ok());
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"theora.mp4", "theora_2.mp4"}));
        QVERIFY(sameLength(out + "/theora_2.mp4", ogg));
        QVERIFY(sameLength(out + "/theora.mp4", mov));
    }

    // "자동" runs as many files at once as it chose from the machine and the batch, and hands each
    // ffmpeg its share of the cores.
    void autoSharesTheCores()
    {
        QStringList inputs;
        for (int i = 0; i < 6; ++i)
            inputs << clip(QStringLiteral("auto%1.mp4").arg(i));
        const QString out = freshOut("out-auto");
        test::BatchHarness b;
        b.add(inputs);
        QVERIFY(b.waitForProbes());
        const VideoStreamInfo &picture = b.model.at(0).media.video;
        b.settings.concurrent = Concurrency::Auto;
        b.output.folder = out;
        QVERIFY(b.start());
        const EncodeSlots chosen = b.session()->chosenSlots();
        QCOMPARE(chosen, autoSlots({QThread::idealThreadCount(), int(inputs.size()),
                                    QStringLiteral("libx264"), picture.width * picture.height}));
        // Every encode of the first round, as each ffmpeg shows itself once started.
        QHash<qint64, QStringList> encodes;
        const auto look = [&] {
            for (const test::ProcessInfo &p : test::childProcesses(
                     QCoreApplication::applicationPid(), QStringLiteral("ffmpeg"))) {
                if (p.arguments.join(' ').contains(out))
                    encodes.insert(p.pid, p.arguments);
            }
            return encodes.size() >= chosen.files;
        };
        QTRY_VERIFY_WITH_TIMEOUT(look(), 20000);
        for (const QStringList &args : std::as_const(encodes)) {
            const qsizetype at = args.indexOf(QStringLiteral("-threads"));
            if (chosen.threadsEach > 0) {
                QVERIFY2(at > 0, qPrintable(args.join(' ')));
                QCOMPARE(args.value(at + 1), QString::number(chosen.threadsEach));
            } else {
                QCOMPARE(at, -1);
            }
        }
        QVERIFY(b.waitForEnd());
        QCOMPARE(b.mostRunning, chosen.files);
        QVERIFY(b.summary->ok());
        QCOMPARE(b.summary->converted, int(inputs.size()));
    }

    // A batch started before its files are probed (as tovana-cli starts) chooses again as their
    // pictures become known: small pictures run more files at once than the guess did.
    void autoFollowsPicturesProbedAfterTheStart()
    {
        QStringList inputs;
        for (int i = 0; i < 8; ++i)
            inputs << clip(QStringLiteral("late%1.mp4").arg(i));
        const QString out = freshOut("out-auto-late");
        test::BatchHarness b;
        b.add(inputs);
        b.settings.concurrent = Concurrency::Auto;
        b.output.folder = out;
        QVERIFY(b.start());
        const int cores = QThread::idealThreadCount();
        const QString x264 = QStringLiteral("libx264");
        QCOMPARE(b.session()->chosenSlots(), autoSlots({cores, 8, x264, 0}));
        QVERIFY(b.waitForEnd());
        QVERIFY(b.summary->ok());
        const VideoStreamInfo &picture = b.model.at(0).media.video;
        const EncodeSlots probed = autoSlots({cores, 8, x264, picture.width * picture.height});
        QCOMPARE(b.session()->chosenSlots(), probed);
        QCOMPARE(b.mostRunning, probed.files);
    }

    void trimmedJobReachesTheEnd()
    {
        const QString out = freshOut("out-trim");
        test::BatchHarness b;
        const quint64 id = b.add({clip("long.mp4", 6.0)}).first();
        b.output.folder = out;
        b.settings.trim = TrimMode::Segment;
        b.settings.trimStart = "00:00:04";
        QVERIFY(b.start());
        QVERIFY(b.waitForEnd());
        QCOMPARE(b.state(0), QString("Done"));
        QVERIFY(qAbs(test::probeDuration(out + "/long.mp4") - 2.0) < 0.15);
        // Measured against the two-second segment, not the six-second file (which stops at 33%).
        const QList<int> seen = b.percents.value(id);
        QVERIFY(!seen.isEmpty());
        const int best = *std::max_element(seen.cbegin(), seen.cend());
        QVERIFY2(best >= 90, qPrintable(QString::number(best)));
    }
};

TOVANA_CORE_TEST_MAIN(BatchSessionTest)
#include "tst_batchsession.moc"
