/*
 * Drives the updater against a loopback server that answers too slowly, too largely, too briefly
 * or not at all, and judges it by the boxes shown, the requests counted and the bytes sent. A test
 * sets its routes and deadlines first, then creates a BoxWatcher, then calls check(), because the
 * watcher has to be polling when a box opens. With an accepted offer, seen[0] is the offer and
 * seen[1] the outcome of the download. The download tests also require that no download folder
 * stays behind.
 */
#include "core/update/versioninfo.h"
#include "support/gui/guitest.h"
#include "updaterrig.h"

#include <QProgressDialog>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace tovana::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A body of `head`, then `fill` bytes of 'x', then `tail`, made piece by piece as it is sent.
HttpRoute filledRoute(const QByteArray &head, qint64 fill, const QByteArray &tail)
{
    HttpRoute route;
    route.generatedSize = head.size() + fill + tail.size();
    // The captures are copies, since the route outlives this call. A requested range may span all
    // three parts: with a head of 80, a fill of 10 and a tail of 2, offset 78 and length 14 give 2
    // bytes of head, 10 of 'x' and 2 of tail.
    route.generate = [head, fill, tail](qint64 offset, qint64 length) {
        QByteArray out;
        out.reserve(length);
        const qint64 end = offset + length;
        const qint64 fillEnd = head.size() + fill;
        if (offset < head.size())
            out += head.mid(offset, qMin(end, qint64(head.size())) - offset);
        if (end > head.size() && offset < fillEnd)
            out += QByteArray(qMin(end, fillEnd) - qMax(offset, qint64(head.size())), 'x');
        if (end > fillEnd)
            out += tail.mid(qMax(offset, fillEnd) - fillEnd, end - qMax(offset, fillEnd));
        return out;
    };
    return route;
}

// Version information whose notes are `fill` bytes of 'x'.
const QByteArray infoHead =
    "{\"version\":\"1.0.3\",\"url\":\"https://update.example/u\",\"sha256\":\"ab\",\"notes\":\"";
// Closes the notes string and the object, so the reply is valid JSON only when it has been read to
// its last byte.
const QByteArray infoTail = "\"}";

// An 'x' needs no escaping in JSON, so each byte of fill is one character of notes and the reply's
// length is exactly head, fill and tail together.
HttpRoute versionInfoWithNotes(qint64 fill)
{
    return filledRoute(infoHead, fill, infoTail);
}

} // namespace

// QObject has to be the first base for moc. The rig's start() and stop() run around each data row,
// so request counts and finished replies begin at zero every time.
class UpdaterLimitsTest : public QObject, private UpdaterRig {
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void slowVersionCheckGivesUpAtItsDeadline_data()
    {
        QTest::addColumn<bool>("isSilent");
        QTest::newRow("manual") << false;
        QTest::newRow("silent") << true;
    }
    void slowVersionCheckGivesUpAtItsDeadline()
    {
        QFETCH(bool, isSilent);
        // One byte every 100 ms: a transfer timeout that restarts with every byte never fires.
        HttpRoute drip;
        // Compact JSON makes this 43 bytes, about 4.3 s at one byte per 100 ms. That is longer
        // than the 500 ms deadline and also longer than the 3 s wait below, so a check that merely
        // read to the end would fail the test.
        drip.body = versionJson({{"version", "1.0.2"}, {"url", "u"}, {"sha256", "ab"}});
        drip.chunkBytes = 1;
        drip.chunkDelayMs = 100;
        server->setRoute(QStringLiteral("/version"), drip);
        // The first value limits the version check, the second is how long a download may stay
        // quiet. Both have to be set before check() starts the request.
        updater->setDeadlines({500ms, 30s});

        BoxWatcher boxes(later);
        updater->check(isSilent);
        QTRY_COMPARE_WITH_TIMEOUT(repliesDone->count(), 1, 3000);
        if (isSilent) {
            QVERIFY(boxes.seen.isEmpty());
        } else {
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
            QCOMPARE(boxes.seen[0].text,
                     QStringLiteral("업데이트 확인 실패:\n서버 응답 시간이 초과되었습니다."));
        }

        // The next check goes out and speaks.
        HttpRoute quick;
        quick.body = drip.body;
        server->setRoute(QStringLiteral("/version"), quick);
        // Manual in both rows, so it must show a box even after a silent failure. The spy is not
        // cleared in between, which is why the next count is 2.
        updater->check(false);
        QTRY_COMPARE(repliesDone->count(), 2);
        QCOMPARE(server->requestCount(QStringLiteral("/version")), 2);
        // Uses last() because this is the second box in the manual row but the only one in the
        // silent row.
        QCOMPARE(boxes.seen.last().text, QStringLiteral("최신 버전을 사용 중입니다. (v1.0.2)"));
    }

