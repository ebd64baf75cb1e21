/*
 * Edits a private copy of the watch list; nothing is stored here, so the caller reads the result
 * through list(). Row i of the list widget stands for edited.folders[i], and both must be changed
 * together to keep that pairing. The editors under the list show one folder at a time:
 * showSelected() fills them from the current row, and each edit goes straight back into the copy
 * through selected(). OK and Cancel differ only in the dialog's result code, as the edits are
 * already in the copy by then.
 */
#include "gui/watch/watchfoldersdialog.h"

#include "core/common/dialogfolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovana {

WatchFoldersDialog::WatchFoldersDialog(const WatchFolderList &list, const QStringList &presets,
                                       QWidget *parent)
    : QDialog(parent), edited(list), folderList(new QListWidget(this)),
      presetCombo(new QComboBox(this)), outputEdit(new QLineEdit(this)),
      outputButton(new QPushButton(QStringLiteral("찾아보기..."), this)),
      recursiveCheck(new QCheckBox(QStringLiteral("하위 폴더 포함"), this)),
      autoStartCheck(new QCheckBox(QStringLiteral("자동 시작"), this)),
      removeButton(new QPushButton(QStringLiteral("제거"), this))
{
    setWindowTitle(QStringLiteral("감시 폴더"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("창이 열려 있는 동안 이 폴더에 들어와 다 쓰인 영상을 대기열에 넣습니다."),
        this));
    layout->addWidget(folderList);
    auto *listButtons = new QHBoxLayout;
    auto *addButton = new QPushButton(QStringLiteral("폴더 추가..."), this);
    listButtons->addWidget(addButton);
    listButtons->addWidget(removeButton);
    listButtons->addStretch();
    layout->addLayout(listButtons);

    // The item data, not the label, is what a folder stores, so this entry stays distinct from a
    // preset that happens to have the same name.
    presetCombo->addItem(QStringLiteral("현재 패널 설정"), QString());
    for (const QString &preset : presets)
        presetCombo->addItem(preset, preset);
    outputEdit->setPlaceholderText(QStringLiteral("창의 출력 위치"));
    auto *outputRow = new QHBoxLayout;
    outputRow->addWidget(outputEdit);
    outputRow->addWidget(outputButton);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("설정"), presetCombo);
    form->addRow(QStringLiteral("출력 폴더"), outputRow);
    form->addRow(QString(), recursiveCheck);
    layout->addLayout(form);
    autoStartCheck->setToolTip(QStringLiteral("들어온 파일을 바로 인코딩합니다."));
    autoStartCheck->setChecked(edited.autoStart);
    layout->addWidget(autoStartCheck);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    for (const WatchedFolder &folder : std::as_const(edited.folders))
        folderList->addItem(QDir::toNativeSeparators(folder.path));
    connect(folderList, &QListWidget::currentRowChanged, this, &WatchFoldersDialog::showSelected);
    connect(addButton, &QPushButton::clicked, this, &WatchFoldersDialog::chooseFolder);
    connect(removeButton, &QPushButton::clicked, this, &WatchFoldersDialog::removeSelected);
    connect(outputButton, &QPushButton::clicked, this, &WatchFoldersDialog::chooseOutputFolder);
    connect(presetCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (WatchedFolder *folder = selected())
            folder->preset = presetCombo->currentData().toString();
    });
    // textEdited fires for typing only, so the setText() calls elsewhere in this class do not come
    // back through here. The path is kept with forward slashes and shown with native ones.
    connect(outputEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (WatchedFolder *folder = selected())
            folder->outputFolder = QDir::fromNativeSeparators(text.trimmed());
    });
    connect(recursiveCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (WatchedFolder *folder = selected())
            folder->recursive = on;
    });
    // Belongs to the list as a whole, so it needs no selected row and stays enabled when there is
    // none.
    connect(autoStartCheck, &QCheckBox::toggled, this, [this](bool on) { edited.autoStart = on; });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    folderList->setCurrentRow(edited.folders.isEmpty() ? -1 : 0);
    // With no folders the current row is already -1 and the line above emits nothing; this call is
    // what then disables the editors.
    showSelected();
}

