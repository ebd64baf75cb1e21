/*
 * Tests the dialog that places a subtitle on a small canvas, and the panel button that opens it. A
 * placement is an alignment plus vertical, left and right margins; the canvas shows it as the
 * centre point of a caption, and the getters turn that point back into numbers. The first tests
 * build the dialog directly and compare centre, label and getters. The last two go through the
 * panel, where the placement travels as snapshot texts and an armed handler answers the modal
 * dialog.
 */
#include "core/settings/snapshot.h"
#include "core/subtitles/subposgeometry.h"
#include "gui/settings/settingspanel.h"
#include "gui/subtitles/subposdialog.h"
#include "support/gui/guitest.h"
#include "support/gui/modal.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace tovana;

namespace {

// Goes through the child widgets with dynamic_cast, which needs no meta-object for PosCanvas.
// Callers use the result unchecked, so a dialog without a canvas crashes the test.
PosCanvas *canvasOf(QDialog &d)
{
    for (QWidget *w : d.findChildren<QWidget *>())
        if (auto *canvas = dynamic_cast<PosCanvas *>(w))
            return canvas;
    return nullptr;
}

QString label(QDialog &d)
{
    return d.findChild<QLabel *>(QStringLiteral("positionLabel"))->text();
}

// The same order as the constructor's arguments: alignment, then vertical, left and right margin.
QList<int> readBack(const SubPosDialog &d)
{
    return {d.alignment(), d.marginV(), d.marginL(), d.marginR()};
}

// setPlacementTexts() pairs these with its texts by index, so the order here fixes the order of
// every list of placement texts below.
const char *const placementKeys[] = {"subAlign", "subMarginV", "subMarginL", "subMarginR"};

// The placement as the stored snapshot writes it.
QStringList placementTexts(const SettingsPanel &panel)
{
    const QVariantMap snapshot = toSnapshot(panel.settings());
    QStringList texts;
    for (const char *key : placementKeys)
        texts << snapshot.value(QLatin1String(key)).toString();
    return texts;
}

// Placement texts as a stored snapshot brings them.
void setPlacementTexts(SettingsPanel &panel, const QStringList &texts)
{
    QVariantMap snapshot;
    for (int i = 0; i < 4; ++i)
        snapshot.insert(QLatin1String(placementKeys[i]), texts[i]);
    // Laid over the panel's current settings, so everything but the four placement values stays.
    // Texts that are not numbers, such as "x", take the same way in as stored ones.
    panel.setSettings(applySnapshot(panel.settings(), snapshot));
}

QString summary(SettingsPanel &panel)
{
    return panel.findChild<QLabel *>(QStringLiteral("placementSummary"))->text();
}

void clickPlacementButton(SettingsPanel &panel)
{
    for (QPushButton *b : panel.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("위치 설정...")) {
            b->click();
            return;
        }
    }
    QFAIL("no placement button");
}

