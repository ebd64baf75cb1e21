/*
 * Compares pictures of real controls in the settings panel and main window, once for each look. A
 * control is grabbed before and after a change of state, and the pictures must differ or reach a
 * contrast of 3:1. commonColour finds the background of a region and strongest finds the pixel
 * that stands out most from it. The look is shared by the whole application, so cleanup puts it
 * back after each row.
 */
#include "gui/appearance/theme.h"
#include "gui/settings/settingspanel.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/textcontrast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace tovana;

namespace {

// The colour that covers most of `image` inside `area`.
QColor commonColour(const QImage &image, const QRect &area)
{
    // Equal counts are settled by the hash's order, so the result is definite just when one colour
    // clearly dominates. An area without pixels gives black. The area must lie inside the image.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor(best);
}

// The highest contrast between any pixel of `area` and `against`.
double strongest(const QImage &image, const QRect &area, const QColor &against)
{
    // 1 is the lowest possible ratio, the one between equal colours, and also the result for an
    // empty area.
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, test::contrastRatio(image.pixelColor(x, y), against));
    return best;
}

} // namespace

// In both looks: a choice shows its arrow, a disabled control looks unlike an enabled one, and
// a control with the keyboard focus has a ring of at least 3:1 against what surrounds it.
class ControlLooksTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::clearSettings(); }
    // Runs after each row even if a check failed, so a forced look does not leak into the next
    // one.
    void cleanup()
    {
        setThemeSetting(QStringLiteral("auto"));
        applyTheme(*qApp);
    }

    void looks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void looks()
    {
        QFETCH(QString, look);
        setThemeSetting(look);
        applyTheme(*qApp);
        // Makes sure the look was really switched; otherwise both rows could measure the same one.
        QCOMPARE(darkLookApplied(), look == QLatin1String("dark"));
        MainWindow w;
        w.show();
        // Being exposed is not enough here: a control gets the keyboard focus just in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        SettingsPanel *panel = MainWindowProbe(w).settingsPanel();

        auto *combo = panel->findChild<QComboBox *>(QStringLiteral("container"));
        QVERIFY(combo && combo->isVisible());
        const QImage shown = combo->grab().toImage();
        // The right end of the box without its frame. For a box of 120 by 30 this is x 96 to 115
        // and y 4 to 25.
        const QRect arrow(shown.width() - 24, 4, 20, shown.height() - 8);
        // The arrow covers less of this part than the field does, so the most frequent colour is
        // the field's.
        const QColor field = commonColour(shown, arrow);
        QVERIFY2(strongest(shown, arrow, field) >= 3.0, "no arrow in the drop-down part");

        // The element type is spelled out because the three pointers have different types.
        for (QWidget *control : std::initializer_list<QWidget *>{
                 combo, panel->findChild<QCheckBox *>(QStringLiteral("cfr")),
                 panel->findChild<QLineEdit *>(QStringLiteral("keyint"))}) {
            QVERIFY(control);
            control->setEnabled(true);
            const QImage enabled = control->grab().toImage();
            control->setEnabled(false);
            const QImage disabled = control->grab().toImage();
            // Enabled again because the box is also used for the focus check below, and a disabled
            // control cannot take the focus.
            control->setEnabled(true);
            QVERIFY2(enabled != disabled, qPrintable(control->objectName()));
        }

        // The ring: the control's edge with the focus against the window around it.
        for (QWidget *control :
             std::initializer_list<QWidget *>{MainWindowProbe(w).sameFolderCheck(), combo}) {
            const QImage before = control->grab().toImage();
            // Given as a Tab press, because styles may show a focus ring for keyboard focus alone.
            control->setFocus(Qt::TabFocusReason);
            QVERIFY(control->hasFocus());
            const QImage focused = control->grab().toImage();
            QVERIFY2(focused != before, qPrintable(control->objectName()));
            // Two pixels at the left edge, halfway down: at height 30 these are (0, 15) and (1,
            // 15). The ring has to pass there.
            const QRect edge(0, focused.height() / 2, 2, 1);
            // The corner pixel from before the focus stands for the window around the control.
            const QColor around = commonColour(before, QRect(0, 0, 1, 1));
            QVERIFY2(strongest(focused, edge, around) >= 3.0, qPrintable(control->objectName()));
        }
    }
};

TOVANA_TEST_MAIN(ControlLooksTest)
#include "tst_controllooks.moc"
