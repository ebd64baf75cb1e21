#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"
#include "gui/settings/fieldcontrols.h"
#include "gui/settings/settingspanel.h"
#include "gui/window/mainwindow.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <functional>
#include <memory>

using namespace tovana;

namespace {

using Action = std::function<void(SettingsPanel &)>;

// A value that reaches every page: sizes and rates of their own, quality, subtitles, filters.
ConversionSettings farFromDefaults()
{
    ConversionSettings s;
    s.resolution = Resolution::Custom;
    s.resW = QStringLiteral("1000");
    s.fps = FrameRate::Custom;
    s.fpsEdit = QStringLiteral("29.97");
    s.crf = 31;
    s.subBurn = false;
    s.subColor = QStringLiteral("#FFCC00");
    s.subFontFamily = QStringLiteral("Noto Sans CJK KR");
    s.fltColor = true;
    s.colorBrightness = 7;
    return s;
}

// What a control shows and how it stands, for comparing two panels.
QString look(const QWidget *w)
{
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    else if (const auto *box = qobject_cast<const QComboBox *>(w))
        text = box->currentText();
    return QStringLiteral("%1 [%2] %3 enabled=%4 hidden=%5 tip=%6")
        .arg(w->objectName(), controlValue(w).toString(), text)
        .arg(w->isEnabled())
        .arg(w->isHidden())
        .arg(w->toolTip());
}

QStringList looks(const SettingsPanel &panel)
{
    QStringList out;
    for (const QWidget *w : panel.findChildren<QWidget *>()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            out << look(w);
    }
    out.sort();
    return out;
}

// The widgets Tab reaches from `root`, in their order, as a user and a screen reader know them.
QStringList tabOrder(QWidget *root)
{
    QStringList out;
    for (QWidget *w = root->nextInFocusChain(); w != root; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                        w->accessibleName(), button ? button->text() : QString());
    }
    return out;
}

// Where Tab goes wrong between pages: a control whose nearest scroll area before it in the
// Tab order is not its own page's. Empty when each page's controls follow its own scroll area.
QStringList strayControls(SettingsPanel &panel)
{
    QStringList stray;
    QWidget *area = nullptr;
    for (QWidget *w = panel.nextInFocusChain(); w != &panel; w = w->nextInFocusChain()) {
        if (!panel.isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (qobject_cast<QScrollArea *>(w) && w->parentWidget() &&
            w->parentWidget()->parentWidget() == &panel)
            area = w;
        else if (area && !area->isAncestorOf(w) && !qobject_cast<QTabBar *>(w) &&
                 !qobject_cast<QTabBar *>(w->parentWidget()))
            stray << w->objectName() + QLatin1Char(' ') + look(w);
    }
    return stray;
}

} // namespace

// A panel that builds its first page first and the others later works on its value meanwhile,
// and ends up as a panel built whole: same value, same controls, same Tab order.
class LaterPagesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::clearSettings(); }

    void sameAsBuiltWhole_data()
    {
        QTest::addColumn<Action>("before");
        QTest::newRow("nothing") << Action([](SettingsPanel &) {});
        QTest::newRow("stored settings")
            << Action([](SettingsPanel &p) { p.setSettings(farFromDefaults()); });
        QTest::newRow("built-in preset") << Action(
            [](SettingsPanel &p) { emit p.findChild<QComboBox *>("preset")->activated(2); });
        QTest::newRow("first page's choice") << Action([](SettingsPanel &p) {
            p.setSettings(farFromDefaults());
            p.findChild<QComboBox *>("container")->setCurrentIndex(1);
        });
        QTest::newRow("deinterlace offered")
            << Action([](SettingsPanel &p) { QVERIFY(p.offerDeinterlace()); });
        QTest::newRow("machine state") << Action([](SettingsPanel &p) {
            p.setEncoderItemsEnabled({true, false, true});
            p.setOpenClAvailable(false, QStringLiteral("장치 없음"));
            p.setSettings(farFromDefaults());
        });
    }
    void sameAsBuiltWhole()
    {
        QFETCH(Action, before);
        SettingsPanel whole;
        SettingsPanel later(nullptr, SettingsPanel::Pages::FirstNow);
        QVERIFY(!later.allPagesBuilt());
        QVERIFY(!later.findChild<QSlider *>("crf"));
        before(whole);
        before(later);
        QCOMPARE(toSnapshot(later.settings()), toSnapshot(whole.settings()));
        later.buildOtherPages();
        QVERIFY(later.allPagesBuilt());
        QCOMPARE(toSnapshot(later.settings()), toSnapshot(whole.settings()));
        QCOMPARE(looks(later), looks(whole));
        QCOMPARE(tabOrder(&later), tabOrder(&whole));
        QCOMPARE(strayControls(later), QStringList());
        QCOMPARE(strayControls(whole), QStringList());
        // And it goes on as one: a change on a later page reaches the value.
        later.findChild<QSlider *>("crf")->setValue(40);
        QCOMPARE(later.settings().crf, 40);
    }

    // Going to another page before they are built builds them.
    void switchingPageBuildsThem()
    {
        SettingsPanel later(nullptr, SettingsPanel::Pages::FirstNow);
        later.setSettings(farFromDefaults());
        later.setCurrentIndex(1);
        QVERIFY(later.allPagesBuilt());
        QCOMPARE(later.findChild<QSlider *>("crf")->value(), 31);
        QCOMPARE(later.findChild<QLineEdit *>("resW")->text(), QStringLiteral("1000"));
    }

    // The program's window: its first picture holds the last settings before the other pages
    // exist; once they are built, the window's Tab order is the whole window's.
    void windowAfterItsFirstPicture()
    {
        storeLastSettings(snapshotToJson(toSnapshot(farFromDefaults())));
        MainWindow whole;
        auto later = std::make_unique<MainWindow>(Tools::located(), MainWindow::KeptQueue::Kept,
                                                  MainWindow::Build::FirstPictureFirst);
        auto *panel = later->findChild<SettingsPanel *>();
        QVERIFY(!panel->allPagesBuilt());
        QCOMPARE(later->captureSettings(), whole.captureSettings());
        later->show();
        QTRY_VERIFY(panel->allPagesBuilt());
        QCOMPARE(later->captureSettings(), whole.captureSettings());
        whole.show();
        QCOMPARE(looks(*panel), looks(*whole.findChild<SettingsPanel *>()));
        QCOMPARE(tabOrder(later.get()), tabOrder(&whole));
        QCOMPARE(strayControls(*panel), QStringList());
        // The pages that came later move nothing: the queue and the panel share the window alike.
        QVERIFY(QTest::qWaitForWindowExposed(&whole));
        QCOMPARE(panel->geometry(), whole.findChild<SettingsPanel *>()->geometry());
    }
};

TOVANA_TEST_MAIN(LaterPagesTest)
#include "tst_laterpages.moc"
