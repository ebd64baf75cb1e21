#include "core/watch/folderwatch.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

using namespace tovana;

namespace {

constexpr int settleMs = 400;

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A watcher and what it handed over, with each file's size at that moment.
struct Watching {
    explicit Watching(FolderWatch::Options options)
        : watch(std::make_unique<FolderWatch>(std::move(options)))
    {
        QObject::connect(watch.get(), &FolderWatch::fileReady, [this](const QString &path) {
            taken << path;
            sizes << QFileInfo(path).size();
        });
    }
    std::unique_ptr<FolderWatch> watch;
    QStringList taken;
    QList<qint64> sizes;
};

FolderWatch::Options optionsFor(const QString &folder)
{
    FolderWatch::Options o;
    o.folders = {folder};
    o.settleMs = settleMs;
    return o;
}

// Nothing more is handed over for a few settle times.
void staysQuiet(const Watching &w)
{
    const qsizetype before = w.taken.size();
    QTest::qWait(3 * settleMs);
    QCOMPARE(w.taken.size(), before);
}

// Removes every inotify watch this process holds, as a file system that stops reporting would
// (each inotify descriptor's watches are listed in /proc/self/fdinfo); how many were removed.
int dropInotifyWatches()
{
    int dropped = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        char target[64] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        if (::readlink(link.constData(), target, sizeof target - 1) < 0 ||
            QByteArray(target) != "anon_inode:inotify")
            continue;
        QFile info("/proc/self/fdinfo/" + QString::number(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (!line.startsWith("inotify wd:"))
                continue;
            bool ok = false;
            const int wd = line.mid(11, line.indexOf(' ', 11) - 11).toInt(&ok, 16);
            if (ok && inotify_rm_watch(fd, wd) == 0)
                ++dropped;
        }
    }
    return dropped;
}

} // namespace

class FolderWatchTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Every complete file once, when done; nothing that is not one.
    void takesEachCompleteFileOnce()
    {
        const QString in = dir.filePath("complete");
        QVERIFY(QDir().mkpath(in + "/out"));
        FolderWatch::Options o = optionsFor(in);
        o.recursive = true;
        o.excludedFolders = {in + "/out"};
        Watching w(o);
        QCOMPARE(w.watch->start(), QString());

        // Written in pieces more quickly than the settle time.
        QFile slow(in + "/slow.mp4");
        QVERIFY(slow.open(QIODevice::WriteOnly));
        // Open for writing and quiet for longer than the settle time, then more.
        QFile held(in + "/held.mkv");
        QVERIFY(held.open(QIODevice::WriteOnly));
        QVERIFY(held.write(QByteArray(1000, 'h')) == 1000 && held.flush());
        int pieces = 0;
        QTimer writer;
        QObject::connect(&writer, &QTimer::timeout, [&] {
            slow.write(QByteArray(1000, 's'));
            slow.flush();
            if (++pieces == 6) {
                slow.close();
                writer.stop();
            }
        });
        writer.start(settleMs / 3);

        // Renamed in from names that are not taken.
        QVERIFY(writeBytes(in + "/.renamed.mp4.part", QByteArray(3000, 'r')));
        QVERIFY(writeBytes(in + "/other.tmp", QByteArray(3000, 'o')));
        QVERIFY(QFile::rename(in + "/.renamed.mp4.part", in + "/renamed.mp4"));
        QVERIFY(QFile::rename(in + "/other.tmp", in + "/other.mov"));
        // Gone before it settles; hidden; not a video; an output; in the output folder.
        QVERIFY(writeBytes(in + "/removed.mp4", QByteArray(3000, 'x')));
        QVERIFY(writeBytes(in + "/.hidden.mp4", QByteArray(3000, 'x')));
        QVERIFY(writeBytes(in + "/notes.txt", QByteArray(3000, 'x')));
        w.watch->expectOutput(in + "/slow_enc.mp4");
        QVERIFY(writeBytes(in + "/slow_enc.mp4", QByteArray(3000, 'x')));
        QVERIFY(writeBytes(in + "/out/a.mp4", QByteArray(3000, 'x')));
        // A folder made after the start, and its file.
        QVERIFY(QDir().mkpath(in + "/2024/01"));
        QVERIFY(writeBytes(in + "/2024/01/new.webm", QByteArray(3000, 'n')));
        QTest::qWait(settleMs / 4);
        QVERIFY(QFile::remove(in + "/removed.mp4"));

        QTest::qWait(2 * settleMs);
        QVERIFY2(!w.taken.contains(in + "/held.mkv"), "taken while open for writing");
        QVERIFY(held.write(QByteArray(500, 'h')) == 500);
        held.close();

        const QStringList expected{in + "/2024/01/new.webm", in + "/held.mkv", in + "/other.mov",
                                   in + "/renamed.mp4", in + "/slow.mp4"};
        QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), expected.size(), 20000);
        staysQuiet(w);
        QStringList taken = w.taken;
        taken.sort();
        QCOMPARE(taken, expected);
        // Each was complete when handed over.
        QCOMPARE(w.sizes.at(w.taken.indexOf(in + "/slow.mp4")), 6000);
        QCOMPARE(w.sizes.at(w.taken.indexOf(in + "/held.mkv")), 1500);
    }

    // What was converted stays converted, a failure waits for a change, an interrupted file and
    // anything new or changed while stopped is taken at the next start.
    void rememberedAcrossStarts()
    {
        const QString in = dir.filePath("restart");
        QVERIFY(QDir().mkpath(in));
        for (const char *name : {"done.mp4", "failed.mp4", "interrupted.mp4", "changed.mp4"})
            QVERIFY(writeBytes(in + "/" + name, QByteArray(2000, 'a')));
        {
            Watching w(optionsFor(in));
            QCOMPARE(w.watch->start(), QString());
            QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 4, 20000);
            w.watch->finished(in + "/done.mp4", WatchOutcome::Converted, "/elsewhere/done.mp4");
            w.watch->finished(in + "/changed.mp4", WatchOutcome::Converted, in + "/changed_1.mp4");
            w.watch->finished(in + "/failed.mp4", WatchOutcome::Failed);
            w.watch->finished(in + "/interrupted.mp4", std::nullopt);
            // The interrupted one is taken again at once, as if new.
            QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 5, 20000);
            QCOMPARE(w.taken.last(), in + "/interrupted.mp4");
        }
        // While stopped: one new file, one changed, and the output that was written.
        QVERIFY(writeBytes(in + "/new.mp4", QByteArray(2000, 'n')));
        QVERIFY(writeBytes(in + "/changed.mp4", QByteArray(2500, 'c')));
        QVERIFY(writeBytes(in + "/changed_1.mp4", QByteArray(2500, 'o')));
        {
            Watching w(optionsFor(in));
            QCOMPARE(w.watch->start(), QString());
            QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 3, 20000);
            staysQuiet(w);
            QStringList taken = w.taken;
            taken.sort();
            QCOMPARE(taken,
                     QStringList({in + "/changed.mp4", in + "/interrupted.mp4", in + "/new.mp4"}));
            // The failed file is taken once it changes.
            QVERIFY(writeBytes(in + "/failed.mp4", QByteArray(1000, 'f')));
            QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 4, 20000);
            QCOMPARE(w.taken.last(), in + "/failed.mp4");
        }
    }

    // A file that changes while it is converted is taken again after that conversion.
    void changedDuringItsConversion()
    {
        const QString in = dir.filePath("during");
        QVERIFY(QDir().mkpath(in));
        Watching w(optionsFor(in));
        QCOMPARE(w.watch->start(), QString());
        QVERIFY(writeBytes(in + "/a.mp4", QByteArray(2000, 'a')));
        QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 1, 20000);
        QVERIFY(writeBytes(in + "/a.mp4", QByteArray(3000, 'b')));
        staysQuiet(w); // not while it is being converted
        w.watch->finished(in + "/a.mp4", WatchOutcome::Converted, dir.filePath("a.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 2, 20000);
        QCOMPARE(w.sizes.last(), 3000);
    }

    // --new-only leaves alone what a folder held when it was first watched, but not what came
    // while the watch was stopped later.
    void newOnly()
    {
        const QString in = dir.filePath("newonly");
        QVERIFY(QDir().mkpath(in));
        QVERIFY(writeBytes(in + "/old.mp4", QByteArray(2000, 'o')));
        FolderWatch::Options o = optionsFor(in);
        o.newOnly = true;
        {
            Watching w(o);
            QCOMPARE(w.watch->start(), QString());
            QVERIFY(writeBytes(in + "/new.mp4", QByteArray(2000, 'n')));
            QTRY_COMPARE_WITH_TIMEOUT(w.taken, QStringList{in + "/new.mp4"}, 20000);
            staysQuiet(w);
            w.watch->finished(in + "/new.mp4", WatchOutcome::Converted, dir.filePath("new.mp4"));
        }
        QVERIFY(writeBytes(in + "/meanwhile.mp4", QByteArray(2000, 'm')));
        Watching w(o);
        QCOMPARE(w.watch->start(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(w.taken, QStringList{in + "/meanwhile.mp4"}, 20000);
        staysQuiet(w);
    }

    // A damaged state file is set aside with a note; the folder starts over.
    void damagedState()
    {
        const QString in = dir.filePath("damaged");
        QVERIFY(QDir().mkpath(in));
        QVERIFY(writeBytes(in + "/a.mp4", QByteArray(2000, 'a')));
        QVERIFY(QDir().mkpath(watchStateFolder()));
        QVERIFY(writeBytes(watchStatePath(in), "{\"version\":1,\"files\":"));
        Watching w(optionsFor(in));
        QStringList notes;
        QCOMPARE(w.watch->start(&notes), QString());
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains("손상"), qPrintable(notes.first()));
        QTRY_COMPARE_WITH_TIMEOUT(w.taken, QStringList{in + "/a.mp4"}, 20000);
        QVERIFY(parseWatchState([&] {
            QFile f(watchStatePath(in));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }()));
    }

    // The slow rescan takes what inotify does not report (here: every watch is gone, as on a
    // file system that reports nothing), new folders included, and takes nothing twice: not what
    // ended, nor what is being converted.
    void rescanTakesWhatWasNotReported()
    {
        const QString in = dir.filePath("unreported");
        QVERIFY(QDir().mkpath(in));
        FolderWatch::Options o = optionsFor(in);
        o.recursive = true;
        o.rescanMs = 300;
        Watching w(o);
        QCOMPARE(w.watch->start(), QString());
        QVERIFY(writeBytes(in + "/done.mp4", QByteArray(2000, 'd')));
        QVERIFY(writeBytes(in + "/failed.mp4", QByteArray(2000, 'f')));
        QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 2, 20000);
        w.watch->finished(in + "/done.mp4", WatchOutcome::Converted, dir.filePath("done.mp4"));
        w.watch->finished(in + "/failed.mp4", WatchOutcome::Failed);

        QVERIFY(dropInotifyWatches() > 0);
        QCOMPARE(dropInotifyWatches(), 0);
        QVERIFY(QDir().mkpath(in + "/new/folder"));
        QVERIFY(writeBytes(in + "/late.mp4", QByteArray(2000, 'l')));
        QVERIFY(writeBytes(in + "/new/folder/deep.mkv", QByteArray(2000, 'n')));
        QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 4, 20000);
        QStringList taken = w.taken.mid(2);
        taken.sort();
        QCOMPARE(taken, QStringList({in + "/late.mp4", in + "/new/folder/deep.mkv"}));

        // Idle rescans, while one is being converted and after it ended.
        QTest::qWait(5 * o.rescanMs);
        QCOMPARE(w.taken.size(), 4);
        w.watch->finished(in + "/late.mp4", WatchOutcome::Converted, dir.filePath("late.mp4"));
        w.watch->finished(in + "/new/folder/deep.mkv", std::nullopt); // interrupted: again
        QTRY_COMPARE_WITH_TIMEOUT(w.taken.size(), 5, 20000);
        QCOMPARE(w.taken.last(), in + "/new/folder/deep.mkv");
        QTest::qWait(5 * o.rescanMs);
        QCOMPARE(w.taken.size(), 5);
    }

    void missingFolder()
    {
        Watching w(optionsFor(dir.filePath("nowhere")));
        QVERIFY(w.watch->start().contains(QStringLiteral("감시할 폴더가 없습니다")));
    }
};

TOVANA_CORE_TEST_MAIN(FolderWatchTest)
#include "tst_folderwatch.moc"
