/*
 * Runs one ffmpeg to its end or its time limit and collects the result in a ConversionRun.
 */
#include "support/core/runconversion.h"

#include <QProcess>

namespace tovana::test {

ConversionRun runConversion(const FfmpegCommand &command, int timeoutMs)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(command.workDir);
    ffmpeg.start(QStringLiteral("ffmpeg"), command.args);
    // Ends ffmpeg's standard input, so that it cannot wait for keys or answers.
    ffmpeg.closeWriteChannel();
    ConversionRun run;
    const bool finished = ffmpeg.waitForFinished(timeoutMs);
    if (!finished) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
    }
    // finished is also false when ffmpeg could not start.
    run.ok = finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    run.progress = ffmpeg.readAllStandardOutput();
    run.log = command.args.join(QLatin1Char(' ')) + QLatin1Char('\n') +
              QString::fromUtf8(ffmpeg.readAllStandardError().right(2000));
    return run;
}

} // namespace tovana::test
