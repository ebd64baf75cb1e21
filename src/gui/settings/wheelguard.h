#pragma once

#include <QObject>

class QWidget;

namespace tovana {

// Lets the choices, spin boxes and sliders under `root` take the wheel only once they have the
// focus (by click or Tab; the wheel gives none): otherwise the wheel scrolls the page around
// them, so scrolling through the settings never changes one by accident.
void guardWheel(QWidget *root);

class WheelGuard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tovana
