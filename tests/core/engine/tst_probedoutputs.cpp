/*
 * Checks how a planned output path changes once the source's streams are known: a picture calls
 * for mp4, sound alone for m4a. A new name must avoid both paths claimed by the batch and files on
 * disk, so each row sets up both before asking outputForProbedSource.
 */
#include "core/engine/batchplan.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QSet>
#include <QTemporaryDir>

using namespace tovana;

// An output planned before its source's probe came in takes the extension the probe calls for.
class ProbedOutputsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // When this fails, Qt Test runs none of the rows, so no file is written outside a valid
    // folder.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void extensionFollowsTheProbe_data()
    {
        QTest::addColumn<QString>("planned");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QString>("output");
        QTest::newRow("sound file that holds a picture")
            << "a.m4a" << true << QStringList() << QStringList() << "a.mp4";
        QTest::newRow("as planned") << "a.mp4" << true << QStringList() << QStringList() << "a.mp4";
        QTest::newRow("video file of sound alone")
            << "b.mp4" << false << QStringList() << QStringList() << "b.m4a";
        QTest::newRow("name another file of the batch has")
            << "c.m4a" << true << QStringList{"c.mp4"} << QStringList() << "c_2.mp4";
        // Both d.mp4 and d_2.mp4 exist, so the count goes on to d_3.mp4.
        QTest::newRow("name on disk")
            << "d.m4a" << true << QStringList() << QStringList{"d.mp4", "d_2.mp4"} << "d_3.mp4";
    }
    void extensionFollowsTheProbe()
    {
        QFETCH(QString, planned);
        QFETCH(bool, picture);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, onDisk);
        QFETCH(QString, output);
        // Each row gets a folder named after its tag, so files left by one row cannot take names
        // in another.
        const QString folder = dir.filePath(QTest::currentDataTag());
        QDir().mkpath(folder);
        for (const QString &name : onDisk)
            QVERIFY(test::writeFileOfSize(folder + "/" + name, 10));
        PlannedFile file;
        file.input = "/videos/clip.ogg";
        file.output = folder + "/" + planned;
        SourceFile source(file.input);
        MediaInfo media;
        media.hasVideo = picture;
        media.audio.append(AudioStreamInfo());
        source.media = media;
        // The set holds full paths because the callback is asked about a full path; bare names
        // would not match.
        QSet<QString> takenPaths;
        for (const QString &name : taken)
            takenPaths.insert(folder + "/" + name);
        QCOMPARE(outputForProbedSource(
                     file, source, [&](const QString &path) { return takenPaths.contains(path); }),
                 folder + "/" + output);
    }
};

TOVANA_CORE_TEST_MAIN(ProbedOutputsTest)
#include "tst_probedoutputs.moc"
