#include "app/mainwindow.h"

#include "app/constants.h"
#include "appearance/icons.h"
#include "appearance/theme.h"
#include "update/updater.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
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

    buildToolBar();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildQueueView(), 1);
    column->addWidget(buildSettingsPanel(), 0);
    column->addWidget(buildBottomBar(), 0);
    setCentralWidget(central);

    buildStatusBar();
    applyTitleBarTheme(this);

    QSettings store(settingsOrganisation, settingsApplication);
    restoreLastSettings();
    refreshUserPresets();
    // Closing compares against the settings as they stood after start-up.
    baselineSnapshot = captureSettings();
    updateQueueState();
    QTimer::singleShot(0, this, &MainWindow::checkHardwareEncoders);
    updater = new Updater(this, QString::fromLatin1(productId), QString::fromLatin1(appVersion));
    // The timer is bound to the window, so a window closed early never checks.
    if (store.value(QStringLiteral("checkUpdates"), true).toBool())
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
    QAction *up = addAction("chevron-up", QStringLiteral("위로"));
    QAction *down = addAction("chevron-down", QStringLiteral("아래로"));
    QAction *remove = addAction("trash", QStringLiteral("제거"));
    QAction *clear = addAction(QString(), QStringLiteral("모두 제거"));
    connect(up, &QAction::triggered, this, [this] { moveSelected(-1); });
    connect(down, &QAction::triggered, this, [this] { moveSelected(+1); });
    connect(remove, &QAction::triggered, this, &MainWindow::removeSelected);
    connect(clear, &QAction::triggered, this, &MainWindow::clearQueue);
    rowEditActions = {up, down, remove, clear};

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
    checkUpdatesAction->setChecked(QSettings(settingsOrganisation, settingsApplication)
                                       .value(QStringLiteral("checkUpdates"), true)
                                       .toBool());
    connect(checkUpdatesAction, &QAction::toggled, this, [](bool on) {
        QSettings(settingsOrganisation, settingsApplication)
            .setValue(QStringLiteral("checkUpdates"), on);
    });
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

QStackedWidget *MainWindow::buildQueueView()
{
    queueStack = new QStackedWidget(this);

    auto *hint = new QWidget;
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->setAlignment(Qt::AlignCenter);
    auto *picture = new QLabel;
    picture->setPixmap(renderAppIcon(96));
    picture->setAlignment(Qt::AlignCenter);
    hintLayout->addWidget(picture);
    hintLayout->addSpacing(10);
    auto *title = new QLabel(QStringLiteral("여기에 영상을 끌어다 놓으세요"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:800;color:#4a3b10;"));
    hintLayout->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("또는 상단의 파일 추가·폴더 추가 버튼을 누르세요"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("font-size:13px;color:#8a7a4a;"));
    hintLayout->addWidget(subtitle);

    queueTable = new QTableWidget(0, 8);
    queueTable->setHorizontalHeaderLabels(
        {"상태", "파일명", "코덱", "해상도", "길이", "크기", "자막", "진행률"});
    queueTable->verticalHeader()->hide();
    queueTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    queueTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    queueTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    queueTable->setAlternatingRowColors(true);
    queueTable->setSortingEnabled(false);
    QHeaderView *header = queueTable->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    const int widths[] = {64, 0, 110, 104, 84, 84, 110, 96};
    for (int column = 0; column < 8; ++column) {
        if (column != 1)
            queueTable->setColumnWidth(column, widths[column]);
    }
    queueTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(queueTable, &QWidget::customContextMenuRequested, this, &MainWindow::showRowMenu);

    queueStack->addWidget(hint);
    queueStack->addWidget(queueTable);
    queueStack->setCurrentIndex(0);
    return queueStack;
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

} // namespace tovana
