/*
 * Checks how the JSON description of an update is read: parseVersionInfo() gives back the fields,
 * or nothing if the description cannot be used. The size rows start from one complete object and
 * alter a single field, so a refusal can be traced to that field. isWebAddress(), which judges the
 * installer's address by its scheme, is tested on its own.
 */
#include "core/update/versioninfo.h"
#include "support/core/sandbox.h"

#include <QJsonDocument>
#include <QJsonObject>

using tovana::parseVersionInfo;

namespace {

// Holds neither size nor signature; tests that need them add them to a copy. The mixed-case sha256
// is there to show the change to lower case.
const QJsonObject complete{{"version", "1.0.3"},
                           {"url", "https://update.example/setup.exe"},
                           {"file", "setup.exe"},
                           {"sha256", "ABCdef"},
                           {"notes", "fixes"}};

// Returns the complete description with one field replaced. An Undefined value removes the field,
// whereas Null stays in the JSON as null, so the two cases reach the parser as different text.
QByteArray with(const char *key, const QJsonValue &value)
{
    QJsonObject info = complete;
    if (value.isUndefined())
        info.remove(QLatin1String(key));
    else
        info.insert(QLatin1String(key), value);
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
}

} // namespace

class VersionInfoTest : public QObject {
    Q_OBJECT
private slots:
    void readsEveryField()
    {
        QJsonObject info = complete;
        // Above the 32-bit range, so a size squeezed into an int on the way would show. JSON
        // numbers are doubles here, and this one is held exactly.
        info.insert(QLatin1String("size"), 123456789012.0);
        info.insert(QLatin1String("signature"), "c2lnbmF0dXJl");
        const auto parsed = parseVersionInfo(QJsonDocument(info).toJson());
        QVERIFY(parsed);
        QCOMPARE(parsed->version, QStringLiteral("1.0.3"));
        QCOMPARE(parsed->url, QStringLiteral("https://update.example/setup.exe"));
        QCOMPARE(parsed->file, QStringLiteral("setup.exe"));
        QCOMPARE(parsed->sha256, QStringLiteral("abcdef")); // compared in lower case
        QCOMPARE(parsed->notes, QStringLiteral("fixes"));
        QCOMPARE(parsed->size, qint64(123456789012));
        QCOMPARE(parsed->signature, QStringLiteral("c2lnbmF0dXJl"));
    }

    // A size that is absent or null is unknown and reads as -1. One that is present but not a
    // whole number from 0 to 2^53 makes the whole description unusable instead of counting as
    // unknown.
    void sizes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<qint64>("size");

        QTest::newRow("not given") << with("size", QJsonValue::Undefined) << true << qint64(-1);
        QTest::newRow("null") << with("size", QJsonValue::Null) << true << qint64(-1);
        // Zero is a size that was given and must not turn into the -1 for unknown.
        QTest::newRow("zero") << with("size", 0) << true << qint64(0);
        // This is 2^53; beyond it a double can no longer hold every whole number, so a size might
        // differ from the one written.
        QTest::newRow("largest exact")
            << with("size", 9007199254740992.0) << true << qint64(9007199254740992LL);
        // The marker for an unknown size is not accepted as input.
        QTest::newRow("negative") << with("size", -1) << false << qint64(-1);
        QTest::newRow("fraction") << with("size", 1.5) << false << qint64(-1);
        QTest::newRow("beyond exact numbers") << with("size", 1e300) << false << qint64(-1);
        QTest::newRow("text") << with("size", "1000") << false << qint64(-1);
        QTest::newRow("object") << with("size", QJsonObject{{"bytes", 1}}) << false << qint64(-1);
    }
    void sizes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, usable);
        QFETCH(qint64, size);
        const auto parsed = parseVersionInfo(body);
        QCOMPARE(bool(parsed), usable);
        // Refused rows have no size to compare; their -1 just fills the column.
        if (parsed)
            QCOMPARE(parsed->size, size);
    }

    // The scheme is compared without regard to case, and plain http passes as well as https. A
    // path without a scheme is refused, as it names no server.
    void installerComesOverTheWeb_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://update.example/setup.exe" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/setup.exe" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://update.example/setup.exe" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("resource") << "qrc:/icons/trash.svg" << false;
        QTest::newRow("data") << "data:application/octet-stream;base64,AAAA" << false;
        QTest::newRow("no scheme") << "/setup.exe" << false;
    }
    void installerComesOverTheWeb()
    {
        QFETCH(QString, url);
        QFETCH(bool, usable);
        QCOMPARE(tovana::isWebAddress(url), usable);
    }

    // Version, url and sha256 are enough. The missing texts come back empty and the missing size
    // as -1, not as 0.
    void optionalFieldsMayBeMissing()
    {
        const auto parsed = parseVersionInfo(
            "{\"version\":\"2\",\"url\":\"http://127.0.0.1/x\",\"sha256\":\"ab\"}");
        QVERIFY(parsed);
        QVERIFY(parsed->file.isEmpty());
        QVERIFY(parsed->notes.isEmpty());
        QVERIFY(parsed->signature.isEmpty());
        QCOMPARE(parsed->size, qint64(-1));
    }
};

TOVANA_CORE_TEST_MAIN(VersionInfoTest)
#include "tst_versioninfo.moc"
