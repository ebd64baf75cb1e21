#include "gui/subtitles/subposdialog.h"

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

void PosCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    moveTo(event->position().x(), event->position().y());
}

void PosCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveTo(event->position().x(), event->position().y());
}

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

    p.setPen(QPen(QColor(255, 255, 255, 30), 1, Qt::DashLine));
    p.drawLine(QLineF(160, 0, 160, 270));
    p.drawLine(QLineF(320, 0, 320, 270));
    p.drawLine(QLineF(0, 90, 480, 90));
    p.drawLine(QLineF(0, 180, 480, 180));

    const QRectF box(centerX - subpos::boxHalfWidth, centerY - subpos::boxHalfHeight,
                     2 * subpos::boxHalfWidth, 2 * subpos::boxHalfHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(box, 5, 5);

    QFont font = p.font();
    font.setWeight(QFont::Bold);
    font.setPointSize(11);
    p.setFont(font);
    p.setPen(QColor(255, 233, 168));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("자막 미리보기"));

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
        connect(button, &QPushButton::clicked, this, [this, snap] {
            canvas->place(snap.alignment, snap.marginV, snap.marginL, snap.marginR);
        });
        grid->addWidget(button, i / 3, i % 3);
    }
    layout->addLayout(grid);

    positionLabel = new QLabel;
    positionLabel->setObjectName(QStringLiteral("positionLabel"));
    positionLabel->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(positionLabel);

    QDialogButtonBox *buttons = okCancelButtons(this);
    layout->addWidget(buttons);

    // Buttons would take the arrow keys to walk the focus; here they move the subtitle.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->installEventFilter(this);

    canvas->onMoved = [this] { updateLabel(); };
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

} // namespace tovana
