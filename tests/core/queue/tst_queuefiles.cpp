/*
 * These tests turn paths into queue entries by calling queueFilesFor on real files in temporary
 * folders, then compare names, order, sizes, subfolders and side-cars. Its second argument
 * receives how many media files were left out, and passing true as the third makes it go down into
 * subfolders. The side-car data of an entry is also passed on to subtitleStateFor, and sizeText is
 * checked with plain numbers. Each test that needs files makes its own temporary folder, so no
 * test depends on another having run.
 */
#include "core/queue/queuefiles.h"
#include "core/queue/queueitem.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QTemporaryDir>

using namespace tovana;

class QueueFilesTest : public QObject {
    Q_OBJECT

    static QStringList names(const QList<QueueFile> &files)
    {
        // The order of the list is kept, so comparing with this result checks sorting as well as
        // content. Folders are dropped, which is why trees() builds its own list with the
        // subfolder in front.
        QStringList out;
        for (const QueueFile &f : files)
            out << QFileInfo(f.path).fileName();
        return out;
    }

private slots:
    // A tree: each folder's files, then its subfolders in name order, each file with the folder
    // it lies in below the added one; a link to a folder is followed once, a loop ends, hidden
    // folders stay out, and side-cars are found beside each file.
    void trees()
    {
        QTemporaryDir local;
        // The tree sits one level below the temporary folder, so that a second folder can lie
        // beside it, outside the tree, and be reached only through a link.
        const QString root = local.filePath(QStringLiteral("드라마"));
        const auto make = [&](const QString &name) {
            const QString path = root + QLatin1Char('/') + name;
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(test::writeFileOfSize(path, 1));
        };
        // b.mp4 is made before a.mp4, so the expected order has to come from sorting and not from
        // the order of creation.
        make(QStringLiteral("b.mp4"));
        make(QStringLiteral("시즌 1/1화.mkv"));
        make(QStringLiteral("시즌 1/1화.srt"));
        make(QStringLiteral("시즌 1/디스크 2/2화.mp4"));
        make(QStringLiteral("시즌 2/3화.avi"));
        make(QStringLiteral(".숨김/비밀.mp4"));
        make(QStringLiteral("시즌 2/notes.txt"));
        make(QStringLiteral("a.mp4"));
        const QString outside = local.filePath(QStringLiteral("밖/외부.mp4"));
        QVERIFY(QDir().mkpath(QFileInfo(outside).path()));
        QVERIFY(test::writeFileOfSize(outside, 1));
        // A loop back to the top, a second way into a folder, and a way out of the tree.
        QVERIFY(QFile::link(root, root + QStringLiteral("/시즌 2/처음으로")));
        // The link's name sorts before "시즌 1", so the walk reaches the folder through the link
        // first. The real folder is then the second way in and adds nothing.
        QVERIFY(QFile::link(root + QStringLiteral("/시즌 1"), root + QStringLiteral("/또 시즌 1")));
        QVERIFY(QFile::link(local.filePath(QStringLiteral("밖")), root + QStringLiteral("/링크")));

        // Starting at -1 shows that the call really writes the count, since 0 is also the expected
        // answer.
        int leftOut = -1;
        const QList<QueueFile> files = queueFilesFor(root, &leftOut, true);
        QCOMPARE(leftOut, 0);
        QStringList seen;
        for (const QueueFile &f : files)
            seen << (f.subfolder.isEmpty() ? QString() : f.subfolder + QLatin1Char('/')) +
                        QFileInfo(f.path).fileName();
        // The subfolder carries the link's name, not that of its target. "시즌 1" is missing because
        // its files already came in through "또 시즌 1", and "처음으로" adds nothing because it leads
        // back to the top. notes.txt and the .srt file are not entries of their own and do not
        // raise leftOut either.
        QCOMPARE(seen,
                 (QStringList{"a.mp4", "b.mp4", "또 시즌 1/1화.mkv", "또 시즌 1/디스크 2/2화.mp4",
                              "링크/외부.mp4", "시즌 2/3화.avi"}));
        // Index 2 is 1화.mkv, reached through the link. Its .srt is found there too, and the path
        // checked next still runs through the link instead of being resolved to "시즌 1".
        QCOMPARE(files.at(2).sideCars.extensions, QStringList{"SRT"});
        QVERIFY(files.at(2).path.endsWith(QStringLiteral("/또 시즌 1/1화.mkv")));
        // Without it, the folder's own files alone, as before.
        QCOMPARE(names(queueFilesFor(root)), (QStringList{"a.mp4", "b.mp4"}));
        QVERIFY(queueFilesFor(root).first().subfolder.isEmpty());
        // A file is itself also with it.
        QCOMPARE(queueFilesFor(root + QStringLiteral("/a.mp4"), nullptr, true).size(), 1);
    }

