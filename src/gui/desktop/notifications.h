#pragma once

#include <QString>
#include <optional>

namespace tovana {

struct BatchSummary;

// What the desktop is told when a batch ends: its heading and one line below.
struct BatchNotice {
    QString summary;
    QString body;
};

// Nothing for a cancelled batch: the user ended it.
std::optional<BatchNotice> batchEndNotice(const BatchSummary &summary);

// A desktop notification through the freedesktop Notifications service of the session bus,
// asked without waiting; when no service answers nothing else happens. Nothing on Windows.
void showDesktopNotification(const BatchNotice &notice);

} // namespace tovana
