/*
 * Holds the expected effect of the built-in presets as maps of stored values and checks settings
 * against them. presetMismatches takes the values before and after a pick together with a case's
 * sets, and reports the keys that differ from what these two lead to expect.
 */
#include "support/core/presetcases.h"

namespace tovana::test {

namespace {

// The keys the video presets share, written in full so that earlier choices such as modeBitrate or
// fps are expected to be reset.
QVariantMap video(int container, int vcodec, int crf, int acodec, int abitrate)
{
    return {{"container", container}, {"vcodec", vcodec},     {"modeQuality", true},
            {"modeBitrate", false},   {"crf", crf},           {"fps", 0},
            {"acodec", acodec},       {"abitrate", abitrate}, {"exAV", true},
            {"exVideoOnly", false},   {"exAudioOnly", false}, {"resolution", 0},
            {"fltResize", false}};
}

} // namespace

QVariantMap userChoicesBeforePreset(const char *extraction)
{
    // encoder, trimSeg, trimStart, keyint and subBurn are in no case's sets, so they show whether
    // a preset leaves other settings alone.
    return {{"container", 1}, {"vcodec", 4},     {"modeBitrate", true}, {"crf", 40},
            {"fps", 3},       {"acodec", 9},     {"abitrate", 1},       {extraction, true},
            {"encoder", 1},   {"resolution", 4}, {"trimSeg", true},     {"trimStart", "5"},
            {"keyint", "60"}, {"subBurn", false}};
}

QList<PresetCase> presetCases()
{
    // Starts from the shared keys; the insert replaces those it names, such as fps 0 by 6, and
    // adds fpsEdit, resW and resH.
    QVariantMap gif = video(4, 0, 23, 1, 5);
    // 480 lines high, the width following the picture's shape.
    gif.insert({{"fps", 6},
                {"fpsEdit", "15"},
                {"exAV", false},
                {"exVideoOnly", true},
                {"resolution", 6},
                {"resW", ""},
                {"resH", "480"},
                {"fltResize", true}});
    return {
        {"MP4 H.264 high quality", 0, video(0, 0, 18, 1, 6)},
        {"MP4 H.264 normal", 1, video(0, 0, 23, 1, 5)},
        {"MP4 H.265 efficient", 2, video(0, 1, 26, 1, 5)},
        {"WebM VP9", 3, video(2, 2, 32, 2, 3)},
        {"GIF", 4, gif},
        {"audio only MP3",
         5,
         {{"exAudioOnly", true},
          {"exAV", false},
          {"exVideoOnly", false},
          {"acodec", 3},
          {"abitrate", 5}}},
        {"custom", 6, {}},
    };
}

QStringList presetMismatches(const QVariantMap &before, const QVariantMap &after,
                             const QVariantMap &sets)
{
    QStringList wrong;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // With crf 40 before and 18 in sets, a crf still at 40 gives "crf: 40, expected 18"; if
        // sets had no crf, 40 would be right.
        const QVariant want =
            sets.contains(it.key()) ? sets.value(it.key()) : before.value(it.key());
        if (it.value() != want)
            wrong << QStringLiteral("%1: %2, expected %3")
                         .arg(it.key(), it.value().toString(), want.toString());
    }
    return wrong;
}

} // namespace tovana::test
