#include "app/mainwindow.h"
#include "subtitles/subposdialog.h"

#include <QLineEdit>
#include <QTabWidget>

namespace tovana {

// "위치 설정...": the four hidden placement fields of the subtitle tab go through the dialog and
// are written back only when it is accepted.
void MainWindow::openSubPosDialog()
{
    auto field = [this](const char *name) {
        return settingsRoot ? settingsRoot->findChild<QLineEdit *>(QString::fromLatin1(name))
                            : nullptr;
    };
    QLineEdit *alignEdit = field("subAlign");
    QLineEdit *marginVEdit = field("subMarginV");
    QLineEdit *marginLEdit = field("subMarginL");
    QLineEdit *marginREdit = field("subMarginR");
    auto value = [](const QLineEdit *edit) { return edit ? edit->text().toInt(nullptr, 10) : 0; };

    SubPosDialog dialog(value(alignEdit), value(marginVEdit), value(marginLEdit),
                        value(marginREdit), this);
    if (dialog.exec() != QDialog::Accepted)
        return;

    auto write = [](QLineEdit *edit, int number) {
        if (edit)
            edit->setText(QString::number(number));
    };
    write(alignEdit, dialog.alignment());
    write(marginVEdit, dialog.marginV());
    write(marginLEdit, dialog.marginL());
    write(marginREdit, dialog.marginR());
    updateSubPosSummary(dialog.alignment(), dialog.marginV());
}

} // namespace tovana
