#pragma once

namespace tovana {

// Hands the pages of freed memory back to the system (glibc keeps them otherwise, so a window
// that held 100,000 rows stays that large after they go, and every process it starts after
// costs more to fork). Takes a few milliseconds on a large heap: call it after a large release,
// on a turn of its own. Does nothing where the allocator has no such call.
void returnFreedMemory();

} // namespace tovana
