/*
 * Runs offered file names through installerFileName() and compares the name under which the
 * installer would be saved. Folders before the last slash or backslash go first, then leading
 * colons; if nothing usable is left, a fixed fallback name is used. A name that is there but
 * unacceptable gives an empty string and is not repaired.
 */
#include "core/update/installername.h"
#include "support/core/sandbox.h"

class InstallerNameTest : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("expected"); // empty: cannot be saved

        // Expected when nothing is left to refuse: empty text, dots, a trailing separator or
        // colons alone.
        const QString fallback = QStringLiteral("Zendri-update.exe");
        // The length limit is 128 characters with the extension: 124 + 4 is kept, 125 + 4 is
        // refused. It applies after the folders are dropped, so 300 characters of folder do no
        // harm. Device names are matched without regard to case and extension, but as a whole:
        // "Com1.txt" is refused while "com10.exe" and "console.exe" pass. "::.." shows that the
        // dot test must follow the removal of colons, because the name becomes ".." just then.
        const struct {
            const char *name;
            QString offered;
            QString expected;
        } cases[] = {
            {"plain", "setup.exe", "setup.exe"},
            {"Korean", "젠드리 설치 1.0.3.exe", "젠드리 설치 1.0.3.exe"},
            {"folders dropped", "../nested/dir/setup.sh", "setup.sh"},
            {"backslash folders dropped", "C:\\temp\\setup.sh", "setup.sh"},
            {"address", "https://evil.example/get/setup.exe", "setup.exe"},
            {"empty", "", fallback},
            {"dot", ".", fallback},
            {"dot dot", "a/..", fallback},
            {"trailing separator", "dir/", fallback},
            // A leading ':' would make it a Qt resource path, which can never be written.
            {"resource-like", ":setup.exe", "setup.exe"},
            {"several colons", ":::setup.exe", "setup.exe"},
            {"resource path", ":/icons/settings.svg", "settings.svg"},
            {"only colons", "::", fallback},
            {"colons then dot dot", "::..", fallback},
            {"drive-relative", "C:setup.exe", ""},
            {"alternate data stream", "setup.exe:payload", ""},
            {"line break", "set\nup.exe", ""},
            {"NUL", QStringLiteral("setup") + QChar(0) + QStringLiteral(".exe"), ""},
            {"DEL", QStringLiteral("setup\x7f.exe"), ""},
            {"right-to-left override", QStringLiteral("setup\u202Etxt.exe"), ""},
            {"zero-width space", QStringLiteral("set\u200Bup.exe"), ""},
            {"wildcard", "*.exe", ""},
            {"question mark", "setup?.exe", ""},
            {"angle brackets", "<setup>.exe", ""},
            {"quote", "\"setup\".exe", ""},
            {"pipe", "a|b.exe", ""},
            {"device", "CON", ""},
            {"device with extension", "nul.exe", ""},
            {"numbered device, any case", "Com1.txt", ""},
            {"printer port", "lpt9", ""},
            {"device-like prefix", "console.exe", "console.exe"},
            {"two-digit port", "com10.exe", "com10.exe"},
            {"longest kept", QString(124, QLatin1Char('a')) + ".exe",
             QString(124, QLatin1Char('a')) + ".exe"},
            {"one too long", QString(125, QLatin1Char('a')) + ".exe", ""},
            {"long folders, short name", QString(300, QLatin1Char('d')) + "/setup.exe",
             "setup.exe"},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.offered << c.expected;
    }
    void names()
    {
        QFETCH(QString, offered);
        QFETCH(QString, expected);
        // A null and an empty QString compare equal, so a refusal may be returned in either form.
        QCOMPARE(tovana::installerFileName(offered), expected);
    }
};

TOVANA_CORE_TEST_MAIN(InstallerNameTest)
#include "tst_installername.moc"
