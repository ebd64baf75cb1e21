#pragma once

#include "core/settings/conversionsettings.h"

#include <QList>
#include <QTabWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tovana {

// The six tabs of conversion options. The panel is the only reader and writer of its controls:
// everything else works with the ConversionSettings value it shows.
class SettingsPanel : public QTabWidget {
    Q_OBJECT

public:
    explicit SettingsPanel(QWidget *parent = nullptr);

    ConversionSettings settings() const;
    void setSettings(const ConversionSettings &settings);

    // The user-preset row of the first tab (userpresets.cpp): the chooser is refilled from the
    // store; the buttons load, save and delete.
    QComboBox *userPresetChooser() const { return userPresetCombo; }
    void refreshUserPresets();
    void loadUserPreset();
    void saveUserPreset();
    void deleteUserPreset();

    // Enabled state of each item of the hardware encoder choice; the current item stays.
    void setEncoderItemsEnabled(const QList<bool> &enabled);

signals:
    void settingsChanged();

private:
    QWidget *buildQuickTab();
    QWidget *buildVideoTab();
    QWidget *buildAudioTab();
    QWidget *buildTrimTab();
    QWidget *buildSubtitleTab();
    QWidget *buildFilterTab();
    void connectChanges();
    void showCustomFields();
    void refreshPlacementSummary();
    void openPlacementDialog();
    void browseSubtitleFile();
    void applyBuiltInPreset(int item);

    QComboBox *userPresetCombo = nullptr;

    QComboBox *preset = nullptr;
    QComboBox *container = nullptr;
    QComboBox *concurrent = nullptr;
    QComboBox *vcodec = nullptr;
    QComboBox *encoder = nullptr;
    QComboBox *resolution = nullptr;
    QLineEdit *resW = nullptr;
    QLabel *times = nullptr;
    QLineEdit *resH = nullptr;
    QComboBox *fps = nullptr;
    QLineEdit *fpsEdit = nullptr;
    QLabel *fpsUnit = nullptr;
    QCheckBox *cfr = nullptr;
    QComboBox *threads = nullptr;
    QComboBox *resizeFilter = nullptr;
    QComboBox *aspectMode = nullptr;
    QLineEdit *keyint = nullptr;
    QCheckBox *tonemap = nullptr;
    QCheckBox *opencl = nullptr;
    QRadioButton *modeQuality = nullptr;
    QRadioButton *modeBitrate = nullptr;
    QSlider *crf = nullptr;
    QLabel *crfValue = nullptr;
    QLineEdit *vbitrate = nullptr;

    QComboBox *acodec = nullptr;
    QComboBox *arateMode = nullptr;
    QComboBox *abitrate = nullptr;
    QComboBox *achannels = nullptr;
    QComboBox *asamplerate = nullptr;

    QRadioButton *trimWhole = nullptr;
    QRadioButton *trimSeg = nullptr;
    QLineEdit *trimStart = nullptr;
    QLineEdit *trimEnd = nullptr;
    QRadioButton *exAV = nullptr;
    QRadioButton *exVideoOnly = nullptr;
    QRadioButton *exAudioOnly = nullptr;

    QComboBox *subEmbed = nullptr;
    QCheckBox *subBurn = nullptr;
    QLineEdit *subPath = nullptr;
    QComboBox *subFont = nullptr;
    QComboBox *subSize = nullptr;
    QCheckBox *subOutline = nullptr;
    QLabel *placementSummary = nullptr;
    // Placement values: set by the position dialog, carried by the settings, never shown as text.
    int subAlign = 2;
    int subMarginV = 36;
    int subMarginL = 0;
    int subMarginR = 0;

    QCheckBox *fltCrop = nullptr;
    QCheckBox *fltResize = nullptr;
    QCheckBox *fltRotate = nullptr;
    QCheckBox *fltDeinterlace = nullptr;
    QCheckBox *fltColor = nullptr;
};

} // namespace tovana
