#pragma once

#include "core/settings/conversionsettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Every conversion setting once: its key (the stored snapshot's key, the panel control's object
// name and the key panelState answers under), how it is stored, which control shows it, where
// and under which label. The snapshot, the panel and equality of settings all read this list, so
// a new option is one entry here and its member in ConversionSettings.
namespace tovana {

// How a snapshot holds the value (and what a value given by hand must be).
enum class StoredForm {
    Item,    // a choice list's item index
    Text,    // as typed
    Number,  // a whole number stored as text
    Check,   // true or false
    Radio,   // true for the chosen button of a group
    Range,   // a whole number within minimum .. maximum
    Colour,  // "#RRGGBB"
    Derived, // follows from other settings: stored for readers, ignored when applied
};

// Which control the panel makes for it. Own: the panel shows it its own way (a dialog, the font
// list, a box standing for another setting) or not at all.
enum class ControlKind { ChoiceBox, TextBox, CheckBox, RadioButton, Slider, Own };

enum class SettingsTab { Quick, Video, Audio, Trim, Subtitle, Filter };

struct SettingField {
    const char *key;
    StoredForm form;
    ControlKind control;
    SettingsTab tab;
    QString label;     // a box's or button's own text, else what names the field
    QStringList items; // a choice list's labels
    int minimum = 0;   // Item: 0 .. items - 1; Range: its bounds
    int maximum = 0;
    // The value as its control holds it (item index, text, checked state, slider position) and
    // the settings with a control's value taken in.
    std::function<QVariant(const ConversionSettings &)> shown;
    std::function<void(ConversionSettings &, const QVariant &)> take;
    // The stored form, where it differs from the control's (else `shown` and `take`).
    std::function<QVariant(const ConversionSettings &)> stored;
    std::function<void(ConversionSettings &, const QVariant &)> restore;
    // Whether two settings hold the same member value (Derived: always).
    std::function<bool(const ConversionSettings &, const ConversionSettings &)> same;

    QVariant defaultValue() const { return shown(ConversionSettings()); }
};

// In the order the panel's controls take them; within a radio group the later checked button
// wins, as with the buttons themselves.
const QList<SettingField> &settingFields();

// nullptr for a key that names no setting.
const SettingField *settingField(const QString &key);

} // namespace tovana
