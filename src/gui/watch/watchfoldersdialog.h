#pragma once

#include "core/watch/watchfolderlist.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tovana {

// "감시 폴더": the watched folders, each with its settings (the panel's or a preset), its output
// folder and "하위 폴더 포함", and "자동 시작".
class WatchFoldersDialog : public QDialog {
    Q_OBJECT

public:
    WatchFoldersDialog(const WatchFolderList &list, const QStringList &presets,
                       QWidget *parent = nullptr);

    WatchFolderList list() const { return edited; }
    // Adds a folder as "폴더 추가..." does once one is chosen.
    void addFolder(const QString &path);

private:
    void showSelected();
    void chooseFolder();
    void chooseOutputFolder();
    void removeSelected();
    WatchedFolder *selected();

    WatchFolderList edited;
    QListWidget *folderList;
    QComboBox *presetCombo;
    QLineEdit *outputEdit;
    QPushButton *outputButton;
    QCheckBox *recursiveCheck;
    QCheckBox *autoStartCheck;
    QPushButton *removeButton;
};

} // namespace tovana
