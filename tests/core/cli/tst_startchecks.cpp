/*
 * Covers three checks made on conversion settings and source paths before a start: the trim times,
 * the burned subtitle file and the list of source folders. The first two answer with a message,
 * and an empty string means no problem, so the tests compare with an empty QString or look for
 * part of the Korean text. The trim rows go through one test function, which checks each pair of
 * times twice, first with a segment trim and then with the whole file.
 */
#include "core/cli/startchecks.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

class StartChecksTest : public QObject {
    Q_OBJECT

private slots:
    // A trim ffmpeg would refuse, or that leaves nothing, is refused before the start.
    void trim_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("problem"); // a part of it; empty: none
        QTest::newRow("none") << ""
                              << ""
                              << "";
        QTest::newRow("clock and seconds") << "00:01:30"
                                           << "100.5"
                                           << "";
        QTest::newRow("units") << "1500ms"
                               << "2s"
                               << "";
        QTest::newRow("start alone") << "1:30"
                                     << ""
                                     << "";
        // Blanks around a time are tolerated, so this row has to pass just as a bare 12 would.
        QTest::newRow("end alone") << ""
                                   << "  12  "
                                   << "";
        // ffmpeg keeps times as signed 64-bit microseconds, which end at about 9223372036854.78 s.
        // These hours make 9223372033200 s and still fit; the 2562047789 hours of the next row
        // make 9223372040400 s and do not.
        QTest::newRow("largest hours") << "2562047787:00:00"
                                       << ""
                                       << "";
        QTest::newRow("beyond ffmpeg's range")
            << ""
            << "2562047789:00:00"
            << "자르기 끝 시간 '2562047789:00:00': ffmpeg가 다룰 수";
        QTest::newRow("seconds beyond the range") << "9223372036855"
                                                  << ""
                                                  << "다룰 수 있는 시간을 넘";
        QTest::newRow("negative") << "-1"
                                  << ""
                                  << "0보다 앞설 수 없습니다";
        QTest::newRow("minutes over 59") << ""
                                         << "1:60"
                                         << "ffmpeg의 시간 형식이 아닙니다";
        QTest::newRow("words") << "soon"
                               << ""
                               << "자르기 시작 시간 'soon'";
        // Both values are ten seconds written differently, so the check has to compare parsed
        // times and not the texts. Equal times are refused because the segment would be empty.
        QTest::newRow("end at the start") << "10"
                                          << "00:00:10"
                                          << "앞서거나 같습니다";
        QTest::newRow("end before the start") << "1:00"
                                              << "30"
                                              << "앞서거나 같습니다";
    }
    void trim()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, problem);
        ConversionSettings s;
        s.trim = TrimMode::Segment;
        s.trimStart = start;
        s.trimEnd = end;
        const QString found = trimProblem(s);
        // An empty problem needs its own exact comparison, since contains() is true for an empty
        // string whatever was found.
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
        // The whole file ignores the trim's fields.
        s.trim = TrimMode::Whole;
        QCOMPARE(trimProblem(s), QString());
    }

    void burnedSubtitle()
    {
        QTemporaryDir dir;
        QFile srt(dir.filePath("a b.srt"));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.close();
        ConversionSettings s;
        s.subPath = dir.filePath("none.srt");
        s.subBurn = false;
        QCOMPARE(burnedSubtitleProblem(s), QString()); // not burned: not read
        s.subBurn = true;
        QCOMPARE(burnedSubtitleProblem(s),
                 "입힐 자막 파일이 없습니다: " + dir.filePath("none.srt"));
        // The blank at the end is dropped while the one inside the name stays, so the empty file
        // made above is found.
        s.subPath = dir.filePath("a b.srt") + " ";
        QCOMPARE(burnedSubtitleProblem(s), QString());
        s.subPath = dir.path(); // a folder is no subtitle file
        QVERIFY(!burnedSubtitleProblem(s).isEmpty());
        s.subPath.clear(); // each file's own side-car
        QCOMPARE(burnedSubtitleProblem(s), QString());
    }

    void sourceFoldersOnce()
    {
        // Folders come in the order they first appear, and a subfolder such as /a/sub counts apart
        // from its parent.
        QCOMPARE(sourceFolders({"/a/x.mp4", "/b/y.mp4", "/a/z.mkv", "/a/sub/w.mp4"}),
                 QStringList({"/a", "/b", "/a/sub"}));
    }
};

TOVANA_CORE_TEST_MAIN(StartChecksTest)
#include "tst_startchecks.moc"
