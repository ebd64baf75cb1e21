#pragma once

#include <QVariant>

#include <functional>

class QObject;
class QWidget;

// The widget each kind of setting control is, and its value as the field reads and takes it
// (item index, text, checked state, slider position).
namespace tovana {

struct SettingField;

// The control of a setting, as its field says, named by its key; nullptr for ControlKind::Own.
// Made in `parent` where it ends up: a choice box moved there after sets up its list's popup then.
QWidget *newControl(const SettingField &f, QWidget *parent = nullptr);

QVariant controlValue(const QWidget *w);
void showControlValue(QWidget *w, const QVariant &value);

// Calls `changed` whenever the control's value changes, while `context` lives.
void onControlChange(QWidget *w, QObject *context, const std::function<void()> &changed);

} // namespace tovana
