#include "gui/batch/batchcontroller.h"

#include "core/engine/batchreport.h"
#include "core/engine/batchsession.h"
#include "core/engine/batchwords.h"
#include "core/media/toolcheck.h"
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/app/platformtexts.h"
#include "gui/batch/existingoutputs.h"
#include "gui/batch/progressdialog.h"
#include "gui/batch/reportdialog.h"
#include "gui/batch/rowcopy.h"
#include "gui/desktop/notifications.h"
#include "gui/desktop/sleepinhibitor.h"
#include "gui/queue/queuetally.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace tovana {

namespace {

// A longer batch starts its first files while the rest is still being planned.
constexpr qsizetype firstPlanned = 64;
// The rest joins the running batch this many files a turn.
constexpr qsizetype plannedSlice = 2048;

template <typename Files> QList<quint64> idsOf(const Files &files)
{
    QList<quint64> ids;
    ids.reserve(files.size());
    for (const auto &file : files)
        ids << file.id;
    return ids;
}

quint64 idOf(quint64 id)
{
    return id;
}
template <typename File> quint64 idOf(const File &file)
{
    return file.id;
}

// Whether `files` (or their ids) are the queue's rows left to run, in its order.
template <typename Files> bool leftToRunAre(const Queue &queue, const Files &files)
{
    qsizetype next = 0;
    for (int row = 0; row < queue.count(); ++row) {
        const QueueItem &item = queue.at(row);
        if (!leftToRun(item.status))
            continue;
        if (next == files.size() || idOf(files.at(next)) != item.id)
            return false;
        ++next;
    }
    return next == files.size();
}

} // namespace

BatchController::BatchController(Queue *queue, MediaProbe *probe, const Tools &tools,
                                 const BatchBar &bar, Request request, QWidget *window)
    : QObject(window), queue(queue), probe(probe), tools(tools), bar(bar),
      request(std::move(request)), window(window), sleepInhibitor(new SleepInhibitor(this)),
      tally(new QueueTally(queue, this))
{
    connect(bar.start, &QAbstractButton::clicked, this, &BatchController::startOrStop);
    connect(bar.pause, &QAbstractButton::clicked, this, &BatchController::togglePause);
    connect(bar.details, &QAbstractButton::clicked, this, &BatchController::showDialog);
    connect(bar.report, &QAbstractButton::clicked, this, &BatchController::showReport);
}

BatchController::~BatchController()
{
    // A plan under way reads only its own copies; it ends before the controller goes.
    if (planning)
        planning->wait();
}

bool BatchController::isRunning() const
{
    return current && current->isRunning();
}

void BatchController::startOrStop()
{
    if (isRunning())
        stop();
    else
        start();
}

void BatchController::stop()
{
    if (isRunning())
        current->cancel();
}

void BatchController::start()
{
    emit startRequested();
    if (isRunning())
        return;
    // The rest of a stopped batch is still planned: the press is kept for when that ends.
    if (planning && firstRunning) {
        startAfterPlan = true;
        return;
    }
    if (isStarting())
        return;
    if (queue->count() == 0) {
        QMessageBox::information(window, QStringLiteral("Tovana"),
                                 QStringLiteral("먼저 영상을 추가하세요."));
        return;
    }
    if (tally->counts().leftToRun() == 0) {
        QMessageBox::information(
            window, QStringLiteral("Tovana"),
            QStringLiteral("인코딩할 파일이 남아 있지 않습니다.\n완료된 파일을 다시 인코딩하려면 "
                           "행을 우클릭해 '다시 인코딩'을 고르세요."));
        return;
    }
    // Asked in the background, so the window keeps painting while ffmpeg loads; the rows are
    // copied meanwhile.
    startCheck = new ToolCheck(this, ToolCheck::defaultTimeoutMs, tools);
    connect(startCheck, &ToolCheck::finished, this, [this](bool available) {
        startCheck->deleteLater();
        startCheck = nullptr;
        if (!available) {
            delete std::exchange(copying, nullptr);
            copied.reset();
            QMessageBox::warning(window, QStringLiteral("Tovana"), missingFfmpegText());
            return;
        }
        whenChecked();
    });
    copying = new RowCopy(queue, this);
    copying->start([this](QList<QueueItem> items) {
        copying->deleteLater();
        copying = nullptr;
        copied = std::move(items);
        whenChecked();
    });
    startCheck->start();
}

void BatchController::whenChecked()
{
    if (startCheck || copying)
        return;
    if (std::optional<QList<QueueItem>> items = std::exchange(copied, std::nullopt))
        startChecked(std::move(*items));
}

