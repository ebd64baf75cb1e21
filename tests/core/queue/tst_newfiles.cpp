/*
 * Checks how files about to be added are compared with those already queued and with each other,
 * and the sentence that tells the user what was left out. Real files and a symbolic link are made
 * once in a temporary folder, because two spellings can only be recognised as one file by asking
 * the disk. Queued files are given as fileIdentity values, new ones as QueueFile.
 */
#include "core/engine/outputnames.h"
#include "core/queue/newfiles.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tovana;

class NewFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Only the path is filled in, as these tests tell files apart by nothing else.
    QueueFile file(const QString &path) { return QueueFile{path, 0, {}, {}}; }

    static QStringList paths(const FilesToAdd &adding)
    {
        QStringList out;
        for (const QueueFile &f : adding.files)
            out << f.path;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Creates the subfolder that c.mp4 needs, and that the "sub/../a.mp4" spelling passes
        // through.
        QDir().mkpath(dir.filePath("sub"));
        for (const char *name : {"a.mp4", "b.mp4", "sub/c.mp4"})
            QVERIFY(test::writeFileOfSize(dir.filePath(name), 1));
        // A second name for a.mp4, which no tidying of the path text could reveal.
        QVERIFY(QFile::link(dir.filePath("a.mp4"), dir.filePath("link.mp4")));
    }

    // The same file under another spelling counts as the same file.
    void sameFileOnce()
    {
        const QString a = dir.filePath("a.mp4");
        const QStringList spellings = {dir.path() + "/sub/../a.mp4", dir.path() + "//a.mp4",
                                       dir.filePath("link.mp4")};
        // Each spelling of a.mp4 is offered along with the new b.mp4, so one file is held back,
        // one goes through and the count is 1.
        for (const QString &spelling : spellings) {
            const FilesToAdd adding =
                withoutQueued({file(spelling), file(dir.filePath("b.mp4"))}, {fileIdentity(a)});
            QCOMPARE(paths(adding), QStringList{dir.filePath("b.mp4")});
            QCOMPARE(adding.alreadyQueued, 1);
        }
    }

    // Repeats within one addition (a file and its folder, one file dropped twice) go in once,
    // at the first place they were given.
    void repeatsAmongNewOnes()
    {
        const QString a = dir.filePath("a.mp4"), b = dir.filePath("b.mp4"),
                      c = dir.filePath("sub/c.mp4");
        // Five files go in: the second b and the link, which is a again, are dropped. Three stay
        // in the order first given, and the two repeats count as already queued although the queue
        // was empty.
        const FilesToAdd adding =
            withoutQueued({file(b), file(a), file(c), file(b), file(dir.filePath("link.mp4"))}, {});
        QCOMPARE(paths(adding), (QStringList{b, a, c}));
        QCOMPARE(adding.alreadyQueued, 2);

        const FilesToAdd none = withoutQueued({}, {fileIdentity(a)});
        QVERIFY(none.files.isEmpty());
        QCOMPARE(none.alreadyQueued, 0);
    }

    void note_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("text");
        // With nothing left out there is nothing to tell, so the text is empty even though files
        // were added.
        QTest::newRow("nothing left out") << 3 << 0 << "";
        QTest::newRow("only repeats")
            << 0 << 2 << "이미 목록에 있는 파일 2개는 다시 추가하지 않았습니다.";
        QTest::newRow("some of each")
            << 5 << 1
            << "파일 5개를 추가했습니다. 이미 목록에 있는 파일 1개는 다시 추가하지 않았습니다.";
    }
    void note()
    {
        QFETCH(int, added);
        QFETCH(int, left);
        QFETCH(QString, text);
        QCOMPARE(addedFilesText(added, left), text);
    }
};

TOVANA_CORE_TEST_MAIN(NewFilesTest)
#include "tst_newfiles.moc"
