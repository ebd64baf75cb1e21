#include "core/media/tools.h"
#include "support/core/batchharness.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/partialfiles.h"
#include "support/core/pidfile.h"
#include "support/core/sandbox.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>

using namespace tovana;

namespace {

enum class Fault { DiskFullAtTheEnd, DiskFullMidWay, Killed, Canceled };

// What stands between the batch and the real ffmpeg: it records its process id, and for a full
// disk lets the output grow only to `limitBlocks` blocks of 512 bytes (the file-size limit fails
// ffmpeg's writes as a full disk does, with SIGXFSZ ignored); it runs in real time when the test
// must catch it mid-way. Preview grabs fail at once.
QByteArray wrapper(const QString &ffmpeg, const QString &pidFile, int limitBlocks, bool realTime)
{
    QByteArray script = "case \"$*\" in *-frames:v*) exit 1 ;; esac\n"
                        "echo $$ > '" +
                        pidFile.toUtf8() + "'\n";
    if (limitBlocks > 0)
        script += "ulimit -f " + QByteArray::number(limitBlocks) + "\ntrap '' XFSZ\n";
    return script + "exec '" + ffmpeg.toUtf8() + "'" + (realTime ? " -re" : "") + " \"$@\"";
}

} // namespace

class PartialOutputsTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes
    QTemporaryDir dir;
    QString shortClip, longClip;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir().mkpath(dir.filePath("in"));
        shortClip = dir.filePath("in/short.mkv");
        longClip = dir.filePath("in/long.mkv");
        QVERIFY(test::makeClip(shortClip, 2));
        QVERIFY(test::makeClip(longClip, 8));
    }
    void cleanup() { toolsInUse = Tools::located(); }

    // Whatever stops a conversion, nothing is left under the output's name and no partial file is
    // left beside it; a file that was there before the batch is still there, unchanged, even when
    // the user chose to overwrite it.
    void failedConversionLeavesNothing_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QString>("lastLine");
        const struct {
            const char *name;
            Fault fault;
            const char *lastLine;
        } faults[] = {
            // ffmpeg exits with 0 on a full disk, only saying that it could not finish the file.
            {"disk full at the end", Fault::DiskFullAtTheEnd,
             "ffmpeg가 출력 파일을 끝까지 쓰지 못했습니다 (디스크 공간을 확인하세요)"},
            {"disk full mid-way", Fault::DiskFullMidWay,
             "ffmpeg가 출력 파일을 끝까지 쓰지 못했습니다 (디스크 공간을 확인하세요)"},
            {"killed", Fault::Killed, "ffmpeg가 신호 9(SIGKILL)로 종료되었습니다"},
            {"canceled", Fault::Canceled, "인코딩을 취소해 ffmpeg를 중단했습니다"},
        };
        for (const auto &f : faults) {
            for (bool existed : {false, true}) {
                QTest::addRow("%s%s", f.name, existed ? ", output existed" : "")
                    << f.fault << existed << QString::fromUtf8(f.lastLine);
            }
        }
    }
    void failedConversionLeavesNothing()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, existed);
        QFETCH(QString, lastLine);
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        QVERIFY(!ffmpeg.isEmpty());
        QTemporaryDir tools, out;
        const QString pid = tools.filePath("pid");
        const bool full = fault == Fault::DiskFullAtTheEnd || fault == Fault::DiskFullMidWay;
        // The short clip's whole output fits ffmpeg's write buffer, which is written out at the
        // end; the long one's fills it several times over.
        const QString input = fault == Fault::DiskFullAtTheEnd ? shortClip : longClip;
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    wrapper(ffmpeg, pid, full ? 16 : 0, !full)));
        toolsInUse = Tools::located(tools.path());
        const QString output = out.filePath(QFileInfo(input).completeBaseName() + ".mp4");
        if (existed) {
            QFile earlier(output);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("made before the batch");
        }

        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        h.output.folder = out.path();
        h.existing = ExistingOutputs::Overwrite;
        const quint64 id = h.add({input}).first();
        QVERIFY(h.start());
        if (!full) {
            // Caught mid-way, once part of the output is on disk.
            QTRY_VERIFY_WITH_TIMEOUT(
                h.percents.value(id).value(h.percents.value(id).size() - 1) > 0, 20000);
            const QStringList partial = test::partialFiles(out.path());
            QCOMPARE(partial.size(), 1);
            QTRY_VERIFY(QFileInfo(partial.first()).size() > 0);
            if (fault == Fault::Killed)
                QCOMPARE(::kill(pid_t(test::recordedPids(pid).value(0)), SIGKILL), 0);
            else
                h.session()->cancel();
        }
        QVERIFY(h.waitForEnd(60000));

        QCOMPARE(h.model.at(0).status,
                 fault == Fault::Canceled ? QueueStatus::Canceled : QueueStatus::Failed);
        QVERIFY2(h.failureLog(0).endsWith(lastLine), qPrintable(h.failureLog(0).right(300)));
        if (full)
            QVERIFY(h.failureLog(0).contains("File too large"));
        const QStringList left =
            QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, existed ? QStringList{QFileInfo(output).fileName()} : QStringList());
        if (existed) {
            QFile earlier(output);
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("made before the batch"));
        }
    }
};

TOVANA_CORE_TEST_MAIN(PartialOutputsTest)
#include "tst_partialoutputs.moc"
