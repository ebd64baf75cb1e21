// What ffprobe prints about a file (its JSON, or the error text instead) through everything the
// queue and the row's subtitle list make of it.
#include "check.h"
#include "core/media/mediaprobe.h"
#include "core/queue/subtitlechoices.h"

#include <cmath>

using namespace tovana;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The same bytes stand for both outputs: the error text is only read when the JSON is not.
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    const MediaProbeResult result = mediaProbeResult(false, output, output);
    FUZZ_CHECK(result.ok == result.error.isEmpty());
    const MediaInfo &info = result.info;
    FUZZ_CHECK(std::isfinite(info.duration));
    mediaCodecText(info);
    mediaResolutionText(info);
    mediaLengthText(info);
    FUZZ_CHECK(info.video.rotation % 90 == 0 && info.video.rotation >= 0 &&
               info.video.rotation < 360);
    for (const AudioStreamInfo &audio : info.audio)
        codecDisplayName(audio.codec);

    // The row's subtitle list, and every pick from it.
    const QString external = QStringLiteral("/films/a.srt");
    const QStringList texts = subtitleChoiceTexts(info.subtitles, external);
    FUZZ_CHECK(texts.size() == info.subtitles.size() + 2);
    for (const QString &text : texts) {
        const SubtitleChoice choice = subtitleChoiceFor(text, info.subtitles, external);
        FUZZ_CHECK(choice.kind != SubtitleChoice::Invalid);
        withSubtitleChoice(SubtitleState(), choice);
    }
    return 0;
}
