/*
 * Checks the order that compareVersions() gives to dotted version texts. Parts are compared as
 * numbers from the left and the first difference decides; a part that is missing, empty or not
 * purely a number counts as 0. Every row is compared in both directions.
 */
#include "core/update/version.h"
#include "support/core/sandbox.h"

using tovana::compareVersions;

class VersionTest : public QObject {
    Q_OBJECT
private slots:
    void compares_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("expected"); // sign of the comparison

        QTest::newRow("numbers, not text") << "1.0.10"
                                           << "1.0.2" << 1;
        QTest::newRow("shorter but newer") << "1.1"
                                           << "1.0.2" << 1;
        QTest::newRow("trailing zero part") << "1.0.2.0"
                                            << "1.0.2" << 0;
        // 2 against 1 decides before "0-beta" is of any importance.
        QTest::newRow("suffix on a later part") << "2.0-beta"
                                                << "1.0.2" << 1;
        // "3-beta" counts as 0, not as 3, and 0 < 2 makes the offered version the older one.
        QTest::newRow("suffixed part counts as 0") << "1.0.3-beta"
                                                   << "1.0.2" << -1;
        // "v1" becomes 0, which loses to 1 in the first part, whatever follows.
        QTest::newRow("leading v counts as 0") << "v1.0.3"
                                               << "1.0.2" << -1;
        QTest::newRow("same") << "1.0.2"
                              << "1.0.2" << 0;
        QTest::newRow("older") << "1.0.1"
                               << "1.0.2" << -1;
        QTest::newRow("major wins over minor") << "2.0.0"
                                               << "1.9.9" << 1;
        QTest::newRow("empty parts count as 0") << "1..2"
                                                << "1.0.2" << 0;
        QTest::newRow("trailing dot") << "1.0.2."
                                      << "1.0.2" << 0;
        // Empty text is a single empty part: 0 against 1.
        QTest::newRow("empty text") << ""
                                    << "1.0.2" << -1;
        // 2 < 10 as numbers; compared as text, "2" would come after "10".
        QTest::newRow("first differing part decides") << "1.2.0"
                                                      << "1.10.0" << -1;
    }
    void compares()
    {
        QFETCH(QString, offered);
        QFETCH(QString, current);
        QFETCH(int, expected);
        const int result = compareVersions(offered, current);
        // Reduces the result to -1, 0 or 1, so the test relies on its sign and not on its size.
        QCOMPARE((result > 0) - (result < 0), expected);
        // Swapping the arguments must turn the sign around. This also puts the shorter text on the
        // other side, so missing parts are tried in both positions.
        const int reverse = compareVersions(current, offered);
        QCOMPARE((reverse > 0) - (reverse < 0), -expected);
    }
};

TOVANA_CORE_TEST_MAIN(VersionTest)
#include "tst_version.moc"
