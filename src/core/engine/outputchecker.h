#pragma once

#include "core/engine/outputcheck.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>

namespace tovana {

// Looks at a written output in the background: ffprobe for its streams and length, and with
// `fullDecode` every frame decoded ("-f null"). Ends once with the verdict.
class OutputChecker : public QObject {
    Q_OBJECT

public:
    explicit OutputChecker(QObject *parent = nullptr);
    ~OutputChecker() override;

    void start(const QString &path, const OutputExpectation &expected, double lastPosition,
               bool fullDecode);

signals:
    // The failure line, or empty when the output is what was asked.
    void finished(const QString &failure);

private:
    void run(const QString &program, const QStringList &args, int deadlineMs);
    void onProbed();
    void onDecoded();
    void end(const QString &failure);
    void stopProcess();

    QString path;
    OutputExpectation expected;
    OutputFindings found;
    bool fullDecode = false;
    QProcess *process = nullptr;
    QTimer deadline;
    QByteArray output;     // standard output (ffprobe's document)
    QByteArray complaints; // standard error (the decode's errors)
    bool ended = false;
};

} // namespace tovana
