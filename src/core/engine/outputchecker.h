#pragma once

#include "core/common/toolprocess.h"
#include "core/engine/outputcheck.h"
#include "core/media/probehelpers.h"
#include "core/media/tools.h"

#include <QObject>
#include <optional>

namespace tovana {

// Looks at a written output in the background: ffprobe (or the program's probe helpers) for its
// streams and length, and with `fullDecode` every frame decoded ("-f null"). Ends once with the
// verdict.
class OutputChecker : public QObject {
    Q_OBJECT

public:
    explicit OutputChecker(const Tools &tools, QObject *parent = nullptr);
    ~OutputChecker() override;

    void start(const QString &path, const OutputExpectation &expected, double lastPosition,
               bool fullDecode);
    // The running look stands still (its deadline too), and a next one starts held.
    void pause();
    void resume();

signals:
    // The failure line, or empty when the output is what was asked.
    void finished(const QString &failure);

private:
    ToolProcess *run(const QString &program, const QStringList &args, int deadlineMs);
    void probe();
    void onProbed(ToolEnd end, int exitCode, const QByteArray &output);
    void onDecoded(ToolEnd end, int exitCode);
    // The failure line of a run that did not end on its own; empty when it did.
    QString runFailure(ToolEnd end, const QString &program) const;
    void end(const QString &failure);

    Tools tools;
    QString path;
    OutputExpectation expected;
    OutputFindings found;
    bool fullDecode = false;
    ToolProcess *process = nullptr;
    bool ended = false;
    bool paused = false;
    quint64 ticket = 0;                     // the helpers' request while it is read
    bool probeHeld = false;                 // the helpers are asked once resumed
    std::optional<ProbeAnswer> heldAnswer; // the helpers' answer, reached once resumed
};

} // namespace tovana
