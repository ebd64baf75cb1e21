// The update service's reply: the version information, the offered installer's name, the notes
// shown in the offer, the version comparison, and the digest and signature checks of the bytes.
#include "check.h"
#include "core/common/constants.h"
#include "core/update/installercheck.h"
#include "core/update/installername.h"
#include "core/update/releasenotes.h"
#include "core/update/version.h"
#include "core/update/versioninfo.h"

using namespace tovana;

namespace {

int sign(int n)
{
    return (n > 0) - (n < 0);
}

// No half of a surrogate pair before the "…" a cut text ends with.
bool cutWhole(const QString &text)
{
    const QString kept = text.endsWith(QChar(0x2026)) ? text.chopped(1) : text;
    return kept.isEmpty() || !kept.back().isHighSurrogate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<VersionInfo> info = parseVersionInfo(body);
    const QString version = info ? info->version : QString::fromUtf8(body);
    for (const QString &other : {QString::fromLatin1(appVersion), QStringLiteral("1.0.10"),
                                 QStringLiteral("9223372036854775807.1"), QString()}) {
        FUZZ_CHECK(sign(compareVersions(version, other)) == -sign(compareVersions(other, version)));
    }
    FUZZ_CHECK(compareVersions(version, version) == 0);
    if (!info)
        return 0;
    FUZZ_CHECK(info->size >= -1);
    isWebAddress(info->url);

    const QString name = installerFileName(info->file);
    FUZZ_CHECK(name.size() <= maxInstallerNameLength);
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
    FUZZ_CHECK(!name.startsWith(QLatin1Char(':')) && name != QLatin1String(".") &&
               name != QLatin1String(".."));

    const NotesView notes = notesView(info->notes);
    FUZZ_CHECK(notes.summary.size() <= notesSummaryLength + 1 || notes.details.isEmpty());
    FUZZ_CHECK(notes.details.size() <= notesExcerptLength + 1);
    FUZZ_CHECK(cutWhole(notes.summary) && cutWhole(notes.details));

    // The offered digest, size and signature against some bytes (the reply's own), with and
    // without a key.
    for (const QByteArray &key : {QByteArray(), QByteArray(32, '\x5a')}) {
        InstallerCheck check(info->sha256, info->size, info->signature, key);
        const bool taken = check.add(body);
        FUZZ_CHECK(taken == (info->size < 0 || body.size() <= info->size));
        check.verdict();
    }
    return 0;
}
