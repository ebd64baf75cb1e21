#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;

namespace tovana {

// ":/icons/<name>.svg"
QString iconPath(const QString &name);

// A tool-bar or menu icon drawn in the applied look's text colour: dark brown strokes in the light
// look, pale ones in the dark look, where the drawn dark strokes would vanish.
QIcon toolIcon(const QString &name);
QColor toolIconColour(bool dark);

// Draws the application icon in 256x256 design units; leaves the painter's state balanced.
void paintAppIcon(QPainter &painter);

// A size x size rendering on a transparent background.
QPixmap renderAppIcon(int size);

// The multi-size application icon (16 to 256 pixels).
QIcon appIcon();

} // namespace tovana
