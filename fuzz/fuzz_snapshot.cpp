// The snapshot text of the last-used settings and of the user presets: whatever it holds, it
// applies to the settings, what it gives is stored and read back unchanged, and the command line
// and the file type follow from it.
#include "check.h"
#include "core/command/ffmpegargs.h"
#include "core/settings/compat.h"
#include "core/settings/snapshot.h"

using namespace tovana;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt warns about every path with a NUL in it the fuzzed texts make; findings speak for
    // themselves.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariantMap snapshot = snapshotFromJson(text);
    const ConversionSettings settings = applySnapshot(ConversionSettings(), snapshot);

    const QVariantMap stored = toSnapshot(settings);
    const QVariantMap readBack = snapshotFromJson(snapshotToJson(stored));
    FUZZ_CHECK(toSnapshot(applySnapshot(ConversionSettings(), readBack)) == stored);
    FUZZ_CHECK(!settingsChangedSince(stored, readBack) || readBack != stored);

    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        snapshotValueProblem(it.key(), it.value());
        QString problem;
        snapshotValueFromText(it.key(), it.value().toString(), &problem);
    }

    RowSubtitle row;
    row.path = QStringLiteral("/films/a.srt");
    const FfmpegCommand command = buildFfmpegCommand(settings, row, QStringLiteral("/films/a.mkv"),
                                                     QStringLiteral("/out/a.mp4"));
    FUZZ_CHECK(!command.args.isEmpty() && command.args.last() == QLatin1String("/out/a.mp4"));
    FUZZ_CHECK(!outputExtension(settings).isEmpty());
    FUZZ_CHECK(concurrentFiles(settings) >= 1);
    return 0;
}
