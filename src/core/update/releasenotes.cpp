#include "core/update/releasenotes.h"

#include <QStringList>

namespace tovana {

namespace {

// Notes this short show in full as the summary.
constexpr int shortNotesLines = 6;

// The first `length` characters, never splitting a surrogate pair, with "…" when cut.
QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

} // namespace

NotesView notesView(const QString &notes)
{
    // Only the beginning is ever looked at, however long the notes are.
    const QString head = notes.left(notesExcerptLength + 1);
    if (head.size() <= notesSummaryLength && head.count(QLatin1Char('\n')) < shortNotesLines)
        return {notes, QString()};
    QString firstLine;
    for (const QString &line : head.split(QLatin1Char('\n'))) {
        firstLine = line.trimmed();
        if (!firstLine.isEmpty())
            break;
    }
    return {cut(firstLine, notesSummaryLength), cut(head, notesExcerptLength)};
}

} // namespace tovana
