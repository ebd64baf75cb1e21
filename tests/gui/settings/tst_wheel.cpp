/*
 * Sends the same wheel step to a control twice, first without and then with keyboard focus, and
 * checks which of two numbers moved: the control's value or the page's scroll position. The event
 * goes to the control itself, so the page can scroll only if the control ignores it and Qt hands
 * it on to the parents.
 */
#include "gui/settings/settingspanel.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

using namespace tovana;

namespace {

// One notch of the wheel, down, over the middle of `w`.
void wheelDown(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    // The angle is in eighths of a degree: -120 is one 15 degree step, negative for down.
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}

QScrollBar *pageScrollBar(QWidget *control)
{
    // Takes the nearest scroll area above the control, or null if there is none.
    for (QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            return area->verticalScrollBar();
    }
    return nullptr;
}

} // namespace

// Scrolling over the panel scrolls its page: a choice, a spin box or a slider under the pointer
// changes only once it has the focus, which the wheel never gives.
class WheelTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::clearSettings(); }

    void wheelScrollsUntilFocused_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("control");
        QTest::newRow("container choice") << "빠른 설정" << "container";
        QTest::newRow("concurrency choice") << "빠른 설정" << "concurrent";
        QTest::newRow("quality slider") << "비디오" << "crf";
        QTest::newRow("sample rate choice") << "오디오" << "asamplerate";
    }
    void wheelScrollsUntilFocused()
    {
        QFETCH(QString, tab);
        QFETCH(QString, control);
        MainWindow w;
        w.resize(900, 480); // a small screen: the panel's pages scroll
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        SettingsPanel *panel = MainWindowProbe(w).settingsPanel();
        for (int i = 0; i < panel->count(); ++i) {
            if (panel->tabText(i) == tab)
                panel->setCurrentIndex(i);
        }
        auto *target = panel->findChild<QWidget *>(control);
        QVERIFY(target && target->isVisible());
        // StrongFocus covers Tab and click; WheelFocus would let the wheel take the focus.
        QCOMPARE(target->focusPolicy(), Qt::StrongFocus);
        QScrollBar *scroll = pageScrollBar(target);
        QVERIFY(scroll);
        QVERIFY2(scroll->maximum() > 0, "the page must scroll for this test");
        scroll->setValue(0);
        // Handles only the two kinds of control in the data rows, combo boxes and a slider.
        const auto value = [target] {
            if (auto *c = qobject_cast<QComboBox *>(target))
                return c->currentIndex();
            return qobject_cast<QSlider *>(target)->value();
        };
        // Starts at the first entry, since a step down from the last one would change nothing.
        if (auto *c = qobject_cast<QComboBox *>(target))
            c->setCurrentIndex(0);
        const int before = value();

        wheelDown(target);
        QCOMPARE(value(), before);
        QVERIFY(scroll->value() > 0);
        QVERIFY(!target->hasFocus());

        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        // The first step has already moved the page, so this position, not 0, must hold.
        const int scrolled = scroll->value();
        wheelDown(target);
        QVERIFY(value() != before);
        QCOMPARE(scroll->value(), scrolled);
    }
};

TOVANA_TEST_MAIN(WheelTest)
#include "tst_wheel.moc"
