#pragma once

#include <QString>
#include <QStringList>

// Words for a POSIX shell: each one reaches the program exactly as given.
namespace tovana {

// The word unchanged when it holds only characters no shell treats specially, otherwise in single
// quotes (a single quote inside becomes '\''). An empty word is ''.
QString shellQuote(const QString &word);

// The words quoted and joined by spaces.
QString shellWords(const QStringList &words);

} // namespace tovana
