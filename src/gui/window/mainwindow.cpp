#include "gui/window/mainwindow.h"

#include "core/common/constants.h"
#include "core/common/dialogfolders.h"
#include "core/engine/batchplan.h"
#include "core/engine/encoderprobe.h"
#include "core/engine/openclprobe.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/appearance/icons.h"
#include "gui/appearance/theme.h"
#include "gui/batch/batchcontroller.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#if TOVANA_UPDATER
#include "gui/update/updater.h"
#endif
#include "gui/window/preferencesdialog.h"
#include "gui/window/windowsize.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovana {

MainWindow::MainWindow(const Tools &tools, KeptQueue kept, Build build) : tools(tools)
{
    setWindowTitle(QStringLiteral("Tovana"));
    setWindowIcon(appIcon());
    // A laptop screen (1366x768, maybe scaled by 150 %) is smaller than the preferred size.
    if (const QScreen *shown = screen())
        resize(fittedWindowSize(preferredWindowSize, shown->availableGeometry().size()));
    else
        resize(preferredWindowSize);
    setAcceptDrops(true);

    queueModel = new Queue(this);
    beginStartup(kept); // the files are read while the widgets are made
    mediaProbe = new MediaProbe(this, MediaProbe::defaultParallelProbes(),
                                MediaProbe::defaultTimeoutMs, tools);
    connectProbe(queueModel, mediaProbe);
    connect(mediaProbe, &MediaProbe::finished, this, [this](quint64 id) { offerDeinterlace(id); });
    connect(queueModel, &Queue::added, this, &MainWindow::updateQueueState);
    connect(queueModel, &Queue::removed, this, &MainWindow::updateQueueState);

    buildToolBar();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The user decides how the queue and the settings share the height; the split is kept.
    split = new QSplitter(queueSettingsOrientation(height()), central);
    // Both made in the split: a part moved there after would have its every widget styled again.
    queueView = new QueueView(queueModel, split);
    connect(queueView, &QueueView::tableMade, this, &MainWindow::followTable);
    // The program's first picture shows an empty queue; its table comes after (finishStartup).
    if (build == Build::Whole)
        queueView->table();
    // Both give way on a small screen: the table scrolls, and so do the panel's pages.
    queueView->setMinimumHeight(120);
    settingsPanel = new SettingsPanel(
        split, build == Build::Whole ? SettingsPanel::Pages::All : SettingsPanel::Pages::FirstNow);
    settingsPanel->setMinimumHeight(150);
    settingsPanel->setFrameSource([this] { return subtitleFrameSource(); });
    split->setObjectName(QStringLiteral("queueSettingsSplit"));
    split->setChildrenCollapsible(false);
    split->addWidget(queueView);
    split->addWidget(settingsPanel);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // A split kept from a screen where the two stood the other way round does not apply here.
    const Qt::Orientation shown = split->orientation();
    split->restoreState(storedWindowSplit());
    if (split->orientation() != shown) {
        split->setOrientation(shown);
        split->setSizes({queueView->sizeHint().width(), settingsPanel->sizeHint().width()});
    }
    connect(split, &QSplitter::splitterMoved, this,
            [this] { storeWindowSplit(split->saveState()); });
    column->addWidget(split, 1);
    column->addWidget(buildBottomBar(central), 0);
    setCentralWidget(central);

    buildStatusBar();
    // Watched from the start; a landed file waits its settle time, long after the kept rows.
    buildWatch();
    applyTitleBarTheme(this);

    restoreLastSettings();
    settingsPanel->refreshUserPresets();
    // Closing compares against the settings as they stood after start-up.
    baselineSnapshot = captureSettings();
    updateQueueState();
#if TOVANA_UPDATER
    updater = new Updater(this, QString::fromLatin1(productId), QString::fromLatin1(appVersion));
    // The timer is bound to the window, so a window closed early never checks.
    if (checkUpdatesAtStart())
        QTimer::singleShot(2500, this, [this] { updater->check(true); });
#endif
}

void MainWindow::followTable(QTableView *table)
{
    connect(table, &QWidget::customContextMenuRequested, this, &MainWindow::showRowMenu);
    // Delete in the queue does what "제거" does: running rows stay.
    auto *removeKey = new QAction(table);
    removeKey->setShortcut(QKeySequence::Delete);
    removeKey->setShortcutContext(Qt::WidgetShortcut);
    connect(removeKey, &QAction::triggered, this, &MainWindow::removeSelected);
    table->addAction(removeKey);
}

MainWindow::~MainWindow()
{
    startupReader->wait(); // it writes into the window
}

