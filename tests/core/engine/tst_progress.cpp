/*
 * Checks the arithmetic behind the progress display with tables. ProgressReader turns chunks of
 * ffmpeg's key=value output into states; the other functions derive percentages, remaining time, a
 * batch total weighted by length, the length of a cut segment and a speed with pauses taken out.
 * Speed travels as text such as "2x", so the functions using it must also cope with text that is
 * no speed. Each _data slot fills the rows for the slot of the same name, whose QFETCH calls must
 * use the same column names and types.
 */
#include "core/engine/progress.h"
#include "support/core/sandbox.h"

using namespace tovana;

class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void progressLines_data()
    {
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<QStringList>("speeds");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("one block")
            << QByteArrayList{"frame=10\nout_time=00:01:30.500000\nspeed=2x\nprogress=continue\n"}
            << QList<double>{90.5} << QStringList{"2x"} << QByteArray();
        // The cuts fall inside a key, a value and the closing progress word, so bytes must be
        // joined across reads before a line is parsed. The spaces around 1.5x are trimmed.
        QTest::newRow("split over reads")
            << QByteArrayList{"out_ti", "me=00:00:0", "2.000000\nspeed= 1.5x \npro", "gress=end\n"}
            << QList<double>{2.0} << QStringList{"1.5x"} << QByteArray();
        // The carriage return must not stay in the value. No speed line came, so the reported
        // speed is empty.
        QTest::newRow("CR LF") << QByteArrayList{"out_time=00:00:03.000000\r\nprogress=end\r\n"}
                               << QList<double>{3.0} << QStringList{""} << QByteArray();
        QTest::newRow("progress before out_time")
            << QByteArrayList{"progress=continue\n"} << QList<double>{0.0} << QStringList{""}
            << QByteArray();
        // Keys match whole and by case, so the first three lines set nothing. The time 1:2 has two
        // parts instead of three and is ignored too, which leaves the position at 0.
        QTest::newRow("longer keys and malformed lines")
            << QByteArrayList{"out_time_us=5000000\nout_time_ms=5000000\nOUT_TIME=00:00:09.0\n"
                              "garbage\nout_time=1:2\nprogress=continue\n"}
            << QList<double>{0.0} << QStringList{""} << QByteArray();
        QTest::newRow("incomplete last line stays")
            << QByteArrayList{"out_time=00:00:01.0\nprogress=continue\nout_time=00:0"}
            << QList<double>{1.0} << QStringList{""} << QByteArray("out_time=00:0");
        // Each progress line yields one report. The second block brings no speed, so it repeats 3x
        // from the first.
        QTest::newRow("two blocks, state carries")
            << QByteArrayList{"speed=3x\nout_time=00:00:01.0\nprogress=continue\n",
                              "out_time=00:00:02.0\nprogress=end\n"}
            << QList<double>{1.0, 2.0} << QStringList{"3x", "3x"} << QByteArray();
        // Not a position: the last good one stays.
        QTest::newRow("times that are no finite number")
            << QByteArrayList{"out_time=00:00:01.0\nprogress=continue\n"
                              "out_time=00:00:nan\nprogress=continue\n"
                              "out_time=-inf:00:00\nout_time=nan\nout_time=1e999:0:0\n"
                              "progress=end\n"}
            << QList<double>{1.0, 1.0, 1.0} << QStringList{"", "", ""} << QByteArray();
        // The minus stands before a zero hour, so the sign has to be applied to the whole time;
        // taken from the hour number alone it would be lost.
        QTest::newRow("negative time before the first sample")
            << QByteArrayList{"out_time=-00:00:00.500000\nprogress=continue\n"}
            << QList<double>{-0.5} << QStringList{""} << QByteArray();
        // Past the cap a line is skipped to its end; only its start is held meanwhile.
        QTest::newRow("line past the cap, then progress")
            << QByteArrayList{QByteArray(100000, 'x'), QByteArray(50000, 'x'),
                              "\nout_time=00:00:04.0\nprogress=end\n"}
            << QList<double>{4.0} << QStringList{""} << QByteArray();
        // 80003 bytes arrive without a line end, yet pending() gives back only the first
        // maxProgressLineBytes of them, so a stream without line ends cannot grow the buffer
        // forever.
        QTest::newRow("endless line keeps its start")
            << QByteArrayList{QByteArray(40000, 'y'), QByteArray(40000, 'y'), "zzz"}
            << QList<double>{} << QStringList{}
            << QByteArray(ProgressReader::maxProgressLineBytes, 'y');
        // A part that is no number counts as zero: 0 h, 0 min and 5 s make 5.0. This differs from
        // nan or inf, which leave the old position in place.
        QTest::newRow("part that does not convert")
            << QByteArrayList{"out_time=00:xx:05\nprogress=end\n"} << QList<double>{5.0}
            << QStringList{""} << QByteArray();
    }
    void progressLines()
    {
        QFETCH(QByteArrayList, reads);
        QFETCH(QList<double>, positions);
        QFETCH(QStringList, speeds);
        QFETCH(QByteArray, rest);
        // One reader takes all reads of a row, since the unfinished line and the last position and
        // speed live in it between calls.
        ProgressReader reader;
        QList<ProgressState> reports;
        for (const QByteArray &read : reads)
            reports += reader.feed(read);
        // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps
        // the indexes below within both expected lists.
        QCOMPARE(reports.size(), positions.size());
        for (int i = 0; i < reports.size(); ++i) {
            QCOMPARE(reports[i].positionSec, positions[i]);
            QCOMPARE(reports[i].lastSpeed, speeds[i]);
        }
        QCOMPARE(reader.pending(), rest);
    }

    void percentAndRemaining_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("pct");
        QTest::addColumn<QString>("eta");
        QTest::newRow("half") << 90.5 << 180.0 << "" << 50 << "";
        QTest::newRow("eta") << 90.0 << 180.0 << "2x" << 50 << "00:45";
        // 0.9 / 180 is 0.5 %, which rounds up to 1. The 179.1 s left at 1.52x take 117.8 s,
        // rounded to 118 s, or 01:58.
        QTest::newRow("rounding") << 0.9 << 180.0 << "1.52x" << 1 << "01:58";
        QTest::newRow("past the duration") << 200.0 << 180.0 << "1x" << 100 << "";
        QTest::newRow("no duration") << 50.0 << 0.0 << "2x" << 0 << "";
        // A speed counts only with a lower-case x and a value above zero. Without one the
        // remaining time is empty, while the percentage, which needs no speed, is still given.
        QTest::newRow("speed without x") << 10.0 << 100.0 << "2" << 10 << "";
        QTest::newRow("upper-case X") << 10.0 << 100.0 << "2X" << 10 << "";
        QTest::newRow("0x") << 10.0 << 100.0 << "0x" << 10 << "";
        QTest::newRow("N/A") << 10.0 << 100.0 << "N/A" << 10 << "";
        QTest::newRow("minutes not wrapped") << 0.0 << 7507.0 << "1x" << 0 << "125:07";
        QTest::newRow("negative position") << -5.0 << 100.0 << "" << 0 << "";
        // Converting NaN or infinity to int is undefined in C++, so such positions have to be
        // caught before the cast: NaN gives 0 and infinity gives 100.
        QTest::newRow("position no number") << qQNaN() << 100.0 << "1x" << 0 << "";
        QTest::newRow("endless position") << qInf() << 100.0 << "1x" << 100 << "";
        // 1e300 seconds fit no integer type, so the text stays empty instead of showing an
        // overflowed time.
        QTest::newRow("remaining beyond any clock") << 0.0 << 1e300 << "1x" << 0 << "";
    }
    void percentAndRemaining()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(QString, speed);
        QFETCH(int, pct);
        QFETCH(QString, eta);
        QCOMPARE(filePercent(position, duration), pct);
        QCOMPARE(remainingTimeText(position, duration, speed), eta);
    }

    // Jobs of equal or unknown length: `current` jobs done and the next at `pct`.
    void overall_data()
    {
        QTest::addColumn<int>("pct");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("overall");
        // One job done and one at half make 1.5 of 4, or 37.5 %, which rounds to 38.
        QTest::newRow("second of four at half") << 50 << 1 << 4 << 38;
        QTest::newRow("start") << 0 << 0 << 3 << 0;
        QTest::newRow("last done") << 100 << 2 << 3 << 100;
        QTest::newRow("single") << 42 << 0 << 1 << 42;
        QTest::newRow("third of seven at a third") << 33 << 2 << 7 << 33;
    }
    void overall()
    {
        QFETCH(int, pct);
        QFETCH(int, current);
        QFETCH(int, jobs);
        QFETCH(int, overall);
        // The total must not depend on whether the common length is known, zero or negative, so
        // every row is run with all three.
        for (double duration : {60.0, 0.0, -1.0}) {
            QList<JobShare> shares;
            for (int i = 0; i < jobs; ++i)
                shares.append({duration, i < current ? 1.0 : i == current ? pct / 100.0 : 0.0});
            QCOMPARE(weightedPercent(shares), overall);
        }
    }

    // Each job weighs by its length; one of unknown length as much as the average known one.
    void weighted_data()
    {
        QTest::addColumn<QList<double>>("durations");
        QTest::addColumn<QList<double>>("done");
        QTest::addColumn<int>("overall");
        using D = QList<double>;
        QTest::newRow("nothing to do") << D{} << D{} << 0;
        // The done seconds are divided by all seconds: 10 of 40 is 25 %.
        QTest::newRow("short one done, long one not") << D{10, 30} << D{1, 0} << 25;
        QTest::newRow("long one done, short one not") << D{10, 30} << D{0, 1} << 75;
        QTest::newRow("long one half way") << D{10, 30} << D{1, 0.5} << 63;
        QTest::newRow("four at once") << D{60, 120, 30, 90} << D{0.5, 0.25, 1, 0} << 30;
        // The known lengths average (10 + 30) / 2 = 20, so the total is 60. The first job alone
        // gives 10 / 60, or 17 %; the unknown one alone gives 20 / 60, or 33 %.
        QTest::newRow("unknown weighs the known average") << D{10, 0, 30} << D{1, 0, 0} << 17;
        QTest::newRow("unknown one done") << D{10, 0, 30} << D{0, 1, 0} << 33;
        QTest::newRow("negative length is unknown") << D{-5, 10} << D{1, 0} << 50;
        QTest::newRow("all unknown weigh alike") << D{0, 0, 0, 0} << D{1, 0.5, 0, 0} << 38;
        // 1.5 is cut to 1 and -1 raised to 0, which leaves 10 of 20.
        QTest::newRow("done kept within 0 and 1") << D{10, 10} << D{1.5, -1} << 50;
        QTest::newRow("all done") << D{10, 0, 3600} << D{1, 1, 1} << 100;
        QTest::newRow("tiny job barely counts") << D{1, 999} << D{1, 0} << 0;
        // The plain sum of these lengths overflows a double to infinity, and dividing by it would
        // not give 100.
        QTest::newRow("lengths past what a number holds") << D{1e308, 1e308} << D{1, 1} << 100;
    }
    void weighted()
    {
        QFETCH(QList<double>, durations);
        QFETCH(QList<double>, done);
        QFETCH(int, overall);
        QList<JobShare> shares;
        // Both lists of a row must have the same length, because this loop goes by durations and
        // indexes done with it.
        for (int i = 0; i < durations.size(); ++i)
            shares.append({durations[i], done[i]});
        QCOMPARE(weightedPercent(shares), overall);
    }

    void ffmpegTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("seconds");
        QTest::newRow("hh:mm:ss") << "00:01:00" << true << 60.0;
        QTest::newRow("fraction") << "01:02:03.5" << true << 3723.5;
        QTest::newRow("mm:ss") << "2:05" << true << 125.0;
        // Hours have no upper limit, so 100 * 3600 = 360000 s is valid, while a minutes part of 60
        // is refused.
        QTest::newRow("many hours") << "100:00:00" << true << 360000.0;
        QTest::newRow("seconds") << "90" << true << 90.0;
        QTest::newRow("seconds fraction") << " 12.25 " << true << 12.25;
        QTest::newRow("unit s") << "3s" << true << 3.0;
        QTest::newRow("unit ms") << "1500ms" << true << 1.5;
        QTest::newRow("unit us") << "250000us" << true << 0.25;
        QTest::newRow("negative") << "-5" << true << -5.0;
        QTest::newRow("minutes over 59") << "00:60:00" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("words") << "1분" << false << 0.0;
        QTest::newRow("four parts") << "1:2:3:4" << false << 0.0;
        QTest::newRow("leading dot") << ".5" << false << 0.0;
    }
    void ffmpegTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, seconds);
        const auto t = parseFfmpegTime(text);
        QCOMPARE(t.has_value(), valid);
        // An empty optional must not be dereferenced, so the seconds are looked at only for valid
        // rows.
        if (valid)
            QCOMPARE(*t, seconds);
    }

    void segment_data()
    {
        QTest::addColumn<double>("file");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<double>("duration");
        QTest::newRow("one minute of ten") << 600.0 << "00:01:00"
                                           << "00:02:00" << 60.0;
        QTest::newRow("start only") << 600.0 << "00:09:00"
                                    << "" << 60.0;
        QTest::newRow("end only") << 600.0 << ""
                                  << "30" << 30.0;
        QTest::newRow("neither") << 600.0 << ""
                                 << "" << 600.0;
        // The end is cut to the file's length, so 100 - 40 = 60 s remain.
        QTest::newRow("end past the file") << 100.0 << "40"
                                           << "00:05:00" << 60.0;
        // One bound that does not parse discards both, and the whole file counts; an end before
        // the start is treated likewise.
        QTest::newRow("start does not parse") << 600.0 << "abc"
                                              << "00:02:00" << 600.0;
        QTest::newRow("end does not parse") << 600.0 << "10"
                                            << "2분" << 600.0;
        QTest::newRow("end before start") << 600.0 << "100"
                                          << "50" << 600.0;
        QTest::newRow("unknown duration") << 0.0 << "10"
                                          << "20" << 0.0;
        // A start below zero is moved to 0, so the segment runs 20 s and not 30 s.
        QTest::newRow("negative start") << 100.0 << "-10"
                                        << "20" << 20.0;
    }
    void segment()
    {
        QFETCH(double, file);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(double, duration);
        QCOMPARE(segmentDuration(file, start, end), duration);
    }

    void speedWithoutPauses_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("paused");
        QTest::addColumn<QString>("shown");
        // 30 s written at 2x took 15 s, 10 s of them paused: 3x over the 5 s it ran.
        QTest::newRow("after a pause") << "2x" << 30.0 << 10.0 << "6x";
        // 100 s at 1.52x took 65.8 s; without the 20 s pause that is 45.8 s, and 100 / 45.8 gives
        // 2.18 in three significant digits.
        QTest::newRow("ffmpeg's three digits") << "1.52x" << 100.0 << 20.0 << "2.18x";
        QTest::newRow("slow") << "0.5x" << 10.0 << 4.0 << "0.625x";
        QTest::newRow("no pause") << "1.52x" << 100.0 << 0.0 << "1.52x";
        QTest::newRow("no speed yet") << "N/A" << 10.0 << 4.0 << "N/A";
        QTest::newRow("empty") << "" << 10.0 << 4.0 << "";
        // A speed of zero gives no elapsed time to correct, so the text passes through unchanged.
        QTest::newRow("nothing written") << "0x" << 0.0 << 4.0 << "0x";
        // 5 s at 1x took 5 s, less than the 8 s of pause. The running time would be negative, so
        // the speed is left as it was.
        QTest::newRow("pause longer than the run") << "1x" << 5.0 << 8.0 << "1x";
    }
    void speedWithoutPauses()
    {
        QFETCH(QString, speed);
        QFETCH(double, position);
        QFETCH(double, paused);
        QFETCH(QString, shown);
        QCOMPARE(speedExcludingPauses(speed, position, paused), shown);
        // The remaining time follows the speed shown: 30 s left at 6x is 5 s.
        if (speed == "2x")
            QCOMPARE(remainingTimeText(position, 60, shown), QString("00:05"));
    }
};

TOVANA_CORE_TEST_MAIN(ProgressTest)
#include "tst_progress.moc"
