#pragma once

#include <QString>
#include <QStringList>

namespace tovana {

// What the process was asked to do, from its argument list (element 0 is the program path).
struct StartRequest {
    bool exportIcon = false;
    QString iconPath;  // export mode: where to write the ICO file
    QStringList paths; // window mode: files and folders to queue, in order
};

StartRequest parseStartArguments(const QStringList &arguments);

} // namespace tovana
