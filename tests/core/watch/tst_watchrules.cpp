/*
 * Checks the rules behind folder watching as plain functions: when a sighted file may be taken,
 * which paths qualify, which watched folder holds a path, and how the remembered state is written,
 * read back and named. Clock readings and file stamps are passed in as numbers, so no test waits
 * for real time. Each slot ending in `_data` fills a table, and Qt Test runs the slot of the same
 * name once per row. The column names there must match the QFETCH names, and the values of a row
 * must follow the column order.
 */
#include "core/watch/settlerule.h"
#include "core/watch/watchedtree.h"
#include "core/watch/watchstate.h"
#include "support/core/sandbox.h"

using namespace tovana;

// Table columns hold their values through Qt's meta-type system. The macro must stand outside any
// namespace, hence the qualified type names.
Q_DECLARE_METATYPE(std::optional<tovana::FileStamp>)
Q_DECLARE_METATYPE(tovana::SettleVerdict)

class WatchRulesTest : public QObject {
    Q_OBJECT

private slots:
    // A file is known since `since` with stamp {100, 7}; a look at `now` finds `found`.
    void settle_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::addColumn<std::optional<FileStamp>>("found");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<SettleVerdict>("verdict");
        // The moment the settle time counts from; a changed stamp moves it to `now`.
        QTest::addColumn<qint64>("stableSince");
        // -1 means no further look is asked for.
        QTest::addColumn<qint64>("nextLook");
        const std::optional<FileStamp> same = FileStamp{100, 7};
        // Settle time 5000, known since 1000.
        QTest::newRow("unchanged, settled")
            << false << same << qint64(6000) << SettleVerdict::Take << qint64(1000) << qint64(-1);
        // The limit is inclusive: 1000 + 5000 = 6000 is taken, while 5999 is one short and asks
        // for a look at exactly 6000.
        QTest::newRow("unchanged, too soon")
            << false << same << qint64(5999) << SettleVerdict::Wait << qint64(1000) << qint64(6000);
        // 8000 have passed since 1000, more than the settle time, but the new stamp restarts the
        // count: 9000 + 5000 = 14000.
        QTest::newRow("grew: settle again")
            << false << std::optional<FileStamp>(FileStamp{200, 7}) << qint64(9000)
            << SettleVerdict::Wait << qint64(9000) << qint64(14000);
        QTest::newRow("touched: settle again")
            << false << std::optional<FileStamp>(FileStamp{100, 8}) << qint64(9000)
            << SettleVerdict::Wait << qint64(9000) << qint64(14000);
        // The next look counts from `now` (60000 + 5000), since 1000 + 5000 is long past. The
        // stable time stays at 1000 because the stamp did not change.
        QTest::newRow("still open for writing, long unchanged")
            << true << same << qint64(60000) << SettleVerdict::Wait << qint64(1000)
            << qint64(65000);
        QTest::newRow("gone") << false << std::optional<FileStamp>() << qint64(2000)
                              << SettleVerdict::Forget << qint64(1000) << qint64(-1);
        // Wait does not imply a next look: here the verdict comes with -1.
        QTest::newRow("empty: waits for its data without looking")
            << false << std::optional<FileStamp>(FileStamp{0, 9}) << qint64(90000)
            << SettleVerdict::Wait << qint64(90000) << qint64(-1);
    }
    void settle()
    {
        QFETCH(bool, writing);
        QFETCH(std::optional<FileStamp>, found);
        QFETCH(qint64, now);
        QFETCH(SettleVerdict, verdict);
        QFETCH(qint64, stableSince);
        QFETCH(qint64, nextLook);
        const Sighting known{{100, 7}, 1000, writing};
        const SettleStep step = settleStep(known, found, now, 5000);
        QCOMPARE(step.verdict, verdict);
        QCOMPARE(step.sighting.stableSinceMs, stableSince);
        QCOMPARE(step.nextLookMs, nextLook);
        // The "gone" row has no stamp, and dereferencing an empty optional is undefined.
        if (found)
            QVERIFY(step.sighting.stamp == *found);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("taken");
        QTest::newRow("video") << "a.mp4" << true;
        QTest::newRow("sound, upper case") << "노래.FLAC" << true;
        QTest::newRow("below a folder") << "2024/01/a.mkv" << true;
        QTest::newRow("partial output") << ".a.tovana-part-3.mp4" << false;
        // The file's own name would pass; a folder above it rules it out.
        QTest::newRow("in a hidden folder") << "sub/.tovana-partial/x.mp4" << false;
        QTest::newRow("download in progress") << "a.mp4.part" << false;
        QTest::newRow("subtitle") << "a.srt" << false;
        QTest::newRow("no extension") << "mp4" << false;
    }
    void candidates()
    {
        QFETCH(QString, path);
        QFETCH(bool, taken);
        QCOMPARE(isWatchCandidate(path), taken);
    }

    // Which watched folder holds a file (the deepest), and its place below that folder, which
    // --keep-tree repeats below the output folder.
    void placeBelowTheFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("directly inside") << "/w/in/x.mp4"
                                         << "/w/in"
                                         << "";
        QTest::newRow("two below") << "/w/in/a/b/x.mp4"
                                   << "/w/in"
                                   << "a/b";
        // Both /w/in and /w/in/sub hold this path, and the deeper wins although it is listed
        // second.
        QTest::newRow("in the deeper of two") << "/w/in/sub/c/x.mp4"
                                              << "/w/in/sub"
                                              << "c";
        // A bare prefix comparison would also match /w/in and /w/i, so folder names must be
        // compared whole.
        QTest::newRow("a folder named alike is another") << "/w/in2/a/x.mp4"
                                                         << "/w/in2"
                                                         << "a";
        QTest::newRow("outside every folder") << "/w/other/a/x.mp4"
                                              << ""
                                              << "";
        QTest::newRow("the root folder") << "/a/x.mp4"
                                         << "/"
                                         << "a";
    }
    void placeBelowTheFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, subfolder);
        const QStringList watched{"/w/in", "/w/in/sub", "/w/in2", "/w/i"};
        // The root gets a list of its own: in the shared one it would hold the path meant to lie
        // outside every folder.
        const QString holding = holdingFolder(path, folder == "/" ? QStringList{"/"} : watched);
        QCOMPARE(holding, folder);
        QCOMPARE(subfolderBelow(path, holding), subfolder);
    }

    // The state file keeps everything a restart needs, and a damaged one is told apart.
    void stateRoundTrip()
    {
        WatchState state;
        state.folder = "/videos/받은 영상";
        state.files.insert("a.mp4", {{123, 1700000000123}, WatchOutcome::Converted, "/out/a.mp4"});
        state.files.insert("sub/b.mkv", {{5, 6}, WatchOutcome::Failed, {}});
        state.files.insert("c.mov", {{7, 8}, WatchOutcome::Present, {}});
        state.outputs = {"/videos/받은 영상/a_1.mp4"};
        const std::optional<WatchState> back = parseWatchState(watchStateText(state));
        // QVERIFY leaves the slot on failure, so the dereferences below never meet an empty
        // optional.
        QVERIFY(back);
        QCOMPARE(back->folder, state.folder);
        QCOMPARE(back->outputs, state.outputs);
        // The loop walks only the original keys, so a surplus record would show up here alone.
        QCOMPARE(back->files.size(), 3);
        for (auto it = state.files.cbegin(); it != state.files.cend(); ++it) {
            const WatchRecord r = back->files.value(it.key());
            QVERIFY(r.stamp == it->stamp);
            QCOMPARE(r.outcome, it->outcome);
            QCOMPARE(r.output, it->output);
        }
        // Path and stamp must both match: 124 instead of 123 makes a.mp4 new again, and the right
        // stamp does not help an unknown path.
        QVERIFY(alreadyHandled(*back, "a.mp4", {123, 1700000000123}));
        QVERIFY(!alreadyHandled(*back, "a.mp4", {124, 1700000000123}));
        QVERIFY(!alreadyHandled(*back, "d.mp4", {123, 1700000000123}));

        // In turn: text cut short, an array at the top, another version number, and an outcome
        // that does not exist.
        for (const QByteArray &damaged :
             {QByteArray("{\"version\":1,\"files\":"), QByteArray("[]"),
              QByteArray("{\"version\":2,\"files\":{}}"),
              QByteArray("{\"version\":1,\"files\":{\"a.mp4\":{\"outcome\":\"eaten\"}}}")})
            QVERIFY2(!parseWatchState(damaged), damaged.constData());
    }

    // One state file per folder, under XDG_STATE_HOME.
    void statePaths()
    {
        const QString base = qEnvironmentVariable("XDG_STATE_HOME");
        QVERIFY(!base.isEmpty());
        QCOMPARE(watchStateFolder(), base + "/Tovana/watch");
        const QString a = watchStatePath("/srv/a/in");
        QVERIFY(a.startsWith(base + "/Tovana/watch/in-"));
        // Both folders are called "in", so the readable part of the name cannot tell them apart;
        // sharing a file would mix their records.
        QVERIFY(a != watchStatePath("/srv/b/in"));
        // A trailing slash must not give the same folder a second state.
        QCOMPARE(watchStatePath("/srv/a/in/"), a);
    }
};

// A Q_OBJECT class defined in a source file needs its moc output included after the class.
TOVANA_CORE_TEST_MAIN(WatchRulesTest)
#include "tst_watchrules.moc"
