#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>

namespace tovana::test {

// Answers the next modal box by polling QApplication::activeModalWidget() (a single timer can
// fire before the box exists). `answer` gets the modal widget; the poll stops after it ran once.
void answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs = 10000);

// Convenience: clicks `button` on the next QMessageBox and records its text and title.
struct SeenBox {
    QString title;
    QString text;
    bool seen = false;
};
void answerNextMessageBox(QMessageBox::StandardButton button, SeenBox *seen = nullptr);

// Waits until no modal widget is left (the poll ran), or the timeout passed.
bool waitForNoModal(int timeoutMs = 10000);

} // namespace tovana::test
