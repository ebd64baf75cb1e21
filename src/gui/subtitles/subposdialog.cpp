/*
 * Lets the user set where a burned-in subtitle stands by moving a box on a small picture of the
 * frame. The box centre in PosCanvas is the one stored position; alignment and margins are worked
 * out from it whenever they are asked for. Clicks, drags, arrow keys and snap buttons all end in
 * moveTo(), whose onMoved callback updates the label and asks for a new frame. That frame comes
 * back later through showFrame() or showFailure(). No frame is asked for until showFrames() has
 * been given a source.
 */
#include "gui/subtitles/subposdialog.h"

#include "core/subtitles/firstcue.h"
#include "core/subtitles/subposgeometry.h"
#include "gui/app/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovana {

PosCanvas::PosCanvas(QWidget *parent) : QWidget(parent)
{
    setFixedSize(int(subpos::canvasWidth), int(subpos::canvasHeight));
    setFocusPolicy(Qt::StrongFocus);
}

PosCanvas::~PosCanvas() = default;

// Each move of the box goes through here, so clampCentre() holds for mouse, keys and snap buttons
// alike. onMoved runs even if the clamped centre is the same as before.
void PosCanvas::moveTo(double x, double y)
{
    const QPointF c = subpos::clampCentre(x, y);
    centerX = c.x();
    centerY = c.y();
    update();
    if (onMoved)
        onMoved();
}

void PosCanvas::place(int alignment, int marginV, int marginL, int marginR)
{
    const QPointF c = subpos::placedCentre(alignment, marginV, marginL, marginR);
    moveTo(c.x(), c.y());
}

void PosCanvas::setPicture(const QImage &shown)
{
    picture = shown;
    update();
}

void PosCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    moveTo(event->position().x(), event->position().y());
}

void PosCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so positions
    // outside the canvas can arrive here; moveTo() clamps them.
    if (event->buttons() & Qt::LeftButton)
        moveTo(event->position().x(), event->position().y());
}

// An arrow key gives true even when the box is already at its limit, so the key is not passed on
// to move the focus.
bool PosCanvas::nudge(int key, Qt::KeyboardModifiers modifiers)
{
    const double step = subpos::arrowStep(modifiers & Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Left:
        moveTo(centerX - step, centerY);
        return true;
    case Qt::Key_Right:
        moveTo(centerX + step, centerY);
        return true;
    case Qt::Key_Up:
        moveTo(centerX, centerY - step);
        return true;
    case Qt::Key_Down:
        moveTo(centerX, centerY + step);
        return true;
    }
    return false;
}

void PosCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!nudge(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event); // Escape and Enter reach the dialog
}

void PosCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), QColor(34, 42, 58));
    if (!picture.isNull()) {
        // The frame as ffmpeg made it (the subtitle already in it), kept in shape.
        QSizeF shown = picture.deviceIndependentSize();
        // Fits the whole frame in and centres it: a 480x360 picture in a 480x270 canvas is drawn
        // 360x270, with 60 free on the left and on the right.
        shown.scale(size(), Qt::KeepAspectRatio);
        const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2,
                            shown.width(), shown.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, picture);
    }

    // Guide lines at the thirds of a 480x270 canvas. The numbers are fixed, so they have to change
    // with the canvas size.
    p.setPen(QPen(QColor(255, 255, 255, 30), 1, Qt::DashLine));
    p.drawLine(QLineF(160, 0, 160, 270));
    p.drawLine(QLineF(320, 0, 320, 270));
    p.drawLine(QLineF(0, 90, 480, 90));
    p.drawLine(QLineF(0, 180, 480, 180));

    const QRectF box(centerX - subpos::boxHalfWidth, centerY - subpos::boxHalfHeight,
                     2 * subpos::boxHalfWidth, 2 * subpos::boxHalfHeight);
    if (picture.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(box, 5, 5);

        QFont font = p.font();
        font.setWeight(QFont::Bold);
        font.setPointSize(11);
        p.setFont(font);
        p.setPen(QColor(255, 233, 168));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("자막 미리보기"));
    }

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 195, 11), hasFocus() ? 2 : 1));
    p.drawRoundedRect(box, 5, 5);
}