    // Qt cannot open a name that is not valid UTF-8 (Qt 6 reads file names as UTF-8 whatever the
    // locale): such videos and sound files are counted as left out, never dropped silently; a name
    // that is valid UTF-8 is queued, even one holding U+FFFD itself.
    void namesQtCannotOpenAreCounted()
    {
        QTemporaryDir local;
        test::RawNamedFiles raw(local.path());
        QVERIFY(raw.make("ok.mp4"));
        // Names are given as raw bytes here, because a QString cannot carry a lone 0xFF through to
        // the file system.
        QVERIFY(raw.make("\xFF\xFE.mp4"));
        QVERIFY(raw.make("b\xFF.MKV"));
        QVERIFY(raw.make("sound \xFF.mp3"));
        QVERIFY(raw.make("not a video \xFE.txt"));
        QVERIFY(raw.make("folder \xFF.mp4", true));
        // These three bytes are the correct UTF-8 form of U+FFFD, so finding that character in a
        // decoded name is not enough to call the name unreadable.
        QVERIFY(raw.make("real \xEF\xBF\xBD.avi"));
        int leftOut = -1;
        QCOMPARE(names(queueFilesFor(local.path(), &leftOut)),
                 (QStringList{"ok.mp4", "real \uFFFD.avi"}));
        // The three are the two videos and the sound file with bad bytes. The .txt is no media
        // file, and the folder is not counted although its name ends in .mp4.
        QCOMPARE(leftOut, 3);
        QCOMPARE(undecodableMediaCount(local.path()), 3);

        // One such file handed over by itself (a drop, the command line) arrives decoded, its
        // bad bytes replaced: it names nothing.
        const QString handed = local.filePath(QFile::decodeName("\xFF\xFE.mp4"));
        // No entry can be made because the decoded path does not exist on disk, yet the file still
        // counts as one left out.
        QVERIFY(queueFilesFor(handed, &leftOut).isEmpty());
        QCOMPARE(leftOut, 1);
        // A readable name that is simply missing is not counted. The count drops from 1 to 0 here,
        // so each call sets leftOut afresh instead of adding to it.
        QVERIFY(queueFilesFor(local.filePath("gone.mp4"), &leftOut).isEmpty());
        QCOMPARE(leftOut, 0);
        QCOMPARE(queueFilesFor(local.filePath("ok.mp4"), &leftOut).size(), 1);
        QCOMPARE(leftOut, 0);
    }

