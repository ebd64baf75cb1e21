#pragma once

#include <QString>
#include <QStringList>

namespace tovana {

// What the process was asked to do, from its argument list (element 0 is the program path).
struct StartRequest {
    enum class Mode { Window, ExportIcon, Help, Version, Error };
    Mode mode = Mode::Window;
    QString iconPath;  // ExportIcon: where to write the ICO file
    QStringList paths; // Window: files and folders to queue, in order
    QString error;     // Error: one line for the terminal
};

// Qt's own options (-platform, -style, ...) are let through for the application object to take.
// "--" ends the options: what follows is a path even when it starts with '-'.
StartRequest parseStartArguments(const QStringList &arguments);

QString helpText();
QString versionText();

} // namespace tovana
