#pragma once

#include "core/engine/subtitlepreview.h"

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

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
    // A frame with the subtitle burned in, drawn scaled to fit in place of the drawn caption;
    // a null image brings the drawn caption back.
    void setPicture(const QImage &picture);
    bool hasPicture() const { return !picture.isNull(); }

    std::function<void()> onMoved; // after every move of the box

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double centerX = 240;
    double centerY = 237;
    QImage picture;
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

    // Shows `from`'s frame with its subtitle (or the sample line) burned in by ffmpeg at `style`'s
    // font, size, colour and outline and the placement chosen here, following every change.
    // Without a source the drawn caption stays.
    void showFrames(const ConversionSettings &style,
                    const std::optional<SubtitleFrameSource> &from);

protected:
    // The arrow keys move the subtitle whichever control has the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLabel();
    void requestFrame();
    void showFrame(const QByteArray &png);
    void showFailure(const QString &reason);

    PosCanvas *canvas = nullptr;
    QLabel *positionLabel = nullptr;
    QLabel *previewStatus = nullptr;
    SubtitleFrameRenderer *renderer = nullptr;
    SubtitleFrameRequest frame; // the style, source and line of the frames asked for
    QList<int> asked;           // the placement of the latest request
};

} // namespace tovana
