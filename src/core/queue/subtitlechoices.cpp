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
    const int chosen = subtitleChoiceTexts(streams, externalPath).indexOf(text);
    SubtitleChoice choice;
    if (chosen < 0)
        return choice;
    if (chosen == 0) {
        choice.kind = SubtitleChoice::None;
        choice.cellText = QStringLiteral("끔");
    } else if (chosen <= streams.size()) {
        const SubtitleStream &s = streams[chosen - 1];
        choice.kind = SubtitleChoice::Embedded;
        choice.streamIndex = s.index;
        // The label starts with the language code (or "und").
        choice.cellText = QStringLiteral("내장:") + s.label.section(QLatin1Char(' '), 0, 0);
    } else {
        choice.kind = SubtitleChoice::External;
        choice.cellText = QFileInfo(externalPath).suffix().toUpper() + QStringLiteral(" (입힘)");
    }
    return choice;
}

SubtitleState withSubtitleChoice(SubtitleState state, const SubtitleChoice &choice)
{
    if (choice.kind == SubtitleChoice::Invalid)
        return state;
    state.track.reset();
    state.off = choice.kind == SubtitleChoice::None;
    state.text = choice.cellText;
    if (choice.kind == SubtitleChoice::None)
        state.tone = Tone::Muted;
    else if (choice.kind == SubtitleChoice::Embedded) {
        state.track = choice.streamIndex;
        state.tone = Tone::Good;
    }
    return state;
}

} // namespace tovana
