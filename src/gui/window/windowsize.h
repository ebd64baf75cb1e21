#pragma once

#include <QSize>

namespace tovana {

// The window's first size: `preferred` where the screen's free area (without panels) allows, else
// as much of it as leaves room for the window frame.
QSize fittedWindowSize(const QSize &preferred, const QSize &available);

// The size asked for: on a 1920x1080 screen eight queue rows and the whole first settings tab.
inline constexpr QSize preferredWindowSize(1160, 880);

// Room left around the window for its frame and title bar.
inline constexpr QSize windowFrameAllowance(24, 48);

} // namespace tovana
