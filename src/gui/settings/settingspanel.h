#pragma once

#include "core/engine/subtitlepreview.h"
#include "core/settings/conversionsettings.h"
#include "core/settings/settingfields.h"

#include <QHash>
#include <QList>
#include <QTabWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tovana {

// The six tabs of conversion options. The panel is the only reader and writer of its controls:
// everything else works with the ConversionSettings value it shows. It never shows a choice an
// output refuses (compatibleSettings), and a control that plays no part with the current
// settings is disabled with the reason as its tool tip (panelState).
class SettingsPanel : public QTabWidget {
    Q_OBJECT

public:
    // FirstNow builds the first page and leaves the others to buildOtherPages() (or the first
    // switch of page), so a window's first picture waits only for what it shows. Until then the
    // value of the other pages' settings is held, so reading and setting work all along.
    enum class Pages { All, FirstNow };
    explicit SettingsPanel(QWidget *parent = nullptr, Pages pages = Pages::All);
    void buildOtherPages();
    bool allPagesBuilt() const { return builtPages == pageWidgets.size(); }
    // As tall as the panel may be, whichever pages are built: the split gives the queue the rest.
    QSize sizeHint() const override;

    ConversionSettings settings() const;
    // Shows `settings` as compatibleSettings fits them; settingsChanged comes once if the value
    // changed.
    void setSettings(const ConversionSettings &settings);

    // The user-preset row of the first tab (userpresets.cpp): the chooser is refilled from the
    // store; the buttons load, save and delete.
    QComboBox *userPresetChooser() const { return userPresetCombo; }
    void refreshUserPresets();
    void loadUserPreset();
    void saveUserPreset();
    void deleteUserPreset();

    // What the machine offers. Enabled state of each item of the hardware encoder choice (the
    // current item stays); whether OpenCL tone mapping works, or why not.
    void setEncoderItemsEnabled(const QList<bool> &enabled);
    void setOpenClAvailable(bool works, const QString &reason);
    // The same machine state as `other` shows (a second panel for one file's settings).
    void copyMachineState(const SettingsPanel &other);

    // For the settings of single files: what only a whole batch decides is disabled.
    void setForSingleFiles();

    // Ticks "디인터레이스" for a source stored interlaced, once: not again after the user has
    // turned it off. True when it was ticked now.
    bool offerDeinterlace();

    // Where the position dialog takes its picture from when it opens; none: the drawn caption.
    using FrameSource = std::function<std::optional<SubtitleFrameSource>()>;
    void setFrameSource(FrameSource source) { pictureSource = std::move(source); }
    const FrameSource &frameSource() const { return pictureSource; }

signals:
    void settingsChanged();

private:
    struct Page {
        const char *title;
        void (SettingsPanel::*build)(QWidget *page);
    };
    static const QList<Page> &pageList();
    // Builds pages [from, to) and shows the value on their controls.
    void buildPages(int from, int to);
    void buildQuickTab(QWidget *page);
    void buildVideoTab(QWidget *page);
    void buildAudioTab(QWidget *page);
    void buildTrimTab(QWidget *page);
    void buildSubtitleTab(QWidget *page);
    void buildFilterTab(QWidget *page);
    void userChanged();
    void showValue(const ConversionSettings &settings);
    void refreshStates();
    // "(수정됨)" after the chosen built-in preset's and the loaded user preset's name.
    void markEditedPresets();
    void showCustomFields();
    void refreshPlacementSummary();
    void refreshColourButton();
    void openPlacementDialog();
    void chooseColour();
    void browseSubtitleFile();
    void applyBuiltInPreset(int item);
    void resizeToggled(bool on);
    void remember(QWidget *control, const QString &name);
    // The control of the setting `key`, made as its field says and bound to it: settings(),
    // showValue() and the change signals go through every bound control. Made in `parent`, the
    // widget it is placed in, when given.
    QWidget *make(const char *key, QWidget *parent = nullptr);
    template <typename T> T *make(const char *key, QWidget *parent = nullptr)
    {
        return static_cast<T *>(make(key, parent));
    }
    // make() on a row of its own: under the field's label, or alone for a box or button, which
    // names itself.
    QWidget *makeRow(QFormLayout *form, const char *key);
    template <typename T> T *makeRow(QFormLayout *form, const char *key)
    {
        return static_cast<T *>(makeRow(form, key));
    }
    // The settings of `tab` that no line of its page placed, each on a row of its own after the
    // others, so a new option of the table needs no line here.
    void placeOtherFields(SettingsTab tab, QFormLayout *form);

    QList<QWidget *> pageWidgets; // inside each tab's scroll area
    int builtPages = 0;           // the first ones

    QComboBox *userPresetCombo = nullptr; // each item holds its preset's name as data
    QString userPresetName;               // loaded or saved last
    std::optional<ConversionSettings> userPresetValue;

    QComboBox *preset = nullptr;
    QLabel *containerNote = nullptr;
    QComboBox *concurrent = nullptr;
    QComboBox *encoder = nullptr;
    QComboBox *resolution = nullptr;
    QLineEdit *resW = nullptr;
    QLabel *times = nullptr;
    QLineEdit *resH = nullptr;
    QComboBox *fps = nullptr;
    QLineEdit *fpsEdit = nullptr;
    QLabel *fpsUnit = nullptr;
    QCheckBox *cfr = nullptr;
    QCheckBox *opencl = nullptr;
    QSlider *crf = nullptr;
    QLabel *crfValue = nullptr;

    QLabel *trimNote = nullptr;

    QLineEdit *subPath = nullptr;
    QComboBox *subFont = nullptr;
    QPushButton *subColorButton = nullptr;
    QPushButton *placementButton = nullptr;
    QLabel *placementSummary = nullptr;

    QCheckBox *fltResize = nullptr;
    QCheckBox *fltDeinterlace = nullptr;
    QWidget *colorSliders = nullptr;

    // The settings shown last, with what the dialogs changed since: they hold what no control
    // of its own shows (placement, colour, the font as the settings name it).
    ConversionSettings held;
    FrameSource pictureSource;
    QHash<QString, QWidget *> bound;

    // The size "리사이즈" brings back when it is ticked again.
    Resolution lastSize = Resolution::R720;
    bool showing = false; // the controls are being set from a value
    bool deinterlaceOffered = false;
    bool deinterlaceDeclined = false;
    bool singleFiles = false;

    // Controls by the names panelState uses, with their tool tips for when they are enabled.
    QHash<QString, QWidget *> controls;
    QHash<QWidget *, QString> toolTips;
    QList<bool> hardwareItems;
    bool openClWorks = false;
    QString openClReason = QStringLiteral("OpenCL 장치를 확인하는 중입니다.");
};

} // namespace tovana
