#pragma once

#include "core/settings/snapshot.h"
#include "gui/settings/settingspanel.h"
#include "support/core/sandbox.h"

#include <memory>

namespace tovana::test {

// For a panel test's class: a settings panel made afresh over cleared settings before each test
// function (makePanel in init, dropPanel in cleanup), and its controls by key.
class PanelFixture {
protected:
    void makePanel()
    {
        clearSettings();
        panel = std::make_unique<SettingsPanel>();
    }
    void dropPanel() { panel.reset(); }
    template <typename T> T *control(const char *key) const
    {
        return panel->findChild<T *>(QLatin1String(key));
    }
    // As a stored snapshot is applied over what the panel shows.
    void apply(const QVariantMap &snapshot)
    {
        panel->setSettings(applySnapshot(panel->settings(), snapshot));
    }

    std::unique_ptr<SettingsPanel> panel;
};

} // namespace tovana::test
