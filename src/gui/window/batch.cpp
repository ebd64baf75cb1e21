#include "gui/window/mainwindow.h"

#include "core/engine/batchsession.h"
#include "core/engine/batchwords.h"
#include "core/media/toolcheck.h"
#include "core/queue/queuemodel.h"
#include "gui/app/platformtexts.h"
#include "gui/batch/progressdialog.h"
#include "gui/settings/settingspanel.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>

namespace tovana {

bool MainWindow::batchRunning() const
{
    return session && session->isRunning();
}

void MainWindow::startBatch()
{
    if (batchRunning()) {
        // One batch at a time: show where it stands.
        if (progressDialog) {
            progressDialog->show();
            progressDialog->raise();
            progressDialog->activateWindow();
        }
        return;
    }
    if (startCheck)
        return; // a start is already being checked
    if (queueModel->count() == 0) {
        QMessageBox::information(this, QStringLiteral("Tovana"),
                                 QStringLiteral("먼저 영상을 추가하세요."));
        return;
    }
    // Asked in the background, so the window keeps painting while ffmpeg loads.
    startCheck = new ToolCheck(this);
    connect(startCheck, &ToolCheck::finished, this, [this](bool available) {
        startCheck->deleteLater();
        startCheck = nullptr;
        if (!available) {
            QMessageBox::warning(this, QStringLiteral("Tovana"), missingFfmpegText());
            return;
        }
        startChecked();
    });
    startCheck->start();
}

void MainWindow::startChecked()
{
    if (queueModel->count() == 0)
        return; // emptied while ffmpeg was being checked
    OutputOptions output;
    output.sameFolder = sameFolderCheck->isChecked();
    output.folder = outputDirEdit->text();
    if (const QString problem = prepareOutputFolder(output); !problem.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Tovana"), problem);
        return;
    }

    // Earlier batches' objects go: everything they showed is in the queue now.
    delete session;
    delete progressDialog;
    session = new BatchSession(queueModel, mediaProbe, this);
    session->setMachineSupport(machine);
    progressDialog = new ProgressDialog(this);
    BatchRunner *runner = session->batchRunner();
    connect(runner, &BatchRunner::fileStarted, this, &MainWindow::onFileStarted);
    connect(runner, &BatchRunner::fileProgress, progressDialog, &ProgressDialog::fileProgress);
    connect(runner, &BatchRunner::fileStalled, progressDialog, &ProgressDialog::fileStalled);
    connect(runner, &BatchRunner::overallProgress, this, &MainWindow::onOverallProgress);
    connect(runner, &BatchRunner::fileFinished, this, &MainWindow::onFileFinished);
    connect(runner, &BatchRunner::previewFrame, this, &MainWindow::showPreviewFrame);
    connect(runner, &BatchRunner::finished, this, &MainWindow::onBatchFinished);
    connect(progressDialog, &ProgressDialog::canceled, session, &BatchSession::cancel);

    session->start(settingsPanel->settings(), output);
    if (progressDialog)
        progressDialog->show();
}

void MainWindow::onFileStarted(quint64 id, int index1, int total, const QString &name)
{
    progressDialog->fileStarted(id, index1, total, name);
    if (const auto followed = session->batchRunner()->followed())
        progressDialog->follow(*followed);
    progressBar->setFormat(QStringLiteral("인코딩 중 · %1/%2").arg(index1).arg(total));
}

void MainWindow::onOverallProgress(int pct)
{
    progressDialog->setOverall(pct);
    if (pct >= 0)
        progressBar->setValue(std::clamp(pct, 0, 100));
    progressBar->setFormat(QStringLiteral("인코딩 중 · %1%").arg(pct));
}

void MainWindow::onFileFinished(quint64 id)
{
    progressDialog->fileFinished(id);
    if (const auto followed = session->batchRunner()->followed())
        progressDialog->follow(*followed);
}

void MainWindow::onBatchFinished(const BatchSummary &summary)
{
    const BatchEndWords words = batchEndWords(summary);
    progressDialog->setFinished(words.title, words.complete);
    if (words.complete)
        progressBar->setValue(100);
    progressBar->setFormat(words.bar);
}

void MainWindow::showPreviewFrame(quint64 id, const QByteArray &jpeg)
{
    if (session->batchRunner()->followed() != id)
        return;
    const QImage frame = QImage::fromData(jpeg);
    if (!frame.isNull())
        progressDialog->setPreview(frame, frame);
}

} // namespace tovana
