/*
 * Writes files to a temporary folder and checks that sha256File() returns their digest as
 * lower-case hex and reports the byte count through its second argument. The failure tests expect
 * a KovError both for a path that cannot be opened and for one that opens but cannot be read.
 */
#include "core/update/sha256.h"
#include "support/core/sandbox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using kov::KovError;
using kov::sha256File;

class Sha256Test : public QObject {
    Q_OBJECT
private slots:
    void knownDigests_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("digest");

        QTest::newRow("empty file")
            << QByteArray()
            << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc")
            << QByteArray("abc")
            << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // 4 MiB + 1000 bytes crosses the read buffer: the digest must cover both reads.
        QByteArray large(4 * 1024 * 1024 + 1000, '\0');
        // The pattern repeats every 251 bytes, which does not divide 4 MiB, so the bytes after the
        // first 4 MiB differ from those at the start and reading the start twice would change the
        // digest. The largest product, about 130 million, fits an int.
        for (int i = 0; i < large.size(); ++i)
            large[i] = char(i * 31 % 251);
        QTest::newRow("over 4 MiB")
            << large << QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex();
    }
    void knownDigests()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, digest);
        QTemporaryDir dir;
        // The space and the Korean letters make sure that the path survives the conversion to a
        // wide string.
        const QString path = dir.filePath(QStringLiteral("파일 data.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closing writes out what QFile still buffers; sha256File() opens the path on its own and
        // could otherwise see a shorter file.
        file.close();

        // A count that is wrong for all three rows, so the comparison below fails if the function
        // leaves it untouched, also for the empty file, where 0 is expected.
        std::uint64_t bytesRead = 12345;
        const std::string result = sha256File(path.toStdWString(), bytesRead);
        QCOMPARE(QByteArray::fromStdString(result), digest);
        QCOMPARE(bytesRead, std::uint64_t(contents.size()));
    }

    void missingPathRaisesWithForwardSlashes()
    {
        // Backslashes go in and forward slashes must come out in the message, with the Korean
        // folder name intact as UTF-8.
        const std::wstring path = L"C:\\없는\\folder\\setup.exe";
        std::uint64_t bytesRead = 0;
        try {
            sha256File(path, bytesRead);
            QFAIL("no exception");
        } catch (const KovError &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("cannot open: C:/없는/folder/setup.exe"));
        }
    }

    void unreadableFileRaises()
    {
        // A folder opens like a file here but cannot be read: no digest of nothing is returned.
        QTemporaryDir dir;
        std::uint64_t bytesRead = 0;
        QVERIFY_THROWS_EXCEPTION(KovError, sha256File(dir.path().toStdWString(), bytesRead));
    }
};

TOVANA_CORE_TEST_MAIN(Sha256Test)
#include "tst_sha256.moc"
