/*
 * Runs the updater against a local HTTP server and checks that a downloaded installer starts only
 * if its signature passes, or if no public key is set. The installer is a small shell script whose
 * marker file shows whether it ran. Rows are signed in the _data functions; after init() the test
 * offers the script, sets the key and calls check(), while BoxWatcher accepts the offer and
 * records the message boxes.
 */
#include "support/core/signing.h"
#include "support/gui/guitest.h"
#include "updaterrig.h"

#include <QFile>

using namespace tovana::test;

namespace {

QString markerPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("installer-ran"));
}

// An installer that leaves a marker file when it runs.
QByteArray installerScript()
{
    // The bytes contain the temporary path, and the _data functions sign them before Qt Test calls
    // init(). The path must stay the same until the test body builds the script again, or the
    // signature no longer fits.
    return "#!/bin/sh\necho ran > '" + markerPath().toUtf8() + "'\n";
}

} // namespace

class SignedUpdatesTest : public QObject, private UpdaterRig {
    Q_OBJECT

    const KeyPair key = makeKeyPair();
    // Both pairs are made once per test object, so the _data functions and the test bodies work
    // with the same keys.
    const KeyPair otherKey = makeKeyPair();

private slots:
    void init()
    {
        start();
        // A marker left by an earlier row would make an installer that never ran look started.
        QFile::remove(markerPath());
    }
    void cleanup() { stop(); }

    void acceptedInstallerStarts_data()
    {
        QTest::addColumn<bool>("keyBuiltIn");
        QTest::addColumn<QString>("signature");
        const QByteArray script = installerScript();
        QTest::newRow("signed with the built-in key") << true << signUpdate(script, key.secretKey);
        QTest::newRow("no key: the signature is not looked at") << false << QStringLiteral("?!");
    }
    void acceptedInstallerStarts()
    {
        QFETCH(bool, keyBuiltIn);
        QFETCH(QString, signature);
        HttpRoute installer;
        installer.body = installerScript();
        offerInstaller(installer, QStringLiteral("setup.sh"), sha256Hex(installer.body),
                       QStringLiteral("/installer"),
                       {{"signature", signature}, {"size", double(installer.body.size())}});
        updater->setPublicKey(keyBuiltIn ? key.publicKey : QByteArray());

        // Quitting is only observable while the application's event loop runs.
        BoxWatcher boxes(updateNow);
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        QTimer guard;
        guard.setSingleShot(true);
        // Exit code 99 after 10 seconds turns a quit that never comes into a failed compare
        // instead of a hang.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        QTimer::singleShot(0, updater, [this] { updater->check(false); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(aboutToQuit.count(), 1);
        QCOMPARE(boxes.seen.size(), 1); // the offer only
        QTRY_VERIFY(QFile::exists(markerPath()));
    }

    void refusedSignatures_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QJsonValue>("signature");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("downloads");

        const QByteArray script = installerScript();
        // A compromised server can serve its own file with its own digest, but cannot sign it.
        const QByteArray swapped = "#!/bin/sh\necho swapped\n";
        const QString missing = QStringLiteral("업데이트에 서명이 없어 설치할 수 없습니다.");
        const QString wrong =
            QStringLiteral("다운로드한 파일의 서명이 올바르지 않아 설치할 수 없습니다.");
        QTest::newRow("no signature")
            << script << QJsonValue(QJsonValue::Undefined) << missing << 0;
        // Without a non-empty text as signature the update is refused before /installer is
        // requested, hence 0 downloads. A wrong signature shows only against the bytes, hence 1 in
        // the rows below.
        QTest::newRow("empty signature") << script << QJsonValue("") << missing << 0;
        QTest::newRow("signature is no text") << script << QJsonValue(12) << missing << 0;
        QTest::newRow("installer swapped on the server")
            << swapped << QJsonValue(signUpdate(script, key.secretKey)) << wrong << 1;
        QTest::newRow("signed with another key")
            << script << QJsonValue(signUpdate(script, otherKey.secretKey)) << wrong << 1;
        QTest::newRow("plain Ed25519 signature")
            << script << QJsonValue(signPlainEd25519(script, key.secretKey)) << wrong << 1;
        QTest::newRow("not base64") << script << QJsonValue("서명") << wrong << 1;
    }
    void refusedSignatures()
    {
        QFETCH(QByteArray, served);
        QFETCH(QJsonValue, signature);
        QFETCH(QString, text);
        QFETCH(int, downloads);
        HttpRoute installer;
        installer.body = served;
        QJsonObject extra;
        if (!signature.isUndefined())
            extra.insert(QLatin1String("signature"), signature);
        // The digest is taken from the served bytes, so the swapped script passes the SHA-256
        // check too and only the signature can stop it.
        offerInstaller(installer, QStringLiteral("setup.sh"), sha256Hex(served),
                       QStringLiteral("/installer"), extra);
        updater->setPublicKey(key.publicKey);

        BoxWatcher boxes(updateNow);
        updater->check(true);
        QTRY_VERIFY(boxes.seen.size() == 2);
        QCOMPARE(boxes.seen[1].title, QStringLiteral("Zendri"));
        QCOMPARE(boxes.seen[1].icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen[1].text, text);
        QCOMPARE(server->requestCount(QStringLiteral("/installer")), downloads);
        QCOMPARE(downloadFolders(), QStringList()); // file and folder removed
        // Gives a wrongly started installer time to write its marker before its absence is
        // checked.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(markerPath()));
    }
};

TOVANA_TEST_MAIN(SignedUpdatesTest)
#include "tst_signedupdates.moc"
