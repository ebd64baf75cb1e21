/*
 * Puts a second SettingsPanel into an OK/Cancel dialog, so that chosen files can be given settings
 * that differ from the window's. The constructor copies the window panel's machine state and then
 * shows the passed settings. The caller reads the result back through settings() and decides
 * itself what acceptance means.
 */
#include "gui/settings/filesettingsdialog.h"

#include "gui/app/dialogbuttons.h"
#include "gui/settings/settingspanel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovana {

FileSettingsDialog::FileSettingsDialog(const ConversionSettings &settings,
                                       const QStringList &fileNames, const SettingsPanel &machine,
                                       QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("이 파일만 인코딩 설정"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    // A single file is shown by its own name; for a, b and c the text names a and counts the other
    // 2.
    const QString files =
        fileNames.size() == 1
            ? fileNames.first()
            : QStringLiteral("%1 외 %2개 파일").arg(fileNames.value(0)).arg(fileNames.size() - 1);
    auto *heading =
        new QLabel(QStringLiteral("'%1'은(는) 아래 설정으로 변환합니다. 나머지 파일은 기본 설정을 "
                                  "따릅니다.")
                       .arg(files));
    heading->setWordWrap(true);
    heading->setProperty("tone", QStringLiteral("muted"));
    column->addWidget(heading);

    tabs = new SettingsPanel(this);
    tabs->copyMachineState(machine);
    // The files being set are the window's selected rows: their first one's frame.
    tabs->setFrameSource(machine.frameSource());
    tabs->setForSingleFiles();
    // The panel fits these to the output first, so settings() can differ from what was passed
    // before the user touches anything.
    tabs->setSettings(settings);
    tabs->refreshUserPresets();
    column->addWidget(tabs);

    QDialogButtonBox *buttons = okCancelButtons(this);
    column->addWidget(buttons);
    resize(760, sizeHint().height());
}

ConversionSettings FileSettingsDialog::settings() const
{
    return tabs->settings();
}

} // namespace tovana
