#include "app/mainwindow.h"

#include "engine/encoderprobe.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QTabWidget>

namespace tovana {

// Disables the hardware encoder items whose test encode fails on this machine. The current
// index is left alone: a stored choice of a missing encoder still shows as chosen.
void MainWindow::checkHardwareEncoders()
{
    QComboBox *combo =
        settingsRoot ? settingsRoot->findChild<QComboBox *>(QStringLiteral("encoder")) : nullptr;
    auto *model = combo ? qobject_cast<QStandardItemModel *>(combo->model()) : nullptr;
    if (!model)
        return;
    auto *probe = new EncoderProbe(this);
    connect(probe, &EncoderProbe::finished, combo, [probe, model] {
        const QList<bool> enabled = enabledEncoderItems(model->rowCount(), probe->outcomes());
        for (int row = 0; row < enabled.size(); ++row) {
            if (QStandardItem *item = model->item(row))
                item->setEnabled(enabled.at(row));
        }
    });
    probe->start();
}

} // namespace tovana