void BatchController::startChecked(QList<QueueItem> rows)
{
    if (queue->count() == 0)
        return; // emptied while ffmpeg was being checked
    const BatchRequest asked = request();
    if (const QString problem = prepareOutputFolder(asked.output); !problem.isEmpty()) {
        QMessageBox::warning(window, QStringLiteral("Tovana"), problem);
        return;
    }
    // A long queue takes seconds to plan: it is planned on a thread of its own, from the copy.
    if (!acceptCopyRefusals(asked.settings, rows))
        return;
    const Items items = std::make_shared<const QList<QueueItem>>(std::move(rows));
    auto plan = std::make_shared<PlannedOutputs>();
    planning = QThread::create([this, items, asked, plan] {
        if (items->size() > firstPlanned) {
            PlannedOutputs first;
            first.files = planOutputs(*items, asked.settings, asked.output,
                                      ExistingOutputs::Overwrite, firstPlanned);
            first.existing = existingOutputs(first.files);
            // Comes before the thread's end: both are queued for the controller in order. The
            // batch's order is read here too, not in the window's turn that starts it.
            QMetaObject::invokeMethod(
                this,
                [this, asked, first = std::move(first), order = idsOf(*items)]() mutable {
                    startFirst(asked, std::move(first), order);
                },
                Qt::QueuedConnection);
        }
        plan->files = planOutputs(*items, asked.settings, asked.output, ExistingOutputs::Overwrite);
        plan->existing = existingOutputs(plan->files);
    });
    planning->setParent(this);
    connect(planning, &QThread::finished, this, [this, asked, items, plan] {
        planning->deleteLater();
        planning = nullptr;
        if (std::exchange(firstRunning, false))
            planRest(asked, items, std::move(*plan));
        else
            startPlanned(asked, std::move(*plan));
        if (std::exchange(startAfterPlan, false))
            start();
    });
    planning->start();
}

