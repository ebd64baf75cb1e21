/*
 * Tests quoting by form and by meaning. quote() compares the text shellQuote gives for single
 * words, including those that stay bare, while shellReadsTheWordsBack() sends a list through
 * shellWords to /bin/sh and expects the same words back.
 */
#include "core/cli/shellquote.h"
#include "support/core/sandbox.h"

#include <QProcess>

using namespace tovana;

class ShellQuoteTest : public QObject {
    Q_OBJECT

private slots:
    void quote_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "-c:v"
                               << "-c:v";
        QTest::newRow("path") << "/a/b_c-d.mp4"
                              << "/a/b_c-d.mp4";
        QTest::newRow("filter") << "scale=1280:720,pad=1"
                                << "scale=1280:720,pad=1";
        // Without the quotes an empty argument would vanish from the command.
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("space") << "a b.mp4"
                               << "'a b.mp4'";
        // Nothing can be escaped inside single quotes, so they are closed, \' is written, and they
        // open again: 'it' \' 's' joins to it's.
        QTest::newRow("single quote") << "it's"
                                      << "'it'\\''s'";
        QTest::newRow("Hangul") << "한글.mp4"
                                << "'한글.mp4'";
        QTest::newRow("tilde") << "~x"
                               << "'~x'";
    }
    void quote()
    {
        QFETCH(QString, word);
        QFETCH(QString, quoted);
        QCOMPARE(shellQuote(word), quoted);
    }

    // What a real shell hands the program is exactly the words.
    void shellReadsTheWordsBack()
    {
        const QStringList words{
            "",          "a b",         "it's",
            "\"q\"",     "$HOME",       "`id`",
            "$(id)",     "back\\slash", "new\nline",
            "tab\there", "*.mp4",       "~",
            "#hash",     "!bang",       "a;b&c|d",
            "<in>out",   "한글 이름",   "-leading",
            "=eq",       "{a,b}",       "force_style=FontName=맑은 고딕\\,FontSize=28"};
        QProcess sh;
        // printf repeats its format for each argument, so every word ends with a NUL, which no
        // argument can contain.
        sh.start(QStringLiteral("/bin/sh"),
                 {"-c", QStringLiteral("printf '%s\\0' ") + shellWords(words)});
        QVERIFY(sh.waitForFinished(10000));
        QByteArray out = sh.readAllStandardOutput();
        QVERIFY(out.endsWith('\0'));
        // The last NUL would otherwise add an empty word when splitting.
        out.chop(1);
        QStringList back;
        for (const QByteArray &word : out.split('\0'))
            back << QString::fromUtf8(word);
        QCOMPARE(back, words);
    }
};

TOVANA_CORE_TEST_MAIN(ShellQuoteTest)
#include "tst_shellquote.moc"
