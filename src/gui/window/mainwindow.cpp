#include "gui/window/mainwindow.h"

#include "core/common/constants.h"
#include "core/engine/encoderprobe.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queuemodel.h"
#include "core/settings/settingsstore.h"
#include "gui/appearance/icons.h"
#include "gui/appearance/theme.h"
#include "gui/desktop/sleepinhibitor.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "gui/update/updater.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovana {

MainWindow::MainWindow()
{
    setWindowTitle(QStringLiteral("Tovana"));
    setWindowIcon(appIcon());
    resize(1160, 780);
    setAcceptDrops(true);

    queueModel = new QueueModel(this);
    mediaProbe = new MediaProbe(this);
    connectProbe(queueModel, mediaProbe);
    connect(queueModel, &QAbstractItemModel::rowsInserted, this, &MainWindow::updateQueueState);
    connect(queueModel, &QAbstractItemModel::rowsRemoved, this, &MainWindow::updateQueueState);

    buildToolBar();

    queueView = new QueueView(queueModel, this);
    connect(queueView->table(), &QWidget::customContextMenuRequested, this,
            &MainWindow::showRowMenu);
    settingsPanel = new SettingsPanel(this);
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
    updater = new Updater(this, QString::fromLatin1(productId), QString::fromLatin1(appVersion));
    // The timer is bound to the window, so a window closed early never checks.
    if (checkUpdatesAtStart())
        QTimer::singleShot(2500, this, [this] { updater->check(true); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("main"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto addAction = [bar](const QString &icon, const QString &text) {
        return icon.isEmpty() ? bar->addAction(text) : bar->addAction(QIcon(iconPath(icon)), text);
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
    settingsButton->setIcon(QIcon(iconPath("settings")));
    settingsButton->setText(QStringLiteral("환경설정"));
    settingsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settingsButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(settingsButton);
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
    bottom->setObjectName(QStringLiteral("bottomBar"));
    bottom->setStyleSheet(
        QStringLiteral("#bottomBar{background:#FFFDF8;border-top:1px solid #EBDFB6;}"));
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
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setFormat(QStringLiteral("대기 중"));
    progressBar->setFixedHeight(32);
    progressBar->setStyleSheet(QStringLiteral(
        "QProgressBar{background:#EFE4C0;border:none;border-radius:9px;color:#5A4A1E;"
        "font-size:13px;font-weight:800;}QProgressBar::chunk{background:qlineargradient("
        "x1:0,y1:0,x2:1,y2:0,stop:0 #FFD65C,stop:1 #F0A500);border-radius:9px;}"));
    progressRow->addWidget(progressBar, 1);
    startButton = new QPushButton(QStringLiteral("인코딩 시작"));
    startButton->setMinimumSize(150, 46);
    startButton->setCursor(Qt::PointingHandCursor);
    startButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #FFD65C,stop:1 "
        "#F0A500);color:#2E2300;font-size:16px;font-weight:800;border:none;border-radius:12px;"
        "padding:0 24px;}QPushButton:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:"
        "0 #FFE08A,stop:1 #FFB400);}QPushButton:disabled{background:#EADFC0;color:#A89970;}"));
    connect(startButton, &QAbstractButton::clicked, this, &MainWindow::startBatch);
    progressRow->addWidget(startButton);
    rows->addLayout(progressRow);
    return bottom;
}

void MainWindow::browseOutputDir()
{
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("출력 폴더 선택"), outputDirEdit->text(), QFileDialog::ShowDirsOnly);
    if (!dir.isEmpty())
        outputDirEdit->setText(dir);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral("QStatusBar{background:#FBF4E2;border-top:1px solid "
                                      "#E8DCB6;}QStatusBar::item{border:none;}"));
}

// Disables the hardware encoder items whose test encode fails on this machine. The current item is
// left alone: a stored choice of a missing encoder still shows as chosen.
void MainWindow::checkHardwareEncoders()
{
    auto *probe = new EncoderProbe(this);
    connect(probe, &EncoderProbe::finished, settingsPanel, [this, probe] {
        settingsPanel->setEncoderItemsEnabled(
            enabledEncoderItems(choiceCount(videoEncoderChoices), probe->outcomes()));
    });
    probe->start();
}

} // namespace tovana
