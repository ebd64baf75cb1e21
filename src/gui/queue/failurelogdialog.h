#pragma once

#include <QDialog>

namespace tovana {

// A failed file's ffmpeg log, opened scrolled to its end, where the cause usually is.
class FailureLogDialog : public QDialog {
    Q_OBJECT

public:
    FailureLogDialog(const QString &fileName, const QString &log, QWidget *parent);
};

} // namespace tovana
