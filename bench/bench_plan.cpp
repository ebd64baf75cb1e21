// Planning the outputs of N queued files that share one base name (d000001/video.mp4,
// d000002/video.mp4, ... into one output folder), as a batch start does: the time, against the
// goal of 1 s for 100,000 files, and a check that every file got a name of its own.
//   bench_plan [N] [--one-folder]
// --one-folder queues the same file N times (one input, so one name), which the check catches.
#include "common/machine.h"
#include "common/ranwhat.h"
#include "core/engine/batchplan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr double goalSeconds = 1.0;
constexpr int goalFiles = 100000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int files = goalFiles;
    bool oneFolder = false;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        bool ok = false;
        if (arg == QLatin1String("--one-folder"))
            oneFolder = true;
        else if (const int n = arg.toInt(&ok); ok && n > 0)
            files = n;
        else {
            std::fprintf(stderr, "usage: bench_plan [N] [--one-folder]\n");
            return 2;
        }
    }
    QTemporaryDir root;
    QList<QueueItem> items;
    items.reserve(files);
    for (int i = 0; i < files; ++i) {
        const QString folder =
            root.filePath(QStringLiteral("in/d%1").arg(oneFolder ? 0 : i, 6, 10, QLatin1Char('0')));
        const QString path = folder + QStringLiteral("/video.mp4");
        if ((i == 0 || !oneFolder) &&
            (!QDir().mkpath(folder) || !QFile(path).open(QIODevice::WriteOnly))) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 1;
        }
        QueueItem item;
        item.id = quint64(i + 1);
        item.path = path;
        items.append(item);
    }
    OutputOptions output;
    output.folder = root.filePath(QStringLiteral("out"));
    QDir().mkpath(output.folder);

    printMachine();
    QElapsedTimer clock;
    clock.start();
    const QList<PlannedFile> planned = planOutputs(items, ConversionSettings(), output);
    const double seconds = clock.nsecsElapsed() / 1e9;

    QSet<QString> names;
    for (const PlannedFile &file : planned)
        names.insert(file.output);
    RanWhat ran;
    ran.expect("files planned", files, planned.size());
    ran.expect("distinct output names", files, names.size());
    std::printf("planned %d files sharing one base name in %.3f s", files, seconds);
    if (files == goalFiles)
        std::printf(" (goal <= %.1f s, ratio %.2f)\n", goalSeconds, seconds / goalSeconds);
    else
        std::printf(" (%.1f us a file; the goal is %.1f s for %d)\n", seconds / files * 1e6,
                    goalSeconds, goalFiles);
    printMachine();
    return ran.status();
}
