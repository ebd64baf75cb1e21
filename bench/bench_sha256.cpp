// Throughput of the installer digest: kov::sha256File (4 MiB reads through libsodium) against
// Qt's own SHA-256 over the same file, so a regression in the read loop shows as a ratio.
#include "common/machine.h"
#include "common/scratchhome.h"
#include "core/update/sha256.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main()
{
    const tovana::bench::ScratchHome home;
    constexpr qint64 size = 256LL * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payload.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 % 251);
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block);
    }

    QElapsedTimer clock;
    clock.start();
    std::uint64_t bytesRead = 0;
    const std::string ours = kov::sha256File(path.toStdWString(), bytesRead);
    const double oursMs = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QCryptographicHash reference(QCryptographicHash::Sha256);
    reference.addData(&file);
    const QByteArray theirs = reference.result().toHex();
    const double theirsMs = double(clock.nsecsElapsed()) / 1e6;

    const double mib = double(size) / (1024.0 * 1024.0);
    tovana::bench::printMachine();
    std::printf("file: %.0f MiB, digests %s\n", mib,
                theirs == QByteArray::fromStdString(ours) ? "agree" : "DIFFER");
    std::printf("sha256File:         %8.1f ms  %7.1f MiB/s\n", oursMs, mib / (oursMs / 1000.0));
    std::printf("QCryptographicHash: %8.1f ms  %7.1f MiB/s\n", theirsMs, mib / (theirsMs / 1000.0));
    std::printf("ratio (Qt time / ours): %.2f\n", theirsMs / oursMs);
    return 0;
}