    void versionReplyLimit_data()
    {
        QTest::addColumn<qint64>("notesBytes");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<bool>("isSilent");
        QTest::addColumn<QString>("text"); // empty: nothing shown

        // Leaves room for the JSON around the notes, so that the whole reply, not the notes alone,
        // meets the limit. With a limit of 1,048,576 bytes, a head of 75 and a tail of 2, the
        // notes get 1,048,499.
        const qint64 atLimit = tovana::maxVersionInfoBytes - infoHead.size() - infoTail.size();
        const QString offer = QStringLiteral("새 버전 v1.0.3 이 있습니다. (현재 v1.0.2)");
        const QString unusable = QStringLiteral("업데이트 정보를 읽을 수 없습니다.");
        QTest::newRow("exactly 1 MiB") << atLimit << true << false << offer;
        // Without a Content-Length nothing announces the excess, so it shows only by counting the
        // bytes that arrive. Together with the row above it pins the limit to the byte.
        QTest::newRow("one byte more, no length") << atLimit + 1 << false << false << unusable;
        QTest::newRow("256 MiB") << 256 * MiB << true << false << unusable;
        QTest::newRow("256 MiB, no length") << 256 * MiB << false << false << unusable;
        QTest::newRow("256 MiB, silent") << 256 * MiB << true << true << QString();
    }
    void versionReplyLimit()
    {
        QFETCH(qint64, notesBytes);
        QFETCH(bool, withLength);
        QFETCH(bool, isSilent);
        QFETCH(QString, text);
        HttpRoute info = versionInfoWithNotes(notesBytes);
        info.sendContentLength = withLength;
        server->setRoute(QStringLiteral("/version"), info);

        // Answering "later" turns down the offer of the first row, so no download starts and the
        // version request stays the only reply.
        BoxWatcher boxes(later);
        updater->check(isSilent);
        QTRY_COMPARE(repliesDone->count(), 1);
        if (text.isEmpty()) {
            QVERIFY(boxes.seen.isEmpty());
        } else {
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(boxes.seen[0].text, text);
        }
        // Given up early: most of a large reply is never even sent.
        if (notesBytes > 100 * MiB)
            QVERIFY2(server->bodyBytesSent(QStringLiteral("/version")) < 64 * MiB,
                     qPrintable(QString::number(server->bodyBytesSent("/version"))));
    }

    void stalledDownload_data()
    {
        QTest::addColumn<HttpRoute>("installer");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");

        HttpRoute quiet;
        quiet.body = QByteArray(400 * 1000, 'x');
        // The server sends 3000 of the 400,000 bytes and then falls silent. These become the 2.9
        // KB (3000 / 1024) and 390.6 KB of the expected text.
        quiet.stallAfterBytes = 3000;
        HttpRoute quietNoLength = quiet;
        quietNoLength.sendContentLength = false;
        // Slower than the deadline overall, yet never quiet for that long: not a stall.
        HttpRoute trickle;
        trickle.body = QByteArray(10 * 1000, 'x');
        trickle.chunkBytes = 1000;
        trickle.chunkDelayMs = 50;

        QTest::newRow("goes quiet")
            << quiet << int(QMessageBox::Warning)
            << QStringLiteral("다운로드 실패:\n서버 응답이 멈췄습니다. (2.9 KB / 390.6 KB 받음)");
        // The total is still 390.6 KB although the server names no length, because it comes from
        // the size field that offerInstaller() puts in the offer.
        QTest::newRow("goes quiet, no length from the server")
            << quietNoLength << int(QMessageBox::Warning)
            << QStringLiteral("다운로드 실패:\n서버 응답이 멈췄습니다. (2.9 KB / 390.6 KB 받음)");
        // Ten chunks 50 ms apart take about 500 ms, more than the 400 ms deadline, but no gap
        // comes near it. The digest complaint proves that the download was read to its end.
        QTest::newRow("trickles steadily to the end")
            << trickle << int(QMessageBox::Critical)
            << QStringLiteral("다운로드한 파일이 손상되었습니다 (SHA-256 불일치).");
    }
    void stalledDownload()
    {
        QFETCH(HttpRoute, installer);
        QFETCH(int, icon);
        QFETCH(QString, text);
        // The digest belongs to other data on purpose: a download that completes then ends in the
        // mismatch box instead of going on to the installer.
        offerInstaller(installer, QStringLiteral("setup.exe"), sha256Hex("not the installer"));
        updater->setDeadlines({15s, 400ms});

        BoxWatcher boxes(updateNow);
        updater->check(false);
        QTRY_VERIFY(boxes.seen.size() == 2);
        QCOMPARE(int(boxes.seen[1].icon), icon);
        QCOMPARE(boxes.seen[1].text, text);
        // The dialog may go only after the box has been answered, so its removal is waited for.
        QTRY_VERIFY(!window->findChild<QProgressDialog *>());
        QCOMPARE(downloadFolders(), QStringList());
    }

