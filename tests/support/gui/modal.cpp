/*
 * Watches for modal boxes with a polling timer and answers them, so that a test can run code that
 * blocks in a dialog. Set the watch up before the step that opens the box: the dialog's nested
 * event loop keeps the timer ticking while the caller is blocked. The other helpers build on
 * answerNextModal, and the returned pointer turns null once the timer is deleted.
 */
#include "support/gui/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace tovana::test {

QPointer<QObject> answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    // Goes with the connection, also when the test ends before the timer does.
    const auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        // After the timeout this falls through without a modal: the timer ends and `answer` is not
        // called.
        if (!modal && clock->elapsed() < timeoutMs)
            return;
        // Stopped before `answer` runs, because a click there may open another box, whose event
        // loop would let this timer tick again and answer that one too.
        timer->stop();
        timer->deleteLater();
        if (modal)
            answer(modal);
    });
    timer->start();
    return timer;
}

namespace {

// Closes a modal that is not a message box and leaves `seen` untouched. `seen` is kept as a bare
// pointer, so it must outlive the watch.
QPointer<QObject> answerBox(std::function<QAbstractButton *(QMessageBox *)> pick, SeenBox *seen)
{
    return answerNextModal([pick, seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        if (seen) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->seen = true;
        }
        // A box without the wanted button is rejected, not left open to block the test.
        if (QAbstractButton *b = pick(box))
            b->click();
        else
            box->reject();
    });
}

} // namespace

QPointer<QObject> answerNextMessageBox(QMessageBox::StandardButton button, SeenBox *seen)
{
    return answerBox([button](QMessageBox *box) { return box->button(button); }, seen);
}

QPointer<QObject> answerNextMessageBox(const QString &buttonText, SeenBox *seen)
{
    return answerBox(
        [buttonText](QMessageBox *box) -> QAbstractButton * {
            for (QAbstractButton *b : box->buttons()) {
                // The whole text must match, including any "&" of an access key.
                if (b->text() == buttonText)
                    return b;
            }
            return nullptr;
        },
        seen);
}

bool waitForNoModal(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeModalWidget() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return !QApplication::activeModalWidget();
}

bool runsWithoutModal(const std::function<void()> &action, int watchMs)
{
    // Shared: the watch may run before or after `action` returns.
    const auto asked = std::make_shared<bool>(false);
    const QPointer<QObject> watch = answerNextModal(
        [asked](QWidget *modal) {
            *asked = true;
            modal->close();
        },
        watchMs);
    action();
    // Without a box this lasts the full `watchMs`, since only the timeout ends the watch.
    while (watch)
        QTest::qWait(20);
    return !*asked;
}

bool runsWithoutModalUntil(const std::function<void()> &action, const std::function<bool()> &until,
                           int timeoutMs)
{
    const auto asked = std::make_shared<bool>(false);
    const QPointer<QObject> watch = answerNextModal(
        [asked](QWidget *modal) {
            *asked = true;
            modal->close();
        },
        timeoutMs);
    action();
    // A box ends the wait early, so a failure need not take the whole timeout.
    const bool ended = QTest::qWaitFor([&] { return *asked || until(); }, timeoutMs);
    // Catches a box that opened after the last 20 ms tick, which the watch has not seen yet.
    const bool boxUp = QApplication::activeModalWidget() != nullptr;
    delete watch.data(); // a box of a later step is not this one's
    return ended && !*asked && !boxUp;
}

} // namespace tovana::test
