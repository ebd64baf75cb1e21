// Throughput of the installer digest: kov::sha256File (4 MiB reads through libsodium) against
// Qt's own SHA-256 over the same file, so a regression in the read loop shows as a ratio.
//   bench_sha256 [--mib N] [--short]
// --short writes half the file asked for, so the run fails: it shows that a set-up that did not
// happen is caught.
#include "common/machine.h"
#include "common/ranwhat.h"
#include "common/scratchhome.h"
#include "core/update/sha256.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    const tovana::bench::ScratchHome home;
    QCoreApplication app(argc, argv);
    qint64 mebibytes = 256;
    bool shortFile = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args.at(i) == QLatin1String("--mib") && i + 1 < args.size())
            mebibytes = args.at(++i).toLongLong(&ok);
        else if (args.at(i) == QLatin1String("--short"))
            shortFile = true;
        else
            ok = false;
        if (!ok || mebibytes < 1) {
            std::fprintf(stderr, "usage: bench_sha256 [--mib N] [--short]\n");
            return 2;
        }
    }
    const qint64 size = mebibytes * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payload.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 % 251);
        for (qint64 written = 0; written < (shortFile ? size / 2 : size); written += block.size())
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

    const double mib = double(bytesRead) / (1024.0 * 1024.0);
    tovana::bench::printMachine();
    tovana::bench::RanWhat ran;
    ran.expect("bytes hashed by sha256File", size, qint64(bytesRead));
    ran.expect("bytes hashed by Qt", size, file.pos());
    ran.expect("digests agreeing", 1, theirs == QByteArray::fromStdString(ours) ? 1 : 0);
    std::printf("file: %.0f MiB\n", mib);
    std::printf("sha256File:         %8.1f ms  %7.1f MiB/s\n", oursMs, mib / (oursMs / 1000.0));
    std::printf("QCryptographicHash: %8.1f ms  %7.1f MiB/s\n", theirsMs, mib / (theirsMs / 1000.0));
    std::printf("ratio (Qt time / ours): %.2f\n", theirsMs / oursMs);
    return ran.status();
}