    // Without a size nothing bounds the download: the offer is shown, the download refused.
    void offerWithoutSizeIsRefused_data()
    {
        QTest::addColumn<bool>("sizeNull");
        QTest::newRow("not given") << false;
        QTest::newRow("null") << true;
    }
    void offerWithoutSizeIsRefused()
    {
        QFETCH(bool, sizeNull);
        HttpRoute installer;
        installer.body = QByteArray(1000, 'x');
        server->setRoute(QStringLiteral("/installer"), installer);
        // Built by hand because offerInstaller() always fills in a size, and its extra fields can
        // replace an entry but not leave one out. The digest is right, so the size is the only
        // thing amiss.
        QJsonObject fields{{"version", "1.0.3"},
                           {"url", server->url(QStringLiteral("/installer"))},
                           {"file", "setup.sh"},
                           {"sha256", QString::fromLatin1(sha256Hex(installer.body))}};
        if (sizeNull)
            fields.insert(QStringLiteral("size"), QJsonValue::Null);
        HttpRoute info;
        info.body = versionJson(fields);
        server->setRoute(QStringLiteral("/version"), info);

        BoxWatcher boxes(updateNow);
        updater->check(false);
        QTRY_VERIFY(boxes.seen.size() == 2);
        QCOMPARE(int(boxes.seen[1].icon), int(QMessageBox::Critical));
        QCOMPARE(boxes.seen[1].text,
                 QStringLiteral("업데이트 정보에 파일 크기가 없어 받을 수 없습니다."));
        // The refusal must come before any request for the installer, not after part of it has
        // arrived.
        QCOMPARE(server->requestCount(QStringLiteral("/installer")), 0);
        QCOMPARE(downloadFolders(), QStringList());
    }

    // A byte every 2 s never trips the 3 s stall deadline; the size gives the whole a deadline.
    void tricklingDownloadEndsAtItsOverallDeadline()
    {
        HttpRoute installer;
        installer.body = QByteArray(100, 'x');
        installer.chunkBytes = 1;
        installer.chunkDelayMs = 2000;
        offerInstaller(installer, QStringLiteral("setup.sh"), sha256Hex(installer.body));
        updater->setDeadlines({15s, 3s});

        BoxWatcher boxes(updateNow);
        QElapsedTimer clock;
        clock.start();
        updater->check(false);
        QTRY_VERIFY_WITH_TIMEOUT(boxes.seen.size() == 2, 20000);
        QCOMPARE(int(boxes.seen[1].icon), int(QMessageBox::Warning));
        // Only the start and the end of the text are compared, since the number of bytes received
        // by then depends on timing.
        QVERIFY2(boxes.seen[1].text.startsWith(
                     QStringLiteral("다운로드 실패:\n다운로드가 너무 느려 중단했습니다. (")),
                 qPrintable(boxes.seen[1].text));
        QVERIFY(boxes.seen[1].text.endsWith(QStringLiteral(" / 100 B 받음)")));
        // Given up when the deadline (3 s and a little for 100 bytes) passed, long before the
        // 200 s the whole would take.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        // At one byte per 2 s, ten bytes would need about 20 s, so fewer than ten confirms on the
        // server's side that the transfer was cut off early.
        QVERIFY(server->bodyBytesSent(QStringLiteral("/installer")) < 10);
        QTRY_VERIFY(!window->findChild<QProgressDialog *>());
        QCOMPARE(downloadFolders(), QStringList());
    }

