#pragma once

#include <QDialog>
#include <QHash>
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

    // The followed file: its line, bar and speed.
    void setFile(int index1, int total, const QString &name);
    void setFileProgress(int pct, const QString &speed, const QString &eta);
    void setOverall(int pct);
    // The end: `title` says what happened; a complete batch fills both bars.
    void setFinished(const QString &title, bool complete);
    void setPreview(const QImage &src, const QImage &enc);
    // The batch stands still (the button then offers to go on) or runs.
    void setPaused(bool paused);

    // Files running side by side, by id: every one is listed with its progress while more than
    // one runs; the followed one (the preview's) also fills the lines above.
    void fileStarted(quint64 id, int index1, int total, const QString &name);
    void fileProgress(quint64 id, int pct, const QString &speed, const QString &eta);
    void fileFinished(quint64 id);
    // Another file than before clears the preview until that file's first frame arrives.
    void follow(quint64 id);
    // A running file that stopped moving says so in its line and, when followed, the info line.
    void fileStalled(quint64 id, bool stalled);
    // A file written to its end is at 100 % and says "검사 중" the same way while its output is
    // checked, until it ends or reports progress again (a target size encoded anew).
    void fileChecking(quint64 id);

signals:
    void canceled();
    // The pause button: `pause` true to stand still, false to go on.
    void pauseRequested(bool pause);
    // The preview switched on or off.
    void previewToggled(bool on);

private:
    void chooseMode(int mode);
    void togglePreview();
    void closeClicked();
    void redrawPreview();
    void drawPane(QPainter &p, const QImage &image, const QRect &rect, const QString &tag);
    void refreshRunningList();

    struct Running {
        int index1 = 0;
        int total = 0;
        QString name;
        int pct = 0;
        QString speed;
        QString eta;
        bool stalled = false;
        bool checking = false;
    };
    // The followed file's bar and info line.
    void showFollowed(const Running &file);

    QHash<quint64, Running> running;
    quint64 followed = 0;
    QLabel *runningList = nullptr;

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
    QPushButton *pauseButton = nullptr;
    bool finished = false;
    bool paused = false;
};

} // namespace tovana
