/*
 * Works out the window's first size and whether queue and settings stand side by side or stacked.
 */
#include "gui/window/windowsize.h"

#include <algorithm>

namespace tovana {

QSize fittedWindowSize(const QSize &preferred, const QSize &available)
{
    const QSize room = available - windowFrameAllowance;
    // A free area of 1024x700 leaves 1000x652; the floor of 1 keeps a tiny area from giving a
    // negative size.
    return {std::max(1, std::min(preferred.width(), room.width())),
            std::max(1, std::min(preferred.height(), room.height()))};
}

Qt::Orientation queueSettingsOrientation(int windowHeight)
{
    return windowHeight < stackedWindowHeight ? Qt::Horizontal : Qt::Vertical;
}

} // namespace tovana
