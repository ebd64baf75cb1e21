#pragma once

#include "core/settings/conversionsettings.h"

namespace tovana {

// `settings` with what a built-in preset stands for. Every video preset sets the same options
// (container, codecs, quality, frame rate, size, extraction), so
// choosing one undoes what an earlier preset set; "사용자 지정" and numbers outside the list set
// nothing. Only the user's own pick of an item does this: a stored snapshot that holds the
// preset's number brings its own values for the rest.
ConversionSettings withBuiltInPreset(ConversionSettings settings, Preset preset);

} // namespace tovana