void MainWindow::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("main"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // `key`: the access key its button shows and answers (Alt+key); the entry's text stays plain.
    auto addAction = [this, bar](const QString &icon, const QString &text, char key) {
        QAction *action = bar->addAction(text);
        action->setIconText(QStringLiteral("%1(&%2)").arg(text, QChar::fromLatin1(key)));
        if (!icon.isEmpty()) {
            action->setIcon(toolIcon(icon));
            // A new look brings icons in its own colour.
            connect(LookNotifier::instance(), &LookNotifier::lookChanged, action,
                    [action, icon] { action->setIcon(toolIcon(icon)); });
        }
        return action;
    };
    QAction *addFilesAction = addAction("file-plus", QStringLiteral("파일 추가"), 'A');
    addFilesAction->setShortcut(QKeySequence::Open);
    connect(addFilesAction, &QAction::triggered, this, &MainWindow::addFiles);
    QAction *addFolderAction = addAction("folder-plus", QStringLiteral("폴더 추가"), 'O');
    addFolderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(addFolderAction, &QAction::triggered, this, &MainWindow::addFolder);
    connect(addAction(QString(), QStringLiteral("감시 폴더"), 'G'), &QAction::triggered, this,
            &MainWindow::showWatchFolders);
    bar->addSeparator();
    connect(addAction("chevron-up", QStringLiteral("위로"), 'U'), &QAction::triggered, this,
            [this] { moveSelected(-1); });
    connect(addAction("chevron-down", QStringLiteral("아래로"), 'D'), &QAction::triggered, this,
            [this] { moveSelected(+1); });
    connect(addAction("trash", QStringLiteral("제거"), 'R'), &QAction::triggered, this,
            &MainWindow::removeSelected);
    connect(addAction(QString(), QStringLiteral("모두 제거"), 'X'), &QAction::triggered, this,
            &MainWindow::clearQueue);

    // The keys of the window as a whole; the tool tips name them.
    for (QAction *action : bar->actions()) {
        if (!action->shortcut().isEmpty())
            action->setToolTip(QStringLiteral("%1 (%2)").arg(
                action->text(), action->shortcut().toString(QKeySequence::NativeText)));
    }
    auto *startKey = new QAction(QStringLiteral("인코딩 시작"), this);
    startKey->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Only ever starts: a stop by a stray key would throw away the running files' work.
    connect(startKey, &QAction::triggered, this, [this] { batch->start(); });
    QWidget::addAction(startKey);
    auto *quitKey = new QAction(QStringLiteral("끝내기"), this);
    quitKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q)); // not every platform theme names one
    quitKey->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitKey, &QAction::triggered, this, &QWidget::close);
    QWidget::addAction(quitKey);
    auto *helpKey = new QAction(QStringLiteral("Tovana 정보"), this);
    helpKey->setShortcut(QKeySequence::HelpContents);
    connect(helpKey, &QAction::triggered, this, &MainWindow::showAbout);
    QWidget::addAction(helpKey);

    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    auto *settingsButton = new QToolButton(bar);
    settingsButton->setIcon(toolIcon(QStringLiteral("settings")));
    connect(LookNotifier::instance(), &LookNotifier::lookChanged, settingsButton,
            [settingsButton] { settingsButton->setIcon(toolIcon(QStringLiteral("settings"))); });
    settingsButton->setText(QStringLiteral("환경설정(&S)"));
    settingsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settingsButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(settingsButton);
    QAction *preferences = menu->addAction(QStringLiteral("환경설정(&P)..."));
    preferences->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Comma)});
    preferences->setShortcutContext(Qt::WindowShortcut);
    connect(preferences, &QAction::triggered, this, &MainWindow::showPreferences);
    QWidget::addAction(preferences); // its key works with the menu closed
    connect(menu->addAction(QStringLiteral("작업 기록(&H)...")), &QAction::triggered, this,
            [this] { showActivity(); });
    connect(menu->addAction(QStringLiteral("감시 폴더(&G)...")), &QAction::triggered, this,
            &MainWindow::showWatchFolders);
    menu->addSeparator();
#if TOVANA_UPDATER
    QAction *checkNow = menu->addAction(QStringLiteral("업데이트 확인(&U)..."));
    connect(checkNow, &QAction::triggered, this, [this] {
        if (updater)
            updater->check(false);
    });
    checkUpdatesAction = menu->addAction(QStringLiteral("시작 시 자동으로 확인(&A)"));
    checkUpdatesAction->setCheckable(true);
    // The state is set before the toggle is connected, so building the menu writes nothing.
    checkUpdatesAction->setChecked(checkUpdatesAtStart());
    connect(checkUpdatesAction, &QAction::toggled, this, &setCheckUpdatesAtStart);
    menu->addSeparator();
