/*
 * Checks on disk how a finished output gets its final name, and how partial outputs are made, held
 * and cleaned up. A test asks for a partial output by its target's path, writes to the path it
 * gets back, then commits it, drops its hold or hands it to one of the two removal functions. The
 * hold tells a live run from a dead one: while it is kept, those two must leave the folder alone.
 * The tests share one temporary folder that init() empties in between, so they do not depend on
 * their order.
 */
#include "core/engine/outputfiles.h"
#include "support/core/partialfiles.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Succeeds only if the file opens and takes the full count of bytes. Opening this way empties a
// file already there, but does not create a missing folder, so callers make that first.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty. The contents compared in these tests are non-empty,
// so a missing file fails the comparison instead of passing for an intact one.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class OutputFilesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows can use
    // a.mp4 afresh.
    void init()
    {
        // This deletes the folder itself as well as its contents, hence the mkpath after it; the
        // path stays the same.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    // A file at the target is never replaced, even when it came after the output was planned:
    // the rename itself refuses.
    void renameNeverReplaces()
    {
        const QString from = dir.filePath(".a.tovana-part-1.mp4");
        const QString to = dir.filePath("a.mp4");
        QVERIFY(write(from, "new"));
        QVERIFY(write(to, "earlier"));
        QString error;
        // A refusal must leave both files as they were: the source has to stay in place so that
        // the caller can still try another name.
        QCOMPARE(renameWithoutReplacing(from, to, &error), RenameResult::TargetExists);
        QCOMPARE(read(to), QByteArray("earlier"));
        QCOMPARE(read(from), QByteArray("new"));

        QVERIFY(QFile::remove(to));
        QCOMPARE(renameWithoutReplacing(from, to, &error), RenameResult::Done);
        QCOMPARE(read(to), QByteArray("new"));
        QVERIFY(!QFile::exists(from));

        // The target exists here too, holding "new" from the step before, yet a missing source
        // must come back as Failed and not as TargetExists, which would send a caller looking for
        // a free name.
        QCOMPARE(renameWithoutReplacing(dir.filePath("gone"), to, &error), RenameResult::Failed);
        QVERIFY(!error.isEmpty());
    }

    void commit_data()
    {
        QTest::addColumn<QStringList>("before"); // files already there
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("committed");
        QTest::newRow("free name") << QStringList{} << false << "a.mp4";
        // Numbers start at 2: a.mp4 and a_2.mp4 are both taken, so the new file becomes a_3.mp4.
        QTest::newRow("kept: next number") << QStringList{"a.mp4", "a_2.mp4"} << false << "a_3.mp4";
        QTest::newRow("replaced") << QStringList{"a.mp4"} << true << "a.mp4";
    }
    void commit()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, replace);
        QFETCH(QString, committed);
        for (const QString &name : before)
            QVERIFY(write(dir.filePath(name), "earlier"));
        // The target may already exist at this point; whether it is replaced or a number is added
        // is settled at the commit. The result stays in scope to the end, so the folder must go
        // while its hold is still kept.
        const PartialOutput made = createPartialOutput(dir.filePath("a.mp4"));
        const QString partial = made.path;
        QVERIFY(write(partial, "new"));
        const CommittedOutput out = commitPartialOutput(partial, dir.filePath("a.mp4"), replace);
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.path, dir.filePath(committed));
        QCOMPARE(read(out.path), QByteArray("new"));
        // In the "replaced" row a.mp4 is the committed name and now holds "new", so it is passed
        // over; the other earlier files must be untouched.
        for (const QString &name : before) {
            if (name != committed)
                QCOMPARE(read(dir.filePath(name)), QByteArray("earlier"));
        }
        QVERIFY(!QFile::exists(partial));
        QCOMPARE(test::partialFolders(dir.path()), QStringList{}); // its folder went with it
    }

    // Each partial output gets a folder of its own, made anew with a name no one can guess and
    // open to its owner alone; the output's name inside keeps the extension ffmpeg goes by.
    void partialFoldersArePrivate()
    {
        const QString output = dir.filePath("a.mp4");
        PartialOutput first = createPartialOutput(output);
        // Asking twice for the same output must give two paths, or two runs with one target would
        // write into the same file.
        PartialOutput second = createPartialOutput(output);
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QVERIFY(first.path != second.path);
        // The braced list holds copies of both structs, hold included. They end with the loop,
        // before the resets below, which must let the folders go.
        for (const PartialOutput &p : {first, second}) {
            const QFileInfo folder(QFileInfo(p.path).path());
            // The private folder sits beside the output, so the finished file can reach its final
            // name by a rename within one file system.
            QCOMPARE(folder.path(), dir.path());
            QVERIFY(folder.fileName().startsWith(".tovana-part-"));
            QCOMPARE(QFileInfo(p.path).fileName(), QString("a.mp4"));
            QVERIFY(folder.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner));
            // In Qt's permission flags 0x0070 is the group and 0x0007 the others; the owner's bits
            // lie higher and are not touched by the mask.
            QCOMPARE(int(folder.permissions() & 0x0077), 0); // nothing for group and others
            QVERIFY(isPartialOutputOf(p.path, output));
        }
        // A job made and never run leaves nothing.
        first.hold.reset();
        // Nothing was written into these folders, so dropping the hold removes them. With a file
        // inside, the folder outlives its hold, as staleFoldersGo() shows.
        second.hold.reset();
        QCOMPARE(test::partialFolders(dir.path()), QStringList{});

        // Failure is reported by an empty path together with a message; only the message's
        // beginning is compared, as the reason after the colon is not fixed here.
        const PartialOutput refused = createPartialOutput(dir.filePath("missing/a.mp4"));
        QVERIFY(refused.path.isEmpty());
        QVERIFY(refused.error.startsWith("출력 파일을 저장할 수 없습니다: "));
    }

    // A partial output a stored queue names is removed only when it is one: this program's form
    // for that very output, a regular file, in a private folder no live run holds.
    void recordedPartialRemovedOnlyWhenSafe_data()
    {
        QTest::addColumn<QString>("recorded"); // relative to the test folder
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("removed");
        const QString p = ".tovana-part-Ab12Cd/";
        QTest::newRow("its partial") << p + "a.mp4"
                                     << "a.mp4"
                                     << "file" << true;
        QTest::newRow("held by a live run") << p + "a.mp4"
                                            << "a.mp4"
                                            << "held" << false;
        QTest::newRow("another output's name") << p + "b.mp4"
                                               << "a.mp4"
                                               << "file" << false;
        // The private folder lies in the test folder while the output belongs in out/, so the two
        // do not go together although the file names match.
        QTest::newRow("another folder's output") << p + "a.mp4"
                                                 << "out/a.mp4"
                                                 << "file" << false;
        QTest::newRow("no private folder") << "sub/a.mp4"
                                           << "a.mp4"
                                           << "file" << false;
        QTest::newRow("an earlier form") << ".a.tovana-part-1.mp4"
                                         << "a.mp4"
                                         << "file" << false;
        // The text begins with a private folder's name, but once the dots are resolved it means
        // a.mp4 in the test folder, which is the output itself.
        QTest::newRow("with ..") << p + "../a.mp4"
                                 << "a.mp4"
                                 << "file" << false;
        QTest::newRow("a link to a file") << p + "a.mp4"
                                          << "a.mp4"
                                          << "link" << false;
        QTest::newRow("a linked folder") << p + "a.mp4"
                                         << "a.mp4"
                                         << "linked folder" << false;
        QTest::newRow("a folder") << p + "a.mp4"
                                  << "a.mp4"
                                  << "folder" << false;
    }
    void recordedPartialRemovedOnlyWhenSafe()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, output);
        QFETCH(QString, setUp);
        QFETCH(bool, removed);
        // Stands for a user's file that no row may harm; the "link" row points straight at it.
        const QString victim = dir.filePath("keep/precious.txt");
        QVERIFY(QDir().mkpath(dir.filePath("keep")));
        QVERIFY(write(victim, "precious"));
        QString partial = dir.filePath(recorded);
        // Declared outside the branch so that the hold lasts until the function ends. Kept only
        // inside it, the lock would be gone before the removal is tried.
        PartialOutput live;
        if (setUp == "held") // a live run's own, as it made it
            partial = (live = createPartialOutput(dir.filePath(output))).path;
        const QString folder = QFileInfo(partial).path();
        // The link takes the private folder's own name, so that folder must not be created first.
        // Its target holds an a.mp4, which a removal that followed the link would delete.
        if (setUp == "linked folder") {
            QVERIFY(write(dir.filePath("keep/a.mp4"), "precious"));
            QVERIFY(QFile::link(dir.filePath("keep"), folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        if (setUp == "file" || setUp == "held")
            QVERIFY(write(partial, "half"));
        else if (setUp == "link")
            QVERIFY(QFile::link(victim, partial));
        else if (setUp == "folder")
            QVERIFY(QDir().mkpath(partial));

        QCOMPARE(removeRecordedPartialOutput(partial, dir.filePath(output)), removed);
        // exists() follows links, so in both link rows the linked file must still be there as
        // well.
        QCOMPARE(QFileInfo::exists(partial), !removed);
        if (removed)
            QVERIFY(!QFileInfo::exists(folder)); // its folder went too
        QCOMPARE(read(victim), QByteArray("precious"));
        if (setUp == "linked folder")
            QCOMPARE(read(dir.filePath("keep/a.mp4")), QByteArray("precious"));
    }

    // Before a run writes into a folder, the private folders of runs that died go, with what is
    // in them; a live run's folder, a link and a folder of another form stay.
    void staleFoldersGo()
    {
        const QString output = dir.filePath("a.mp4");
        PartialOutput live = createPartialOutput(output);
        QVERIFY(write(live.path, "being written"));
        PartialOutput dead = createPartialOutput(output);
        QVERIFY(write(dead.path, "half"));
        const QString deadFolder = QFileInfo(dead.path).path();
        // The folder has to survive this step, since it holds a file; otherwise there would be
        // nothing stale left to remove.
        dead.hold.reset(); // its run is gone: the lock went with it
        QVERIFY(QFileInfo::exists(deadFolder));
        QVERIFY(QDir().mkpath(dir.filePath("keep")));
        QVERIFY(write(dir.filePath("keep/a.mp4"), "precious"));
        // The link's name has the same form as a private folder's and its target holds an a.mp4,
        // so only its being a link sets it apart.
        QVERIFY(QFile::link(dir.filePath("keep"), dir.filePath(".tovana-part-Link12")));
        QVERIFY(QDir().mkpath(dir.filePath(".tovana-part-other-form")));

        removeStalePartialOutputs(dir.path());
        QVERIFY(!QFileInfo::exists(deadFolder));
        QCOMPARE(read(live.path), QByteArray("being written"));
        QCOMPARE(read(dir.filePath("keep/a.mp4")), QByteArray("precious"));
        QVERIFY(QFileInfo(dir.filePath(".tovana-part-Link12")).isSymLink());
        QVERIFY(QFileInfo::exists(dir.filePath(".tovana-part-other-form")));
    }
};

// The class with Q_OBJECT is declared in a source file, so moc's output must be included after it;
// without that the class's meta-object is missing when linking.
TOVANA_CORE_TEST_MAIN(OutputFilesTest)
#include "tst_outputfiles.moc"
