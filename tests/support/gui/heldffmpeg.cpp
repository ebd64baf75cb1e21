/*
 * Puts a shell script named ffmpeg into a temporary folder and steers it from the test through
 * files beside it. While hold-check exists the version query hangs; once release exists, waiting
 * conversions end with the exit code written in it. Files serve as the signal because each script
 * is a process of its own.
 */
#include "support/gui/heldffmpeg.h"

#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace tovana::test {

namespace {

// Waits poll the gate files; a removed folder ends a leftover conversion too.
const char script[] = R"sh(d='%1'
case "$*" in
  *-version*) while [ -e "$d/hold-check" ]; do [ -d "$d" ] || exit 1; sleep 0.05; done; exit 0 ;;
  *"-f null"*|*-frames:v*) exit 1 ;;
esac
while [ ! -e "$d/release" ]; do [ -d "$d" ] || exit 1; sleep 0.05; done
code="$(cat "$d/release")"
# A conversion that succeeds leaves its output, as the real ffmpeg does (the last argument): the
# input itself where it is media (so the output check finds what it asked for), else a small clip.
if [ "$code" = 0 ]; then
  in=; prev=; for out; do [ "$prev" = -i ] && [ -z "$in" ] && in="$out"; prev="$out"; done
  if ffprobe -v quiet "$in"; then cp "$in" "$out"; else cp "$d/made.mkv" "$out"; fi
fi
exit "$code")sh";

// Empty content counts as success, since writing it returns 0; hold-check only has to exist.
bool writeGate(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) >= 0;
}

} // namespace

HeldFfmpeg::HeldFfmpeg()
{
    // Stops at the first step that fails. The one-second made.mkv is what the script copies when
    // ffprobe rejects the input.
    valid = dir.isValid() &&
            writeFakeTool(dir.path(), QStringLiteral("ffmpeg"),
                          QString::fromLatin1(script).arg(dir.path()).toLocal8Bit()) &&
            makeClip(dir.filePath(QStringLiteral("made.mkv")), 1.0);
}

QString HeldFfmpeg::gate(const char *name) const
{
    return dir.filePath(QLatin1String(name));
}

void HeldFfmpeg::holdCheck()
{
    writeGate(gate("hold-check"), {});
}

void HeldFfmpeg::releaseCheck()
{
    QFile::remove(gate("hold-check"));
}

void HeldFfmpeg::release(int exitCode)
{
    // Written whole under another name first, so a waiting script never reads it half-written.
    const QString part = gate("release.part");
    writeGate(part, QByteArray::number(exitCode));
    // QFile::rename does not replace an existing file, so an earlier release must go first.
    QFile::remove(gate("release"));
    QFile::rename(part, gate("release"));
}

bool HeldFfmpeg::releaseWitnessed(int exitCode)
{
    QProcess witness;
    // These arguments match neither case pattern of the script, so it goes on to the release loop
    // like a real conversion.
    witness.start(gate("ffmpeg"), {QStringLiteral("-i"), gate("made.mkv"), gate("witness.mkv")});
    if (!witness.waitForStarted(10000))
        return false;
    release(exitCode);
    return QTest::qWaitFor([&witness] { return witness.state() == QProcess::NotRunning; }, 10000) &&
           witness.exitCode() == exitCode;
}

} // namespace tovana::test
