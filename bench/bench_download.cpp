// Updating through a 256 MiB installer signed with a key made here, served from a loopback
// server that makes the bytes as it sends them: the peak memory above the idle process (goal
// under 64 MiB), the longest the event loop stood still while downloading and checking (goal
// under 100 ms, seen by a 10 ms timer) and the throughput. The installer exits at once.
//   bench_download [--mib N] [--short-serve]
// --short-serve sends half the installer, so the update fails and so does the run: it shows that
// a set-up that did not happen is caught.
#include "common/ranwhat.h"
#include "gui/update/updater.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sodium.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

namespace {

constexpr qint64 MiB = 1024 * 1024;
qint64 installerSize = 256 * MiB;
bool shortServe = false;            // --short-serve: half the installer goes out
std::atomic<qint64> servedBytes{0}; // of the installer

// A script that exits at once, then filler; any part of it is made on demand.
class Installer {
public:
    Installer() : block(MiB, '\0')
    {
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 % 251);
    }
    QByteArray piece(qint64 offset, qint64 length) const
    {
        QByteArray out;
        out.reserve(length);
        for (qint64 at = offset; at < offset + length;) {
            if (at < head.size()) {
                out += head.mid(at, qMin(offset + length, qint64(head.size())) - at);
                at = head.size();
                continue;
            }
            const qint64 inBlock = at % block.size();
            const qint64 take = qMin(block.size() - inBlock, offset + length - at);
            out.append(block.constData() + inBlock, take);
            at += take;
        }
        return out;
    }

private:
    const QByteArray head = "#!/bin/sh\nexit 0\n";
    QByteArray block;
};

struct Memory {
    qint64 rssKiB = -1;
    qint64 peakKiB = -1;
};

Memory memory()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmRSS:")
            m.rssKiB = parts[1].toLongLong();
        if (parts.size() >= 2 && parts[0] == "VmHWM:")
            m.peakKiB = parts[1].toLongLong();
    }
    return m;
}

// Starts the peak over from the current size (Linux), so the setup above does not count.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Answers one request per connection, with blocking sockets, on its own thread so serving
// costs the measured event loop nothing. The version information, which names the port, comes
// once the port is known. Returns after the installer went out.
void serve(std::promise<quint16> &port, std::future<QByteArray> info, const Installer &installer)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    port.set_value(server.serverPort());
    const QByteArray versionInfo = info.get();
    for (bool installerSent = false; !installerSent && server.waitForNewConnection(60000);) {
        QTcpSocket *socket = server.nextPendingConnection();
        QByteArray request;
        while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
            request += socket->readAll();
        installerSent = request.startsWith("GET /installer ");
        const qint64 size = installerSent ? installerSize : versionInfo.size();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) +
                      "\r\nConnection: close\r\n\r\n");
        if (!installerSent)
            socket->write(versionInfo);
        for (qint64 sent = 0; installerSent && sent < (shortServe ? size / 2 : size);) {
            const QByteArray piece = installer.piece(sent, qMin(MiB, size - sent));
            socket->write(piece);
            sent += piece.size();
            servedBytes += piece.size();
            while (socket->bytesToWrite() > 4 * MiB && socket->waitForBytesWritten(10000)) {
            }
        }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(10000);
        delete socket;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp; // the download folder goes here and leaves with it
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QApplication app(argc, argv);
    if (sodium_init() < 0)
        return 1;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args.at(i) == QLatin1String("--mib") && i + 1 < args.size())
            installerSize = args.at(++i).toLongLong(&ok) * MiB;
        else if (args.at(i) == QLatin1String("--short-serve"))
            shortServe = true;
        else
            ok = false;
        if (!ok || installerSize < MiB) {
            std::fprintf(stderr, "usage: bench_download [--mib N] [--short-serve]\n");
            return 2;
        }
    }

    // Digest and signature, made piece by piece as the maker's side would.
    const Installer installer;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    crypto_hash_sha256_state digestState;
    crypto_hash_sha256_init(&digestState);
    crypto_sign_state signState;
    crypto_sign_init(&signState);
    for (qint64 at = 0; at < installerSize; at += MiB) {
        const QByteArray piece = installer.piece(at, MiB);
        const auto *bytes = reinterpret_cast<const unsigned char *>(piece.constData());
        crypto_hash_sha256_update(&digestState, bytes, piece.size());
        crypto_sign_update(&signState, bytes, piece.size());
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&digestState, digest);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_final_create(&signState, signature, nullptr, secretKey);
    const auto bytesOf = [](const unsigned char *bytes, int n) {
        return QByteArray(reinterpret_cast<const char *>(bytes), n);
    };

    std::promise<quint16> port;
    std::promise<QByteArray> info;
    std::thread server(serve, std::ref(port), info.get_future(), std::cref(installer));
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port.get_future().get());
    info.set_value("{\"version\":\"9.0\",\"url\":\"" + base +
                   "/installer\",\"file\":\"setup.sh\",\"sha256\":\"" +
                   bytesOf(digest, sizeof digest).toHex() +
                   "\",\"size\":" + QByteArray::number(installerSize) + ",\"signature\":\"" +
                   bytesOf(signature, sizeof signature).toBase64() + "\"}");
    qputenv("ZENDRI_UPDATE_URL", base + "/version");

    QWidget window;
    auto *updater = new Updater(&window, QStringLiteral("tovana"), QStringLiteral("1.0.2"));
    updater->setPublicKey(bytesOf(publicKey, sizeof publicKey));

    // The longest gap between two ticks of a 10 ms timer, from the offer's answer on.
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGapMs = qMax(longestGapMs, sinceTick.restart()); });

    QString failure;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("지금 업데이트")) {
                clock.start();
                sinceTick.start();
                ticker.start(10);
                button->click();
                return;
            }
        }
        failure = box->text();
        box->accept();
        QCoreApplication::exit(1);
    });
    answer.start(20);

    const bool peakReset = resetPeak();
    const Memory idle = memory();
    qint64 elapsedMs = 0;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { elapsedMs = clock.elapsed(); });
    QTimer::singleShot(0, updater, [updater] { updater->check(false); });
    const int status = app.exec();
    const Memory after = memory();
    server.join();

    tovana::bench::RanWhat ran;
    ran.expect("installer bytes served", installerSize, servedBytes);
    ran.expect("updates downloaded, checked and started", 1, status == 0 ? 1 : 0);
    if (status != 0) {
        std::printf("update failed: %s\n", qPrintable(failure));
        return ran.status();
    }
    const double mib = double(installerSize) / MiB;
    std::printf("installer: %.0f MiB, signed, over loopback\n", mib);
    if (idle.rssKiB < 0) {
        std::printf("peak memory: n/a (no /proc/self/status)\n");
    } else {
        const qint64 baselineKiB = peakReset ? idle.rssKiB : idle.peakKiB;
        std::printf(
            "idle process: %.1f MiB; peak during the update: %.1f MiB above it (goal < 64)%s\n",
            idle.rssKiB / 1024.0, (after.peakKiB - baselineKiB) / 1024.0,
            peakReset ? "" : " [peak not reset: measured above the earlier peak]");
    }
    std::printf("longest event-loop gap: %lld ms (10 ms timer; goal < 100)\n",
                static_cast<long long>(longestGapMs));
    std::printf("download and checks: %lld ms, %.1f MiB/s\n", static_cast<long long>(elapsedMs),
                mib / (double(elapsedMs) / 1000.0));
    return ran.status();
}