bool BatchController::acceptCopyRefusals(const ConversionSettings &settings,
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
                    QMessageBox::NoButton, window);
    box.setInformativeText(refusals.join(QLatin1Char('\n')));
    QPushButton *encode =
        box.addButton(QStringLiteral("다시 인코딩하고 시작"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(encode);
    box.exec();
    return box.clickedButton() == encode;
}

void BatchController::startPlanned(const BatchRequest &request, PlannedOutputs planned)
{
    if (queue->count() == 0)
        return; // emptied while it was planned
    // Rows that came, went or moved meanwhile: planned again with the queue as it is.
    if (!leftToRunAre(*queue, planned.files)) {
        planned.files = planOutputs(itemsLeftToRun(), request.settings, request.output,
                                    ExistingOutputs::Overwrite);
        planned.existing = existingOutputs(planned.files);
    }
    // The queue and the disk may have changed while the question was open: the batch's plan is
    // made with the answer, once it is given.
    const auto replan = [this, &request](ExistingOutputs choice) {
        return planOutputs(itemsLeftToRun(), request.settings, request.output, choice);
    };
    if (std::optional<QList<PlannedFile>> plan = planWithExisting(std::move(planned), replan))
        run(request, std::move(*plan));
}

void BatchController::startFirst(const BatchRequest &request, PlannedOutputs first,
                                 const QList<quint64> &order)
{
    if (!first.existing.isEmpty() || isRunning() || !leftToRunAre(*queue, order))
        return;
    firstRunning = true;
    run(request, std::move(first.files), order);
}

void BatchController::planRest(const BatchRequest &request, const Items &items,
                               PlannedOutputs planned)
{
    const QPointer<BatchSession> session = current;
    if (!session || !session->isRunning())
        return; // stopped while the rest was planned: its rows stay as they were
    // What the first files write is the batch's own, not an output that was there.
    QSet<quint64> first;
    QSet<QString> own;
    for (const PlannedFile &file : session->files()) {
        first.insert(file.id);
        own.insert(file.output);
    }
    for (const PlannedFile &file : std::as_const(planned.files)) {
        if (first.contains(file.id))
            own.insert(file.output);
    }
    // Planned again over the same rows, so the first files keep their names (none of theirs
    // existed) and the rest's stay clear of them.
    const auto replan = [items, &request](ExistingOutputs choice) {
        return planOutputs(*items, request.settings, request.output, choice);
    };
    std::optional<QList<PlannedFile>> plan = planWithExisting(std::move(planned), replan, own);
    if (!session || !session->isRunning())
        return; // stopped while the question was open
    if (!plan) {
        session->cancel();
        return;
    }
    // The session passes over the files it runs already; sorting them out here would move a
    // long plan in one turn.
    addInSlices(session, std::make_shared<QList<PlannedFile>>(std::move(*plan)), 0);
}

void BatchController::addInSlices(QPointer<BatchSession> session,
                                  std::shared_ptr<QList<PlannedFile>> rest, qsizetype from)
{
    if (!session || !session->isRunning())
        return;
    const qsizetype to = std::min(from + plannedSlice, rest->size());
    session->addPlanned(QList<PlannedFile>(std::make_move_iterator(rest->begin() + from),
                                           std::make_move_iterator(rest->begin() + to)));
    if (to == rest->size()) {
        session->endPlan();
        return;
    }
    QTimer::singleShot(0, this, [this, session, rest = std::move(rest), to]() mutable {
        addInSlices(session, std::move(rest), to);
    });
}

std::optional<QList<PlannedFile>> BatchController::planWithExisting(PlannedOutputs planned,
                                                                    const Replan &replan,
                                                                    const QSet<QString> &own)
{
    const auto others = [&own](const QStringList &paths) {
        QStringList left;
        for (const QString &path : paths) {
            if (!own.contains(path))
                left << path;
        }
        return left;
    };
    planned.existing = others(planned.existing);
    QSet<QString> asked;
    for (;;) {
        // Overwriting covers only the files the user was shown: ones that appeared while the
        // question was open are asked about too.
        bool news = false;
        for (const QString &path : std::as_const(planned.existing))
            news = news || !asked.contains(path);
        if (!news)
            return std::move(planned.files);
        const std::optional<ExistingOutputs> choice = askExistingOutputs(window, planned.existing);
        if (!choice)
            return std::nullopt;
        planned.files = replan(*choice);
        if (*choice != ExistingOutputs::Overwrite)
            return std::move(planned.files); // files that appear from now on are kept as well
        asked = QSet<QString>(planned.existing.cbegin(), planned.existing.cend());
        planned.existing = others(existingOutputs(planned.files));
    }
}

void BatchController::run(const BatchRequest &request, QList<PlannedFile> plan,
                          const QList<quint64> &order)
{
    // Earlier batches' objects go: everything they showed is in the queue now. The session goes
    // on a later turn: a long batch's plan takes milliseconds to free, and this turn starts files.
    if (current) {
        current->disconnect(this);
        current->deleteLater();
    }
    if (recorder)
        recorder->deleteLater(); // with its session, or alone once that was forgotten
    delete dialog;
    current = new BatchSession(queue, probe, this, tools);
    current->setMachineSupport(request.machine);
    current->setFullDecodeCheck(fullDecodeCheck());
    recorder = new BatchRecorder(current, queue);
    bar.report->hide();
    dialog = new ProgressDialog(window);
    connect(current, &BatchSession::fileStarted, this, &BatchController::onFileStarted);
    connect(current, &BatchSession::fileProgress, dialog, &ProgressDialog::fileProgress);
    connect(current, &BatchSession::fileProgress, this,
            [this](quint64 id, int, const QString &speed) {
                if (current->followed() != id)
                    return;
                status.speed = speed;
                showStatus();
            });
    connect(current, &BatchSession::fileStalled, dialog, &ProgressDialog::fileStalled);
    connect(current, &BatchSession::fileChecking, dialog, &ProgressDialog::fileChecking);
    connect(current, &BatchSession::overallProgress, this, &BatchController::onOverallProgress);
    connect(current, &BatchSession::fileEnded, this, &BatchController::fileEnded);
    connect(current, &BatchSession::fileFinished, this, &BatchController::onFileFinished);
    connect(current, &BatchSession::previewFrame, this, &BatchController::showPreviewFrame);
    connect(current, &BatchSession::finished, this, &BatchController::onFinished);
    connect(current, &BatchSession::pausedChanged, this, &BatchController::onPausedChanged);
    connect(dialog, &ProgressDialog::canceled, current, &BatchSession::cancel);
    connect(dialog, &ProgressDialog::pauseRequested, current, [this](bool pause) {
        if (pause)
            current->pause();
        else
            current->resume();
    });
    connect(dialog, &ProgressDialog::previewToggled, current, &BatchSession::setPreviewFrames);
    connect(current, &BatchSession::aboutToRun, this, &BatchController::aboutToRun);

    status = {};
    clock.start();
    pausedClock.invalidate();
    pausedMs = 0;
    showControls(true);
    if (order.isEmpty())
        current->start(request.settings, std::move(plan));
    else
        current->startFirst(request.settings, std::move(plan), order);
    dialog->show();
}

void BatchController::forgetEnded()
{
    if (!current || isRunning() || isStarting())
        return;
    if (recorder)
        recorder->setParent(this);
    delete std::exchange(current, nullptr);
}

QList<QueueItem> BatchController::itemsLeftToRun() const
{
    QList<QueueItem> items;
    for (int row = 0; row < queue->count(); ++row) {
        if (leftToRun(queue->at(row).status))
            items.append(queue->at(row));
    }
    return items;
}

void BatchController::showQueueState()
{
    // Rows come and go during a batch; the bar tells the batch until it ends.
    if (isRunning())
        return;
    bar.start->setEnabled(queue->count() > 0);
    bar.progress->setValue(0);
    bar.progress->setFormat(queueCountsText(tally->counts()));
}

void BatchController::showControls(bool running)
{
    bar.start->setText(running ? QStringLiteral("중지") : QStringLiteral("인코딩 시작"));
    bar.start->setToolTip(running ? QStringLiteral("실행 중인 인코딩을 모두 멈춥니다") : QString());
    bar.start->setEnabled(running || queue->count() > 0);
    bar.pause->setText(QStringLiteral("일시 정지"));
    bar.pause->setVisible(running);
    bar.details->setVisible(dialog != nullptr);
    if (!running)
        bar.line->clear();
}

double BatchController::runningSec() const
{
    const qint64 paused = pausedMs + (pausedClock.isValid() ? pausedClock.elapsed() : 0);
    return double(clock.elapsed() - paused) / 1000.0;
}

void BatchController::showStatus()
{
    status.runningSec = runningSec();
    bar.line->setText(batchStatusText(status));
}

void BatchController::togglePause()
{
    if (!isRunning())
        return;
    if (current->isPaused())
        current->resume();
    else
        current->pause();
}

void BatchController::showDialog()
{
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void BatchController::onPausedChanged(bool paused)
{
    dialog->setPaused(paused);
    bar.pause->setText(paused ? QStringLiteral("계속") : QStringLiteral("일시 정지"));
    if (paused) {
        pausedClock.start();
    } else if (pausedClock.isValid()) {
        pausedMs += pausedClock.elapsed();
        pausedClock.invalidate();
    }
    QProgressBar *progress = bar.progress;
    progress->setFormat(paused ? QStringLiteral("일시 정지 · %1%").arg(progress->value())
                               : QStringLiteral("인코딩 중 · %1%").arg(progress->value()));
}

void BatchController::onFileStarted(quint64 id, int index1, int total, const QString &name)
{
    sleepInhibitor->hold();
    dialog->fileStarted(id, index1, total, name);
    // The runner follows the first file still encoding, which has none yet when this one is the
    // only one: its process is made after this report.
    dialog->follow(current->followed().value_or(id));
    bar.progress->setFormat(QStringLiteral("인코딩 중 · %1/%2").arg(index1).arg(total));
    status.fileIndex = index1;
    status.fileTotal = total;
    showStatus();
}

void BatchController::onOverallProgress(int pct)
{
    dialog->setOverall(pct);
    if (pct >= 0)
        bar.progress->setValue(std::clamp(pct, 0, 100));
    bar.progress->setFormat(QStringLiteral("인코딩 중 · %1%").arg(pct));
    status.percent = std::max(pct, 0);
    showStatus();
}

void BatchController::onFileFinished(quint64 id)
{
    dialog->fileFinished(id);
    if (const auto followed = current->followed())
        dialog->follow(*followed);
    // The next file's speed is its own.
    status.speed.clear();
    showStatus();
}

void BatchController::onFinished(const BatchSummary &summary)
{
    sleepInhibitor->release();
    // Someone looking at the window or the progress dialog sees the end there.
    if (!QApplication::activeWindow() && notifyAtBatchEnd()) {
        if (const std::optional<BatchNotice> notice = batchEndNotice(summary))
            showDesktopNotification(*notice);
    }
    const BatchEndWords words = batchEndWords(summary);
    dialog->setFinished(words.title, words.complete);
    if (words.complete)
        bar.progress->setValue(100);
    bar.progress->setFormat(words.bar);
    showControls(false);
    bar.report->show();
    emit finished(summary);
}

void BatchController::showReport()
{
    if (!recorder)
        return;
    auto *report = new ReportDialog(recorder->rows(), window);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->open();
}

void BatchController::showPreviewFrame(quint64 id, const QByteArray &source,
                                       const QByteArray &encoded)
{
    if (current->followed() != id)
        return;
    // A frame that does not decode leaves its pane as it was.
    dialog->setPreview(QImage::fromData(source), QImage::fromData(encoded));
}

} // namespace tovana
