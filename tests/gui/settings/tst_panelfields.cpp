/*
 * Takes the keys of the settings table as data rows and looks each field up again by its key
 * inside the test. Fields whose control kind is not Own are worked on the control itself:
 * prerequisites() is applied first, setOther() acts on the widget, and the result is followed
 * through settings(), a snapshot and a second panel. Own fields that have another value to offer
 * go in through setSettings() instead. A new panel is built for each row, after the stored
 * settings are cleared, so no row sees what an earlier one chose.
 */
#include "core/settings/settingfields.h"
#include "core/settings/snapshot.h"
#include "gui/settings/fieldcontrols.h"
#include "gui/settings/settingspanel.h"
#include "support/core/othervalues.h"
#include "support/gui/guitest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <memory>

using namespace tovana;

// Every setting of the table through the panel: its control is on its tab under its key, a
// value other than the default set there comes back from settings() and shows again in a
// second panel; what a dialog sets comes back from setSettings().
class PanelFieldsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsPanel> panel;

    // What a control needs before it plays a part (defaults leave it disabled or its items
    // refused).
    static QVariantMap prerequisites(const QString &key)
    {
        const QVariantMap sized{{"resolution", int(Resolution::R720)}};
        const QVariantMap segment{{"trimSeg", true}};
        const QVariantMap coloured{{"fltColor", true}};
        const QHash<QString, QVariantMap> needs{
            {"arateMode", {{"acodec", int(AudioCodec::Mp3)}}},
            {"opencl", {{"tonemap", true}}},
            {"resizeFilter", sized},
            {"aspectMode", sized},
            {"vbitrate", {{"modeBitrate", true}}},
            {"targetSize", {{"modeTargetSize", true}}},
            {"trimStart", segment},
            {"trimEnd", segment},
            {"rotateMode", {{"fltRotate", true}}},
            {"colorBrightness", coloured},
            {"colorContrast", coloured},
            {"colorSaturation", coloured},
        };
        // A key without an entry gives an empty map, so its row starts from plain default
        // settings.
        return needs.value(key);
    }

    QWidget *controlOf(SettingsPanel *p, const char *key)
    {
        // Searching for all children instead of the first makes a duplicated object name fail like
        // a missing one: both give null.
        const QList<QWidget *> found = p->findChildren<QWidget *>(QLatin1String(key));
        return found.size() == 1 ? found.first() : nullptr;
    }

    // The first item other than the current one that the panel offers.
    static int otherOfferedItem(QComboBox *box)
    {
        // Whether a single item can be chosen is known to the item model, so this relies on the
        // combo box having a QStandardItemModel.
        const auto *model = qobject_cast<QStandardItemModel *>(box->model());
        for (int i = 0; i < box->count(); ++i) {
            if (i != box->currentIndex() && model->item(i)->isEnabled())
                return i;
        }
        return -1;
    }

    // A radio button of the same group as `f` (checking it unchecks `f`).
    static const SettingField *partnerOf(const SettingField &f)
    {
        for (const SettingField &other : settingFields()) {
            if (&other == &f || other.form != StoredForm::Radio)
                continue;
            // Each candidate is tried on fresh default settings. With exAV as `f`, taking trimSeg
            // changes only the trim mode and leaves exAV true, so the search goes on; taking
            // exAudioOnly makes exAV false, which shows they share a group. This works only for an
            // `f` that is on by default.
            ConversionSettings s;
            other.take(s, true);
            if (!f.shown(s).toBool())
                return &other;
        }
        return nullptr;
    }

    // Sets `f`'s control to a value other than its default, as a user would; returns the value
    // the control then holds for `f`.
    QVariant setOther(const SettingField &f, QWidget *w)
    {
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            box->setCurrentIndex(otherOfferedItem(box));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(test::otherStoredValue(f).toString());
        } else if (auto *slider = qobject_cast<QSlider *>(w)) {
            slider->setValue(test::otherStoredValue(f).toInt());
        } else if (f.form == StoredForm::Radio && f.defaultValue().toBool()) {
            // Clicking a checked radio button does not uncheck it, so one that is on by default is
            // turned off through its partner. Without a partner the invalid value returned here
            // fails the caller's isValid() check.
            const SettingField *partner = partnerOf(f);
            if (!partner)
                return {};
            qobject_cast<QAbstractButton *>(controlOf(panel.get(), partner->key))->click();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->click();
        }
        // The value is read from the control, not echoed from the input, so whatever the control
        // made of it is what settings() must match.
        return controlValue(w);
    }

private slots:
    void init()
    {
        test::clearSettings();
        panel = std::make_unique<SettingsPanel>();
    }
    void cleanup() { panel.reset(); }

    void everyControlReadsBack_data()
    {
        QTest::addColumn<QString>("key");
        for (const SettingField &f : settingFields()) {
            if (f.control != ControlKind::Own)
                QTest::newRow(f.key) << QString::fromLatin1(f.key);
        }
    }
    void everyControlReadsBack()
    {
        QFETCH(QString, key);
        const SettingField &f = *settingField(key);
        QWidget *w = controlOf(panel.get(), f.key);
        QVERIFY2(w, "one control under the key");
        QVERIFY(panel->widget(int(f.tab))->isAncestorOf(w));
        QCOMPARE(controlValue(w), f.defaultValue());
        panel->setOpenClAvailable(true, {});
        const ConversionSettings base = applySnapshot(ConversionSettings(), prerequisites(key));
        panel->setSettings(base);
        QVERIFY2(w->isEnabled(), "it plays a part");

        // The spy starts after the prerequisites are applied, so it counts only signals caused by
        // the control.
        QSignalSpy changed(panel.get(), &SettingsPanel::settingsChanged);
        const QVariant set = setOther(f, w);
        QVERIFY(set.isValid());
        QVERIFY(set != f.defaultValue());
        QVERIFY(changed.count() > 0);
        const ConversionSettings read = panel->settings();
        QCOMPARE(f.shown(read), set);
        // Shows that comparing settings notices this field; otherwise the equality checks below
        // could pass with its value lost.
        QVERIFY(read != base);
        QCOMPARE(applySnapshot(ConversionSettings(), toSnapshot(read)), read);

        SettingsPanel second;
        second.setSettings(read);
        QCOMPARE(controlValue(controlOf(&second, f.key)), set);
        QCOMPARE(second.settings(), read);
    }

    void whatDialogsSetReadsBack_data()
    {
        QTest::addColumn<QString>("key");
        for (const SettingField &f : settingFields()) {
            if (f.control == ControlKind::Own && test::otherStoredValue(f).isValid())
                QTest::newRow(f.key) << QString::fromLatin1(f.key);
        }
    }
    void whatDialogsSetReadsBack()
    {
        QFETCH(QString, key);
        const SettingField &f = *settingField(key);
        ConversionSettings wanted;
        f.restore(wanted, test::otherStoredValue(f));
        // If restore() had no effect, the checks below would merely compare defaults with
        // defaults.
        QVERIFY(wanted != ConversionSettings());
        QSignalSpy changed(panel.get(), &SettingsPanel::settingsChanged);
        panel->setSettings(wanted);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.stored(panel->settings()), f.stored(wanted));
        // The whole settings are compared too, so a field that disturbs another one fails here.
        QCOMPARE(panel->settings(), wanted);
    }
};

TOVANA_TEST_MAIN(PanelFieldsTest)
#include "tst_panelfields.moc"
