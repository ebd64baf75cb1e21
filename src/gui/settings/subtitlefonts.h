#pragma once

#include <QStringList>

namespace tovana {

// The installed font families that cover Korean, from the font database, `first` at the top
// (added when it is not installed, so the list always shows what the subtitle will use).
QStringList koreanFontFamilies(const QString &first);

} // namespace tovana
