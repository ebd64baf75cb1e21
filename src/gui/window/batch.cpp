#include "app/mainwindow.h"

#include "app/queuerow.h"
#include "engine/encoder.h"
#include "engine/outputnames.h"
#include "engine/progress.h"
#include "engine/progressdialog.h"
#include "engine/tools.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <algorithm>

namespace tovana {

namespace {

template <typename T> T *panelControl(QWidget *root, const char *name)
{
    return root ? root->findChild<T *>(QLatin1String(name)) : nullptr;
}

QString panelText(QWidget *root, const char *name)
{
    const auto *edit = panelControl<QLineEdit>(root, name);
    return edit ? edit->text() : QString();
}

} // namespace

void MainWindow::startBatch()
{
    if (batchRunning) {
        // One batch at a time: its rows and outputs are fixed; show where it stands.
        if (progressDialog) {
            progressDialog->show();
            progressDialog->raise();
            progressDialog->activateWindow();
        }
        return;
    }
    if (queueTable->rowCount() == 0) {
        QMessageBox::information(this, QStringLiteral("Tovana"),
                                 QStringLiteral("먼저 영상을 추가하세요."));
        return;
    }
    if (!ffmpegAvailable()) {
        QMessageBox::warning(this, QStringLiteral("Tovana"),
                             QStringLiteral("ffmpeg를 찾을 수 없습니다.\n프로그램 폴더에 "
                                            "ffmpeg.exe가 있어야 합니다 (배포본에 포함)."));
        return;
    }

    const bool sameFolder = sameFolderCheck && sameFolderCheck->isChecked();
    if (!sameFolder && outputDirEdit->text().trimmed().isEmpty()) {
        // An empty folder would put every output at the file system's root.
        QMessageBox::warning(this, QStringLiteral("Tovana"),
                             QStringLiteral("출력 폴더를 지정하세요."));
        return;
    }

    const auto *audioOnly = panelControl<QRadioButton>(settingsRoot, "exAudioOnly");
    const QString extension = outputExtension(audioOnly && audioOnly->isChecked(),
                                              acodecCombo ? acodecCombo->currentIndex() : -1,
                                              containerCombo ? containerCombo->currentIndex() : 0);
    const auto *trimSeg = panelControl<QRadioButton>(settingsRoot, "trimSeg");
    const bool trimmed = trimSeg && trimSeg->isChecked();
    const QString trimStart = panelText(settingsRoot, "trimStart");
    const QString trimEnd = panelText(settingsRoot, "trimEnd");

    QStringList inputs;
    for (int i = 0; i < queueTable->rowCount(); ++i) {
        const QTableWidgetItem *name = queueTable->item(i, NameColumn);
        inputs << (name ? name->toolTip() : QString());
    }

    OutputNamer names(inputs);
    QList<EncodeJob> jobs;
    for (int i = 0; i < inputs.size(); ++i) {
        EncodeJob job;
        job.row = i;
        job.input = inputs.at(i);
        job.name = QFileInfo(job.input).fileName();
        const QString dir =
            sameFolder ? QFileInfo(job.input).absolutePath() : outputDirEdit->text();
        // A relative output folder resolves where ffmpeg runs, which buildArgs decides.
        const QString plain = plainOutputPath(job.input, dir, extension);
        job.args = buildArgs(job.input, plain, i, &job.workDir);
        job.output = names.take(job.input, dir, extension, job.workDir);
        if (job.output != plain)
            job.args = buildArgs(job.input, job.output, i, &job.workDir);
        jobs.append(job);
        if (QTableWidgetItem *status = queueTable->item(i, StatusColumn))
            status->setText(QStringLiteral("대기"));
    }

    // A probe spends much of its time loading the tool, so twice the cores keeps them all busy.
    const int parallelProbes = std::max(4, 2 * QThread::idealThreadCount());
    const QList<double> durations = probeDurations(inputs, parallelProbes);
    for (int i = 0; i < jobs.size(); ++i) {
        // With trimming, ffmpeg's out_time counts through the segment only.
        jobs[i].duration =
            trimmed ? segmentDuration(durations.at(i), trimStart, trimEnd) : durations.at(i);
    }

    progressDialog = new ProgressDialog(this);
    encoder = new Encoder(this);
    const auto direct = Qt::DirectConnection;
    connect(encoder, &Encoder::fileStarted, this, &MainWindow::onFileStarted, direct);
    connect(encoder, &Encoder::fileProgress, this, &MainWindow::onFileProgress, direct);
    connect(encoder, &Encoder::overallProgress, this, &MainWindow::onOverallProgress, direct);
    connect(encoder, &Encoder::fileFinished, this, &MainWindow::onFileFinished, direct);
    connect(
        encoder, &Encoder::preview, this,
        [this](const QImage &src, const QImage &enc) {
            if (progressDialog)
                progressDialog->setPreview(src, enc);
        },
        direct);
    connect(encoder, &Encoder::allFinished, this, &MainWindow::onAllFinished, direct);
    connect(
        progressDialog, &ProgressDialog::canceled, this,
        [this] {
            if (encoder)
                encoder->cancel();
        },
        direct);

    setBatchRunning(true);
    encoder->start(jobs);
    progressDialog->show();
}

void MainWindow::setBatchRunning(bool running)
{
    batchRunning = running;
    for (QAction *action : std::as_const(rowEditActions))
        action->setEnabled(!running);
}

void MainWindow::onFileStarted(int index1, int total, const QString &name, int row)
{
    if (progressDialog)
        progressDialog->setFile(index1, total, name);
    progressBar->setFormat(QStringLiteral("인코딩 중 · %1/%2").arg(index1).arg(total));
    if (QTableWidgetItem *status = queueTable->item(row, StatusColumn))
        status->setText(QStringLiteral("인코딩"));
}

void MainWindow::onFileProgress(int row, int pct, const QString &speed, const QString &eta)
{
    if (progressDialog)
        progressDialog->setFileProgress(pct, speed, eta);
    if (QTableWidgetItem *progress = queueTable->item(row, ProgressColumn))
        progress->setText(QStringLiteral("%1%").arg(pct));
}

void MainWindow::onOverallProgress(int pct)
{
    if (progressDialog)
        progressDialog->setOverall(pct);
    if (pct >= 0)
        progressBar->setValue(std::clamp(pct, 0, 100));
    progressBar->setFormat(QStringLiteral("인코딩 중 · %1%").arg(pct));
}

void MainWindow::onFileFinished(int row, bool ok, const QString &errorLog)
{
    if (QTableWidgetItem *status = queueTable->item(row, StatusColumn)) {
        status->setText(ok ? QStringLiteral("완료") : QStringLiteral("실패"));
        status->setForeground(QBrush(ok ? doneColor : failedColor));
        status->setData(FailureLogRole, ok ? QVariant() : QVariant(errorLog));
        // A file that failed before and now converts must not keep pointing at a log.
        status->setToolTip(ok ? QString() : QStringLiteral("우클릭 → 실패 원인 보기"));
    }
    if (QTableWidgetItem *progress = queueTable->item(row, ProgressColumn))
        progress->setText(ok ? QStringLiteral("100%") : QStringLiteral("실패"));
}

void MainWindow::onAllFinished(bool ok)
{
    if (progressDialog)
        progressDialog->setFinished(ok);
    if (ok) {
        progressBar->setValue(100);
        progressBar->setFormat(QStringLiteral("인코딩 완료"));
    } else {
        progressBar->setFormat(QStringLiteral("일부 파일 실패 — 목록 확인"));
    }
    setBatchRunning(false);
}

} // namespace tovana
