// A batch of 20 short clips through the Encoder (frame grabs running) against the same argument
// lists run one after another in a plain loop. Prints both wall times and their ratio.
#include "engine/encoder.h"
#include "engine/tools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tovana;

namespace {

constexpr int clipCount = 20;
constexpr int rounds = 3;

// The index only shifts the tone, from 300 Hz for clip 0 to 319 Hz for clip 19, so the files
// differ while the encoding work stays alike.
bool makeClip(const QString &path, int index)
{
    // Three seconds at 640x360, so each encode lasts long enough for grabs to overlap it.
    QProcess p;
    const QString duration = QString::number(3);
    p.start("ffmpeg",
            {"-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
             QString("testsrc2=size=640x360:rate=25:duration=%1").arg(duration), "-f", "lavfi",
             "-i", QString("sine=frequency=%1:duration=%2").arg(300 + index).arg(duration),
             "-shortest", "-c:v", "libx264", "-preset", "ultrafast", path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Both runs get their jobs from here, so the ffmpeg arguments differ only in the output name. The
// tag keeps the two sets of outputs apart, and -y lets later rounds overwrite those of earlier
// ones.
QList<EncodeJob> makeJobs(const QString &dir, const QStringList &inputs, const QString &tag)
{
    QList<EncodeJob> jobs;
    for (int i = 0; i < inputs.size(); ++i) {
        EncodeJob job;
        job.row = i;
        job.input = inputs[i];
        job.name = QFileInfo(inputs[i]).fileName();
        job.output = QString("%1/out-%2-%3.mp4").arg(dir, tag).arg(i);
        job.args = {"-y",        "-hide_banner", "-i",       job.input, "-c:v", "libx264",
                    "-preset",   "veryfast",     "-threads", "2",       "-c:a", "aac",
                    "-progress", "pipe:1",       "-nostats", job.output};
        // Matches the three seconds makeClip asks for.
        job.duration = 3.0;
        jobs << job;
    }
    return jobs;
}

// The baseline: one process at a time, with no frame grabs. A failed job is reported but its time
// still counts, so a message on stderr means the figure is not comparable.
double runPlainLoop(const QList<EncodeJob> &jobs)
{
    QElapsedTimer timer;
    timer.start();
    for (const EncodeJob &job : jobs) {
        QProcess p;
        p.start(ffmpegPath(), job.args, QIODevice::ReadWrite);
        // -1 waits without a limit, as the default of 30 seconds could cut a slow encode short.
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "plain loop: %s failed\n", qPrintable(job.name));
    }
    return timer.elapsed() / 1000.0;
}

// Adds to *frames rather than resetting it, so the caller's count runs over all rounds.
double runEncoder(const QList<EncodeJob> &jobs, int *frames)
{
    Encoder encoder(nullptr);
    QEventLoop loop;
    bool allOk = false;
    // Connected before start, so no early signal is missed.
    QObject::connect(&encoder, &Encoder::preview, [frames] { ++*frames; });
    QObject::connect(&encoder, &Encoder::allFinished, [&](bool ok) {
        allOk = ok;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    encoder.start(jobs);
    // Blocks here while the encoder's signals are delivered, until allFinished quits the loop.
    loop.exec();
    const double seconds = timer.elapsed() / 1000.0;
    if (!allOk)
        std::fprintf(stderr, "encoder: some job failed\n");
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList inputs;
    for (int i = 0; i < clipCount; ++i) {
        inputs << dir.filePath(QString("clip%1.mp4").arg(i));
        if (!makeClip(inputs.last(), i)) {
            std::fprintf(stderr, "cannot make the clips with ffmpeg\n");
            return 1;
        }
    }
    QList<double> plain;
    QList<double> encoded;
    int frames = 0;
    // The two runs alternate, so a slow spell of the machine is less likely to hit only one side.
    for (int r = 0; r < rounds; ++r) {
        plain << runPlainLoop(makeJobs(dir.path(), inputs, "plain"));
        encoded << runEncoder(makeJobs(dir.path(), inputs, "encoder"), &frames);
    }
    // The fastest round is the one least disturbed by other load. Dereferencing the result needs
    // at least one round.
    const double bestPlain = *std::min_element(plain.begin(), plain.end());
    const double bestEncoder = *std::min_element(encoded.begin(), encoded.end());
    std::printf("clips: %d, rounds: %d (best of each)\n", clipCount, rounds);
    std::printf("plain sequential loop: %.3f s\n", bestPlain);
    std::printf("encoder with frame grabs: %.3f s (%d frames emitted over all rounds)\n",
                bestEncoder, frames);
    // With 10.0 s plain and 10.4 s through the encoder this prints 1.040, which is within the
    // goal.
    std::printf("ratio encoder / plain: %.3f (goal <= 1.05)\n", bestEncoder / bestPlain);
    return 0;
}
