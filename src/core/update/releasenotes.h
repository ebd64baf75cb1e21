#pragma once

#include <QString>

namespace tovana {

// Longest part of the notes the offer shows, and the longest one-line summary above it.
inline constexpr qsizetype notesExcerptLength = 2000;
inline constexpr qsizetype notesSummaryLength = 200;

// How the offer box shows the release notes. Short notes are the summary themselves and have no
// details; longer ones are summed up by their first line (cut to notesSummaryLength) above a
// scrollable text holding their first notesExcerptLength characters. Cut texts end with "…".
struct NotesView {
    QString summary;
    QString details;
};

NotesView notesView(const QString &notes);

} // namespace tovana
