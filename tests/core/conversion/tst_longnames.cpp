#include "support/core/batchharness.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// Files whose names are as long as the file system allows convert beside themselves: their
// outputs, and the partial files written first, are cut to fit and kept apart.
class LongNamesTest : public QObject {
    Q_OBJECT

private slots:
    void longNamesConvertBesideThemselves()
    {
        QTemporaryDir dir;
        // 83 characters of 3 bytes and ".mp4": 253 bytes, no room left for "_enc".
        const QString stem = QString(82, QChar(0xD55C));
        const QStringList inputs{dir.filePath(stem + "가.mp4"), dir.filePath(stem + "나.mp4")};
        for (const QString &input : inputs)
            QVERIFY(test::makeClip(input));

        test::BatchHarness h;
        h.output.sameFolder = true;
        h.add(inputs);
        QVERIFY(h.start());
        QVERIFY(h.waitForEnd());
        QCOMPARE(h.states(), (QStringList{"Done", "Done"}));
        QStringList outputs;
        for (const PlannedFile &file : h.session()->files()) {
            QVERIFY(QFileInfo(file.output).size() > 0);
            outputs << QFileInfo(file.output).fileName();
        }
        QCOMPARE(outputs, (QStringList{stem + "_enc.mp4", stem.chopped(1) + "_enc_2.mp4"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    }
};

TOVANA_CORE_TEST_MAIN(LongNamesTest)
#include "tst_longnames.moc"