#endif
    connect(menu->addAction(QStringLiteral("Tovana 정보(&I)...")), &QAction::triggered, this,
            &MainWindow::showAbout);
    settingsButton->setMenu(menu);
    bar->addWidget(settingsButton);
    if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("도구 더 보기"));
    // Tool bars leave their buttons out of the Tab order; these are reached like any other.
    for (QAction *action : bar->actions()) {
        if (QWidget *button = bar->widgetForAction(action); qobject_cast<QToolButton *>(button))
            button->setFocusPolicy(Qt::TabFocus);
    }
}

std::optional<SubtitleFrameSource> MainWindow::subtitleFrameSource() const
{
    // The selected row's video, else the first row's.
    const QList<int> selected = queueView->selectedRows();
    const int row = selected.isEmpty() ? 0 : selected.first();
    if (row >= queueModel->count())
        return std::nullopt;
    const QueueItem &item = queueModel->at(row);
    const SourceFile source = sourceOf(item);
    if (isAudioSource(source))
        return std::nullopt;
    // A track inside the video is not read for its first line: the sample line stands in.
    const RowSubtitle subtitle = rowSubtitle(item.subtitle);
    const QString file = subtitle.track && *subtitle.track >= 0
                             ? QString()
                             : subtitleFilePath(settingsPanel->settings().subPath, subtitle);
    return SubtitleFrameSource{source, file, tools};
}

void MainWindow::showPreferences()
{
    const QString folderBefore = outputFolderAtStart();
    PreferencesDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A field still showing the old default shows the new one.
    if (outputDirEdit->text() == folderBefore)
        outputDirEdit->setText(outputFolderAtStart());
    if (checkUpdatesAction) {
        const QSignalBlocker quiet(checkUpdatesAction);
        checkUpdatesAction->setChecked(checkUpdatesAtStart());
    }
}

QString MainWindow::outputFolderAtStart()
{
    const QString chosen = defaultOutputFolder();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)
                            : chosen;
}

void MainWindow::showAbout()
{
    QMessageBox::about(this, QStringLiteral("Tovana"),
                       QStringLiteral("<b>Tovana</b> %1<br><br>Vorlux 영상 인코더<br>")
                               .arg(QString::fromLatin1(appVersion)) +
                           makerWebAddress());
}

