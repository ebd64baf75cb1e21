#include "gui/window/mainwindow.h"

#include "core/common/constants.h"
#include "core/common/dialogfolders.h"
#include "core/engine/encoderprobe.h"
#include "core/engine/openclprobe.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queuemodel.h"
#include "core/settings/settingsstore.h"
#include "gui/appearance/icons.h"
#include "gui/appearance/theme.h"
#include "gui/desktop/sleepinhibitor.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#if TOVANA_UPDATER
#include "gui/update/updater.h"
#endif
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
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovana {

MainWindow::MainWindow(const Tools &tools) : tools(tools)
{
    setWindowTitle(QStringLiteral("Tovana"));
    setWindowIcon(appIcon());
    // A laptop screen (1366x768, maybe scaled by 150 %) is smaller than the preferred size.
    if (const QScreen *shown = screen())
        resize(fittedWindowSize(QSize(1160, 780), shown->availableGeometry().size()));
    else
        resize(1160, 780);
    setAcceptDrops(true);

    queueModel = new QueueModel(this);
    mediaProbe = new MediaProbe(this, MediaProbe::defaultParallelProbes(),
                                MediaProbe::defaultTimeoutMs, tools);
    connectProbe(queueModel, mediaProbe);
    connect(mediaProbe, &MediaProbe::finished, this, [this](quint64 id) { offerDeinterlace(id); });
    connect(queueModel, &QAbstractItemModel::rowsInserted, this, &MainWindow::updateQueueState);
    connect(queueModel, &QAbstractItemModel::rowsRemoved, this, &MainWindow::updateQueueState);

    buildToolBar();

    queueView = new QueueView(queueModel, this);
    connect(queueView->table(), &QWidget::customContextMenuRequested, this,
            &MainWindow::showRowMenu);
    // Delete in the queue does what "제거" does: running rows stay.
    auto *removeKey = new QAction(queueView->table());
    removeKey->setShortcut(QKeySequence::Delete);
    removeKey->setShortcutContext(Qt::WidgetShortcut);
    connect(removeKey, &QAction::triggered, this, &MainWindow::removeSelected);
    queueView->table()->addAction(removeKey);
    // Both give way on a small screen: the table scrolls, and so do the panel's pages.
    queueView->setMinimumHeight(120);
    settingsPanel = new SettingsPanel(this);
    settingsPanel->setMinimumHeight(150);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(queueView, 1);
    column->addWidget(settingsPanel, 0);
    column->addWidget(buildBottomBar(), 0);
    setCentralWidget(central);

    buildStatusBar();
    applyTitleBarTheme(this);
    sleepInhibitor = new SleepInhibitor(this);
    restoreQueue();

    restoreLastSettings();
    settingsPanel->refreshUserPresets();
    // Closing compares against the settings as they stood after start-up.
    baselineSnapshot = captureSettings();
    updateQueueState();
    QTimer::singleShot(0, this, &MainWindow::checkHardwareEncoders);
#if TOVANA_UPDATER
    updater = new Updater(this, QString::fromLatin1(productId), QString::fromLatin1(appVersion));
    // The timer is bound to the window, so a window closed early never checks.
    if (checkUpdatesAtStart())
        QTimer::singleShot(2500, this, [this] { updater->check(true); });
#endif
}

MainWindow::~MainWindow()
{
    // A plan under way reads only its own copies; it ends before the window goes.
    if (planning)
        planning->wait();
}

void MainWindow::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("main"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto addAction = [this, bar](const QString &icon, const QString &text) {
        QAction *action = bar->addAction(text);
        if (!icon.isEmpty()) {
            action->setIcon(toolIcon(icon));
            // A new look brings icons in its own colour.
            connect(LookNotifier::instance(), &LookNotifier::lookChanged, action,
                    [action, icon] { action->setIcon(toolIcon(icon)); });
        }
        return action;
    };
    connect(addAction("file-plus", QStringLiteral("파일 추가")), &QAction::triggered, this,
            &MainWindow::addFiles);
    connect(addAction("folder-plus", QStringLiteral("폴더 추가")), &QAction::triggered, this,
            &MainWindow::addFolder);
    bar->addSeparator();
    connect(addAction("chevron-up", QStringLiteral("위로")), &QAction::triggered, this,
            [this] { moveSelected(-1); });
    connect(addAction("chevron-down", QStringLiteral("아래로")), &QAction::triggered, this,
            [this] { moveSelected(+1); });
    connect(addAction("trash", QStringLiteral("제거")), &QAction::triggered, this,
            &MainWindow::removeSelected);
    connect(addAction(QString(), QStringLiteral("모두 제거")), &QAction::triggered, this,
            &MainWindow::clearQueue);

    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    auto *settingsButton = new QToolButton(bar);
    settingsButton->setIcon(toolIcon(QStringLiteral("settings")));
    connect(LookNotifier::instance(), &LookNotifier::lookChanged, settingsButton,
            [settingsButton] { settingsButton->setIcon(toolIcon(QStringLiteral("settings"))); });
    settingsButton->setText(QStringLiteral("환경설정"));
    settingsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settingsButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(settingsButton);
#if TOVANA_UPDATER
    QAction *checkNow = menu->addAction(QStringLiteral("업데이트 확인..."));
    connect(checkNow, &QAction::triggered, this, [this] {
        if (updater)
            updater->check(false);
    });
    checkUpdatesAction = menu->addAction(QStringLiteral("시작 시 자동으로 확인"));
    checkUpdatesAction->setCheckable(true);
    // The state is set before the toggle is connected, so building the menu writes nothing.
    checkUpdatesAction->setChecked(checkUpdatesAtStart());
    connect(checkUpdatesAction, &QAction::toggled, this, &setCheckUpdatesAtStart);
    menu->addSeparator();
#endif
    connect(menu->addAction(QStringLiteral("Tovana 정보...")), &QAction::triggered, this,
            &MainWindow::showAbout);
    settingsButton->setMenu(menu);
    bar->addWidget(settingsButton);
}

void MainWindow::showAbout()
{
    QMessageBox::about(this, QStringLiteral("Tovana"),
                       QStringLiteral("<b>Tovana</b> %1<br><br>Vorlux 영상 인코더<br>")
                               .arg(QString::fromLatin1(appVersion)) +
                           makerWebAddress());
}

QWidget *MainWindow::buildBottomBar()
{
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomBar")); // the sheets give it its look
    auto *rows = new QVBoxLayout(bottom);
    rows->setContentsMargins(20, 14, 20, 16);
    rows->setSpacing(12);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("출력 폴더")));
    outputDirEdit = new QLineEdit(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    folderRow->addWidget(outputDirEdit, 1);
    auto *browse = new QPushButton(QStringLiteral("찾아보기"));
    connect(browse, &QAbstractButton::clicked, this, &MainWindow::browseOutputDir);
    folderRow->addWidget(browse);
    sameFolderCheck = new QCheckBox(QStringLiteral("원본과 같은 폴더"));
    connect(sameFolderCheck, &QAbstractButton::toggled, outputDirEdit,
            [this](bool same) { outputDirEdit->setEnabled(!same); });
    folderRow->addWidget(sameFolderCheck);
    rows->addLayout(folderRow);

    auto *progressRow = new QHBoxLayout;
    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("batchProgress"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setFormat(QStringLiteral("대기 중"));
    progressBar->setFixedHeight(32);
    progressRow->addWidget(progressBar, 1);
    startButton = new QPushButton(QStringLiteral("인코딩 시작"));
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setMinimumSize(150, 46);
    startButton->setCursor(Qt::PointingHandCursor);
    // Enter elsewhere in the window must never start a batch.
    startButton->setAutoDefault(false);
    startButton->setDefault(false);
    connect(startButton, &QAbstractButton::clicked, this, &MainWindow::startBatch);
    progressRow->addWidget(startButton);
    rows->addLayout(progressRow);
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
