#pragma once

#include "core/settings/conversionsettings.h"

#include <QDialog>

namespace tovana {

class SettingsPanel;

// The settings of single files: the panel's tabs in a dialog, for the rows the user chose.
class FileSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // `machine` is the window's panel, whose machine state (hardware encoders, OpenCL) this one
    // shows as well; `fileNames` are the files the settings are for.
    FileSettingsDialog(const ConversionSettings &settings, const QStringList &fileNames,
                       const SettingsPanel &machine, QWidget *parent = nullptr);

    ConversionSettings settings() const;
    SettingsPanel *panel() const { return tabs; }

private:
    SettingsPanel *tabs = nullptr;
};

} // namespace tovana
