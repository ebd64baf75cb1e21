#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tovana {

struct IcoImage {
    int size;       // pixels; 256 is stored as 0 in the directory
    QByteArray png; // PNG data
};

// An ICO file: header, one 16-byte directory entry per image, then the PNG data back to back.
QByteArray icoFileBytes(const QList<IcoImage> &images);

// The application icon at 16, 24, 32, 48 and 256 pixels, as PNG.
QList<IcoImage> appIconImages();

// Writes the ICO file; returns the process exit code (0 written, 1 cannot open for writing).
int exportIcon(const QString &path);

} // namespace tovana
