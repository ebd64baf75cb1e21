#include "core/engine/encodeslots.h"

#include <algorithm>

namespace tovana {

namespace {

// Beyond this many at once, each ffmpeg's start-up and memory outweigh what the cores gain.
constexpr int mostFilesAtOnce = 16;
constexpr int copiesAtOnce = 4;

// Threads one encode of several side by side puts to good use, by picture size. Frame threads
// cost lookahead and a pipeline that a short clip never fills, so below 4K more files with few
// threads each beat fewer files with many (bench_jobs' short clips).
struct PictureThreads {
    int pixels; // from this size up
    int threads;
};
constexpr PictureThreads pictureThreads[] = {
    {3840 * 2160 * 9 / 10, 0}, // 4K: every core
    {1920 * 1080 * 9 / 10, 2},
    {0, 1},
};
// A picture not probed yet counts as Full HD, the common case.
constexpr int unknownPixels = 1920 * 1080;

// Sessions a hardware encoder opens at once (NVENC's limit on consumer cards; QuickSync and AMF
// have none, but their engines are shared and gain little past two).
struct HardwareSessions {
    const char *suffix;
    int sessions;
};
constexpr HardwareSessions hardwareSessions[] = {{"_nvenc", 3}, {"_qsv", 2}, {"_amf", 2}};

} // namespace

EncodeSlots autoSlots(const SlotsInput &input)
{
    const int cores = std::max(input.cores, 1);
    const int files = std::clamp(input.files, 1, mostFilesAtOnce);
    const QString &encoder = input.videoEncoder;
    if (encoder.isEmpty())
        return {std::min(files, cores), 0}; // sound alone: one core each
    if (encoder == QLatin1String("copy"))
        return {std::min(files, copiesAtOnce), 0};
    for (const HardwareSessions &hardware : hardwareSessions) {
        if (encoder.endsWith(QLatin1String(hardware.suffix)))
            return {std::min(files, hardware.sessions), 0};
    }
    const int pixels = input.pixels > 0 ? input.pixels : unknownPixels;
    const auto size =
        std::find_if(std::begin(pictureThreads), std::end(pictureThreads),
                     [pixels](const PictureThreads &p) { return pixels >= p.pixels; });
    const int wanted = size->threads > 0 ? size->threads : cores;
    const int atOnce = std::clamp(cores / wanted, 1, files);
    // One file alone takes every core, as ffmpeg gives it; several share them out.
    return {atOnce, atOnce == 1 ? 0 : std::max(1, cores / atOnce)};
}

EncodeSlots encodeSlots(const ConversionSettings &settings, const SlotsInput &input)
{
    if (settings.concurrent == Concurrency::Auto)
        return autoSlots(input);
    return {concurrentFiles(settings), 0};
}

} // namespace tovana
