/*
 * Fills the user-preset chooser and loads, saves and deletes the preset it names. Saving turns the
 * panel's value into snapshot text for the store, and loading applies such text to the value now
 * shown. userPresetName and userPresetValue remember the preset loaded or saved last, and each
 * refill ends with markEditedPresets(). Saving and deleting both refill the chooser, so the list
 * follows the store.
 */
#include "gui/settings/settingspanel.h"

#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"

#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>

// The user-preset row of the settings panel: named copies of all conversion settings in the
// application store, as snapshot text.
namespace tovana {

void SettingsPanel::refreshUserPresets()
{
    // Read before clear(), which drops the item data, so that the same preset can be chosen again
    // after the refill.
    const QString previous = userPresetCombo->currentData().toString();
    userPresetCombo->clear();
    const QStringList names = userPresetNames();
    if (names.isEmpty())
        userPresetCombo->addItem(QStringLiteral("(저장된 프리셋 없음)"));
    for (const QString &name : names)
        userPresetCombo->addItem(name, name);
    // Names are matched by exact case: with "Web" chosen before, an entry "web" is not taken for
    // it.
    const int again = userPresetCombo->findData(previous, Qt::UserRole,
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (again >= 0)
        userPresetCombo->setCurrentIndex(again);
    if (!names.contains(userPresetName))
        userPresetValue.reset(); // deleted: nothing to compare with
    markEditedPresets();
}

void SettingsPanel::loadUserPreset()
{
    const QString name = userPresetCombo->currentData().toString();
    const QString text = userPresetText(name);
    if (text.isEmpty()) {
        QMessageBox::information(window(), QStringLiteral("Tovana"),
                                 QStringLiteral("불러올 프리셋이 없습니다."));
        return;
    }
    const ConversionSettings loaded = applySnapshot(settings(), snapshotFromJson(text));
    userPresetName = name;
    userPresetValue = loaded;
    setSettings(loaded);
}

void SettingsPanel::saveUserPreset()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(window(), QStringLiteral("프리셋 저장"),
                              QStringLiteral("프리셋 이름:"), QLineEdit::Normal, QString(), &ok)
            .trimmed();
    if (!ok || name.isEmpty())
        return;
    if (!isStorablePresetName(name)) {
        QMessageBox::warning(window(), QStringLiteral("Tovana"),
                             QStringLiteral("프리셋 이름에는 '/' 또는 '\\' 문자를 쓸 수 없습니다.\n"
                                            "다른 이름으로 저장해 주세요."));
        return;
    }
    if (hasUserPreset(name) &&
        QMessageBox::question(window(), QStringLiteral("Tovana"),
                              QStringLiteral("같은 이름이 있습니다. 덮어쓸까요?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    storeUserPreset(name, snapshotToJson(toSnapshot(settings())));
    // The name is in the store by now and is remembered before the refill; for a name missing from
    // the list, refreshUserPresets() would drop the value set here.
    userPresetName = name;
    userPresetValue = settings();
    refreshUserPresets();
    // The refill chose the earlier preset again if it is still there, so the saved one has to be
    // selected here.
    userPresetCombo->setCurrentIndex(
        userPresetCombo->findData(name, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    QMessageBox::information(window(), QStringLiteral("Tovana"),
                             QStringLiteral("프리셋 '%1'을(를) 저장했습니다.").arg(name));
}

void SettingsPanel::deleteUserPreset()
{
    const QString name = userPresetCombo->currentData().toString();
    if (!hasUserPreset(name))
        return;
    if (QMessageBox::question(window(), QStringLiteral("Tovana"),
                              QStringLiteral("프리셋 '%1'을(를) 삭제할까요?").arg(name),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    removeUserPreset(name);
    refreshUserPresets();
}

} // namespace tovana
