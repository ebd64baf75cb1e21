#include "core/engine/batchplan.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"
#include "support/core/unprivileged.h"

#include <QTemporaryDir>
#include <unistd.h>

using namespace tovana;

class OutputFolderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static OutputOptions folder(const QString &path)
    {
        OutputOptions o;
        o.folder = path;
        return o;
    }
    static QStringList entries(const QString &path)
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // With the tree kept, each output goes below the output folder where its source lay below
    // the added folder, and names repeat freely across folders; without it they meet in one.
    // A watched folder's own output folder takes the tree as the batch's does.
    void treesKeptBelowTheOutputFolder_data()
    {
        QTest::addColumn<bool>("keepTree");
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("ownFolder");      // the rows carry a watched folder's output folder
        QTest::addColumn<QStringList>("outputs"); // relative to the folder written into
        const QStringList tree{"a.mp4", "시즌 1/a.mp4", "시즌 1/디스크 2/a.mp4"};
        const QStringList flat{"a.mp4", "a_2.mp4", "a_3.mp4"};
        QTest::newRow("kept") << true << false << false << tree;
        QTest::newRow("flat") << false << false << false << flat;
        QTest::newRow("beside the sources") << true << true << false << tree;
        QTest::newRow("own folder, kept") << true << false << true << tree;
        QTest::newRow("own folder, flat") << false << false << true << flat;
        // "폴더 구조 유지" has no say beside the sources; the own folder still takes the files.
        QTest::newRow("own folder, beside the sources") << true << true << true << flat;
    }
    void treesKeptBelowTheOutputFolder()
    {
        QFETCH(bool, keepTree);
        QFETCH(bool, sameFolder);
        QFETCH(bool, ownFolder);
        QFETCH(QStringList, outputs);
        const QString own = ownFolder ? dir.filePath("own") : QString();
        const QString src = dir.filePath("src");
        QList<QueueItem> items;
        quint64 id = 0;
        for (const QString sub : {"", "시즌 1", "시즌 1/디스크 2"}) {
            QueueItem item;
            item.id = ++id;
            item.subfolder = sub;
            item.path = src + (sub.isEmpty() ? QString() : "/" + sub) + "/a.mkv";
            item.outputFolder = own;
            items << item;
        }
        OutputOptions o = folder(dir.filePath("out"));
        o.keepTree = keepTree;
        o.sameFolder = sameFolder;
        const QList<PlannedFile> planned = planOutputs(items, ConversionSettings(), o);
        QStringList seen;
        for (const PlannedFile &file : planned)
            seen << QDir(ownFolder    ? own
                         : sameFolder ? src
                                      : dir.filePath("out"))
                        .relativeFilePath(file.output);
        QCOMPARE(seen, outputs);
    }

    void missingNestedFolderIsCreated()
    {
        const QString nested = dir.filePath("새 폴더/a/b");
        QCOMPARE(prepareOutputFolder(folder(nested)), QString());
        QVERIFY(QFileInfo(nested).isDir());
        QVERIFY(entries(nested).isEmpty()); // the write check leaves nothing behind
        // Once there, the same folder is fine again.
        QCOMPARE(prepareOutputFolder(folder(nested + "/")), QString());
    }

    void relativeFolderIsTakenFromTheCurrentOne()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString problem = prepareOutputFolder(folder(" rel/out "));
        const QString absolute = absoluteOutputFolder(folder(" rel/out "));
        QDir::setCurrent(before);
        QCOMPARE(problem, QString());
        QCOMPARE(absolute, dir.filePath("rel/out"));
        QVERIFY(QFileInfo(dir.filePath("rel/out")).isDir());
    }

    void nothingToPrepareBesideTheSources()
    {
        OutputOptions o;
        o.sameFolder = true;
        o.folder = dir.filePath("never/made");
        QCOMPARE(prepareOutputFolder(o), QString());
        QVERIFY(!QFileInfo::exists(dir.filePath("never")));
    }

    // Refusals name the folder and say why; none of them leaves a folder behind.
    void refused_data()
    {
        QTest::addColumn<QString>("path"); // inside the test folder; "" stays empty
        QTest::addColumn<QString>("text"); // %1: the folder as the user writes it
        const QString cannotMake = "출력 폴더를 만들 수 없습니다.\n%1\n";
        QTest::newRow("empty") << ""
                               << "출력 폴더를 지정하세요.";
        QTest::newRow("blank") << "   "
                               << "출력 폴더를 지정하세요.";
        QTest::newRow("a file stands in the way")
            << "file.txt" << cannotMake + "같은 이름의 파일이 있습니다.";
        QTest::newRow("a file stands in the way higher up")
            << "file.txt/sub/out" << cannotMake + "같은 이름의 파일이 있습니다.";
    }
    void refused()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QVERIFY(test::writeFileOfSize(dir.filePath("file.txt"), 5));
        const QString full = path.trimmed().isEmpty() ? path : dir.filePath(path);
        if (text.contains("%1"))
            text = text.arg(QDir::toNativeSeparators(full));
        QCOMPARE(prepareOutputFolder(folder(full)), text);
        QVERIFY(QFileInfo(dir.filePath("file.txt")).isFile());
    }

    // Permission bits do not stop root: as root the case runs again as an unprivileged user.
    void unwritableParentIsRefused()
    {
        if (::geteuid() == 0) {
            const test::UnprivilegedRun run = test::rerunUnprivileged("unwritableParentIsRefused");
            QVERIFY2(run.passed, run.output.constData());
            return;
        }
        const QString parent = test::unprivilegedScratch(dir.path()) + "/locked";
        QVERIFY(QDir().mkpath(parent));
        QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        const QString made = prepareOutputFolder(folder(parent + "/out"));
        const QString written = prepareOutputFolder(folder(parent));
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(made, "출력 폴더를 만들 수 없습니다.\n" +
                           QDir::toNativeSeparators(parent + "/out") + "\n권한이 없습니다.");
        QCOMPARE(written, "출력 폴더에 파일을 쓸 수 없습니다.\n" +
                              QDir::toNativeSeparators(parent) + "\n권한이 없습니다.");
    }
};

TOVANA_CORE_TEST_MAIN(OutputFolderTest)
#include "tst_outputfolder.moc"
