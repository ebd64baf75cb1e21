#pragma once

#include <QDialog>
#include <QPointF>
#include <QWidget>
#include <functional>

class QLabel;

namespace tovana {

// Quarter-scale picture of a 1920x1080 frame with a caption box that is dragged, nudged with the
// arrow keys (Shift: larger steps) or placed from alignment and margins.
class PosCanvas : public QWidget {
public:
    explicit PosCanvas(QWidget *parent = nullptr);
    ~PosCanvas() override;

    void moveTo(double x, double y);
    void place(int alignment, int marginV, int marginL, int marginR);
    // Moves the box one step for an arrow key (Shift: larger steps); false for any other key.
    bool nudge(int key, Qt::KeyboardModifiers modifiers);
    QPointF centre() const { return {centerX, centerY}; }

    std::function<void()> onMoved; // after every move of the box

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double centerX = 240;
    double centerY = 237;
};

// Places burned-in subtitles; alignment and margins are read back from where the box stands.
class SubPosDialog : public QDialog {
    Q_OBJECT

public:
    SubPosDialog(int alignment, int marginV, int marginL, int marginR, QWidget *parent);
    ~SubPosDialog() override;

    int alignment() const;
    int marginV() const;
    int marginL() const;
    int marginR() const;

protected:
    // The arrow keys move the subtitle whichever control has the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLabel();

    PosCanvas *canvas = nullptr;
    QLabel *positionLabel = nullptr;
};

} // namespace tovana
