#include "gui/app/instancegate.h"
#include "support/gui/guitest.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tovana;

// What a later start sends to the window already open, and how the window takes it.
class HandOverTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void message_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("paths"); // QStringList, or nothing: not a hand-over
        QTest::newRow("two paths") << handOverMessage({"/v/a b.mp4", "/v/폴더"})
                                   << QVariant(QStringList{"/v/a b.mp4", "/v/폴더"});
        QTest::newRow("nothing to add") << handOverMessage({}) << QVariant(QStringList{});
        QTest::newRow("relative path") << QByteArray(R"({"paths":["a.mp4"]})") << QVariant();
        QTest::newRow("not text") << QByteArray(R"({"paths":[1]})") << QVariant();
        QTest::newRow("no list") << QByteArray(R"({"paths":"/v/a.mp4"})") << QVariant();
        QTest::newRow("not JSON") << QByteArray("/v/a.mp4\n") << QVariant();
    }
    void message()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, paths);
        const std::optional<QStringList> read = readHandOverMessage(line);
        QCOMPARE(read.has_value(), paths.isValid());
        if (read)
            QCOMPARE(*read, paths.toStringList());
    }

    // The first copy takes the queue's lock and listens; a second one hands its paths over (made
    // absolute) and is told they arrived; one that sends no proper line is let go with nothing.
    void firstListensSecondHandsOver()
    {
        const QString queue = dir.filePath("data/queue.json");
        InstanceGate first(queue);
        QCOMPARE(first.claim({}), InstanceGate::Claim::First);
        QSignalSpy received(&first, &InstanceGate::pathsReceived);

        QLocalSocket stranger;
        stranger.connectToServer(InstanceGate::serverName());
        QVERIFY(stranger.waitForConnected(2000));
        stranger.write("garbage\n");
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);

        // The second start is another process in life; here its claim runs on a thread, since
        // it waits for the answer the first one gives from this event loop.
        InstanceGate::Claim claim = InstanceGate::Claim::First;
        QThread *second = QThread::create([&claim, &queue] {
            InstanceGate gate(queue);
            claim = gate.claim({"rel/a.mp4", "/abs/b.mp4"});
        });
        second->start();
        QTRY_VERIFY(second->isFinished());
        delete second;
        QCOMPARE(claim, InstanceGate::Claim::HandedOver);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList(),
                 (QStringList{QDir::current().absoluteFilePath("rel/a.mp4"), "/abs/b.mp4"}));
    }

    // The program's window takes the lock before it shows and listens after its first picture: a
    // start in between is not answered yet, waits, and hands its paths over once it is.
    void firstListensLaterSecondWaits()
    {
        const QString queue = dir.filePath("later/queue.json");
        InstanceGate first(queue);
        QCOMPARE(first.claim({}, InstanceGate::Listen::Later), InstanceGate::Claim::First);
        QSignalSpy received(&first, &InstanceGate::pathsReceived);
        QLocalSocket early;
        early.connectToServer(InstanceGate::serverName());
        QVERIFY(!early.waitForConnected(200));

        InstanceGate::Claim claim = InstanceGate::Claim::First;
        QThread *second = QThread::create([&claim, &queue] {
            InstanceGate gate(queue);
            claim = gate.claim({"/abs/c.mp4"});
        });
        second->start();
        first.listen();
        QTRY_VERIFY(second->isFinished());
        delete second;
        QCOMPARE(claim, InstanceGate::Claim::HandedOver);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList(), QStringList{"/abs/c.mp4"});
    }
};

TOVANA_TEST_MAIN(HandOverTest)
#include "tst_handover.moc"
