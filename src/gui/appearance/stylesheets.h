#pragma once

#include <QString>

class QPalette;

namespace tovana {

// The application style sheet of the light or the dark look. Widgets that need a look of their
// own carry an object name or a "tone" property the sheet styles, never colours of their own, so
// both looks reach them.
QString lookStyleSheet(bool dark);

// The palette of each look, for what the sheets leave to the style.
QPalette lookPalette(bool dark);

} // namespace tovana
