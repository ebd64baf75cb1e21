#pragma once

#include "core/settings/settingfields.h"

#include <QVariant>

namespace tovana::test {

// A stored value of `field` that differs from its default and that restore() takes as given
// (invalid for a box that follows other settings, and for a radio button chosen by default:
// only checking a partner unchecks it).
QVariant otherStoredValue(const SettingField &field);

} // namespace tovana::test
