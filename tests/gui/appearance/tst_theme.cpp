/*
 * Checks how a look is chosen and what applying it does to the application. The choice is tried on
 * its own, with chooseDarkTheme for setting and system and schemeFromPalette for a palette. The
 * other tests store a setting, call applyTheme and read the style sheet or font back from the
 * shared application object. Settings persist between tests, so init clears them before each one.
 */
#include "gui/appearance/stylesheets.h"
#include "gui/appearance/theme.h"
#include "support/gui/guitest.h"

#include <QFile>
#include <QPalette>
#include <QSettings>
#include <QStyle>

using namespace tovana;

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every data row too, so a row without a stored theme does not find the one from
    // the row before.
    void init() { test::clearSettings(); }

    void choice_data()
    {
        QTest::addColumn<QString>("setting");
        // Holds a SystemScheme as int, which choice() casts back.
        QTest::addColumn<int>("system");
        QTest::addColumn<bool>("dark");
        const int unknown = int(SystemScheme::Unknown), light = int(SystemScheme::Light),
                  dark = int(SystemScheme::Dark);
        QTest::newRow("dark forced on light system") << "dark" << light << true;
        QTest::newRow("light forced on dark system") << "light" << dark << false;
        QTest::newRow("auto follows dark") << "auto" << dark << true;
        QTest::newRow("auto follows light") << "auto" << light << false;
        // Without a preference from the system the light look is used.
        QTest::newRow("auto, no preference") << "auto" << unknown << false;
        // The setting is matched with its exact case. Here and in the next row the system says the
        // opposite of the word, so a match that ignored case would give the other result.
        QTest::newRow("DARK counts as auto") << "DARK" << light << false;
        QTest::newRow("Light counts as auto") << "Light" << dark << true;
        QTest::newRow("empty counts as auto") << "" << dark << true;
    }
    void choice()
    {
        QFETCH(QString, setting);
        QFETCH(int, system);
        QFETCH(bool, dark);
        QCOMPARE(chooseDarkTheme(setting, SystemScheme(system)), dark);
    }

    void paletteScheme()
    {
        QPalette darkPalette;
        // The scheme is told from the window and text colours: a dark window with light text is
        // dark, and the reverse is light.
        darkPalette.setColor(QPalette::Window, QColor(30, 30, 30));
        darkPalette.setColor(QPalette::WindowText, QColor(240, 240, 240));
        QCOMPARE(schemeFromPalette(darkPalette), SystemScheme::Dark);
        QPalette lightPalette;
        lightPalette.setColor(QPalette::Window, QColor(240, 240, 240));
        lightPalette.setColor(QPalette::WindowText, QColor(20, 20, 20));
        QCOMPARE(schemeFromPalette(lightPalette), SystemScheme::Light);
    }

    void themeKeyPicksSheet_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << "dark" << true;
        QTest::newRow("light") << "light" << false;
        QTest::newRow("missing (offscreen has no dark scheme)") << "" << false;
    }
    void themeKeyPicksSheet()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        // An empty name means the key is left out altogether, not stored as an empty string.
        if (!theme.isEmpty())
            QSettings("Zendri", "Zendri").setValue("theme", theme);
        applyTheme(*qApp);
        // The whole sheet is compared, so applyTheme must set exactly what lookStyleSheet returns,
        // with nothing added.
        QCOMPARE(qApp->styleSheet(), lookStyleSheet(dark));
        // Nothing is written to the maker store.
        QCOMPARE(QSettings("Zendri", "Zendri").contains("theme"), !theme.isEmpty());
    }

    void sheetsDiffer()
    {
        const QString light = lookStyleSheet(false);
        const QString dark = lookStyleSheet(true);
        // The arrow differs as well: the dark look needs the light picture to show up on its
        // background.
        QVERIFY(light.contains("url(:/kovtheme/caret-down.svg)"));
        QVERIFY(dark.contains("url(:/kovtheme/caret-down-light.svg)"));
        QVERIFY(light.startsWith("QMainWindow{background:#FFFDF8;}"));
        QVERIFY(dark.startsWith("QMainWindow{background:#221A09;}"));
        // Both looks have the same number of rule blocks, so a rule cannot be dropped from one of
        // them unnoticed.
        QCOMPARE(light.count('{'), dark.count('{'));
        // Every word written for both looks became one look's.
        QVERIFY(!light.contains('|') && !dark.contains('|'));
        // A style sheet that names a missing picture draws without it, so the resources are
        // checked directly.
        QVERIFY(QFile::exists(":/kovtheme/caret-down.svg"));
        QVERIFY(QFile::exists(":/kovtheme/caret-down-light.svg"));
    }

    void fontFamily()
    {
        QSettings("Zendri", "Zendri").setValue("fontFamily", "Noto Sans CJK KR");
        applyTheme(*qApp);
        // family() returns the name that was asked for, so this font need not be installed on the
        // test machine.
        QCOMPARE(QApplication::font().family(), QStringLiteral("Noto Sans CJK KR"));
        QCOMPARE(QApplication::font().pointSize(), 9);
        QSettings("Zendri", "Zendri").remove("fontFamily");
        applyTheme(*qApp);
        QCOMPARE(QApplication::font(), QFont());
    }

    // There is nothing to compare: the test passes if the call returns when there is no window.
    void titleBarAcceptsNull() { applyTitleBarTheme(nullptr); }
};

TOVANA_TEST_MAIN(ThemeTest)
#include "tst_theme.moc"
