#include "gui/window/mainwindow.h"

#include "core/engine/batchreport.h"
#include "core/engine/batchsession.h"
#include "core/engine/batchwords.h"
#include "core/media/toolcheck.h"
#include "core/queue/queue.h"
#include "core/queue/queuestore.h"
#include "core/settings/settingsstore.h"
#include "core/watch/queuewatch.h"
#include "gui/app/platformtexts.h"
#include "gui/batch/existingoutputs.h"
#include "gui/batch/progressdialog.h"
#include "gui/batch/reportdialog.h"
#include "gui/desktop/notifications.h"
#include "gui/desktop/sleepinhibitor.h"
#include "gui/queue/queuecounts.h"
#include "gui/settings/settingspanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <memory>

namespace tovana {

bool MainWindow::batchRunning() const
{
    return session && session->isRunning();
}

void MainWindow::startBatch()
{
    finishStartup(); // the kept rows are part of the batch
    if (batchRunning()) {
        session->cancel(); // the button says "중지" while a batch runs
        return;
    }
    if (startCheck || planning)
        return; // a start is already being checked
    if (queueModel->count() == 0) {
        QMessageBox::information(this, QStringLiteral("Tovana"),
                                 QStringLiteral("먼저 영상을 추가하세요."));
        return;
    }
    if (queueCounts().leftToRun() == 0) {
        QMessageBox::information(
            this, QStringLiteral("Tovana"),
            QStringLiteral("인코딩할 파일이 남아 있지 않습니다.\n완료된 파일을 다시 인코딩하려면 "
                           "행을 우클릭해 '다시 인코딩'을 고르세요."));
        return;
    }
    // Asked in the background, so the window keeps painting while ffmpeg loads.
    startCheck = new ToolCheck(this, ToolCheck::defaultTimeoutMs, tools);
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
    output.keepTree = keepTreeCheck->isChecked();
    if (const QString problem = prepareOutputFolder(output); !problem.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Tovana"), problem);
        return;
    }
    const ConversionSettings settings = settingsPanel->settings();
    // A long queue takes seconds to plan: it is planned on a thread of its own, from a copy (one
    // for the question and the plan: copying 100,000 rows holds up the window).
    QList<QueueItem> items = itemsLeftToRun();
    if (!acceptCopyRefusals(settings, items))
        return;
    auto plan = std::make_shared<PlannedOutputs>();
    planning = QThread::create([items = std::move(items), settings, output, plan] {
        plan->files = planOutputs(items, settings, output, ExistingOutputs::Overwrite);
        plan->existing = existingOutputs(plan->files);
    });
    planning->setParent(this);
    connect(planning, &QThread::finished, this, [this, settings, output, plan] {
        planning->deleteLater();
        planning = nullptr;
        startPlanned(settings, output, std::move(*plan));
    });
    planning->start();
}

void MainWindow::startPlanned(const ConversionSettings &settings, const OutputOptions &output,
                              PlannedOutputs planned)
{
    if (queueModel->count() == 0)
        return; // emptied while it was planned
    // Rows that came, went or moved meanwhile: planned again with the queue as it is.
    QList<quint64> ids;
    ids.reserve(planned.files.size());
    for (const PlannedFile &file : std::as_const(planned.files))
        ids << file.id;
    QList<quint64> left;
    for (int row = 0; row < queueModel->count(); ++row) {
        if (leftToRun(queueModel->at(row).status))
            left << queueModel->at(row).id;
    }
    if (ids != left)
        planned = {};
    ExistingOutputs existing = ExistingOutputs::Overwrite;
    if (!chooseExistingOutputs(settings, output, &existing, &planned))
        return;
    QList<PlannedFile> plan = std::move(planned.files);

    // Earlier batches' objects go: everything they showed is in the queue now.
    delete session;
    delete progressDialog;
    session = new BatchSession(queueModel, mediaProbe, this, tools);
    session->setMachineSupport(machine);
    session->setFullDecodeCheck(fullDecodeCheck());
    recorder = new BatchRecorder(session, queueModel);
    reportButton->hide();
    progressDialog = new ProgressDialog(this);
    BatchRunner *runner = session->batchRunner();
    connect(runner, &BatchRunner::fileStarted, this, &MainWindow::onFileStarted);
    connect(runner, &BatchRunner::fileProgress, progressDialog, &ProgressDialog::fileProgress);
    connect(runner, &BatchRunner::fileProgress, this,
            [this](quint64 id, int, const QString &speed) {
                if (session->batchRunner()->followed() != id)
                    return;
                batchStatus.speed = speed;
                showBatchStatus();
            });
    connect(runner, &BatchRunner::fileStalled, progressDialog, &ProgressDialog::fileStalled);
    connect(runner, &BatchRunner::overallProgress, this, &MainWindow::onOverallProgress);
    connect(runner, &BatchRunner::fileEnded, this,
            [this](quint64, bool ok, const EncodeJob &job, const QString &ffmpegOutput) {
                recordActivity(ok, job, ffmpegOutput);
            });
    connect(runner, &BatchRunner::fileFinished, this, &MainWindow::onFileFinished);
    connect(runner, &BatchRunner::previewFrame, this, &MainWindow::showPreviewFrame);
    connect(runner, &BatchRunner::finished, this, &MainWindow::onBatchFinished);
    connect(runner, &BatchRunner::pausedChanged, this, &MainWindow::onPausedChanged);
    connect(progressDialog, &ProgressDialog::canceled, session, &BatchSession::cancel);
    connect(progressDialog, &ProgressDialog::pauseRequested, session, [this](bool pause) {
        if (pause)
            session->pause();
        else
            session->resume();
    });
    connect(progressDialog, &ProgressDialog::previewToggled, runner,
            &BatchRunner::setPreviewFrames);
    // The rows say where each file will be written before any is: a crash from here on leaves
    // nothing half-written that the next start does not find.
    if (queueStore)
        connect(session, &BatchSession::aboutToRun, queueStore, &QueueStore::saveSoon);
    connect(session, &BatchSession::aboutToRun, queueWatch,
            [this] { queueWatch->batchPlanned(session->files()); });

    batchStatus = {};
    batchClock.start();
    pausedClock.invalidate();
    pausedMs = 0;
    showBatchControls(true);
    // With nothing to ask, the plan that found no existing output is the batch's.
    if (!plan.isEmpty())
        session->start(settings, std::move(plan));
    else
        session->start(settings, output, existing);
    if (progressDialog)
        progressDialog->show();
}

bool MainWindow::acceptCopyRefusals(const ConversionSettings &settings,
                                    const QList<QueueItem> &items)
{
    QStringList refusals = copyRefusals(items, settings);
    if (refusals.isEmpty())
        return true;
    constexpr int shown = 10;
    const qsizetype more = refusals.size() - shown;
    if (more > 0) {
        refusals = refusals.mid(0, shown);
        refusals << QStringLiteral("외 %1개").arg(more);
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tovana"),
                    QStringLiteral("영상을 그대로 복사할 수 없는 파일이 있습니다. 다시 인코딩하고 "
                                   "시작할까요?"),
                    QMessageBox::NoButton, this);
    box.setInformativeText(refusals.join(QLatin1Char('\n')));
    QPushButton *encode =
        box.addButton(QStringLiteral("다시 인코딩하고 시작"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(encode);
    box.exec();
    return box.clickedButton() == encode;
}

QList<QueueItem> MainWindow::itemsLeftToRun() const
{
    QList<QueueItem> items;
    for (int row = 0; row < queueModel->count(); ++row) {
        if (leftToRun(queueModel->at(row).status))
            items.append(queueModel->at(row));
    }
    return items;
}

void MainWindow::showBatchControls(bool running)
{
    startButton->setText(running ? QStringLiteral("중지") : QStringLiteral("인코딩 시작"));
    startButton->setToolTip(running ? QStringLiteral("실행 중인 인코딩을 모두 멈춥니다")
                                    : QString());
    startButton->setEnabled(running || queueModel->count() > 0);
    pauseButton->setText(QStringLiteral("일시 정지"));
    pauseButton->setVisible(running);
    detailsButton->setVisible(progressDialog != nullptr);
    if (!running)
        batchLine->clear();
}

double MainWindow::batchRunningSec() const
{
    const qint64 paused = pausedMs + (pausedClock.isValid() ? pausedClock.elapsed() : 0);
    return double(batchClock.elapsed() - paused) / 1000.0;
}

void MainWindow::showBatchStatus()
{
    batchStatus.runningSec = batchRunningSec();
    batchLine->setText(batchStatusText(batchStatus));
}

bool MainWindow::chooseExistingOutputs(const ConversionSettings &settings,
                                       const OutputOptions &output, ExistingOutputs *existing,
                                       PlannedOutputs *plan)
{
    QSet<QString> asked;
    for (;;) {
        // A plan handed in is of the queue as it is now.
        if (plan->files.isEmpty() || !asked.isEmpty()) {
            plan->files =
                planOutputs(itemsLeftToRun(), settings, output, ExistingOutputs::Overwrite);
            plan->existing = existingOutputs(plan->files);
        }
        // Overwriting covers only the files the user was shown: ones that appeared while the
        // question was open are asked about too.
        bool news = false;
        for (const QString &path : std::as_const(plan->existing))
            news = news || !asked.contains(path);
        if (!news) {
            // The queue may have changed while the question was open: the batch plans again.
            if (!asked.isEmpty())
                plan->files.clear();
            return true;
        }
        const QStringList found = plan->existing;
        plan->files.clear();
        const std::optional<ExistingOutputs> choice = askExistingOutputs(this, found);
        if (!choice)
            return false;
        *existing = *choice;
        if (*choice != ExistingOutputs::Overwrite)
            return true; // files that appear from now on are kept as well
        asked = QSet<QString>(found.cbegin(), found.cend());
    }
}

void MainWindow::onPausedChanged(bool paused)
{
    progressDialog->setPaused(paused);
    pauseButton->setText(paused ? QStringLiteral("계속") : QStringLiteral("일시 정지"));
    if (paused) {
        pausedClock.start();
    } else if (pausedClock.isValid()) {
        pausedMs += pausedClock.elapsed();
        pausedClock.invalidate();
    }
    progressBar->setFormat(paused ? QStringLiteral("일시 정지 · %1%").arg(progressBar->value())
                                  : QStringLiteral("인코딩 중 · %1%").arg(progressBar->value()));
}

void MainWindow::onFileStarted(quint64 id, int index1, int total, const QString &name)
{
    sleepInhibitor->hold();
    progressDialog->fileStarted(id, index1, total, name);
    if (const auto followed = session->batchRunner()->followed())
        progressDialog->follow(*followed);
    progressBar->setFormat(QStringLiteral("인코딩 중 · %1/%2").arg(index1).arg(total));
    batchStatus.fileIndex = index1;
    batchStatus.fileTotal = total;
    showBatchStatus();
}

void MainWindow::onOverallProgress(int pct)
{
    progressDialog->setOverall(pct);
    if (pct >= 0)
        progressBar->setValue(std::clamp(pct, 0, 100));
    progressBar->setFormat(QStringLiteral("인코딩 중 · %1%").arg(pct));
    batchStatus.percent = std::max(pct, 0);
    showBatchStatus();
}

void MainWindow::onFileFinished(quint64 id)
{
    progressDialog->fileFinished(id);
    if (const auto followed = session->batchRunner()->followed())
        progressDialog->follow(*followed);
    // The next file's speed is its own.
    batchStatus.speed.clear();
    showBatchStatus();
}

void MainWindow::onBatchFinished(const BatchSummary &summary)
{
    sleepInhibitor->release();
    // Someone looking at the window or the progress dialog sees the end there.
    if (!QApplication::activeWindow() && notifyAtBatchEnd()) {
        if (const std::optional<BatchNotice> notice = batchEndNotice(summary))
            showDesktopNotification(*notice);
    }
    const BatchEndWords words = batchEndWords(summary);
    progressDialog->setFinished(words.title, words.complete);
    if (words.complete)
        progressBar->setValue(100);
    progressBar->setFormat(words.bar);
    showBatchControls(false);
    saveActivity();
    reportButton->show();
    // Files that landed in watched folders meanwhile are the next batch, once this one is over.
    QMetaObject::invokeMethod(this, &MainWindow::startWatchedFiles, Qt::QueuedConnection);
}

void MainWindow::showReport()
{
    if (!recorder)
        return;
    auto *dialog = new ReportDialog(recorder->rows(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MainWindow::showPreviewFrame(quint64 id, const QByteArray &source, const QByteArray &encoded)
{
    if (session->batchRunner()->followed() != id)
        return;
    // A frame that does not decode leaves its pane as it was.
    progressDialog->setPreview(QImage::fromData(source), QImage::fromData(encoded));
}

} // namespace tovana
