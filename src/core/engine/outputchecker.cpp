#include "core/engine/outputchecker.h"

#include "core/engine/processcontrol.h"
#include "core/media/tools.h"

#include <QFileInfo>
#include <algorithm>

namespace tovana {

namespace {

constexpr int probeDeadlineMs = 30000;
constexpr qsizetype outputCap = 16 * 1024 * 1024; // ffprobe's JSON of one file is far smaller
constexpr int killWaitMs = 3000;

// A decode runs many times faster than real time; a slow disk still gets its time.
int decodeDeadlineMs(double seconds)
{
    return int(std::clamp(60000.0 + seconds * 2000.0, 60000.0, 24.0 * 3600 * 1000));
}

QStringList decodeArgs(const QString &path)
{
    return {"-v",   "error", "-nostdin", "-i", path,   "-map",
            "0:v?", "-map",  "0:a?",     "-f", "null", "-"};
}

} // namespace

OutputChecker::OutputChecker(QObject *parent) : QObject(parent)
{
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        stopProcess();
        end(QStringLiteral("출력 검사 실패: 검사가 제시간에 끝나지 않았습니다"));
    });
}

OutputChecker::~OutputChecker()
{
    stopProcess();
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
    run(ffprobePath(), mediaProbeArgs(path), probeDeadlineMs);
    connect(process, &QProcess::finished, this, &OutputChecker::onProbed);
}

void OutputChecker::run(const QString &program, const QStringList &args, int deadlineMs)
{
    output.clear();
    complaints.clear();
    process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    setChildProcessPolicy(process, false);
    // ffprobe writes the document, ffmpeg's decode its complaints.
    const auto read = [this] {
        output += process->readAllStandardOutput();
        complaints += process->readAllStandardError();
        if (output.size() + complaints.size() > outputCap) {
            stopProcess();
            end(QStringLiteral("출력 검사 실패: 검사 도구의 출력이 너무 깁니다"));
        }
    };
    connect(process, &QProcess::readyReadStandardOutput, this, read);
    connect(process, &QProcess::readyReadStandardError, this, read);
    connect(process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            end(QStringLiteral("출력 검사 실패: %1을 실행할 수 없습니다").arg(program));
    });
    deadline.start(deadlineMs);
    process->start(program, args, QIODevice::ReadOnly);
}

void OutputChecker::onProbed()
{
    deadline.stop();
    output += process->readAllStandardOutput();
    MediaInfo written;
    const bool read = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 &&
                      parseMediaInfo(output, &written);
    process->deleteLater();
    process = nullptr;
    if (read) {
        found = findingsOf(written, found.size, found.lastPosition);
    } else {
        found.readable = false;
    }
    if (const QString failure = outputCheckFailure(expected, found);
        !failure.isEmpty() || !fullDecode) {
        end(failure);
        return;
    }
    run(ffmpegPath(), decodeArgs(path), decodeDeadlineMs(found.duration));
    connect(process, &QProcess::finished, this, &OutputChecker::onDecoded);
}

void OutputChecker::onDecoded()
{
    deadline.stop();
    complaints += process->readAllStandardError();
    const bool clean = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 &&
                       complaints.trimmed().isEmpty();
    process->deleteLater();
    process = nullptr;
    if (!clean) {
        const QString first =
            QString::fromUtf8(complaints).trimmed().section(QLatin1Char('\n'), 0, 0);
        found.decodeError =
            first.isEmpty() ? QStringLiteral("ffmpeg가 끝까지 읽지 못했습니다") : first;
    }
    end(outputCheckFailure(expected, found));
}

void OutputChecker::end(const QString &failure)
{
    if (ended)
        return;
    ended = true;
    stopProcess();
    deadline.stop();
    emit finished(failure);
}

void OutputChecker::stopProcess()
{
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(killWaitMs);
    }
    process->deleteLater();
    process = nullptr;
}

} // namespace tovana
