/*
 * Judges a written output file and reports one verdict through `finished`. `start` reads the
 * file's size, then `probe` gets the stream data either from an ffprobe run or from the shared
 * helpers, and both routes meet in `onProbed`. That fills `found` and compares it with `expected`;
 * only a file that passes goes on to the optional full decode, whose result `onDecoded` adds
 * before comparing again. `paused` cuts across all of this: child processes are suspended, while
 * work with the helpers is parked in `probeHeld` or `heldAnswer` until `resume`.
 */
#include "core/engine/outputchecker.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace tovana {

namespace {

constexpr int probeDeadlineMs = 30000;

// A decode runs many times faster than real time; a slow disk still gets its time.
int decodeDeadlineMs(double seconds)
{
    // In milliseconds: one minute plus two seconds per second of media, so a 90 s file gets
    // 240000. An unknown length of 0 still gets the full minute, and the 24 hour cap keeps the
    // result within an int.
    return int(std::clamp(60000.0 + seconds * 2000.0, 60000.0, 24.0 * 3600 * 1000));
}

QStringList decodeArgs(const QString &path)
{
    // The `?` makes each map optional, so a file without picture or without sound is no error
    // here. `-v error` keeps ordinary messages out of the log, which `onDecoded` relies on when it
    // takes any text as a complaint.
    return {"-v",   "error", "-nostdin", "-i", path,   "-map",
            "0:v?", "-map",  "0:a?",     "-f", "null", "-"};
}

QString failure(const QString &what)
{
    return QStringLiteral("출력 검사 실패: ") + what;
}

} // namespace

OutputChecker::OutputChecker(const Tools &tools, QObject *parent) : QObject(parent), tools(tools) {}

OutputChecker::~OutputChecker()
{
    // The pending callback captures `this`, so it must not outlive the checker.
    if (ticket)
        sharedProbeHelpers(tools.probe).cancel(ticket);
}

void OutputChecker::start(const QString &file, const OutputExpectation &expectation,
                          double lastPosition, bool decode)
{
    path = file;
    expected = expectation;
    fullDecode = decode;
    found.size = QFileInfo(path).size();
    found.lastPosition = lastPosition;
    if (found.size <= 0) {
        // Nothing to look at; reported from the event loop like every other end.
        QMetaObject::invokeMethod(
            this, [this] { end(outputCheckFailure(expected, found)); }, Qt::QueuedConnection);
        return;
    }
    probe();
}

void OutputChecker::probe()
{
    if (tools.probe.isEmpty()) {
        ToolProcess *probing = run(tools.ffprobe, mediaProbeArgs(path), probeDeadlineMs);
        connect(probing, &ToolProcess::finished, this,
                [this, probing](ToolEnd how, int code) { onProbed(how, code, probing->output()); });
        return;
    }
    // The helpers serve every probe of the program, so a pause does not stop them: a look
    // asked while paused waits, and an answer that comes meanwhile is held.
    if (paused) {
        probeHeld = true;
        return;
    }
    ticket =
        sharedProbeHelpers(tools.probe).ask(path, probeDeadlineMs, [this](const ProbeAnswer &o) {
            ticket = 0;
            if (paused)
                heldAnswer = o;
            else
                onProbed(o.end, o.reply.status, o.reply.json);
        });
}

ToolProcess *OutputChecker::run(const QString &program, const QStringList &args, int deadlineMs)
{
    // The decode is started from inside the ffprobe process's own `finished` signal, so the old
    // process may only be deleted later.
    if (process)
        process->deleteLater();
    process = new ToolProcess(this);
    process->setDeadline(deadlineMs);
    process->start(program, args);
    if (paused)
        process->suspend();
    return process;
}

void OutputChecker::pause()
{
    if (std::exchange(paused, true))
        return;
    if (process)
        process->suspend();
}

void OutputChecker::resume()
{
    if (!std::exchange(paused, false))
        return;
    if (process)
        process->resume();
    // At most one of the two is set, since a held probe has asked nothing yet. `paused` is already
    // false here, otherwise `probe` would hold itself again.
    if (std::exchange(probeHeld, false))
        probe();
    else if (const std::optional<ProbeAnswer> held = std::exchange(heldAnswer, std::nullopt))
        onProbed(held->end, held->reply.status, held->reply.json);
}

QString OutputChecker::runFailure(ToolEnd end, const QString &program) const
{
    switch (end) {
    case ToolEnd::Exited:
    // A crash gets no line here; the callers turn it into an unreadable file or a decode error.
    case ToolEnd::Crashed:
        return {};
    case ToolEnd::NotStarted:
        return failure(
            QStringLiteral("%1을(를) 실행할 수 없습니다").arg(QDir::toNativeSeparators(program)));
    case ToolEnd::TimedOut:
        return failure(QStringLiteral("검사가 제시간에 끝나지 않았습니다"));
    case ToolEnd::TooMuchData:
        return failure(QStringLiteral("검사 도구의 출력이 너무 깁니다"));
    }
    return {};
}

void OutputChecker::onProbed(ToolEnd how, int exitCode, const QByteArray &output)
{
    const QString prober = tools.probe.isEmpty() ? tools.ffprobe : tools.probe;
    if (const QString failed = runFailure(how, prober); !failed.isEmpty()) {
        end(failed);
        return;
    }
    MediaInfo written;
    if (how == ToolEnd::Exited && exitCode == 0 && parseMediaInfo(output, &written))
        found = findingsOf(written, found.size, found.lastPosition);
    else
        found.readable = false;
    if (const QString failed = outputCheckFailure(expected, found);
        !failed.isEmpty() || !fullDecode) {
        end(failed);
        return;
    }
    connect(run(tools.ffmpeg, decodeArgs(path), decodeDeadlineMs(found.duration)),
            &ToolProcess::finished, this, &OutputChecker::onDecoded);
}

void OutputChecker::onDecoded(ToolEnd how, int exitCode)
{
    if (const QString failed = runFailure(how, process->program()); !failed.isEmpty()) {
        end(failed);
        return;
    }
    const QString complaints = QString::fromUtf8(process->logTail()).trimmed();
    // Errors in the log count even when ffmpeg exits with 0.
    if (how != ToolEnd::Exited || exitCode != 0 || !complaints.isEmpty())
        found.decodeError = complaints.isEmpty() ? QStringLiteral("ffmpeg가 끝까지 읽지 못했습니다")
                                                 : complaints.section(QLatin1Char('\n'), 0, 0);
    end(outputCheckFailure(expected, found));
}

void OutputChecker::end(const QString &failure)
{
    // `ended` is never cleared, so one checker gives one verdict.
    if (ended)
        return;
    ended = true;
    emit finished(failure);
}

} // namespace tovana
