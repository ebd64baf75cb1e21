/*
 * Makes the widget for a setting and reads, writes and watches its value without the caller
 * knowing the widget's class. newControl chooses by the field's kind; the other three functions
 * find the class again with qobject_cast, so a new kind of control needs a branch in each of them.
 */
#include "gui/settings/fieldcontrols.h"

#include "core/settings/settingfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

namespace tovana {

QWidget *newControl(const SettingField &f, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (f.control) {
    case ControlKind::ChoiceBox: {
        auto *box = new QComboBox(parent);
        box->addItems(f.items);
        w = box;
        break;
    }
    case ControlKind::TextBox:
        w = new QLineEdit(parent);
        // It shares a row, or its row's label names another: a screen reader says this.
        w->setAccessibleName(f.label);
        break;
    case ControlKind::CheckBox:
        w = new QCheckBox(f.label, parent);
        break;
    case ControlKind::RadioButton:
        w = new QRadioButton(f.label, parent);
        break;
    case ControlKind::Slider: {
        auto *slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(f.minimum, f.maximum);
        slider->setAccessibleName(f.label); // its row's label names the row, not the slider
        w = slider;
        break;
    }
    case ControlKind::Own:
        // The negated string is false, so a debug build stops here; a release build returns
        // nullptr, which the caller must expect.
        Q_ASSERT(!"the panel makes this control itself");
        return nullptr;
    }
    // The key as object name lets other code find the control with findChild, as is done for
    // "encoder".
    w->setObjectName(QLatin1String(f.key));
    return w;
}

// Check boxes and radio buttons share the QAbstractButton branch. A null or unknown widget gives
// an invalid QVariant, and a choice box with nothing chosen gives -1.
QVariant controlValue(const QWidget *w)
{
    if (const auto *box = qobject_cast<const QComboBox *>(w))
        return box->currentIndex();
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->isChecked();
    if (const auto *slider = qobject_cast<const QSlider *>(w))
        return slider->value();
    return {};
}

// Radio buttons are tested before QAbstractButton, their base class, which would otherwise take
// them and try to uncheck them. A value of false therefore leaves a radio button as it is.
void showControlValue(QWidget *w, const QVariant &value)
{
    if (auto *box = qobject_cast<QComboBox *>(w))
        box->setCurrentIndex(value.toInt());
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value.toString());
    else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        // Checking a partner is what unchecks a radio button.
        if (value.toBool())
            radio->setChecked(true);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setChecked(value.toBool());
    else if (auto *slider = qobject_cast<QSlider *>(w))
        slider->setValue(value.toInt());
}

// These signals also fire for changes made by code, so showControlValue calls `changed` too when
// it alters the value. Setting the value already shown does not.
void onControlChange(QWidget *w, QObject *context, const std::function<void()> &changed)
{
    if (auto *box = qobject_cast<QComboBox *>(w))
        QObject::connect(box, &QComboBox::currentIndexChanged, context, changed);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        QObject::connect(edit, &QLineEdit::textChanged, context, changed);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        QObject::connect(button, &QAbstractButton::toggled, context, changed);
    else if (auto *slider = qobject_cast<QSlider *>(w))
        QObject::connect(slider, &QSlider::valueChanged, context, changed);
}

} // namespace tovana
