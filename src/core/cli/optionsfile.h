#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// tovana-cli --options-file FILE: arguments kept in a file (a service's watch.conf).
namespace tovana {

struct ExpandedArguments {
    QStringList arguments;
    QString error; // empty when every file could be read
};

// Each --options-file FILE (or --options-file=FILE) is replaced by the file's arguments, one line
// each: empty lines and lines starting with # are left out; a line starting with - is an option
// and, after the first blanks, its value ("--preset hq", "-o ~/변환"); any other line is one
// argument, blanks and all. A leading "~/" is the home folder. Files are not read inside files.
ExpandedArguments
expandOptionsFiles(const QStringList &arguments, const QString &home,
                   const std::function<std::optional<QString>(const QString &)> &read);

// The arguments of one file's text.
QStringList optionsFileArguments(const QString &text, const QString &home);

} // namespace tovana
