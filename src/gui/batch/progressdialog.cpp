/*
 * Shows a running batch: preview frames, one followed file in detail, a list when several files
 * run at once, and the overall bar. `running` holds the state of each file between `fileStarted`
 * and `fileFinished`, and `followed` is the id whose state fills the title, file bar and info
 * line. Reports first update the entry and then repaint what shows it, so `follow` can switch to
 * another running file without waiting for its next report. Pausing and cancelling are only
 * requested by signal; the display changes once `setPaused` or `setFinished` is called.
 */
#include "gui/batch/progressdialog.h"

#include "gui/appearance/icons.h"
#include "gui/batch/previewpanes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tovana {

namespace {

// The sheets colour it for the look.
QLabel *mutedLabel(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setProperty("tone", QStringLiteral("muted"));
    return label;
}

QProgressBar *makeBar(const QString &name)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setRange(0, 100);
    // A new bar has no value yet and shows no percentage; setting 0 makes it start at 0%. Values
    // outside 0 to 100 are ignored by the bar later on.
    bar->setValue(0);
    bar->setFixedHeight(16);
    return bar;
}

} // namespace

ProgressDialog::ProgressDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("인코딩 진행"));
    setWindowIcon(appIcon());
    setMinimumWidth(576);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);

    // The widgets are created without a parent; the dialog becomes their owner once the layout
    // holding them is part of its own.
    previewLabel = new QLabel;
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    previewLabel->setFixedSize(previewWidth, previewHeight);
    previewLabel->setAlignment(Qt::AlignCenter);
    previewLabel->setStyleSheet(QStringLiteral("background:#1a1710;border-radius:10px;"));
    layout->addWidget(previewLabel, 0, Qt::AlignHCenter);

    auto *modeRow = new QHBoxLayout;
    const QString modeTexts[3] = {QStringLiteral("둘 다"), QStringLiteral("원본만"),
                                  QStringLiteral("인코딩만")};
    // The index doubles as the `PreviewMode` value, so the texts must stay in the order of that
    // enum.
    for (int mode = 0; mode < 3; ++mode) {
        auto *button = new QPushButton(modeTexts[mode]);
        button->setCheckable(true);
        button->setChecked(mode == 0);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, mode] { chooseMode(mode); });
        modeButtons[mode] = button;
        modeRow->addWidget(button);
    }
    modeRow->addStretch();
    toggleButton = new QPushButton(QStringLiteral("미리보기 끄기"));
    toggleButton->setCursor(Qt::PointingHandCursor);
    connect(toggleButton, &QPushButton::clicked, this, &ProgressDialog::togglePreview);
    modeRow->addWidget(toggleButton);
    layout->addLayout(modeRow);

    titleLabel = new QLabel(QStringLiteral("준비 중..."));
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setProperty("tone", QStringLiteral("title"));
    layout->addWidget(titleLabel);

    fileBar = makeBar(QStringLiteral("fileBar"));
    layout->addWidget(fileBar);

    runningList = mutedLabel();
    runningList->setObjectName(QStringLiteral("runningList"));
    runningList->hide();
    layout->addWidget(runningList);

    infoLabel = mutedLabel();
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    layout->addWidget(infoLabel);

    layout->addWidget(mutedLabel(QStringLiteral("전체 진행률")));

    overallBar = makeBar(QStringLiteral("overallBar"));
    layout->addWidget(overallBar);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    pauseButton = new QPushButton(QStringLiteral("일시 정지"));
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    pauseButton->setMinimumWidth(110);
    // Asks for the opposite of the present state but leaves `paused` alone: button text and flag
    // change together in `setPaused`.
    connect(pauseButton, &QPushButton::clicked, this, [this] { emit pauseRequested(!paused); });
    buttonRow->addWidget(pauseButton);
    // Ctrl+P anywhere in the dialog; Space too, as the pause button holds the focus at first.
    auto *pauseKey = new QAction(this);
    pauseKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(pauseKey, &QAction::triggered, this, [this] {
        // The shortcut still works after `setFinished` has hidden the button, so it has to check
        // for the end itself.
        if (!finished)
            emit pauseRequested(!paused);
    });
    addAction(pauseKey);
    pauseButton->setFocus();
    closeButton = new QPushButton(QStringLiteral("취소"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setMinimumWidth(110);
    connect(closeButton, &QPushButton::clicked, this, &ProgressDialog::closeClicked);
    buttonRow->addWidget(closeButton);
    layout->addLayout(buttonRow);

    // Gives the label its first picture, before any frame has come in.
    redrawPreview();
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::setFile(int index1, int total, const QString &name)
{
    // The name is filled in last, so a `%1` inside a file name is not taken for a place to fill.
    titleLabel->setText(QStringLiteral("%1 / %2  ·  %3").arg(index1).arg(total).arg(name));
}

void ProgressDialog::setFileProgress(int pct, const QString &speed, const QString &eta)
{
    fileBar->setValue(pct);
    // While paused a late report still moves the bar, but the pause text stays.
    infoLabel->setText(paused ? QStringLiteral("일시 정지됨") : progressInfoText(speed, eta));
}

void ProgressDialog::setOverall(int pct)
{
    overallBar->setValue(pct);
}

// From here on the close button closes the dialog instead of cancelling. When `complete` is false
// both bars stay where they were, showing how far the batch came.
void ProgressDialog::setFinished(const QString &title, bool complete)
{
    finished = true;
    pauseButton->hide();
    closeButton->setText(QStringLiteral("닫기"));
    titleLabel->setText(title);
    if (complete) {
        fileBar->setValue(100);
        overallBar->setValue(100);
    }
}

// Either image may be null, which keeps that side's last frame. Frames are stored even while the
// preview is off, so turning it on shows the latest ones at once.
void ProgressDialog::setPreview(const QImage &src, const QImage &enc)
{
    if (!src.isNull())
        srcImage = src;
    if (!enc.isNull())
        encImage = enc;
    if (previewOn)
        redrawPreview();
}

void ProgressDialog::setPaused(bool on)
{
    // Must be set before `showFollowed` below, which reads it to choose between the pause text and
    // the file's own state.
    paused = on;
    pauseButton->setText(on ? QStringLiteral("계속") : QStringLiteral("일시 정지"));
    if (finished)
        return;
    if (on) {
        infoLabel->setText(QStringLiteral("일시 정지됨"));
    } else if (const auto it = running.constFind(followed); it != running.constEnd()) {
        showFollowed(*it);
    }
}

void ProgressDialog::fileStarted(quint64 id, int index1, int total, const QString &name)
{
    running.insert(id, {index1, total, name, 0, {}, {}});
    refreshRunningList();
}

// A report for an id not in `running`, such as one arriving after `fileFinished`, is dropped and
// does not bring the file back. Progress ends the checking state but leaves `stalled` to
// `fileStalled`.
void ProgressDialog::fileProgress(quint64 id, int pct, const QString &speed, const QString &eta)
{
    const auto it = running.find(id);
    if (it == running.end())
        return;
    it->pct = pct;
    it->speed = speed;
    it->eta = eta;
    it->checking = false;
    if (id == followed)
        showFollowed(*it);
    refreshRunningList();
}

void ProgressDialog::fileStalled(quint64 id, bool stalled)
{
    const auto it = running.find(id);
    if (it == running.end())
        return;
    it->stalled = stalled;
    if (id == followed)
        showFollowed(*it);
    refreshRunningList();
}

void ProgressDialog::fileChecking(quint64 id)
{
    const auto it = running.find(id);
    if (it == running.end())
        return;
    it->checking = true;
    // Checking comes after the encoding, so the bar is full even if the last report said less.
    it->pct = 100;
    if (id == followed)
        showFollowed(*it);
    refreshRunningList();
}

void ProgressDialog::showFollowed(const Running &file)
{
    // This writes the ordinary info line first; the states below then replace it. Paused wins over
    // stalled, and stalled over checking.
    setFileProgress(file.pct, file.speed, file.eta);
    if (paused)
        return;
    if (file.stalled)
        infoLabel->setText(QStringLiteral("응답 없음  ·  ffmpeg의 진행이 멈췄습니다. 기다리거나 "
                                          "취소할 수 있습니다."));
    else if (file.checking)
        infoLabel->setText(QStringLiteral("검사 중  ·  인코딩한 파일을 확인하고 있습니다."));
}

void ProgressDialog::fileFinished(quint64 id)
{
    // `followed` keeps its value, so the title and bar go on showing the ended file until `follow`
    // is given another running one.
    running.remove(id);
    refreshRunningList();
}

void ProgressDialog::follow(quint64 id)
{
    const auto it = running.constFind(id);
    // Following the same file again must not clear its frames, and an id that is not running has
    // nothing to show.
    if (id == followed || it == running.constEnd())
        return;
    // Another file's frames under this file's name would mislead: the panes wait for its own.
    if (followed != 0) {
        srcImage = QImage();
        encImage = QImage();
        redrawPreview();
    }
    followed = id;
    setFile(it->index1, it->total, it->name);
    showFollowed(*it);
}

void ProgressDialog::refreshRunningList()
{
    // A single file is already described by the title and the file bar, so the list appears from
    // two files on.
    runningList->setVisible(running.size() > 1);
    if (running.size() <= 1)
        return;
    QList<const Running *> files;
    for (const Running &r : std::as_const(running))
        files << &r;
    // The order of `running` is not that of the batch; sorting by `index1` keeps the lines in
    // batch order. The pointers hold because `running` is not changed in here.
    std::sort(files.begin(), files.end(),
              [](const Running *a, const Running *b) { return a->index1 < b->index1; });
    QStringList lines;
    for (const Running *r : std::as_const(files)) {
        // Name and percentage go in with one call, so a file called `a%4.mp4` keeps its name. The
        // last `%` is the printed sign, as in `2 / 5  ·  b.mp4  ·  40%`.
        lines << QStringLiteral("%1 / %2  ·  %3  ·  %4%")
                     .arg(r->index1)
                     .arg(r->total)
                     .arg(r->name, QString::number(r->pct));
        if (r->stalled)
            lines.last() += QStringLiteral("  ·  응답 없음");
        else if (r->checking)
            lines.last() += QStringLiteral("  ·  검사 중");
    }
    runningList->setText(lines.join(QLatin1Char('\n')));
}

void ProgressDialog::chooseMode(int mode)
{
    previewMode = mode;
    // A click has already flipped the pressed button, so all three are set again; pressing the
    // chosen mode once more leaves it checked.
    for (int m = 0; m < 3; ++m)
        modeButtons[m]->setChecked(m == mode);
    redrawPreview();
}

void ProgressDialog::togglePreview()
{
    previewOn = !previewOn;
    toggleButton->setText(previewOn ? QStringLiteral("미리보기 끄기")
                                    : QStringLiteral("미리보기 켜기"));
    for (QPushButton *button : modeButtons)
        button->setEnabled(previewOn);
    redrawPreview();
    emit previewToggled(previewOn);
}

void ProgressDialog::closeClicked()
{
    // Before the end this only sends the request and the dialog stays open, so the files being
    // stopped can still report here.
    if (finished)
        accept();
    else
        emit canceled();
}

void ProgressDialog::redrawPreview()
{
    QPixmap pixmap(previewWidth, previewHeight);
    pixmap.fill(QColor(26, 23, 16));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (previewOn) {
        for (const PreviewPane &pane : previewPanes(previewMode))
            drawPane(p, pane.encoded ? encImage : srcImage, pane.rect, pane.tag);
        if (previewMode == PreviewBoth) {
            p.setPen(QPen(QColor(255, 195, 11), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            // Two pixels wide around x 260, the line fills columns 259 and 260, which the panes at
            // 0 to 258 and from 261 on leave free.
            p.drawLine(260, 0, 260, previewHeight);
        }
    } else {
        p.setPen(QColor(155, 138, 85));
        QFont font = p.font();
        font.setPointSize(12);
        p.setFont(font);
        p.drawText(pixmap.rect(), Qt::AlignCenter,
                   QStringLiteral("미리보기 꺼짐 — '미리보기 켜기'로 다시 표시"));
    }
    // The painter has to let go of the pixmap before the label takes it.
    p.end();
    previewLabel->setPixmap(pixmap);
}

void ProgressDialog::drawPane(QPainter &p, const QImage &image, const QRect &rect,
                              const QString &tag)
{
    if (image.isNull()) {
        p.setPen(QColor(176, 158, 110)); // 4.5:1 and more on the dark preview
        p.drawText(rect, Qt::AlignCenter, QStringLiteral("미리보기 준비 중…"));
    } else {
        const QRect target = fittedFrameRect(image.size(), rect);
        // The target already has the frame's proportions, rounded to whole pixels. Keeping the
        // ratio a second time would round again: 1920x1080 put into 259x145 would come out as
        // 257x145 and no longer fill the target.
        p.drawImage(target.topLeft(),
                    image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // The tag comes last so that it lies over the frame; its half-clear box keeps the text
    // readable on bright pictures.
    const QRect tagRect = paneTagRect(rect);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRect(tagRect);
    // Text is drawn with the pen, which was switched off to give the box no outline.
    p.setPen(QColor(255, 214, 92));
    p.drawText(tagRect, Qt::AlignCenter, tag);
}

} // namespace tovana
