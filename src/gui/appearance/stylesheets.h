#pragma once

namespace tovana {

// Application style sheets, plain ASCII (applied as Latin-1).
extern const char lightStyleSheet[];
extern const char darkStyleSheet[];

} // namespace tovana
