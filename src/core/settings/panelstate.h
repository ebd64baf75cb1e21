#pragma once

#include "core/settings/conversionsettings.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Which controls of the settings panel take part in a conversion with these settings, and which
// items of its choice lists an output can take. A control that plays no part is disabled with the
// reason as its tool tip, so nothing looks active and does nothing.
namespace tovana {

struct ControlState {
    bool enabled = true;
    QString reason;          // why it is disabled
    QStringList itemReasons; // choice lists: why each item is refused, empty where it is taken
};

// By the name of each control whose state depends on the settings (the settings' keys, and
// "subColor" and "subPlacement" for the colour and position buttons). The hardware encoders and
// OpenCL, which depend on the machine, are the panel's to add.
QHash<QString, ControlState> panelState(const ConversionSettings &settings);

} // namespace tovana
