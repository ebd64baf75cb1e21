#pragma once

#include "core/settings/conversionsettings.h"

// How many files a batch encodes at once, and with how many threads each.
namespace tovana {

struct EncodeSlots {
    int files = 1;
    int threadsEach = 0; // 0: ffmpeg's own choice (every core)
    bool operator==(const EncodeSlots &other) const
    {
        return files == other.files && threadsEach == other.threadsEach;
    }
};

// What "자동" looks at.
struct SlotsInput {
    int cores = 1;
    int files = 1;        // files the batch encodes
    QString videoEncoder; // the encoder's ffmpeg name; "copy", or empty for sound alone
    int pixels = 0;       // the largest picture the batch writes; 0 when not known yet
};

// "자동": as many encodes as keep every core busy without their threads fighting. A picture
// splits among only so many threads usefully (fewer the smaller it is), so small pictures run
// many files with few threads each and 4K runs one file on every core; hardware encoders run no
// more than their sessions allow, stream copies only what the disk takes.
EncodeSlots autoSlots(const SlotsInput &input);

// The choice of "동시 인코딩" (a fixed number leaves the threads to ffmpeg) or, for "자동",
// autoSlots.
EncodeSlots encodeSlots(const ConversionSettings &settings, const SlotsInput &input);

} // namespace tovana
