#pragma once

#include <QSize>
#include <Qt>

namespace tovana {

// The window's first size: `preferred` where the screen's free area (without panels) allows, else
// as much of it as leaves room for the window frame.
QSize fittedWindowSize(const QSize &preferred, const QSize &available);

// The size asked for: on a 1920x1080 screen eight queue rows and the whole first settings tab.
inline constexpr QSize preferredWindowSize(1160, 880);

// Below this height the queue and the settings stand side by side: stacked, the tool bar, the
// bottom bar and the status bar (about 170 pixels), eight queue rows under their header (about
// 270) and the settings' smallest usable height (150) would not fit (a 1366x768 screen at 150 %
// leaves a window of 442).
inline constexpr int stackedWindowHeight = 600;
Qt::Orientation queueSettingsOrientation(int windowHeight);

// Room left around the window for its frame and title bar.
inline constexpr QSize windowFrameAllowance(24, 48);

} // namespace tovana
