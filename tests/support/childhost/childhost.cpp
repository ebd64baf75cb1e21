// Stands in for the window: starts every kind of child the program runs (a probe, crop detection,
// the encoder and OpenCL checks, the tool check, a preview and an encode) with the tools of the
// folder given, and runs until it is killed.
#include "core/engine/encoderprobe.h"
#include "core/engine/framegrab.h"
#include "core/engine/jobprocess.h"
#include "core/engine/openclprobe.h"
#include "core/engine/sourceanalysis.h"
#include "core/media/mediaprobe.h"
#include "core/media/toolcheck.h"
#include "core/media/tools.h"

#include <QCoreApplication>
#include <optional>

using namespace tovana;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const Tools tools = Tools::located(QString::fromLocal8Bit(argv[1]));
    const int never = 600000;

    MediaProbe probe(nullptr, 1, never, tools);
    probe.enqueue(1, QStringLiteral("source.mp4"));

    SourceAnalyzer analyzer(nullptr, never, tools);
    analyzer.start(SourceFile(), {AnalysisRun{AnalysisRun::CropSample, {"crop"}, {}}});

    EncoderProbe encoders(nullptr, never, tools);
    encoders.start();
    OpenClProbe openCl(nullptr, never, tools);
    openCl.start();
    ToolCheck check(nullptr, never, tools);
    check.start();

    EncodeJob job;
    job.id = 1;
    job.input = QStringLiteral("source.mp4");
    job.args = {"-i", "source.mp4", "-c:v", "libx264", "out.mp4"};
    job.duration = 10;
    JobProcess encode(job, nullptr, never, tools);
    encode.start();

    FrameGrabber previews(nullptr, tools);
    previews.start([job] { return std::optional<GrabTarget>(GrabTarget{1, 0, job, 1.0}); });

    return app.exec();
}
