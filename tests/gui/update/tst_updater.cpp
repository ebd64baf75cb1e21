/*
 * Exercises the updater from the version request through the offer and the download to the start
 * of the installer, with a local HTTP server playing the update site. A test sets routes on the
 * server, creates a BoxWatcher that answers the offer with "later" or "update now", and only then
 * calls check(). Since check() works through the event loop, tests wait on the count of finished
 * replies, on the boxes seen or on the progress dialog before they compare. What is left on disk
 * is judged through the list of download folders. init() and cleanup() start and stop the rig
 * around each data row, so no server or updater state is carried over.
 */
#include "support/gui/guitest.h"
#include "updaterrig.h"

#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

using namespace tovana::test;

// QObject has to stay the first base, as moc requires. The rig is a private base and supplies the
// server, updater, window and repliesDone used below.
class UpdaterTest : public QObject, private UpdaterRig {
    Q_OBJECT

private:
    // Serves 400,000 bytes as 200 chunks of 2,000 with 20 ms between them, so a download takes
    // about 4 seconds. Tests that act in the middle of a download must be done within that time.
    static HttpRoute slowRoute(bool withLength)
    {
        HttpRoute route;
        route.body = QByteArray(400 * 1000, 'x');
        route.chunkBytes = 2000;
        route.chunkDelayMs = 20;
        route.sendContentLength = withLength;
        return route;
    }

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    // Builds 22 rows: 11 server answers, each checked once manually and once silently. The
    // expected icon and text are derived from the manual outcome, so a new case needs one entry
    // only.
    void checkOutcome_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isSilent");
        QTest::addColumn<int>("icon"); // QMessageBox::Icon; NoIcon when nothing is shown
        QTest::addColumn<QString>("text");