    // File names in the rows are relative to the temporary folder. In the sound file row g.aiff is
    // created and added but not expected back, as its extension is not among the accepted ones.
    void additions_data()
    {
        QTest::addColumn<QStringList>("files");  // created inside the folder
        QTest::addColumn<QStringList>("added");  // paths handed to queueFilesFor, in turn
        QTest::addColumn<QStringList>("queued"); // resulting file names
        QTest::newRow("upper-case extension")
            << QStringList{"clip.MP4"} << QStringList{"clip.MP4"} << QStringList{"clip.MP4"};
        // Sound files convert with the audio settings.
        QTest::newRow("sound files queued")
            << QStringList{"a.mp3", "b.M4A", "c.flac", "d.wav", "e.ogg", "f.opus", "g.aiff"}
            << QStringList{"a.mp3", "b.M4A", "c.flac", "d.wav", "e.ogg", "f.opus", "g.aiff"}
            << QStringList{"a.mp3", "b.M4A", "c.flac", "d.wav", "e.ogg", "f.opus"};
        QTest::newRow("folder: sound files beside videos")
            << QStringList{"s/b.mp3", "s/a.mkv", "s/c.txt"} << QStringList{"s"}
            << QStringList{"a.mkv", "b.mp3"};
        QTest::newRow("no extension ignored")
            << QStringList{"README"} << QStringList{"README"} << QStringList{};
        QTest::newRow("missing path ignored")
            << QStringList{} << QStringList{"gone.mp4"} << QStringList{};
        // The calls in additions() leave out the third argument, so f/sub/c.mp4 stays out here
        // while trees() would descend to it.
        QTest::newRow("folder: direct videos only, by name")
            << QStringList{"f/b.mkv", "f/a.webm", "f/b.txt", "f/sub/c.mp4", "f/.hidden.mp4"}
            << QStringList{"f"} << QStringList{"a.webm", "b.mkv"};
        // Being a folder counts before the extension: d.mp4 is opened and its x.avi queued,
        // instead of d.mp4 being taken for a video.
        QTest::newRow("folder named like a video")
            << QStringList{"d.mp4/x.avi"} << QStringList{"d.mp4"} << QStringList{"x.avi"};
        QTest::newRow("empty folder")
            << QStringList{"e/notes.txt"} << QStringList{"e"} << QStringList{};
        // Adding the same path again gives a second entry; nothing on this route removes
        // duplicates.
        QTest::newRow("same file twice")
            << QStringList{"twice.mov"} << QStringList{"twice.mov", "twice.mov"}
            << QStringList{"twice.mov", "twice.mov"};
        QTest::newRow("gif counts as video")
            << QStringList{"anim.gif"} << QStringList{"anim.gif"} << QStringList{"anim.gif"};
    }
    void additions()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, added);
        QFETCH(QStringList, queued);
        QTemporaryDir local;
        // Parent folders are made first because rows hold names such as f/sub/c.mp4.
        for (const QString &f : files) {
            QDir().mkpath(QFileInfo(local.filePath(f)).path());
            QVERIFY(test::writeFileOfSize(local.filePath(f), 10));
        }
        // One call per added path, joined in turn, so the result follows the order of adding and
        // only the content of a folder is sorted.
        QList<QueueFile> all;
        for (const QString &a : added)
            all += queueFilesFor(local.filePath(a));
        QCOMPARE(names(all), queued);
        for (const QueueFile &f : all) {
            QVERIFY(QFileInfo(f.path).isAbsolute());
            QVERIFY(QFileInfo(f.path).isFile());
            QCOMPARE(f.size, qint64(10));
        }
    }

    void relativePathsBecomeAbsolute()
    {
        QTemporaryDir local;
        QVERIFY(QDir(local.path()).mkdir("in"));
        QVERIFY(test::writeFileOfSize(local.filePath("in/a.mkv"), 3));
        // The current directory belongs to the whole process. It is put back before the first
        // comparison, because a failing QCOMPARE returns at once and would leave later tests in a
        // folder that is about to be deleted.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(local.path()));
        const QList<QueueFile> file = queueFilesFor("in/a.mkv");
        const QList<QueueFile> folder = queueFilesFor("in");
        QDir::setCurrent(before);
        QCOMPARE(file.size(), 1);
        QCOMPARE(file.first().path, local.filePath("in/a.mkv"));
        QCOMPARE(folder.size(), 1);
        QCOMPARE(folder.first().path, local.filePath("in/a.mkv"));
    }

    void sizeTextBoundary_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 KB";
        // 1 / 1024 would round to 0 KB, so anything above zero shows at least 1 KB.
        QTest::newRow("one byte is not nothing") << qint64(1) << "1 KB";
        QTest::newRow("under a megabyte") << qint64(340) * 1024 + 100 << "340 KB";
        // 1048575 / 1024 is 1023.999, which would round to "1024 KB". The unit has to be chosen
        // with the rounding in mind, giving 1.0 MB.
        QTest::newRow("one byte short of a MiB") << qint64(1048575) << "1.0 MB";
        QTest::newRow("one MiB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("one decimal") << qint64(1468006) << "1.4 MB";
        // The same edge one unit up: 1023.999999 MB would print as "1024.0 MB", so the text moves
        // on to 1.0 GB.
        QTest::newRow("just under a GiB") << qint64(1073741823) << "1.0 GB";
        QTest::newRow("gigabytes") << qint64(2469606195) << "2.3 GB";
        // The first factor is a qint64 so that the product, 5368709120, is computed in 64 bits; it
        // does not fit in a 32-bit int.
        QTest::newRow("large") << qint64(5) * 1024 * 1048576 + 7 << "5.0 GB";
    }
    void sizeTextBoundary()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(sizeText(bytes), text);
    }

    // The same search whether the video comes alone or with its whole folder.
    void sideCars_data()
    {
        QTest::addColumn<bool>("viaFolder");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("first");
        // Each case runs twice, once adding the video's path and once its folder, with the same
        // expected result.
        for (bool viaFolder : {false, true}) {
            const char *how = viaFolder ? "folder" : "file";
            // The order is a fixed ranking and not alphabetical: name.ass sorts before name.srt,
            // yet SRT leads and its file becomes the path.
            QTest::addRow("%s: srt before ass", how)
                << viaFolder << "name.mp4" << QStringList{"name.ass", "name.srt"}
                << QStringList{"SRT", "ASS"} << "name.srt";
            QTest::addRow("%s: smi first of all", how)
                << viaFolder << "v.mkv" << QStringList{"v.sub", "v.smi", "v.vtt"}
                << QStringList{"SMI", "VTT", "SUB"} << "v.smi";
            // The stem of holiday.final.mp4 is "holiday.final", so holiday.ssa belongs to another
            // video and SSA is listed once.
            QTest::addRow("%s: only last extension dropped", how)
                << viaFolder << "holiday.final.mp4"
                << QStringList{"holiday.final.ssa", "holiday.ssa"} << QStringList{"SSA"}
                << "holiday.final.ssa";
            // The stem must match in full: "ab" is longer than "a", and a.mp4.srt has the stem
            // "a.mp4".
            QTest::addRow("%s: other stems ignored", how)
                << viaFolder << "a.mp4" << QStringList{"ab.srt", "a.mp4.srt"} << QStringList{}
                << "";
        }
    }
    void sideCars()
    {
        QFETCH(bool, viaFolder);
        QFETCH(QString, video);
        QFETCH(QStringList, beside);
        QFETCH(QStringList, found);
        QFETCH(QString, first);
        QTemporaryDir local;
        QVERIFY(test::writeFileOfSize(local.filePath(video), 1));
        for (const QString &s : beside)
            QVERIFY(test::writeFileOfSize(local.filePath(s), 1));
        const QList<QueueFile> files =
            queueFilesFor(viaFolder ? local.path() : local.filePath(video));
        // One entry also by way of the folder, since subtitle files are attached to their video
        // and not queued themselves.
        QCOMPARE(files.size(), 1);
        const SubtitleState state = subtitleStateFor(files.first().sideCars);
        QCOMPARE(state.found, found);
        QCOMPARE(state.path, first.isEmpty() ? QString() : local.filePath(first));
        // Detection alone chooses nothing: the path may be filled in, but no track is picked,
        // subtitles are not turned off and the side-car is not marked as chosen.
        QVERIFY(!state.track);
        QVERIFY(!state.off);
        QVERIFY(!state.sideCarChosen);
    }

    void sideCarsFoundWhenAddingAFolder()
    {
        QTemporaryDir local;
        for (const char *f : {"name.mp4", "name.ass", "name.srt", "other.mkv", "other.MKV.srt"})
            QVERIFY(test::writeFileOfSize(local.filePath(f), 1));
        const QList<QueueFile> files = queueFilesFor(local.path());
        QCOMPARE(names(files), (QStringList{"name.mp4", "other.mkv"}));
        // Each video gets only its own side-cars. other.MKV.srt has the stem "other.MKV", so it
        // does not belong to other.mkv, whose list and path stay empty.
        QCOMPARE(files[0].sideCars.extensions, (QStringList{"SRT", "ASS"}));
        QCOMPARE(files[0].sideCars.firstPath, QDir(local.path()).absoluteFilePath("name.srt"));
        QVERIFY(files[1].sideCars.extensions.isEmpty());
        QVERIFY(files[1].sideCars.firstPath.isEmpty());
    }
};

TOVANA_CORE_TEST_MAIN(QueueFilesTest)
#include "tst_queuefiles.moc"