    void offeredSize_data()
    {
        QTest::addColumn<HttpRoute>("installer");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("digest");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");

        // The digest matches the offered bytes, so only the size can tell.
        HttpRoute huge = filledRoute(QByteArray(), 256 * MiB, QByteArray());
        HttpRoute hugeNoLength = huge;
        hugeNoLength.sendContentLength = false;
        const QString tooLarge = QStringLiteral("다운로드한 파일이 손상되었습니다 (크기 초과).");
        // Digest of the first 64 KiB, which is the size offered. An updater that cut the reply at
        // that size and checked only the digest would accept it.
        const QByteArray firstBytes = sha256Hex(QByteArray(64 * 1024, 'x'));
        HttpRoute small;
        small.body = QByteArray(100 * 1000, 'y');

        QTest::newRow("more than offered")
            << huge << 64 * 1024LL << firstBytes << int(QMessageBox::Critical) << tooLarge;
        QTest::newRow("more than offered, no length")
            << hugeNoLength << 64 * 1024LL << firstBytes << int(QMessageBox::Critical) << tooLarge;
        // The server sends its 100,000 bytes in full and the digest fits them, but the offer
        // promised 200,000. Hence 97.7 KB of 195.3 KB, and a failed download rather than a damaged
        // file.
        QTest::newRow("fewer than offered")
            << small << 200 * 1000LL << sha256Hex(small.body) << int(QMessageBox::Warning)
            << QStringLiteral(
                   "다운로드 실패:\n파일을 끝까지 받지 못했습니다. (97.7 KB / 195.3 KB 받음)");
    }
    void offeredSize()
    {
        QFETCH(HttpRoute, installer);
        QFETCH(qint64, size);
        QFETCH(QByteArray, digest);
        QFETCH(int, icon);
        QFETCH(QString, text);
        // The extra field replaces the true size that offerInstaller() would otherwise take from
        // the route.
        offerInstaller(installer, QStringLiteral("setup.sh"), digest, QStringLiteral("/installer"),
                       {{"size", double(size)}});

        BoxWatcher boxes(updateNow);
        updater->check(false);
        QTRY_VERIFY(boxes.seen.size() == 2);
        QCOMPARE(int(boxes.seen[1].icon), icon);
        QCOMPARE(boxes.seen[1].text, text);
        QCOMPARE(downloadFolders(), QStringList());
        QVERIFY2(server->bodyBytesSent(QStringLiteral("/installer")) < 64 * MiB,
                 qPrintable(QString::number(server->bodyBytesSent("/installer"))));
    }

    void fullDiskStopsTheDownload()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a file size limit (setrlimit)");
#else
        HttpRoute installer;
        installer.body = QByteArray(400 * 1000, 'z');
        offerInstaller(installer, QStringLiteral("setup.exe"), sha256Hex(installer.body));

        // Files of this process cannot grow past 100 kB while the limit holds, as on a full disk.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the updater can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        small.rlim_cur = 100 * 1000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        BoxWatcher boxes(updateNow);
        updater->check(false);
        // Not a QTRY macro, because that would return from the function on a timeout and leave the
        // file limit in force for the tests that follow. The result is kept and judged once limit
        // and handler are restored.
        const bool answered = QTest::qWaitFor([&] { return boxes.seen.size() == 2; });
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(answered);
        QCOMPARE(boxes.seen[1].icon, QMessageBox::Warning);
        QCOMPARE(boxes.seen[1].text, QStringLiteral("다운로드한 파일을 저장할 수 없습니다."));
        QCOMPARE(downloadFolders(), QStringList());
#endif
    }
};

TOVANA_TEST_MAIN(UpdaterLimitsTest)
#include "tst_updaterlimits.moc"