SubPosDialog::SubPosDialog(int alignment, int marginV, int marginL, int marginR, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("자막 위치"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);

    auto *hint = new QLabel(QStringLiteral(
        "자막을 끌어다 놓거나 방향키로 움직여 위치를 잡으세요. (Shift+방향키: 크게 이동)"));
    hint->setWordWrap(true);
    hint->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(hint);

    canvas = new PosCanvas;
    layout->addWidget(canvas, 0, Qt::AlignHCenter);

    auto *grid = new QGridLayout;
    const QList<subpos::SnapPosition> snaps = subpos::snapPositions();
    for (int i = 0; i < snaps.size(); ++i) {
        const subpos::SnapPosition snap = snaps[i];
        auto *button = new QPushButton(snap.text);
        button->setCursor(Qt::PointingHandCursor);
        // snap is captured by value because it ends with each turn of the loop, long before a
        // click.
        connect(button, &QPushButton::clicked, this, [this, snap] {
            canvas->place(snap.alignment, snap.marginV, snap.marginL, snap.marginR);
        });
        grid->addWidget(button, i / 3, i % 3);
    }
    // This gives the snap buttons the dialog as their parent, so findChildren() below finds them
    // as well as OK and Cancel.
    layout->addLayout(grid);

    previewStatus = new QLabel;
    previewStatus->setObjectName(QStringLiteral("previewStatus"));
    previewStatus->setProperty("tone", QStringLiteral("muted"));
    previewStatus->setWordWrap(true);
    layout->addWidget(previewStatus);

    positionLabel = new QLabel;
    positionLabel->setObjectName(QStringLiteral("positionLabel"));
    positionLabel->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(positionLabel);

    QDialogButtonBox *buttons = okCancelButtons(this);
    layout->addWidget(buttons);

    // Buttons would take the arrow keys to walk the focus; here they move the subtitle.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->installEventFilter(this);

    canvas->onMoved = [this] {
        updateLabel();
        requestFrame();
    };
    // With onMoved already set this updates the label, but no frame is asked for, because renderer
    // is still null.
    canvas->place(alignment, marginV, marginL, marginR);
    updateLabel();
    canvas->setFocus(Qt::OtherFocusReason);
}

SubPosDialog::~SubPosDialog() = default;

int SubPosDialog::alignment() const
{
    return subpos::alignmentAt(canvas->centre());
}

int SubPosDialog::marginV() const
{
    return subpos::marginVAt(canvas->centre());
}

int SubPosDialog::marginL() const
{
    return subpos::marginLAt(canvas->centre());
}

bool SubPosDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys that nudge() turns down, such as Tab, Space or Enter, go on to the button as usual.
        if (canvas->nudge(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

int SubPosDialog::marginR() const
{
    return subpos::marginRAt(canvas->centre());
}

void SubPosDialog::updateLabel()
{
    positionLabel->setText(subpos::positionText(canvas->centre()));
}

void SubPosDialog::showFrames(const ConversionSettings &style,
                              const std::optional<SubtitleFrameSource> &from)
{
    // Each call starts over: the old renderer goes, and asked is emptied so that the first request
    // is sent even for an unchanged placement.
    delete renderer;
    renderer = nullptr;
    asked.clear();
    canvas->setPicture({});
    if (!from) {
        previewStatus->setText(
            QStringLiteral("대기열에 동영상이 없어 화면 없이 자막 자리만 보여 줍니다."));
        return;
    }
    frame.settings = style;
    frame.source = from->source;
    frame.line = previewLine(from->subtitleFile);
    renderer = new SubtitleFrameRenderer(this, from->tools);
    connect(renderer, &SubtitleFrameRenderer::rendered, this, &SubPosDialog::showFrame);
    connect(renderer, &SubtitleFrameRenderer::failed, this, &SubPosDialog::showFailure);
    previewStatus->setText(QStringLiteral("미리보기 준비 중…"));
    requestFrame();
}

void SubPosDialog::requestFrame()
{
    if (!renderer)
        return;
    const QList<int> placement = {alignment(), marginV(), marginL(), marginR()};
    if (placement == asked)
        return; // the same read-out burns the same picture
    asked = placement;
    // Only the placement is taken from the canvas; these four values replace those that came with
    // the style in showFrames().
    frame.settings.subAlign = placement[0];
    frame.settings.subMarginV = placement[1];
    frame.settings.subMarginL = placement[2];
    frame.settings.subMarginR = placement[3];
    // The size is in device pixels: a 480x270 canvas on a screen with ratio 2 asks for 960x540, so
    // the frame stays sharp.
    frame.fit = (QSizeF(canvas->size()) * canvas->devicePixelRatioF()).toSize();
    renderer->request(frame);
}

void SubPosDialog::showFrame(const QByteArray &png)
{
    QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull()) {
        showFailure(QStringLiteral("ffmpeg가 보낸 그림을 읽을 수 없습니다."));
        return;
    }
    picture.setDevicePixelRatio(canvas->devicePixelRatioF());
    canvas->setPicture(picture);
    previewStatus->clear();
}

void SubPosDialog::showFailure(const QString &reason)
{
    // Dropping the last frame brings the drawn caption back, so no frame of an earlier placement
    // stays under the box. asked is kept, so the same placement is not asked for again until the
    // box has been elsewhere.
    canvas->setPicture({});
    previewStatus->setText(QStringLiteral("미리보기를 만들지 못했습니다: ") + reason);
}

} // namespace tovana