        const QByteArray unusable = "업데이트 정보를 읽을 수 없습니다.";
        const QString upToDate = QStringLiteral("최신 버전을 사용 중입니다. (v1.0.2)");
        const QString offer = QStringLiteral("새 버전 v1.0.3 이 있습니다. (현재 v1.0.2)");
        // A valid offer that the cases damage in one field at a time. Nothing connects to its url,
        // because the test answers the offer with "later".
        const QJsonObject complete{
            {"version", "1.0.3"}, {"url", "http://127.0.0.1:1/x"}, {"sha256", "ab"}};
        // Returns the valid offer with one field replaced, or with the field removed when the
        // value is undefined, since a missing key and an empty one are separate cases.
        auto with = [&](const char *key, const QJsonValue &value) {
            QJsonObject o = complete;
            if (value.isUndefined())
                o.remove(QLatin1String(key));
            else
                o.insert(QLatin1String(key), value);
            return versionJson(o);
        };
        const struct {
            const char *name;
            QByteArray body;
            QMessageBox::Icon icon;
            QString text;
            bool showsWhenSilent;
        } cases[] = {
            {"not JSON", "<html>oops</html>", QMessageBox::Warning, unusable, false},
            {"JSON array", "[1,2]", QMessageBox::Warning, unusable, false},
            {"version as JSON number", with("version", 1.1), QMessageBox::Warning, unusable, false},
            {"no version", with("version", QJsonValue::Undefined), QMessageBox::Warning, unusable,
             false},
            {"no url", with("url", QJsonValue::Undefined), QMessageBox::Warning, unusable, false},
            {"empty sha256", with("sha256", ""), QMessageBox::Warning, unusable, false},
            {"newer, installer not on the web", with("url", "file:///etc/passwd"),
             QMessageBox::Warning, unusable, false},
            {"same version", with("version", "1.0.2"), QMessageBox::Information, upToDate, false},
            {"equal with extra zero", with("version", "1.0.2.0"), QMessageBox::Information,
             upToDate, false},
            {"suffixed part is older", with("version", "1.0.3-beta"), QMessageBox::Information,
             upToDate, false},
            {"newer", with("version", "1.0.3"), QMessageBox::Information, offer, true},
        };
        for (const auto &c : cases) {
            for (bool isSilent : {false, true}) {
                // A silent check shows nothing but a real offer. For "same version" this gives
                // true when manual and false when silent, and the silent row then expects NoIcon
                // and no text; "newer" gives true both times.
                const bool shown = !isSilent || c.showsWhenSilent;
                QTest::addRow("%s, %s", c.name, isSilent ? "silent" : "manual")
                    << c.body << isSilent << int(shown ? c.icon : QMessageBox::NoIcon)
                    << (shown ? c.text : QString());
            }
        }
    }
    void checkOutcome()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, isSilent);
        QFETCH(int, icon);
        QFETCH(QString, text);
        HttpRoute info;
        info.body = body;
        server->setRoute(QStringLiteral("/version"), info);

        BoxWatcher boxes(later);
        updater->check(isSilent);
        // Waiting for the reply matters most in the silent rows: before it is in, an empty list of
        // boxes would prove nothing.
        QTRY_COMPARE(repliesDone->count(), 1);

        if (icon == QMessageBox::NoIcon) {
            QVERIFY(boxes.seen.isEmpty());
        } else {
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(boxes.seen[0].title, QStringLiteral("Zendri"));
            QCOMPARE(int(boxes.seen[0].icon), icon);
            QCOMPARE(boxes.seen[0].text, text);
        }
        QCOMPARE(server->requestCount(QStringLiteral("/version")), 1);
        QVERIFY(downloadFolders().isEmpty()); // "나중에" downloads nothing
    }

    // The address column holds a path on the test server. An empty one stands for a refused
    // connection, whose address can only be made up inside the test.
    void networkErrors_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isSilent");
        for (bool isSilent : {false, true}) {
            const char *mode = isSilent ? "silent" : "manual";
            // The test sets no route for /missing, so this row relies on the server answering an
            // unknown path with 404.
            QTest::addRow("HTTP 404, %s", mode) << QStringLiteral("/missing") << isSilent;
            QTest::addRow("HTTP 500, %s", mode) << QStringLiteral("/broken") << isSilent;
            QTest::addRow("connection refused, %s", mode) << QString() << isSilent;
        }
    }
    void networkErrors()
    {
        QFETCH(QString, address);
        QFETCH(bool, isSilent);
        HttpRoute broken;
        broken.status = 500;
        server->setRoute(QStringLiteral("/broken"), broken);
        if (address.isEmpty()) {
            HttpServer closed;
            address = closed.url(QStringLiteral("/version")); // nobody listens once it is gone
        } else {
            address = server->url(address);
        }
        setUpdateUrl(address);

        BoxWatcher boxes(later);
        updater->check(isSilent);
        QTRY_COMPARE(repliesDone->count(), 1);
        // A silent check that fails must leave no trace for the user, so there is no box to look
        // at and the test ends here.
        if (isSilent) {
            QVERIFY(boxes.seen.isEmpty());
            return;
        }
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QStringLiteral("Zendri"));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
        const QString prefix = QStringLiteral("업데이트 확인 실패:\n");
        QVERIFY2(boxes.seen[0].text.startsWith(prefix), qPrintable(boxes.seen[0].text));
        QVERIFY(boxes.seen[0].text.size() > prefix.size()); // carries the error text
    }

    // The query string must reach the server as configured, without anything added or re-encoded.
    // The check is silent and the version is the current one, so no box gets in the way.
    void requestUsesAddressUnchangedWithUserAgent()
    {
        const QString path = QStringLiteral("/custom/endpoint?channel=beta");
        HttpRoute info;
        info.body = versionJson({{"version", "1.0.2"}, {"url", "u"}, {"sha256", "ab"}});
        server->setRoute(path, info);
        setUpdateUrl(server->url(path));

        BoxWatcher boxes(later);
        updater->check(true);
        QTRY_COMPARE(repliesDone->count(), 1);
        QCOMPARE(server->requests().size(), 1);
        const tovana::test::HttpRequest &request = server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, path.toUtf8());
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Vorlux-tovana/1.0.2"));
    }

    // Three calls fall into one slow reply and must share its request. The last one is silent and
    // must not take back the answer owed to the manual calls before it, so one box is still
    // expected.
    void twoQuickChecksStartOneRequest()
    {
        HttpRoute info;
        info.body = versionJson({{"version", "1.0.2"}, {"url", "u"}, {"sha256", "ab"}});
        info.chunkBytes = 10;
        info.chunkDelayMs = 30; // keeps the first check in flight for a moment
        server->setRoute(QStringLiteral("/version"), info);

        BoxWatcher boxes(later);
        updater->check(false);
        updater->check(false);
        updater->check(true);
        QTRY_COMPARE(repliesDone->count(), 1);
        // Leaves time for a surplus request or box to turn up before they are counted.
        QTest::qWait(200);
        QCOMPARE(server->requestCount(QStringLiteral("/version")), 1);
        QCOMPARE(boxes.seen.size(), 1);

        // Once the reply is in, the next check goes out again.
        updater->check(false);
        // The spy is not cleared in between, so the second reply brings the total to 2, and the
        // request count below is a total as well.
        QTRY_COMPARE(repliesDone->count(), 2);
        QCOMPARE(server->requestCount(QStringLiteral("/version")), 2);
    }

    // The reverse order of the test above: a silent check is already running when a manual one
    // joins it. The manual call sends no request of its own but makes the shared reply show its
    // result.
    void manualCheckMakesTheCheckInFlightSpeak()
    {
        HttpRoute info;
        // The url "u" is no web address, yet the answer is still "up to date": for a version that
        // is not newer, the url's form is not held against it.
        info.body = versionJson({{"version", "1.0.2"}, {"url", "u"}, {"sha256", "ab"}});
        info.chunkBytes = 10;
        info.chunkDelayMs = 30;
        server->setRoute(QStringLiteral("/version"), info);

        BoxWatcher boxes(later);
        updater->check(true); // the start-up check, still running when the user asks
        updater->check(false);
        QTRY_COMPARE(repliesDone->count(), 1);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QStringLiteral("최신 버전을 사용 중입니다. (v1.0.2)"));
        QCOMPARE(server->requestCount(QStringLiteral("/version")), 1);
    }

    // The text "fixes" is not set here; it comes from the offer that offerInstaller() builds.
    // Short notes go into the informative text alone and leave the details empty.
    void offerShowsNotes()
    {
        HttpRoute installer;
        offerInstaller(installer, QString(), "ab");
        BoxWatcher boxes(later);
        updater->check(false);
        QTRY_COMPARE(repliesDone->count(), 1);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].informative, QStringLiteral("fixes"));
        QVERIFY(boxes.seen[0].details.isEmpty());
        QCOMPARE(server->requestCount(QStringLiteral("/installer")), 0);
    }

    // With notes too long for a message box, the informative text is their first line and the
    // details hold the first 2,000 characters plus an ellipsis. Here that is 6 characters of
    // heading with its line break, 1,994 times x and the ellipsis, 2,001 in all.
    void longNotesShowTheirBeginningInScrollableDetails()
    {
        const QString notes =
            QStringLiteral("보안 수정\n") + QString(1000 * 1000, QLatin1Char('x'));
        HttpRoute info;
        info.body = versionJson({{"version", "1.0.3"},
                                 {"url", "https://update.example/u"},
                                 {"sha256", "ab"},
                                 {"notes", notes}});
        server->setRoute(QStringLiteral("/version"), info);

        BoxWatcher boxes(later);
        updater->check(false);
        QTRY_COMPARE(repliesDone->count(), 1);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QStringLiteral("새 버전 v1.0.3 이 있습니다. (현재 v1.0.2)"));
        QCOMPARE(boxes.seen[0].informative, QStringLiteral("보안 수정"));
        QCOMPARE(boxes.seen[0].details, notes.left(2000) + QChar(0x2026));
    }

    // Seven kinds of failure, each started by a manual and by a silent check, give 14 rows. The
    // expected box is the same in both modes: once the user has accepted the offer, failures are
    // reported even if the check began silently.
    void downloadFailures_data()
    {
        QTest::addColumn<HttpRoute>("installer");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("digestMatches");
        QTest::addColumn<bool>("tempFolderUnusable");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("textStart");
        QTest::addColumn<bool>("fileKept");
        QTest::addColumn<bool>("isSilent");

        HttpRoute plain;
        plain.body = "installer bytes";
        HttpRoute missing;
        missing.status = 404;
        missing.body = "gone";
        HttpRoute truncated;
        // The connection breaks off after 5,000 of the 100,000 bytes. The digest offered is that
        // of the whole body, so the row must end in a download error and not in a digest mismatch.
        truncated.body = QByteArray(100000, 'y');
        truncated.closeAfterBytes = 5000;
        HttpRoute notStartable;
        // The digest of this script matches, so it passes verification; starting it fails because
        // the interpreter in its first line does not exist.
        notStartable.body = "#!/nonexistent/tovana-no-such-interpreter\n";

        const QString failed = QStringLiteral("다운로드 실패:\n");
        const QString noTempFile = QStringLiteral("임시 파일을 만들 수 없습니다.");
        for (bool isSilent : {false, true}) {
            const char *mode = isSilent ? "silent" : "manual";
            QTest::addRow("digest mismatch, %s", mode)
                << plain << "setup.exe" << false << false << int(QMessageBox::Critical)
                << QStringLiteral("다운로드한 파일이 손상되었습니다 (SHA-256 불일치).") << false
                << isSilent;
            QTest::addRow("HTTP 404, %s", mode)
                << missing << "setup.exe" << true << false << int(QMessageBox::Warning) << failed
                << false << isSilent;
            QTest::addRow("connection dropped, %s", mode)
                << truncated << "setup.exe" << true << false << int(QMessageBox::Warning) << failed
                << false << isSilent;
            // The one kind of failure that keeps the file: it was downloaded and verified, and
            // only its start went wrong.
            QTest::addRow("installer does not start, %s", mode)
                << notStartable << "setup.sh" << true << false << int(QMessageBox::Warning)
                << QStringLiteral("설치 프로그램을 실행할 수 없습니다.") << true << isSilent;
            QTest::addRow("temporary folder unusable, %s", mode)
                << plain << "setup.exe" << true << true << int(QMessageBox::Warning) << noTempFile
                << false << isSilent;
            // Common file systems allow 255 bytes for a file name, so 300 letters cannot be
            // created. The name is neither shortened nor replaced; the user gets the same message
            // as for an unusable folder.
            QTest::addRow("file name too long, %s", mode)
                << plain << QString(300, QLatin1Char('a')) << true << false
                << int(QMessageBox::Warning) << noTempFile << false << isSilent;
            QTest::addRow("control character in the file name, %s", mode)
                << plain << QStringLiteral("setup\a.exe") << true << false
                << int(QMessageBox::Warning) << noTempFile << false << isSilent;
        }
    }
    void downloadFailures()
    {
        QFETCH(HttpRoute, installer);
        QFETCH(QString, file);
        QFETCH(bool, digestMatches);
        QFETCH(bool, tempFolderUnusable);
        QFETCH(int, icon);
        QFETCH(QString, textStart);
        QFETCH(bool, fileKept);
        QFETCH(bool, isSilent);

        offerInstaller(installer, file, sha256Hex(digestMatches ? installer.body : "other"));
        const QByteArray tempDir = qgetenv("TMPDIR");
        // Worked out before TMPDIR changes, because QDir::tempPath() reads that variable on Unix.
        const QString notAFolder = QDir(QDir::tempPath()).filePath(QStringLiteral("plain-file"));
        if (tempFolderUnusable) {
            QFile f(notAFolder);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // TMPDIR now names an ordinary file, so no folder can be created below it. Unlike
            // removed write permission, this also fails for root.
            qputenv("TMPDIR", notAFolder.toLocal8Bit());
        }

        BoxWatcher boxes(updateNow);
        updater->check(isSilent);
        // The first box is the offer, the second the failure under test.
        QTRY_VERIFY(boxes.seen.size() == 2);
        // Put back before the compares below, since a failing compare returns from the function at
        // once and would leave the wrong folder to later rows.
        qputenv("TMPDIR", tempDir);
        QFile::remove(notAFolder);

        QCOMPARE(boxes.seen[1].title, QStringLiteral("Zendri"));
        QCOMPARE(int(boxes.seen[1].icon), icon);
        QVERIFY2(boxes.seen[1].text.startsWith(textStart), qPrintable(boxes.seen[1].text));
        // The dialog may go away only in a later turn of the event loop, hence the wait.
        QTRY_VERIFY(!window->findChild<QProgressDialog *>());
        if (fileKept) {
            QVERIFY(QFile::exists(QDir(onlyDownloadFolder()).filePath(file)));
        } else {
            QCOMPARE(downloadFolders(), QStringList());
        }
    }

    void cancelDeletesPartialFileSilently_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("known size") << true;
        QTest::newRow("no length from the server") << false;
    }
    // Looks into a running download, then cancels it. Everything up to the click has to happen
    // within the roughly 4 seconds that slowRoute() takes.
    void cancelDeletesPartialFileSilently()
    {
        QFETCH(bool, withLength);
        const HttpRoute slow = slowRoute(withLength);
        offerInstaller(slow, QStringLiteral("setup.exe"), sha256Hex(slow.body));

        BoxWatcher boxes(updateNow);
        updater->check(false);
        QTRY_VERIFY(window->findChild<QProgressDialog *>());
        auto *dialog = window->findChild<QProgressDialog *>();
        QCOMPARE(dialog->labelText(), QStringLiteral("업데이트 다운로드 중..."));
        // The bar runs on a fixed scale of 0 to 1000 instead of counting bytes, so a value between
        // the two ends means a download under way.
        QCOMPARE(dialog->maximum(), 1000);
        // Private folder; the partial file is not executable before its digest is checked.
        const QString folder = onlyDownloadFolder();
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(folder) & others, QFile::Permissions());
        const QString partial = QDir(folder).filePath(QStringLiteral("setup.exe"));
        QVERIFY(QFile::exists(partial));
        QVERIFY(!(QFile::permissions(partial) & QFile::ExeOwner));
        // The bar says how much came of how much: the offered size is the total, with or without
        // a length from the server.
        QPointer<QProgressBar> bar = dialog->findChild<QProgressBar *>();
        QVERIFY(bar);
        QTRY_VERIFY(dialog->value() > 0);
        QVERIFY(dialog->value() < 1000);
        // 400,000 bytes divided by 1,024 are 390.6 KB. Only the end of the text is compared,
        // because the amount received so far keeps changing.
        QTRY_VERIFY(bar && bar->text().endsWith(QStringLiteral(" KB / 390.6 KB")));

        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("취소"));
        cancel->click();
        QTRY_VERIFY(!window->findChild<QProgressDialog *>());
        // An error box caused by the aborted transfer would come late, so wait a little before
        // counting.
        QTest::qWait(100);
        QCOMPARE(boxes.seen.size(), 1); // only the offer
        QCOMPARE(downloadFolders(), QStringList());
    }

    void manualCheckDuringDownloadBringsItsProgressToTheFront()
    {
        const HttpRoute slow = slowRoute(true);
        offerInstaller(slow, QStringLiteral("setup.exe"), sha256Hex(slow.body));
        BoxWatcher boxes(updateNow);
        updater->check(false);
        QTRY_VERIFY(window->findChild<QProgressDialog *>());
        auto *dialog = window->findChild<QProgressDialog *>();

        // A second top-level window takes the focus away from the progress dialog, so that a later
        // change of the active window can only come from the updater.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        updater->check(true); // the start-up check says nothing
        // The focus would move with a delay, so without this wait the next compare could pass too
        // early.
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), &elsewhere);
        updater->check(false);
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTest::qWait(100);
        // Three checks were made, but only the first sent a request; the other two met a running
        // download.
        QCOMPARE(server->requestCount(QStringLiteral("/version")), 1);
        QCOMPARE(boxes.seen.size(), 1); // no second offer
        QCOMPARE(window->findChildren<QProgressDialog *>().size(), 1);
        // Ends the slow download here instead of letting it run on in the background.
        dialog->cancel();
    }

    void closingTheWindowDuringDownloadLeavesNoPartialFile()
    {
        const HttpRoute slow = slowRoute(true);
        offerInstaller(slow, QStringLiteral("setup.exe"), sha256Hex(slow.body));
        BoxWatcher boxes(updateNow);
        updater->check(false);
        QTRY_VERIFY(window->findChild<QProgressDialog *>());
        QCOMPARE(downloadFolders().size(), 1);
        // The spy is dropped before the window, and the window takes the running download with it.
        // The compare that follows does not wait, so the partial file and its folder must be gone
        // by the time reset() returns.
        repliesDone.reset();
        window.reset();
        QCOMPARE(downloadFolders(), QStringList());
    }

    // On Unix an open file can be removed while it is being written, so the download itself still
    // completes. The updater then has to read the file back from its path for the digest, fails,
    // and must report that it cannot check the file rather than start anything.
    void unreadableDownloadIsNotStarted()
    {
        const HttpRoute slow = slowRoute(true);
        offerInstaller(slow, QStringLiteral("setup.sh"), sha256Hex(slow.body));

        BoxWatcher boxes(updateNow);
        updater->check(false);
        QTRY_VERIFY(window->findChild<QProgressDialog *>());
        const QString path = QDir(onlyDownloadFolder()).filePath(QStringLiteral("setup.sh"));
        QVERIFY(QFile::remove(path)); // gone before it can be read back

        // The whole slow download has to finish first. Its 4 seconds or so come too close to the
        // usual 5-second limit of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(boxes.seen.size() == 2, 15000);
        QCOMPARE(boxes.seen[1].title, QStringLiteral("Zendri"));
        QCOMPARE(boxes.seen[1].icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen[1].text, QStringLiteral("다운로드한 파일을 확인할 수 없습니다."));
        QCOMPARE(downloadFolders(), QStringList());
    }

    // The file column is the name sent by the server, storedAs the name expected on disk. Only the
    // last path component may be used, so that a server cannot choose a place outside the download
    // folder.
    void verifiedInstallerStartsAndAppQuits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<bool>("upperCaseDigest");
        QTest::addColumn<bool>("viaRedirect");

        QTest::newRow("plain name") << "setup.sh"
                                    << "setup.sh" << false << false;
        QTest::newRow("upper-case digest") << "setup.sh"
                                           << "setup.sh" << true << false;
        QTest::newRow("folders dropped") << "../nested/dir/setup.sh"
                                         << "setup.sh" << false << false;
        // Backslashes separate folders on any platform here, although on Unix they are legal in
        // file names.
        QTest::newRow("backslash folders dropped") << "C:\\temp\\setup.sh"
                                                   << "setup.sh" << false << false;
        QTest::newRow("no name") << ""
                                 << "Zendri-update.exe" << false << false;
        QTest::newRow("dot") << "."
                             << "Zendri-update.exe" << false << false;
        // The last component of "a/.." is "..", which names a folder and not a file, so the fixed
        // fallback name is used as for an empty name.
        QTest::newRow("dot dot") << "a/.."
                                 << "Zendri-update.exe" << false << false;
        // Qt reads a path that begins with a colon as one in its resource system, so the colon has
        // to go before the name is used.
        QTest::newRow("resource-like name") << ":setup.sh"
                                            << "setup.sh" << false << false;
        QTest::newRow("redirected download") << "setup.sh"
                                             << "setup.sh" << false << true;
    }
    void verifiedInstallerStartsAndAppQuits()
    {
        QFETCH(QString, file);
        QFETCH(QString, storedAs);
        QFETCH(bool, upperCaseDigest);
        QFETCH(bool, viaRedirect);

        const QString marker = QDir(QDir::tempPath()).filePath(QStringLiteral("installer-ran"));
        QFile::remove(marker);
        HttpRoute installer;
        installer.body = "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n";
        const QByteArray digest = sha256Hex(installer.body);
        // Set in each row, but only the redirect row offers /moved. The last compare of the test
        // expects one request there for that row and none for the others.
        server->setRedirect(QStringLiteral("/moved"), server->url(QStringLiteral("/installer")));
        offerInstaller(installer, file, upperCaseDigest ? digest.toUpper() : digest,
                       viaRedirect ? QStringLiteral("/moved") : QStringLiteral("/installer"));

        // Quitting is only observable while the application's event loop runs.
        BoxWatcher boxes(updateNow);
        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        // Ends the event loop with code 99 if the application has not quit after 10 seconds, so
        // the compare with 0 fails instead of the test hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        // Queued so that check() runs once exec() has started. The check is silent, yet a newer
        // version is still offered.
        QTimer::singleShot(0, updater, [this] { updater->check(true); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(aboutToQuit.count(), 1);

        QCOMPARE(boxes.seen.size(), 1); // the offer only
        // The file must outlive the application's quit, because the installer is started from it.
        const QString stored = QDir(onlyDownloadFolder()).filePath(storedAs);
        QVERIFY2(QFile::exists(stored), qPrintable(stored));
        // The counterpart to the cancel test, where the partial file is not executable: the
        // owner's right to execute is there once the digest has matched.
        QVERIFY(QFile::permissions(stored) & QFile::ExeOwner);
        // The installer is a process of its own and may write its marker only after exec() has
        // returned.
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(server->requestCount(QStringLiteral("/moved")), viaRedirect ? 1 : 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included
// below.
TOVANA_TEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
