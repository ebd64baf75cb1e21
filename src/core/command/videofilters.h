#pragma once

#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QString>
#include <QStringList>

// The pieces of the video filter graph, each one filter text (or a short chain) ready for "-vf".
namespace tovana {

// Resizing to the size the user asks for, with square pixels at the end (a source with
// non-square pixels is shown at its real shape first). Sides come out even. With one side given
// the other follows the picture's shape; with both, `aspect` says how the shape is kept.
QString scaleFilter(const RequestedSize &size, AspectMode aspect, ResizeFilter resize);

// Drops the last row or column of an odd-sized picture, for encoders that take even sizes only;
// the pixel shape is kept.
QString evenSizeFilter();

QString cropFilter(const CropArea &area);

// The user's turn or flip; empty for a choice outside the list.
QString rotateFilter(RotateMode mode);

// Only frames stored interlaced are processed; the frame rate stays.
QString deinterlaceFilter();

// Brightness, contrast and saturation from the sliders (percent either way); empty when all
// three are at 0.
QString colorFilter(int brightness, int contrast, int saturation);

// HDR (PQ or HLG) to SDR BT.709, 8-bit 4:2:0; through an OpenCL device when `openCl`.
QString toneMapFilter(bool openCl);
// What the OpenCL chain needs before the input.
QStringList openClDeviceArgs();

} // namespace tovana
