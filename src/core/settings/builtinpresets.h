#pragma once

#include <QVariantMap>

namespace tovana {

// The settings a built-in preset (an item of the `preset` combo box, by index) stands for, as a
// snapshot to apply over the panel. Every video preset sets the same controls, so choosing one
// undoes what an earlier preset set; "사용자 지정" and unknown indexes set nothing.
QVariantMap builtInPresetSettings(int presetIndex);

} // namespace tovana
