// What ffprobe prints about a file (its JSON, or the error text instead) through everything the
// queue and the row's subtitle list make of it; the same bytes as the probe helper's reply.
#include "check.h"
#include "core/media/mediaprobe.h"
#include "core/media/probeframing.h"
#include "core/queue/subtitlechoices.h"

#include <cmath>

using namespace tovana;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The same bytes stand for both outputs: the error text is only read when the JSON is not.
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    // As the probe helper's reply, in two pieces cut where the first byte says.
    ProbeReplyReader reader;
    const qsizetype cut = size > 0 ? qsizetype(data[0] % (size + 1)) : 0;
    ProbeReplyReader::State state = reader.feed(output.left(cut));
    if (state == ProbeReplyReader::State::Waiting)
        state = reader.feed(output.mid(cut));
    if (const std::optional<ProbeReply> reply = reader.take()) {
        FUZZ_CHECK(state == ProbeReplyReader::State::Complete);
        FUZZ_CHECK(reply->json.size() + reply->log.size() < qsizetype(size));
        FUZZ_CHECK(reply->status >= 0 && reply->status <= 255);
    }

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
