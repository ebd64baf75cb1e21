#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>

class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;

namespace tovana {

// Accompanies a running batch: preview frames, the current file, overall progress, and a button
// that cancels the batch and, once it has ended, closes the window.
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent);
    ~ProgressDialog() override;

    void setFile(int index1, int total, const QString &name);
    void setFileProgress(int pct, const QString &speed, const QString &eta);
    void setOverall(int pct);
    void setFinished(bool ok);
    void setPreview(const QImage &src, const QImage &enc);

signals:
    void canceled();

private:
    void chooseMode(int mode);
    void togglePreview();
    void closeClicked();
    void redrawPreview();
    void drawPane(QPainter &p, const QImage &image, const QRect &rect, const QString &tag);

    QLabel *previewLabel = nullptr;
    QImage srcImage;
    QImage encImage;
    int previewMode = 0;
    bool previewOn = true;
    QPushButton *modeButtons[3] = {};
    QPushButton *toggleButton = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *infoLabel = nullptr;
    QProgressBar *overallBar = nullptr;
    QProgressBar *fileBar = nullptr;
    QPushButton *closeButton = nullptr;
    bool finished = false;
};

} // namespace tovana