// Returns a pointer into edited.folders, or null when no row is current. Appending or removing a
// folder can invalidate it, so fetch it anew after such a change.
WatchedFolder *WatchFoldersDialog::selected()
{
    const int row = folderList->currentRow();
    return row >= 0 && row < edited.folders.size() ? &edited.folders[row] : nullptr;
}

void WatchFoldersDialog::showSelected()
{
    const WatchedFolder *folder = selected();
    for (QWidget *w : {static_cast<QWidget *>(presetCombo), static_cast<QWidget *>(outputEdit),
                       static_cast<QWidget *>(outputButton), static_cast<QWidget *>(recursiveCheck),
                       static_cast<QWidget *>(removeButton)})
        w->setEnabled(folder);
    const WatchedFolder shown = folder ? *folder : WatchedFolder{};
    // Showing a row is not an edit: without the blockers, filling the editors would run the
    // handlers that write to the selected folder.
    const QSignalBlocker comboBlock(presetCombo);
    const QSignalBlocker checkBlock(recursiveCheck);
    int index = presetCombo->findData(shown.preset);
    if (index < 0) { // a preset deleted since: shown as it is named
        // With three presets the combo holds items 0 to 3; the added one becomes item 4, which is
        // count 5 minus 1. It stays in the combo, so the next lookup of that name finds it.
        presetCombo->addItem(shown.preset, shown.preset);
        index = presetCombo->count() - 1;
    }
    presetCombo->setCurrentIndex(index);
    outputEdit->setText(QDir::toNativeSeparators(shown.outputFolder));
    recursiveCheck->setChecked(shown.recursive);
}

void WatchFoldersDialog::addFolder(const QString &path)
{
    // Made absolute and stripped of "." and ".." parts, so two spellings of one folder compare
    // equal below. A folder already listed is selected instead of being added twice.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    for (int i = 0; i < edited.folders.size(); ++i) {
        if (edited.folders.at(i).path == clean) {
            folderList->setCurrentRow(i);
            return;
        }
    }
    // The copy grows before the row is selected, because selecting it makes showSelected() read
    // the new entry. With two folders listed, the new one is row 2.
    edited.folders.append({clean, {}, {}, false});
    folderList->addItem(QDir::toNativeSeparators(clean));
    folderList->setCurrentRow(int(edited.folders.size()) - 1);
}

void WatchFoldersDialog::chooseFolder()
{
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("감시할 폴더"), dialogStartFolder(DialogPurpose::AddFolder));
    if (dir.isEmpty())
        return;
    // The parent is remembered, so after choosing /videos/in the next dialog starts in /videos,
    // where its neighbours are.
    rememberDialogFolder(DialogPurpose::AddFolder, QFileInfo(dir).absolutePath());
    addFolder(dir);
}

void WatchFoldersDialog::chooseOutputFolder()
{
    WatchedFolder *folder = selected();
    if (!folder)
        return;
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("출력 폴더"), dialogStartFolder(DialogPurpose::OutputFolder));
    if (dir.isEmpty())
        return;
    rememberDialogFolder(DialogPurpose::OutputFolder, QFileInfo(dir).absolutePath());
    // Written here directly, since setText() does not emit textEdited and the edit handler will
    // not run.
    folder->outputFolder = QDir::cleanPath(dir);
    outputEdit->setText(QDir::toNativeSeparators(folder->outputFolder));
}

void WatchFoldersDialog::removeSelected()
{
    const int row = folderList->currentRow();
    if (row < 0 || row >= edited.folders.size())
        return;
    edited.folders.removeAt(row);
    // takeItem() gives up ownership, hence the delete. Taking the current item can signal a new
    // current row while the widget still counts the old one: removing row 0 may report row 1,
    // which no longer matches the shortened copy. The showSelected() below runs once the numbers
    // agree again.
    delete folderList->takeItem(row);
    showSelected();
}

} // namespace tovana
