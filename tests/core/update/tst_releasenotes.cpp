/*
 * Checks how notesView() divides release notes into a summary and details. Notes of up to 200
 * characters and six lines are the summary as they stand, with empty details. Anything longer is
 * summarised by its first line that is not blank, while the details hold the notes themselves, cut
 * at 2000 characters.
 */
#include "core/update/releasenotes.h"
#include "support/core/sandbox.h"

using tovana::notesView;

class ReleaseNotesTest : public QObject {
    Q_OBJECT
private slots:
    void views_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("details");

        // Added after the cut, not counted in it: a cut summary has 201 characters and cut details
        // normally 2001.
        const QString ellipsis(QChar(0x2026));
        const QString a200(200, QLatin1Char('a'));
        // Five breaks make six lines, the most that stay whole. One more line moves the text to
        // the details although it has just 13 characters.
        const QString fiveBreaks = QStringLiteral("1\n2\n3\n4\n5\n6");
        const QString huge = QStringLiteral("첫 줄\n") + QString(1000000, QLatin1Char('x'));
        // An emoji whose two halves straddle the 2,000th character is not split.
        const QString straddling = QString(1999, QLatin1Char('b')) + QStringLiteral("😀 tail");

        QTest::newRow("none") << QString() << QString() << QString();
        QTest::newRow("short") << "fixes"
                               << "fixes" << QString();
        QTest::newRow("200 characters") << a200 << a200 << QString();
        QTest::newRow("six lines") << fiveBreaks << fiveBreaks << QString();
        QTest::newRow("201 characters") << a200 + "b" << a200 + ellipsis << a200 + "b";
        QTest::newRow("seven lines")
            << fiveBreaks + "\n7" << QStringLiteral("1") << fiveBreaks + "\n7";
        // The summary skips the blank lines and is trimmed; the details keep both the blank lines
        // and the spaces.
        QTest::newRow("first line after blank lines")
            << QStringLiteral("\n \r\n  새 기능  \r\n") + QString(300, QLatin1Char('z'))
            << QStringLiteral("새 기능")
            << QStringLiteral("\n \r\n  새 기능  \r\n") + QString(300, QLatin1Char('z'));
        QTest::newRow("a megabyte")
            << huge << QStringLiteral("첫 줄") << huge.left(2000) + ellipsis;
        QTest::newRow("one long line")
            << QString(5000, QLatin1Char('y')) << QString(200, QLatin1Char('y')) + ellipsis
            << QString(2000, QLatin1Char('y')) + ellipsis;
        // The emoji takes two QChars, the 2000th and the 2001st. The details therefore stop at
        // 1999, as a cut at 2000 would leave half a character.
        QTest::newRow("surrogate pair at the cut")
            << straddling << QString(200, QLatin1Char('b')) + ellipsis
            << QString(1999, QLatin1Char('b')) + ellipsis;
    }
    void views()
    {
        QFETCH(QString, notes);
        QFETCH(QString, summary);
        QFETCH(QString, details);
        const tovana::NotesView view = notesView(notes);
        QCOMPARE(view.summary, summary);
        QCOMPARE(view.details, details);
    }
};

TOVANA_CORE_TEST_MAIN(ReleaseNotesTest)
#include "tst_releasenotes.moc"
