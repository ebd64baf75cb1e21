#pragma once

#include <QString>

namespace tovana {

// Compares dot-separated version texts part by part as numbers: negative when `a` is older than
// `b`, 0 when equal, positive when newer. Missing, empty or non-numeric parts count as 0, so
// "1.0.2.0" equals "1.0.2" and "1.0.3-beta" is older than "1.0.2".
int compareVersions(const QString &a, const QString &b);

} // namespace tovana
