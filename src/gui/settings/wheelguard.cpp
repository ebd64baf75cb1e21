/*
 * Puts one event filter on the choices, spin boxes and sliders found under a widget. Only controls
 * that exist at the time of the call are found, so the page must be built first.
 */
#include "gui/settings/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace tovana {

void guardWheel(QWidget *root)
{
    auto *guard = new WheelGuard(root);
    QList<QWidget *> controls;
    for (QComboBox *c : root->findChildren<QComboBox *>())
        controls << c;
    for (QAbstractSpinBox *s : root->findChildren<QAbstractSpinBox *>())
        controls << s;
    for (QAbstractSlider *s : root->findChildren<QAbstractSlider *>()) {
        // Scroll bars are sliders to Qt too, but they have to keep taking the wheel.
        if (!qobject_cast<QScrollBar *>(s))
            controls << s;
    }
    for (QWidget *control : std::as_const(controls)) {
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(guard);
    }
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (event->type() != QEvent::Wheel || !control || control->hasFocus())
        return QObject::eventFilter(watched, event);
    // The page that holds the control scrolls instead.
    for (QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
            QCoreApplication::sendEvent(area->verticalScrollBar(), event);
            return true;
        }
    }
    // No scroll area around it: ignoring lets the event go on to the parent, and true keeps it
    // from the control.
    event->ignore();
    return true;
}

} // namespace tovana
