#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queuemodel.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

class BatchSessionTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString clip(const QString &name, double seconds = 2.0)
    {
        const QString path = dir.filePath("in/" + name);
        QDir().mkpath(QFileInfo(path).path());
        if (!QFileInfo::exists(path) && !test::makeClip(path, seconds))
            qWarning("cannot make %s", qPrintable(path));
        return path;
    }

private slots:
    void parallelBatchConvertsEveryFile()
    {
        QueueModel model;
        MediaProbe probe;
        connectProbe(&model, &probe);
        for (const char *name : {"a.mkv", "b, c.mov", "한글 이름.mp4"})
            model.append(queueFilesFor(clip(QString::fromUtf8(name))));
        BatchSession session(&model, &probe);
        ConversionSettings settings;
        settings.concurrent = Concurrency::Three;
        OutputOptions output;
        output.folder = dir.filePath("out");
        QVERIFY(prepareOutputFolder(output).isEmpty());
        QSignalSpy finished(session.batchRunner(), &BatchRunner::finished);
        QSignalSpy started(session.batchRunner(), &BatchRunner::fileStarted);
        session.start(settings, output);
        QVERIFY(finished.wait(60000));
        QCOMPARE(started.size(), 3);
        const auto summary = finished.first().first().value<BatchSummary>();
        QVERIFY(summary.ok());
        for (int row = 0; row < model.count(); ++row)
            QCOMPARE(model.at(row).status, QueueStatus::Done);
        QVERIFY(QFileInfo::exists(dir.filePath("out/a.mp4")));
        QVERIFY(QFileInfo::exists(dir.filePath("out/b, c.mp4")));
        QVERIFY(QFileInfo::exists(dir.filePath("out/한글 이름.mp4")));
        // Outputs appear under their names only complete: no partial file is left beside them.
        QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
};

TOVANA_CORE_TEST_MAIN(BatchSessionTest)
#include "tst_batchsession.moc"
