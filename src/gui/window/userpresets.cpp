/*
 * Keeps named presets of the window's settings in QSettings, one JSON text per name, all in one
 * group. The combo box mirrors that group: refreshUserPresets rebuilds it from the stored keys,
 * and saving and deleting call it once they have written. Loading passes the stored text through
 * snapshotFromJson to applySettings, the reverse of the path from captureSettings that saving
 * takes.
 */
#include "app/constants.h"
#include "app/lastsettings.h"
#include "app/mainwindow.h"

#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QSettings>

namespace tovana {

namespace {

const QString presetGroup = QStringLiteral("userPresets");

// The store reads "/" and "\" in a key as group separators: such a preset would be saved but
// never listed again.
bool isStorableName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

void MainWindow::refreshUserPresets()
{
    if (!userPresetCombo)
        return;
    // Read before clear(), which empties the current text.
    const QString previous = userPresetCombo->currentText();
    userPresetCombo->clear();
    QSettings store(settingsOrganisation, settingsApplication);
    store.beginGroup(presetGroup);
    QStringList names = store.childKeys();
    store.endGroup();
    names.sort(Qt::CaseInsensitive);
    // The placeholder is an ordinary item, so its text reaches loading and deleting as a name;
    // with no keys stored, both find nothing under it and stop.
    if (names.isEmpty())
        userPresetCombo->addItem(QStringLiteral("(저장된 프리셋 없음)"));
    else
        userPresetCombo->addItems(names);
    // A preset that is gone gives -1, and the combo stays where filling it left it.
    const int again =
        userPresetCombo->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (again >= 0)
        userPresetCombo->setCurrentIndex(again);
}

void MainWindow::loadUserPreset()
{
    if (!userPresetCombo)
        return;
    QSettings store(settingsOrganisation, settingsApplication);
    store.beginGroup(presetGroup);
    const QString text = store.value(userPresetCombo->currentText()).toString();
    store.endGroup();
    // A missing key and an empty value look alike here, and neither is applied.
    if (text.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Tovana"),
                                 QStringLiteral("불러올 프리셋이 없습니다."));
        return;
    }
    applySettings(snapshotFromJson(text));
}

void MainWindow::saveUserPreset()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("프리셋 저장"), QStringLiteral("프리셋 이름:"),
                              QLineEdit::Normal, QString(), &ok)
            .trimmed();
    // The name is trimmed by now, so one of blanks alone counts as empty and " film " is stored as
    // "film".
    if (!ok || name.isEmpty())
        return;
    if (!isStorableName(name)) {
        QMessageBox::warning(this, QStringLiteral("Tovana"),
                             QStringLiteral("프리셋 이름에는 '/' 또는 '\\' 문자를 쓸 수 없습니다.\n"
                                            "다른 이름으로 저장해 주세요."));
        return;
    }
    {
        // The block ends this store before refreshUserPresets opens its own.
        QSettings store(settingsOrganisation, settingsApplication);
        store.beginGroup(presetGroup);
        // Any answer but Yes, closing the box included, keeps the preset already stored.
        if (store.contains(name) &&
            QMessageBox::question(this, QStringLiteral("Tovana"),
                                  QStringLiteral("같은 이름이 있습니다. 덮어쓸까요?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            store.endGroup();
            return;
        }
        store.setValue(name, snapshotToJson(captureSettings()));
        store.endGroup();
    }
    refreshUserPresets();
    // The refresh brings back the former selection, so the saved name has to be selected after it.
    if (userPresetCombo)
        userPresetCombo->setCurrentIndex(
            userPresetCombo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    QMessageBox::information(this, QStringLiteral("Tovana"),
                             QStringLiteral("프리셋 '%1'을(를) 저장했습니다.").arg(name));
}

void MainWindow::deleteUserPreset()
{
    if (!userPresetCombo)
        return;
    const QString name = userPresetCombo->currentText();
    if (name.isEmpty()) // an empty key would stand for the whole group
        return;
    {
        QSettings store(settingsOrganisation, settingsApplication);
        store.beginGroup(presetGroup);
        // Stops before the question when the text shown is no stored preset, such as the
        // placeholder.
        if (!store.contains(name))
            return;
        if (QMessageBox::question(this, QStringLiteral("Tovana"),
                                  QStringLiteral("프리셋 '%1'을(를) 삭제할까요?").arg(name),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        store.remove(name);
        store.endGroup();
    }
    refreshUserPresets();
}

} // namespace tovana
