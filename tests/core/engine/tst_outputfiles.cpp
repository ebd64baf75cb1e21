#include "core/engine/outputfiles.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tovana;

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class OutputFilesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init()
    {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }

    // A file at the target is never replaced, even when it came after the output was planned:
    // the rename itself refuses.
    void renameNeverReplaces()
    {
        const QString from = dir.filePath(".a.tovana-part-1.mp4");
        const QString to = dir.filePath("a.mp4");
        QVERIFY(write(from, "new"));
        QVERIFY(write(to, "earlier"));
        QString error;
        QCOMPARE(renameWithoutReplacing(from, to, &error), RenameResult::TargetExists);
        QCOMPARE(read(to), QByteArray("earlier"));
        QCOMPARE(read(from), QByteArray("new"));

        QVERIFY(QFile::remove(to));
        QCOMPARE(renameWithoutReplacing(from, to, &error), RenameResult::Done);
        QCOMPARE(read(to), QByteArray("new"));
        QVERIFY(!QFile::exists(from));

        QCOMPARE(renameWithoutReplacing(dir.filePath("gone"), to, &error), RenameResult::Failed);
        QVERIFY(!error.isEmpty());
    }

    void commit_data()
    {
        QTest::addColumn<QStringList>("before"); // files already there
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("committed");
        QTest::newRow("free name") << QStringList{} << false << "a.mp4";
        QTest::newRow("kept: next number") << QStringList{"a.mp4", "a_2.mp4"} << false << "a_3.mp4";
        QTest::newRow("replaced") << QStringList{"a.mp4"} << true << "a.mp4";
    }
    void commit()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, replace);
        QFETCH(QString, committed);
        for (const QString &name : before)
            QVERIFY(write(dir.filePath(name), "earlier"));
        const QString partial = partialOutputPath(dir.filePath("a.mp4"), 7);
        QVERIFY(write(partial, "new"));
        const CommittedOutput out = commitPartialOutput(partial, dir.filePath("a.mp4"), replace);
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.path, dir.filePath(committed));
        QCOMPARE(read(out.path), QByteArray("new"));
        for (const QString &name : before) {
            if (name != committed)
                QCOMPARE(read(dir.filePath(name)), QByteArray("earlier"));
        }
        QVERIFY(!QFile::exists(partial));
    }
};

TOVANA_CORE_TEST_MAIN(OutputFilesTest)
#include "tst_outputfiles.moc"
