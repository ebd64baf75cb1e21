#pragma once

#include "core/media/mediainfo.h"
#include "core/queue/queueitem.h"

#include <QList>
#include <QString>
#include <QStringList>

// The per-file subtitle choice: what the list offers and what a pick writes on the row.
namespace tovana {

// "자막 입히지 않음", then "내장 #n · label" per stream, then "외부 자막 (name)" when there is a
// file.
QStringList subtitleChoiceTexts(const QList<SubtitleStream> &streams, const QString &externalPath);

struct SubtitleChoice {
    enum Kind { Invalid, None, Embedded, External };
    Kind kind = Invalid;
    int streamIndex = -1; // Embedded: the stream's position among the subtitle streams
    QString language;     // Embedded: the stream's language code ("kor", "und")
};

// The choice behind a text the list returned (first exact match); Invalid for an unknown text.
SubtitleChoice subtitleChoiceFor(const QString &text, const QList<SubtitleStream> &streams,
                                 const QString &externalPath);

// The file's subtitle after a pick. Choosing none keeps the side-car path, so it is offered again;
// choosing the side-car while burning was off keeps the row's look of "off".
SubtitleState withSubtitleChoice(SubtitleState state, const SubtitleChoice &choice);

} // namespace tovana
