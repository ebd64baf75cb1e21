#pragma once

class QPalette;

namespace tovana {

// Application style sheets, plain ASCII (applied as Latin-1). Widgets that need a look of their
// own carry an object name or a "tone" property the sheets style, never colours of their own, so
// both looks reach them.
extern const char lightStyleSheet[];
extern const char darkStyleSheet[];

// The palette of each look, for what the sheets leave to the style.
QPalette lookPalette(bool dark);

} // namespace tovana
