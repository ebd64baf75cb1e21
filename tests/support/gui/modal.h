#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace tovana::test {

// Answers the next modal box by polling QApplication::activeModalWidget() (a single timer can
// fire before the box exists). `answer` gets the modal widget; the poll stops after it ran once
// or once the timeout passed, and the returned watch is gone then.
QPointer<QObject> answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs = 10000);

// Convenience: clicks `button` on the next QMessageBox and records its text and title.
struct SeenBox {
    QString title;
    QString text;
    bool seen = false;
};
QPointer<QObject> answerNextMessageBox(QMessageBox::StandardButton button, SeenBox *seen = nullptr);
// The same for a button of the box's own, found by its text.
QPointer<QObject> answerNextMessageBox(const QString &buttonText, SeenBox *seen = nullptr);

// Waits until no modal widget is left (the poll ran), or the timeout passed.
bool waitForNoModal(int timeoutMs = 10000);

// Runs `action`; true when no modal box came up within `watchMs` of the start. Returns only once
// the watch has ended, so it never answers a box of a later step.
bool runsWithoutModal(const std::function<void()> &action, int watchMs = 300);
// Runs `action`; true when `until` came true without a modal box before it, within `timeoutMs`.
// For a step that ends in an event: a batch that started was asked nothing before.
bool runsWithoutModalUntil(const std::function<void()> &action, const std::function<bool()> &until,
                           int timeoutMs = 20000);

} // namespace tovana::test
