#include "support/cli/clirun.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QJsonObject>
#include <QTemporaryDir>

using namespace tovana;

// An encode that stops moving: reported as "응답 없음" (a `stalled` event), `resumed` once it
// moves again, and given up as failed after --stall-timeout. The ffmpeg in front of the real one
// stands still on demand (test::stallingFfmpeg): for "stuck.mp4" for good, for "late.mp4" for
// 7 s, during which it also takes that file's planned output name, so the file is written under
// a numbered one.
class StallTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString prepare(const QString &tag)
    {
        const QString w = dir.filePath(tag);
        QDir().mkpath(w + "/in");
        QDir().mkpath(w + "/bin");
        if (!test::makeClip(w + "/in/late.mp4", 1.0) || !test::makeClip(w + "/in/stuck.mp4", 0.5))
            return {};
        const QByteArray takeName = "echo taken > '" + (w + "/out").toUtf8() + "/late.mp4'";
        if (!test::writeFakeTool(w + "/bin", "ffmpeg",
                                 test::stallingFfmpeg(test::findTool("ffmpeg"), takeName)))
            return {};
        return w;
    }

    static QProcessEnvironment withFakeFfmpeg(const QString &w)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", w + "/bin:" + env.value("PATH"));
        return env;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Reported at half the give-up time (5 s of 10), as JSON events.
    void jsonEvents()
    {
        const QString w = prepare("json");
        QVERIFY(!w.isEmpty());
        const auto r =
            test::runCli({"--json", "-j", "2", "--stall-timeout", "10", "-o", "out", "in"}, w,
                         withFakeFfmpeg(w));
        QVERIFY2(r.ended, qPrintable(r.outText()));
        QCOMPARE(r.exitCode, 1);
        QHash<QString, quint64> ids;
        QHash<quint64, QStringList> events;
        QHash<quint64, QJsonObject> finished;
        for (const QJsonObject &e : test::jsonLines(r.out)) {
            const quint64 id = quint64(e.value("id").toDouble());
            if (e.value("event") == "queued")
                ids.insert(QFileInfo(e.value("input").toString()).fileName(), id);
            if (e.value("event") == "stalled") {
                QCOMPARE(e.value("seconds").toInt(), 5);
                events[id] << "stalled";
            }
            if (e.value("event") == "resumed")
                events[id] << "resumed";
            if (e.value("event") == "finished") {
                events[id] << e.value("result").toString();
                finished.insert(id, e);
            }
        }
        const quint64 late = ids.value("late.mp4");
        const quint64 stuck = ids.value("stuck.mp4");
        QCOMPARE(events.value(late), QStringList({"stalled", "resumed", "converted"}));
        QCOMPARE(events.value(stuck), QStringList({"stalled", "failed"}));
        QVERIFY2(finished.value(stuck).value("log").toString().endsWith(
                     "응답 없음: 10초 동안 진행이 없어 멈췄습니다 (--stall-timeout)"),
                 qPrintable(finished.value(stuck).value("log").toString()));

        // "finished" names the file written, not the name taken meanwhile.
        const QString written = finished.value(late).value("output").toString();
        QCOMPARE(QFileInfo(written).fileName(), "late_2.mp4");
        QCOMPARE(test::probedCodecs(QDir(w).filePath(written)), QStringList({"h264", "aac"}));
        QFile taken(w + "/out/late.mp4");
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), "taken\n");
        QCOMPARE(QDir(w + "/out").entryList(QDir::Files | QDir::Hidden),
                 QStringList({"late.mp4", "late_2.mp4"}));
    }

    // The same in plain lines, one per event.
    void plainLines()
    {
        const QString w = prepare("plain");
        QVERIFY(!w.isEmpty());
        const auto r = test::runCli({"-j", "2", "--stall-timeout", "10", "-o", "out", "in"}, w,
                                    withFakeFfmpeg(w));
        QVERIFY2(r.ended, qPrintable(r.outText()));
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.outText().split('\n');
        for (const QString &want :
             {QStringLiteral("[응답 없음] late.mp4: 5초 동안 진행이 없습니다"),
              QStringLiteral("[응답 없음] stuck.mp4: 5초 동안 진행이 없습니다"),
              QStringLiteral("[재개] late.mp4: 다시 진행합니다"),
              QStringLiteral("[실패] stuck.mp4")})
            QVERIFY2(lines.contains(want), qPrintable(want + "\n" + r.outText()));
        QVERIFY2(r.outText().contains("[완료] late.mp4 → " + w + "/out/late_2.mp4\n"),
                 qPrintable(r.outText()));
        QVERIFY2(!r.outText().contains("[재개] stuck.mp4"), qPrintable(r.outText()));
    }
};

TOVANA_CORE_TEST_MAIN(StallTest)
#include "tst_stall.moc"
