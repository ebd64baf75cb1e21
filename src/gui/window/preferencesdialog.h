#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tovana {

// "환경설정": the look (applied at once, taken back by 취소), the default output folder, how many
// files encode at once by default, the notification at the end, whether closing asks to keep
// changed settings, the start-up update check and the full-decode output check. OK stores them
// in the application store.
class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent);

    void accept() override;
    void reject() override;

private:
    void chooseFolder();
    void applyLook();

    QString lookBefore;
    QComboBox *look = nullptr;
    QLineEdit *outputFolder = nullptr;
    QComboBox *concurrency = nullptr;
    QCheckBox *notify = nullptr;
    QCheckBox *askKeep = nullptr;
    QCheckBox *checkUpdates = nullptr; // null in a build without the updater
    QCheckBox *fullDecode = nullptr;
};

} // namespace tovana
