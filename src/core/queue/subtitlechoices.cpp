/*
 * Builds the subtitle texts of one file and turns a picked text back into a change of its row. The
 * row position ties the two halves together: subtitleChoiceFor rebuilds the same list to find the
 * pick, so it needs the streams and external path the list was made from. withSubtitleChoice then
 * applies the result to a copy of the state.
 */
#include "core/queue/subtitlechoices.h"

#include <QFileInfo>

namespace tovana {

QStringList subtitleChoiceTexts(const QList<SubtitleStream> &streams, const QString &externalPath)
{
    QStringList texts{QStringLiteral("자막 입히지 않음")};
    for (const SubtitleStream &s : streams)
        texts << QStringLiteral("내장 #%1 · %2").arg(s.index + 1).arg(s.label);
    if (!externalPath.isEmpty())
        texts << QStringLiteral("외부 자막 (%1)").arg(QFileInfo(externalPath).fileName());
    return texts;
}

SubtitleChoice subtitleChoiceFor(const QString &text, const QList<SubtitleStream> &streams,
                                 const QString &externalPath)
{
    // Row 0 is none, rows 1 to n are the streams, and the row after them is the side-car. With two
    // streams, row 2 reads streams[1] and row 3 is external.
    const int chosen = subtitleChoiceTexts(streams, externalPath).indexOf(text);
    SubtitleChoice choice;
    if (chosen < 0)
        return choice;
    if (chosen == 0) {
        choice.kind = SubtitleChoice::None;
    } else if (chosen <= streams.size()) {
        const SubtitleStream &s = streams[chosen - 1];
        choice.kind = SubtitleChoice::Embedded;
        choice.streamIndex = s.index;
        // The label starts with the language code (or "und").
        choice.language = s.label.section(QLatin1Char(' '), 0, 0);
    } else {
        choice.kind = SubtitleChoice::External;
    }
    return choice;
}

SubtitleState withSubtitleChoice(SubtitleState state, const SubtitleChoice &choice)
{
    if (choice.kind == SubtitleChoice::Invalid)
        return state;
    // Read before the fields below are overwritten. Picking the side-car a second time still
    // counts as after off, through the two flags.
    const bool wasOff = state.off || (state.sideCarChosen && state.chosenAfterOff);
    state.track.reset();
    state.language.clear();
    state.off = choice.kind == SubtitleChoice::None;
    state.sideCarChosen = choice.kind == SubtitleChoice::External;
    state.chosenAfterOff = state.sideCarChosen && wasOff;
    if (choice.kind == SubtitleChoice::Embedded) {
        state.track = choice.streamIndex;
        state.language = choice.language;
    }
    return state;
}

} // namespace tovana
