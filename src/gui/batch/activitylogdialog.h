#pragma once

#include "core/queue/activitylog.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

namespace tovana {

// "작업 기록": every file that ran, in this and earlier runs, newest first; the chosen one's
// command, ffmpeg output, end and output size as text that can be selected and copied.
class ActivityLogDialog : public QDialog {
    Q_OBJECT

public:
    explicit ActivityLogDialog(QWidget *parent);

    void setEntries(const QList<ActivityEntry> &entries);
    // Shows the newest entry of the file at `input`; false when it has none.
    bool showFile(const QString &input);

private:
    void showEntry(int row);

    QList<ActivityEntry> shown; // newest first, as listed
    QListWidget *list = nullptr;
    QPlainTextEdit *text = nullptr;
};

} // namespace tovana