// Clicks the snap button `snap` (none when empty) in the open position dialog, then OK or Cancel.
void answerPositionDialog(const QString &snap, bool accept)
{
    test::answerNextModal([snap, accept](QWidget *modal) {
        auto *d = qobject_cast<SubPosDialog *>(modal);
        if (!d) {
            modal->close();
            return;
        }
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (!snap.isEmpty() && b->text() == snap)
                b->click();
        // One step up and one down cancel out, but they make the canvas handle real moves before
        // the values are read. No row puts the caption so near the top that the step up would be
        // clamped.
        QTest::keyClick(canvasOf(*d), Qt::Key_Up);
        QTest::keyClick(canvasOf(*d), Qt::Key_Down);
        auto *box = d->findChild<QDialogButtonBox *>();
        box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    // `button` is the one that changed, so a move has none; `buttons` are those still held, which
    // is why a release is sent with none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class SubPosDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithValues()
    {
        SubPosDialog d(2, 36, 0, 0, nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("자막 위치"));
        QCOMPARE(canvasOf(d)->size(), QSize(480, 270));
        // One canvas pixel is 4 margin units and the caption is 34 pixels high, so a margin of 36
        // gives 270 - 9 - 17 = 244.
        QCOMPARE(canvasOf(d)->centre(), QPointF(240, 244));
        QCOMPARE(label(d), QStringLiteral("위치: 하단 중앙   ·   아래/위 여백 36,  좌 0,  우 0"));
        QCOMPARE(readBack(d), (QList<int>{2, 36, 0, 0}));
        auto *box = d.findChild<QDialogButtonBox *>();
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
        d.show();
        // A widget has the focus only in an active window, so without this wait the next check
        // could fail for no fault of the dialog.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(canvasOf(d)->hasFocus());
    }

    void snapButtons()
    {
        SubPosDialog d(2, 36, 0, 0, nullptr);
        auto *grid = d.findChild<QGridLayout *>();
        const QList<subpos::SnapPosition> snaps = subpos::snapPositions();
        for (int i = 0; i < snaps.size(); ++i) {
            // The grid is filled row by row, three to a row: i = 5 is row 1, column 2.
            auto *button =
                qobject_cast<QPushButton *>(grid->itemAtPosition(i / 3, i % 3)->widget());
            QCOMPARE(button->text(), snaps[i].text);
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            button->click();
            QCOMPARE(readBack(d), (QList<int>{snaps[i].alignment, snaps[i].marginV,
                                              snaps[i].marginL, snaps[i].marginR}));
            QCOMPARE(label(d), subpos::positionText(canvasOf(d)->centre()));
        }
        QCOMPARE(snaps[0].text, QStringLiteral("↖ 상단 왼쪽"));
        qobject_cast<QPushButton *>(grid->itemAtPosition(0, 0)->widget())->click();
        // The left margin of 40 is 10 pixels and the top margin of 36 is 9. Added to half the
        // caption, 87 by 17, that gives (97, 26).
        QCOMPARE(canvasOf(d)->centre(), QPointF(97, 26));
        QCOMPARE(label(d), QStringLiteral("위치: 상단 왼쪽   ·   아래/위 여백 36,  좌 40,  우 0"));
    }

    void arrowKeys()
    {
        SubPosDialog d(2, 36, 0, 0, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        PosCanvas *canvas = canvasOf(d);
        QTest::keyClick(canvas, Qt::Key_Up);
        QCOMPARE(canvas->centre(), QPointF(240, 240));
        // A plain arrow moves 4 pixels, which is 16 margin units: 36 + 16 = 52.
        QCOMPARE(d.marginV(), 52);
        // With Shift the step is 16 pixels.
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(canvas->centre(), QPointF(224, 240));
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(canvas, Qt::Key_Right);
        // Down from 240 would reach 256 but stops at 270 - 17 = 253. At x = 228, 12 pixels left of
        // the middle, the caption still counts as centred, with both side margins 0.
        QCOMPARE(canvas->centre(), QPointF(228, 253)); // clamped at the bottom
        QCOMPARE(label(d), QStringLiteral("위치: 하단 중앙   ·   아래/위 여백 0,  좌 0,  우 0"));

        // Other keys reach the dialog: Escape cancels.
        QTest::keyClick(canvas, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // The arrow keys move the subtitle also while a snap button or OK has the focus, and the
    // focus stays where it was; other keys keep their meaning there.
    void arrowKeysFromButtons()
    {
        SubPosDialog d(2, 36, 0, 0, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        PosCanvas *canvas = canvasOf(d);
        auto *snap = qobject_cast<QPushButton *>(
            d.findChild<QGridLayout *>()->itemAtPosition(1, 1)->widget());
        QPushButton *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        for (QPushButton *button : {snap, ok}) {
            // Puts the caption back, so that the second button starts from the same point as the
            // first.
            canvas->place(2, 36, 0, 0);
            button->setFocus();
            // Sent to the button, not to the canvas. By default Qt uses arrow keys on a button to
            // move the focus, so the dialog has to take them first.
            QTest::keyClick(button, Qt::Key_Up);
            QCOMPARE(canvas->centre(), QPointF(240, 240));
            QTest::keyClick(button, Qt::Key_Left, Qt::ShiftModifier);
            QCOMPARE(canvas->centre(), QPointF(224, 240));
            QVERIFY(button->hasFocus());
        }
        QTest::keyClick(ok, Qt::Key_Space);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void mouse()
    {
        SubPosDialog d(2, 36, 0, 0, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        PosCanvas *canvas = canvasOf(d);
        // Drops the focus the dialog gave at the start, so that having it below proves the press
        // set it.
        canvas->clearFocus();
        sendMouse(canvas, QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton);
        // The caption is kept wholly inside the canvas: a press in the corner stops its centre at
        // half its size, which reads back as top left with no margins.
        QCOMPARE(canvas->centre(), QPointF(87, 17));
        QVERIFY(canvas->hasFocus());
        QCOMPARE(readBack(d), (QList<int>{7, 0, 0, 0}));
        sendMouse(canvas, QEvent::MouseMove, QPointF(400, 200), Qt::LeftButton);
        // x stops at 480 - 87 = 393, while y = 200 has room and is taken as it is.
        QCOMPARE(canvas->centre(), QPointF(393, 200));
        sendMouse(canvas, QEvent::MouseButtonRelease, QPointF(400, 200), Qt::NoButton);
        sendMouse(canvas, QEvent::MouseMove, QPointF(240, 135), Qt::NoButton); // no drag
        QCOMPARE(canvas->centre(), QPointF(393, 200));
        QCOMPARE(d.alignment(), 3);
    }

    // The panel's "위치 설정..." button: its placement goes in, and comes back only on OK.
    void handler_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("snap");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("summary");
        QTest::newRow("defaults unchanged")
            << QStringList{"2", "36", "0", "0"} << "" << QStringList{"2", "36", "0", "0"}
            << "하단 중앙 · 세로 여백 36";
        // Going through canvas pixels does not return every number unchanged; this row pins the
        // value that comes back.
        QTest::newRow("39 comes back as 38")
            << QStringList{"2", "39", "0", "0"} << "" << QStringList{"2", "38", "0", "0"}
            << "하단 중앙 · 세로 여백 38";
        QTest::newRow("snapped to top left")
            << QStringList{"2", "36", "0", "0"} << "↖ 상단 왼쪽"
            << QStringList{"7", "36", "40", "0"} << "상단 왼쪽 · 세로 여백 36 · 왼쪽 여백 40";
        // An alignment that cannot be read becomes 2, and the margins beside it are still kept.
        QTest::newRow("alignment not a number")
            << QStringList{"x", "36", "0", "0"} << "" << QStringList{"2", "36", "0", "0"}
            << "하단 중앙 · 세로 여백 36";
    }
    void handler()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, snap);
        QFETCH(QStringList, after);
        QFETCH(QString, summary);
        SettingsPanel panel;
        setPlacementTexts(panel, before);
        // Created after the placement is set, so that only the signals caused by the dialog are
        // counted.
        QSignalSpy changed(&panel, &SettingsPanel::settingsChanged);
        answerPositionDialog(snap, true);
        clickPlacementButton(panel);
        QVERIFY(test::waitForNoModal());
        QCOMPARE(placementTexts(panel), after);
        // The fetched `summary` hides the function of that name, hence the leading colons.
        QCOMPARE(::summary(panel), summary);
        // One signal for all four values together, and also when OK brings back the same
        // placement.
        QCOMPARE(changed.size(), 1);
    }

    void cancelWritesNothing()
    {
        SettingsPanel panel;
        setPlacementTexts(panel, {"9", "120", "0", "200"});
        const QString before = summary(panel);
        QSignalSpy changed(&panel, &SettingsPanel::settingsChanged);
        // The snap button does move the caption inside the dialog, so there is a change for Cancel
        // to throw away.
        answerPositionDialog("● 정중앙", false);
        clickPlacementButton(panel);
        QVERIFY(test::waitForNoModal());
        QCOMPARE(placementTexts(panel), (QStringList{"9", "120", "0", "200"}));
        QCOMPARE(summary(panel), before);
        QCOMPARE(changed.size(), 0);
    }
};

TOVANA_TEST_MAIN(SubPosDialogTest)
#include "tst_subposdialog.moc"
