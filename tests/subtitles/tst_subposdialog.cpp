/*
 * Drives a SubPosDialog as a user would, by snap buttons, keys and mouse, and compares the canvas
 * centre, the four values read back and the Korean label after the steps. Every test builds its
 * own dialog from the same start values, so none depends on another. The expected numbers show the
 * scale: one canvas pixel is four margin units, and the centre stays within x 87 to 393 and y 17
 * to 253.
 */
#include "subtitles/subposdialog.h"
#include "subtitles/subposgeometry.h"
#include "support/sandbox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace tovana;

namespace {

// Walks all child widgets and tests them with dynamic_cast, which needs no meta-object for
// PosCanvas. The tests use the result without a null check, so the dialog must contain a canvas.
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

// The order is alignment, vertical, left, right; the expected lists in the tests must follow it.
QList<int> readBack(const SubPosDialog &d)
{
    return {d.alignment(), d.marginV(), d.marginL(), d.marginR()};
}

void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    // A move event has no button that caused it; a button held during a drag appears only in
    // `buttons`. For a release `buttons` is the state afterwards, hence NoButton there.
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
        QCOMPARE(canvasOf(d)->centre(), QPointF(240, 244));
        QCOMPARE(label(d), QStringLiteral("위치: 하단 중앙   ·   아래/위 여백 36,  좌 0,  우 0"));
        QCOMPARE(readBack(d), (QList<int>{2, 36, 0, 0}));
        auto *box = d.findChild<QDialogButtonBox *>();
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
        d.show();
        // A widget reports focus only while its window is active, so this wait has to come first.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(canvasOf(d)->hasFocus());
    }

    void snapButtons()
    {
        SubPosDialog d(2, 36, 0, 0, nullptr);
        auto *grid = d.findChild<QGridLayout *>();
        const QList<subpos::SnapPosition> snaps = subpos::snapPositions();
        for (int i = 0; i < snaps.size(); ++i) {
            // Buttons fill the grid row by row: index 5 is at row 1, column 2.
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
        // From the corner limit (87, 17), left margin 40 adds 10 pixels and top margin 36 adds 9.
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
        // Up moves 4 pixels, from 244 to 240, so the bottom margin grows by 16, from 36 to 52.
        QCOMPARE(d.marginV(), 52);
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(canvas->centre(), QPointF(224, 240));
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(canvas, Qt::Key_Right);
        // Shift makes a step 16 pixels: 240 + 16 would be 256, but the limit is 253, where the
        // margin is 0.
        QCOMPARE(canvas->centre(), QPointF(228, 253)); // clamped at the bottom
        QCOMPARE(label(d), QStringLiteral("위치: 하단 중앙   ·   아래/위 여백 0,  좌 0,  우 0"));

        // Other keys reach the dialog: Escape cancels.
        QTest::keyClick(canvas, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void mouse()
    {
        SubPosDialog d(2, 36, 0, 0, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        PosCanvas *canvas = canvasOf(d);
        // Focus is dropped so that the check after the press shows the click brought it back.
        canvas->clearFocus();
        sendMouse(canvas, QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton);
        QCOMPARE(canvas->centre(), QPointF(87, 17));
        QVERIFY(canvas->hasFocus());
        QCOMPARE(readBack(d), (QList<int>{7, 0, 0, 0}));
        sendMouse(canvas, QEvent::MouseMove, QPointF(400, 200), Qt::LeftButton);
        // The drag follows the pointer vertically, but x 400 is held at 393, which is 480 - 87.
        QCOMPARE(canvas->centre(), QPointF(393, 200));
        sendMouse(canvas, QEvent::MouseButtonRelease, QPointF(400, 200), Qt::NoButton);
        sendMouse(canvas, QEvent::MouseMove, QPointF(240, 135), Qt::NoButton); // no drag
        QCOMPARE(canvas->centre(), QPointF(393, 200));
        QCOMPARE(d.alignment(), 3);
    }
};

TOVANA_TEST_MAIN(SubPosDialogTest)
#include "tst_subposdialog.moc"
