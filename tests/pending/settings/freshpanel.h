#pragma once

#include "settings/ffmpegargs.h"

namespace tovana::test {

// The values a freshly built settings panel holds, as the command line reads them.
inline PanelValues freshPanel()
{
    PanelValues p;
    p.resolutionText = QStringLiteral("원본 유지");
    p.fpsText = QStringLiteral("원본 유지");
    p.modeQuality = true;
    p.vbitrate = QStringLiteral("8000");
    p.acodec = 1;
    p.abitrateIndex = 5;
    p.abitrateText = QStringLiteral("192 kbps");
    p.asamplerateText = QStringLiteral("원본 유지");
    p.subBurn = true;
    p.subFont = QStringLiteral("맑은 고딕");
    p.subSize = QStringLiteral("28");
    p.subOutline = true;
    p.subAlign = QStringLiteral("2");
    p.subMarginV = QStringLiteral("36");
    p.subMarginL = QStringLiteral("0");
    p.subMarginR = QStringLiteral("0");
    return p;
}

} // namespace tovana::test
