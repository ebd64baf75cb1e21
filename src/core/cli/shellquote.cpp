/*
 * Quotes words for a POSIX shell, leaving plain ones as they are so that printed commands stay
 * readable.
 */
#include "core/cli/shellquote.h"

#include <algorithm>

namespace tovana {

namespace {

bool plainShellChar(QChar c)
{
    // ASCII only: a shell may read other bytes by its locale.
    if (c.unicode() >= 0x80)
        return false;
    // Past the ASCII check, isLetterOrNumber can match only A-Z, a-z and 0-9.
    return c.isLetterOrNumber() || QStringView(u"_-+=%@,./:").contains(c);
}

} // namespace

QString shellQuote(const QString &word)
{
    // all_of is true for an empty word, which unquoted would vanish from the command line.
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), plainShellChar))
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellWords(const QStringList &words)
{
    QStringList quoted;
    quoted.reserve(words.size());
    for (const QString &word : words)
        quoted << shellQuote(word);
    return quoted.join(QLatin1Char(' '));
}

} // namespace tovana
