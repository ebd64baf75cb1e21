#include "app/lastsettings.h"

#include "app/constants.h"
#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>

namespace tovana {

QString snapshotToJson(const QVariantMap &snapshot)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(snapshot)).toJson(QJsonDocument::Compact));
}

QVariantMap snapshotFromJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

bool settingsChangedSince(const QVariantMap &baseline, const QVariantMap &current)
{
    return !current.isEmpty() && current != baseline;
}

void MainWindow::restoreLastSettings()
{
    const QString stored = QSettings(settingsOrganisation, settingsApplication)
                               .value(QStringLiteral("lastSettings"))
                               .toString();
    if (!stored.isEmpty())
        applySettings(snapshotFromJson(stored));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const QVariantMap current = captureSettings();
    if (!settingsChangedSince(baselineSnapshot, current)) {
        event->accept();
        return;
    }
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Tovana"),
        QStringLiteral("설정이 변경되었습니다.\n다음 실행에도 이 설정으로 시작할까요?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        QSettings(settingsOrganisation, settingsApplication)
            .setValue(QStringLiteral("lastSettings"), snapshotToJson(current));
    } else if (answer != QMessageBox::No) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tovana
