/*
 * Fills a form from the stored settings when built and writes them back when accept() runs. The
 * look is the exception: picking one stores and applies it at once, so the constructor remembers
 * the setting it found and reject() puts that one back. The other fields live only in their
 * widgets until OK, so cancelling has nothing to undo for them.
 */
#include "gui/window/preferencesdialog.h"

#include "core/common/dialogfolders.h"
#include "core/settings/choices.h"
#include "core/settings/settingsstore.h"
#include "gui/appearance/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tovana {

namespace {

// setting is the value stored and kept as the item's data; label is the UTF-8 text shown for it.
struct LookChoice {
    const char *setting;
    const char *label;
};
constexpr LookChoice lookChoices[] = {{"auto", "시스템"}, {"light", "밝게"}, {"dark", "어둡게"}};

} // namespace

PreferencesDialog::PreferencesDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("환경설정"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    // Must be read before the box can change the setting, since reject() compares against it. A
    // stored value that matches no choice leaves the first entry showing, and the setting itself
    // stays untouched.
    lookBefore = themeSetting();
    look = new QComboBox;
    look->setObjectName(QStringLiteral("look"));
    for (const LookChoice &choice : lookChoices) {
        look->addItem(QString::fromUtf8(choice.label), QString::fromLatin1(choice.setting));
        if (lookBefore == QLatin1String(choice.setting))
            look->setCurrentIndex(look->count() - 1);
    }
    // Connected only after the box is filled: adding the first item and setCurrentIndex() both
    // emit this signal, which would store and apply a look while the dialog is still being built.
    connect(look, &QComboBox::currentIndexChanged, this, &PreferencesDialog::applyLook);
    form->addRow(QStringLiteral("모양(&L)"), look);

    auto *folderRow = new QHBoxLayout;
    outputFolder = new QLineEdit(defaultOutputFolder());
    outputFolder->setObjectName(QStringLiteral("defaultOutputFolder"));
    outputFolder->setPlaceholderText(
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    outputFolder->setAccessibleName(QStringLiteral("기본 출력 폴더"));
    auto *browse = new QPushButton(QStringLiteral("찾아보기(&B)..."));
    // Push buttons in a dialog are auto-default, so without this Enter could open the folder
    // chooser instead of confirming.
    browse->setAutoDefault(false);
    connect(browse, &QAbstractButton::clicked, this, &PreferencesDialog::chooseFolder);
    folderRow->addWidget(outputFolder, 1);
    folderRow->addWidget(browse);
    // The row's field is a layout, and QFormLayout sets no buddy for one. The label is made by
    // hand so that its Alt+O shortcut reaches the line edit.
    auto *folderLabel = new QLabel(QStringLiteral("기본 출력 폴더(&O)"));
    folderLabel->setBuddy(outputFolder);
    form->addRow(folderLabel, folderRow);

    concurrency = new QComboBox;
    concurrency->setObjectName(QStringLiteral("defaultConcurrency"));
    for (const ConcurrencyChoice &choice : concurrencyChoices)
        concurrency->addItem(QString::fromUtf8(choice.label));
    // The box index itself is the setting here, and accept() hands it back the same way, so the
    // items must stay in the order of concurrencyChoices.
    concurrency->setCurrentIndex(defaultConcurrency());
    form->addRow(QStringLiteral("동시 인코딩(&C)"), concurrency);

    // The box is made without a parent; adding it to the form, which already belongs to the
    // dialog's layout, gives it to the dialog.
    const auto check = [&](const char *name, const QString &text, bool on) {
        auto *box = new QCheckBox(text);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        form->addRow(box);
        return box;
    };
    notify =
        check("notifyAtEnd", QStringLiteral("인코딩이 끝나면 알림 표시(&N)"), notifyAtBatchEnd());
    askKeep = check("askKeepSettings", QStringLiteral("닫을 때 바뀐 설정을 유지할지 묻기(&A)"),
                    askToKeepSettings());
#if TOVANA_UPDATER
    checkUpdates =
        check("checkUpdates", QStringLiteral("시작할 때 업데이트 확인(&U)"), checkUpdatesAtStart());
#endif
    fullDecode = check("verifyFull", QStringLiteral("출력 파일을 끝까지 디코딩해 확인 (느림)(&D)"),
                       fullDecodeCheck());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Stores the choice before applying it, because applyTheme() is passed the application and not the
// look.
void PreferencesDialog::applyLook()
{
    setThemeSetting(look->currentData().toString());
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        applyTheme(*app);
}

void PreferencesDialog::chooseFolder()
{
    // Starts from the folder typed in the field if it exists, else from the one the output folder
    // dialogs use.
    const QString start = firstExistingFolder(
        {outputFolder->text().trimmed(), dialogStartFolder(DialogPurpose::OutputFolder)});
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("기본 출력 폴더 선택"), start, QFileDialog::ShowDirsOnly);
    // A cancelled chooser returns an empty string, which must not wipe the field. A chosen folder
    // is only stored by accept().
    if (!dir.isEmpty())
        outputFolder->setText(dir);
}

void PreferencesDialog::accept()
{
    setDefaultOutputFolder(outputFolder->text().trimmed());
    setDefaultConcurrency(concurrency->currentIndex());
    setNotifyAtBatchEnd(notify->isChecked());
    setAskToKeepSettings(askKeep->isChecked());
    if (checkUpdates)
        setCheckUpdatesAtStart(checkUpdates->isChecked());
    setFullDecodeCheck(fullDecode->isChecked());
    QDialog::accept();
}

// Escape and the window's close button end here too, so they also take the look back.
void PreferencesDialog::reject()
{
    if (themeSetting() != lookBefore) {
        // Moving the box runs applyLook(), which stores the entry's own value. If lookBefore is
        // not in the table, findData() gives -1, index 0 is selected and "auto" gets stored; the
        // next line then writes the original value back.
        look->setCurrentIndex(look->findData(lookBefore) >= 0 ? look->findData(lookBefore) : 0);
        setThemeSetting(lookBefore);
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            applyTheme(*app);
    }
    QDialog::reject();
}

} // namespace tovana
