/*
 * Feeds a 1600-byte installer to an InstallerCheck piece by piece through add() and compares the
 * verdict with what the offered digest, size, signature and key should give. The table rows share
 * the same bytes and one key pair, so just the expectations vary. Rows with two faults at once fix
 * the order of judgement: size before digest, digest before signature. A separate test covers
 * add() turning away bytes beyond the offered size.
 */
#include "core/update/installercheck.h"
#include "support/core/sandbox.h"
#include "support/core/signing.h"

#include <QCryptographicHash>

using tovana::InstallerCheck;
using Verdict = tovana::InstallerCheck::Verdict;

namespace {

const QByteArray installer = QByteArray("installer bytes ").repeated(100); // 1600 bytes

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

class InstallerCheckTest : public QObject {
    Q_OBJECT

    const tovana::test::KeyPair key = tovana::test::makeKeyPair();

private slots:
    void verdicts_data()
    {
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<int>("verdict");

        const QString digest = sha256Hex(installer);
        const QString wrongDigest = sha256Hex("other");
        const QString signature = tovana::test::signUpdate(installer, key.secretKey);
        const qint64 n = installer.size();
        // A size of -1 means none was offered. An empty publicKey switches the signature test off,
        // so even "junk" passes as a signature; with a key set, an empty signature is a
        // BadSignature.
        const struct {
            const char *name;
            QString sha256;
            qint64 size;
            QString signature;
            QByteArray publicKey;
            Verdict verdict;
        } cases[] = {
            {"digest matches, no size", digest, -1, {}, {}, Verdict::Verified},
            {"upper-case digest", digest.toUpper(), -1, {}, {}, Verdict::Verified},
            {"exact size", digest, n, {}, {}, Verdict::Verified},
            {"fewer bytes than offered", digest, n + 1, {}, {}, Verdict::Short},
            {"digest differs", wrongDigest, -1, {}, {}, Verdict::DigestMismatch},
            {"short before the digest", wrongDigest, n + 1, {}, {}, Verdict::Short},
            {"no key: signature not looked at",
             digest,
             -1,
             QStringLiteral("junk"),
             {},
             Verdict::Verified},
            {"key and its signature", digest, n, signature, key.publicKey, Verdict::Verified},
            {"key without signature", digest, -1, {}, key.publicKey, Verdict::BadSignature},
            {"key and wrong signature", digest, -1, tovana::test::signUpdate("x", key.secretKey),
             key.publicKey, Verdict::BadSignature},
            {"digest before the signature",
             wrongDigest,
             -1,
             {},
             key.publicKey,
             Verdict::DigestMismatch},
        };
        // The streamed types must match the column types exactly, so the verdict goes in as int,
        // like its column.
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.sha256 << c.size << c.signature << c.publicKey
                                  << int(c.verdict);
    }
    void verdicts()
    {
        QFETCH(QString, sha256);
        QFETCH(qint64, size);
        QFETCH(QString, signature);
        QFETCH(QByteArray, publicKey);
        QFETCH(int, verdict);
        InstallerCheck check(sha256, size, signature, publicKey);
        // 1600 bytes arrive as 700, 700 and 200, since mid() stops at the end of the data. No row
        // offers fewer than 1600 bytes, so add() has to accept all three pieces, even where the
        // verdict is bad.
        for (qsizetype at = 0; at < installer.size(); at += 700)
            QVERIFY(check.add(installer.mid(at, 700)));
        QCOMPARE(check.received(), installer.size());
        QCOMPARE(int(check.verdict()), verdict);
    }

    void bytesPastTheOfferedSizeAreRefused()
    {
        InstallerCheck check(sha256Hex(installer), installer.size(), QString(), QByteArray());
        QVERIFY(check.add(QByteArrayView(installer).first(1000)));
        // 600 remaining bytes plus one make 601, and 1000 + 601 = 1601 exceeds 1600. The piece is
        // refused whole, not cut to fit.
        QVERIFY(!check.add(installer.sliced(1000) + "!"));
        QCOMPARE(check.received(), 1000); // nothing of the refused piece was taken
        // The true remainder still completes the file. Had the refused piece reached the digest,
        // the Verified below would fail.
        QVERIFY(check.add(QByteArrayView(installer).sliced(1000)));
        // At exactly 1600 bytes even one more is refused, and that refusal must not spoil the
        // verdict.
        QVERIFY(!check.add("!"));
        QCOMPARE(int(check.verdict()), int(Verdict::Verified));
    }
};

TOVANA_CORE_TEST_MAIN(InstallerCheckTest)
#include "tst_installercheck.moc"
