#include "core/engine/framegrab.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// When the grabber starts its next preview, with a stand-in ffmpeg whose preview runs take a set
// time and note when they start and end (milliseconds, one line each).
class FrameGrabPacingTest : public QObject {
    Q_OBJECT
    QTemporaryDir tools;

    QString record() const { return tools.filePath("grabs"); }

    // Each preview run takes `seconds` and writes no picture, so a preview is one run.
    Tools fakeFfmpeg(const QByteArray &seconds) const
    {
        const QByteArray to = "'" + record().toUtf8() + "'";
        QFile::remove(record());
        const bool written =
            test::writeFakeTool(tools.path(), "ffmpeg",
                                "echo start $(date +%s%3N) >> " + to + "\nsleep " + seconds +
                                    "\necho end $(date " + "+%s%3N) >> " + to + "\nexit 0");
        return written ? Tools::located(tools.path()) : Tools{};
    }

    // The times of the lines that begin with `what`.
    QList<qint64> times(const char *what) const
    {
        QFile f(record());
        QList<qint64> found;
        if (!f.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2 && words.first() == what)
                found << words.last().toLongLong();
        }
        return found;
    }

    static FrameGrabber::Target always()
    {
        EncodeJob job;
        job.args = {"-i", "in.mp4", "-c:v", "libx264", "out.mp4"};
        job.output = "out.mp4";
        return [job] { return std::optional<GrabTarget>(GrabTarget{1, 0, job, 1.0}); };
    }

private slots:
    // Ticks every 100 ms, but a preview that took half a second has the next one at least five
    // times that after its end.
    void aSlowPreviewSpacesTheNext()
    {
        FrameGrabber grabber(nullptr, fakeFfmpeg("0.5"), 100);
        grabber.start(always());
        QTRY_VERIFY_WITH_TIMEOUT(times("start").size() >= 2, 20000);
        const qint64 gap = times("start").at(1) - times("end").at(0);
        QVERIFY2(gap >= 2400, qPrintable(QString::number(gap)));
    }

    // A pause while a preview runs is not its time: after the resume the next one comes as
    // soon as the ticks say, not five pauses later.
    void aPauseDoesNotCountAsThePreviewsTime()
    {
        FrameGrabber grabber(nullptr, fakeFfmpeg("0.2"), 100);
        grabber.start(always());
        QTRY_VERIFY_WITH_TIMEOUT(!times("start").isEmpty(), 10000);
        grabber.pause();
        bool waited = false;
        QTimer::singleShot(3000, this, [&waited] { waited = true; });
        QTRY_VERIFY_WITH_TIMEOUT(waited, 5000);
        QVERIFY(times("end").isEmpty()); // it stood still
        grabber.resume();
        QTRY_VERIFY_WITH_TIMEOUT(times("start").size() >= 2, 5000);
    }
};

TOVANA_CORE_TEST_MAIN(FrameGrabPacingTest)
#include "tst_framegrabpacing.moc"
