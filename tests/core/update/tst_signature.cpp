/*
 * Covers the two steps of checking an update's signature: decodeUpdateKey() turns the key's text
 * into bytes, and SignatureCheck takes the file through add() and gives its answer in verify().
 * Both key pairs belong to the test object, so the signatures made while a table is filled fit the
 * keys handed to the check later. Apart from the one good row, each signature row spoils a single
 * thing.
 */
#include "core/update/signature.h"
#include "support/core/sandbox.h"
#include "support/core/signing.h"

using tovana::SignatureCheck;
using tovana::test::KeyPair;
using tovana::test::makeKeyPair;

class SignatureTest : public QObject {
    Q_OBJECT

    const KeyPair key = makeKeyPair();
    const KeyPair otherKey = makeKeyPair();

private slots:
    // Text that does not decode to exactly 32 bytes comes back unchanged, not empty, because empty
    // stands for no key at all. The length has to be tested as well as the decoding: 64 hex digits
    // are also valid base64, but of 48 bytes.
    void decodesKeys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("base64 of 32 bytes") << key.publicKey.toBase64() << key.publicKey;
        QTest::newRow("none built in") << QByteArray() << QByteArray();
        // No key, yet not nothing: a signature is still required and none verifies.
        QTest::newRow("hex instead of base64") << key.publicKey.toHex() << key.publicKey.toHex();
        QTest::newRow("31 bytes") << key.publicKey.left(31).toBase64()
                                  << key.publicKey.left(31).toBase64();
        QTest::newRow("not base64") << QByteArray("not a key!") << QByteArray("not a key!");
    }
    void decodesKeys()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(tovana::decodeUpdateKey(text), expected);
    }

    void verifies_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<bool>("valid");

        // 10 bytes repeated 1000 times. verifies() builds the same 10,000 bytes again, so a change
        // here must be made there too or the valid row fails.
        const QByteArray bytes = QByteArray("#!/bin/sh\n").repeated(1000);
        const QString good = tovana::test::signUpdate(bytes, key.secretKey);
        // Flipping the lowest bit of one decoded byte and encoding again keeps the signature at 64
        // bytes of proper base64, so it gets past any test of form and must fail in the
        // verification itself.
        QByteArray flipped = QByteArray::fromBase64(good.toLatin1());
        flipped[10] = char(flipped[10] ^ 1);
        QTest::newRow("Ed25519ph over the bytes") << good << key.publicKey << true;
        QTest::newRow("other key's signature")
            << tovana::test::signUpdate(bytes, otherKey.secretKey) << key.publicKey << false;
        QTest::newRow("checked with another key") << good << otherKey.publicKey << false;
        QTest::newRow("signature of other bytes")
            << tovana::test::signUpdate(bytes + "x", key.secretKey) << key.publicKey << false;
        QTest::newRow("one bit changed")
            << QString::fromLatin1(flipped.toBase64()) << key.publicKey << false;
        // The scheme is Ed25519ph: a plain Ed25519 signature of the same bytes is refused.
        QTest::newRow("plain Ed25519 signature")
            << tovana::test::signPlainEd25519(bytes, key.secretKey) << key.publicKey << false;
        QTest::newRow("empty") << QString() << key.publicKey << false;
        QTest::newRow("not base64") << QStringLiteral("서명!") << key.publicKey << false;
        // One byte short of an Ed25519 signature, though still valid base64.
        QTest::newRow("63 bytes")
            << QString::fromLatin1(QByteArray::fromBase64(good.toLatin1()).left(63).toBase64())
            << key.publicKey << false;
        // The undecodable text comes back as a 10-byte key. verify() must answer false for it,
        // even with a good signature.
        QTest::newRow("key that is no key")
            << good << tovana::decodeUpdateKey("not a key!") << false;
    }
    void verifies()
    {
        QFETCH(QString, signature);
        QFETCH(QByteArray, publicKey);
        QFETCH(bool, valid);
        // Fed in uneven pieces, as the network delivers them.
        const QByteArray bytes = QByteArray("#!/bin/sh\n").repeated(1000);
        SignatureCheck check;
        // The position moves on by the old piece size before the size grows, so no byte is
        // skipped. The pieces are 1, 4, 13, 40, 121, 364, 1093 and 3280 bytes, then the remaining
        // 5084, as mid() stops at the end.
        for (qsizetype at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
            check.add(bytes.mid(at, piece));
        QCOMPARE(check.verify(signature, publicKey), valid);
    }
};

TOVANA_CORE_TEST_MAIN(SignatureTest)
#include "tst_signature.moc"
