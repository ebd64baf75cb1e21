// One progress line of 100 MB without a newline, as a broken or hostile ffmpeg might send it,
// then an ordinary progress block: how long the encode's progress reading takes over it and how
// much memory it holds. The stand-in ffmpeg is a shell script (head | tr); the same script with
// its output thrown away gives the time the tool itself takes.
#include "common/memory.h"
#include "common/wait.h"
#include "core/engine/jobprocess.h"
#include "support/core/faketool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr qint64 lineBytes = 100'000'000;
constexpr double timeGoalSeconds = 1.0;
constexpr double memoryGoalMegabytes = 64.0;

QByteArray script()
{
    return "head -c " + QByteArray::number(lineBytes) +
           " /dev/zero | tr '\\0' x\n"
           "printf '\\nout_time=00:00:05.000000\\nprogress=end\\n'\nexit 0";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tools;
    if (!tools.isValid() || !test::writeFakeTool(tools.path(), "ffmpeg", script()))
        return 1;

    // The tool alone, its output into /dev/null.
    QElapsedTimer clock;
    clock.start();
    QProcess alone;
    alone.setStandardOutputFile(QProcess::nullDevice());
    alone.start(tools.filePath("ffmpeg"), {});
    alone.waitForFinished(60000);
    const double toolSeconds = clock.nsecsElapsed() / 1e9;

    EncodeJob job;
    job.id = 1;
    job.args = {"job"};
    job.duration = 10;
    JobProcess process(job, nullptr, defaultStallTimeoutMs, Tools::located(tools.path()));
    bool done = false;
    bool ok = false;
    QObject::connect(&process, &JobProcess::finished, [&](bool success) {
        done = true;
        ok = success;
    });
    resetPeakResident();
    const double idle = peakResidentMegabytes();
    clock.restart();
    process.start();
    waitUntil([&] { return done; }, 120000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double above = peakResidentMegabytes() - idle;

    std::printf("ran: a stand-in ffmpeg (sh: head -c %lld /dev/zero | tr) writing one %lld-byte "
                "progress line without a newline, then out_time=5 s and progress=end, read by "
                "JobProcess\n",
                lineBytes, lineBytes);
    std::printf("finished: %s, position %.1f s\n", ok ? "converted" : "FAILED", process.position());
    std::printf("the tool alone (output to /dev/null): %.3f s\n", toolSeconds);
    std::printf("start to finish with JobProcess reading: %.3f s (goal < %.1f s)\n", seconds,
                timeGoalSeconds);
    std::printf("peak memory above idle: %.1f MB (goal < %.0f MB)\n", above, memoryGoalMegabytes);
    const bool met =
        ok && process.position() == 5.0 && seconds < timeGoalSeconds && above < memoryGoalMegabytes;
    std::printf("%s\n", met ? "goals met" : "GOALS NOT MET");
    return met ? 0 : 1;
}