QWidget *MainWindow::buildBottomBar(QWidget *parent)
{
    auto *bottom = new QWidget(parent);
    bottom->setObjectName(QStringLiteral("bottomBar")); // the sheets give it its look
    auto *rows = new QVBoxLayout(bottom);
    // A short window (queue and settings side by side) spends less height around the rows.
    const bool shortWindow = queueSettingsOrientation(height()) == Qt::Horizontal;
    rows->setContentsMargins(20, shortWindow ? 8 : 14, 20, shortWindow ? 8 : 16);
    rows->setSpacing(12);

    auto *folderRow = new QHBoxLayout;
    auto *folderLabel = new QLabel(QStringLiteral("출력 폴더(&F)"));
    folderRow->addWidget(folderLabel);
    outputDirEdit = new QLineEdit(outputFolderAtStart());
    outputDirEdit->setObjectName(QStringLiteral("outputDirEdit"));
    folderLabel->setBuddy(outputDirEdit); // Alt+F, and the name a screen reader says
    folderRow->addWidget(outputDirEdit, 1);
    auto *browse = new QPushButton(QStringLiteral("찾아보기(&B)"));
    browse->setObjectName(QStringLiteral("browseButton"));
    connect(browse, &QAbstractButton::clicked, this, &MainWindow::browseOutputDir);
    folderRow->addWidget(browse);
    sameFolderCheck = new QCheckBox(QStringLiteral("원본과 같은 폴더(&M)"));
    sameFolderCheck->setObjectName(QStringLiteral("sameFolderCheck"));
    connect(sameFolderCheck, &QAbstractButton::toggled, outputDirEdit,
            [this](bool same) { outputDirEdit->setEnabled(!same); });
    folderRow->addWidget(sameFolderCheck);
    keepTreeCheck = new QCheckBox(QStringLiteral("폴더 구조 유지"));
    keepTreeCheck->setObjectName(QStringLiteral("keepTree"));
    keepTreeCheck->setToolTip(QStringLiteral("하위 폴더까지 추가한 파일은 출력 폴더 안에 같은 "
                                             "하위 폴더를 만들어 저장합니다."));
    keepTreeCheck->setChecked(true);
    connect(sameFolderCheck, &QAbstractButton::toggled, keepTreeCheck,
            [this](bool same) { keepTreeCheck->setEnabled(!same); });
    folderRow->addWidget(keepTreeCheck);
    rows->addLayout(folderRow);

    auto *progressRow = new QHBoxLayout;
    auto *progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("batchProgress"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setFormat(QStringLiteral("대기 중"));
    progressBar->setFixedHeight(32);
    progressRow->addWidget(progressBar, 1);
    auto *batchLine = new QLabel;
    batchLine->setObjectName(QStringLiteral("batchLine"));
    batchLine->setProperty("tone", QStringLiteral("muted"));
    progressRow->addWidget(batchLine);
    auto *pauseButton = new QPushButton(QStringLiteral("일시 정지"));
    pauseButton->setObjectName(QStringLiteral("batchPauseButton"));
    progressRow->addWidget(pauseButton);
    auto *detailsButton = new QPushButton(QStringLiteral("진행 창(&W)"));
    detailsButton->setObjectName(QStringLiteral("detailsButton"));
    detailsButton->setToolTip(QStringLiteral("미리보기와 파일별 진행을 보여 줍니다"));
    progressRow->addWidget(detailsButton);
    for (QPushButton *button : {pauseButton, detailsButton}) {
        button->setMinimumHeight(32);
        button->setAutoDefault(false);
        button->hide();
    }
    auto *startButton = new QPushButton(QStringLiteral("인코딩 시작"));
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setMinimumSize(150, 46);
    startButton->setCursor(Qt::PointingHandCursor);
    // Enter elsewhere in the window must never start a batch.
    startButton->setAutoDefault(false);
    startButton->setDefault(false);
    auto *reportButton = new QPushButton(QStringLiteral("결과 보기"));
    reportButton->setObjectName(QStringLiteral("reportButton"));
    reportButton->setMinimumHeight(46);
    reportButton->setAutoDefault(false);
    reportButton->hide();
    progressRow->addWidget(reportButton);
    progressRow->addWidget(startButton);
    rows->addLayout(progressRow);
    buildBatch({progressBar, batchLine, pauseButton, detailsButton, startButton, reportButton});
    return bottom;
}

void MainWindow::browseOutputDir()
{
    // The folder in the field, when it exists yet; otherwise where the last choice was made.
    const QString start = firstExistingFolder(
        {outputDirEdit->text().trimmed(), dialogStartFolder(DialogPurpose::OutputFolder)});
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("출력 폴더 선택"),
                                                          start, QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return;
    rememberDialogFolder(DialogPurpose::OutputFolder, QFileInfo(dir).absolutePath());
    outputDirEdit->setText(dir);
}

void MainWindow::buildStatusBar()
{
    statusBar()->setSizeGripEnabled(false);
    // In the bar only while it is offered: even hidden, it would make the bar taller.
    undoButton = new QToolButton(this);
    undoButton->setObjectName(QStringLiteral("undoButton"));
    undoButton->setText(QStringLiteral("실행 취소"));
    undoButton->setToolTip(QStringLiteral("'모두 제거'로 지운 파일을 되돌립니다 (Ctrl+Z)"));
    undoButton->setAutoRaise(true);
    undoButton->hide();
    connect(undoButton, &QAbstractButton::clicked, this, &MainWindow::undoClear);
    undoTimer = new QTimer(this);
    undoTimer->setSingleShot(true);
    connect(undoTimer, &QTimer::timeout, this, [this] { offerUndo(false); });
    undoAction = new QAction(QStringLiteral("실행 취소"), this);
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setEnabled(false);
    connect(undoAction, &QAction::triggered, this, &MainWindow::undoClear);
    addAction(undoAction);
}

// Disables the hardware encoder items whose test encode fails on this machine, and OpenCL tone
// mapping when no device takes it. The current item is left alone: a stored choice of a missing
// encoder still shows as chosen.
void MainWindow::checkHardwareEncoders()
{
    auto *probe = new EncoderProbe(this, encoderProbeTimeoutMs, tools);
    connect(probe, &EncoderProbe::finished, settingsPanel, [this, probe] {
        settingsPanel->setEncoderItemsEnabled(
            enabledEncoderItems(choiceCount(videoEncoderChoices), probe->outcomes()));
    });
    probe->start();
    auto *openCl = new OpenClProbe(this, openClProbeTimeoutMs, tools);
    connect(openCl, &OpenClProbe::finished, settingsPanel,
            [this](bool works, const QString &reason) {
                machine.openCl = works;
                settingsPanel->setOpenClAvailable(works, reason);
            });
    openCl->start();
}

// An interlaced source turns deinterlacing on, once (it leaves progressive frames as they are).
void MainWindow::offerDeinterlace(quint64 id)
{
    const QueueItem *item = queueModel->find(id);
    if (!item || item->probe != ProbeState::Probed || !item->media.hasVideo ||
        !isInterlaced(item->media.video))
        return;
    if (settingsPanel->offerDeinterlace())
        statusBar()->showMessage(
            QStringLiteral("인터레이스 영상이 있어 '디인터레이스' 필터를 켰습니다."), 8000);
}

} // namespace tovana
