// The probe helper's requests and replies: what a path becomes, and which byte streams read as
// replies, in any pieces, within their bounds.
#include "core/media/probeframing.h"
#include "support/core/sandbox.h"

#include <QTest>

using namespace tovana;

// Lets the state be a column of test data, which Qt Test stores and fetches by its metatype.
Q_DECLARE_METATYPE(tovana::ProbeReplyReader::State)

class ProbeFramingTest : public QObject {
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("request");
        // The length is given because the NUL ending the request would otherwise end the literal:
        // eight bytes of path and one NUL make 9.
        QTest::newRow("plain") << "/v/a.mp4" << QByteArray("/v/a.mp4\0", 9);
        // The two Korean letters take three bytes each in UTF-8. The line break stays as it is,
        // since NUL alone ends a request.
        QTest::newRow("Korean, line break, spaces")
            << "/v/영상\n 1.mkv" << QByteArray("/v/\xec\x98\x81\xec\x83\x81\n 1.mkv\0", 17);
        // An empty request stands for a path that cannot be asked about.
        QTest::newRow("empty") << "" << QByteArray();
        // A NUL inside the path would end the request early and make the rest look like a second
        // one.
        QTest::newRow("holding a NUL") << QString::fromUtf8("/v/a\0b.mp4", 10) << QByteArray();
    }
    void requests()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, request);
        QCOMPARE(probeRequest(path), request);
    }

    // Each stream is fed whole, then a byte at a time: the same state and reply either way.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<ProbeReplyReader::State>("state");
        // Status, json and log are compared for complete replies alone; the other rows fill them
        // with 0 and empty arrays.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("log");
        using S = ProbeReplyReader::State;
        // The header holds the status, the length of the JSON and the length of the log, closed by
        // a line break. Here that is status 0, two bytes of JSON and no log.
        QTest::newRow("answer") << QByteArray("0 2 0\n{}") << S::Complete << 0 << QByteArray("{}")
                                << QByteArray();
        QTest::newRow("refusal with its log") << QByteArray("1 2 5\n{}oops\n") << S::Complete << 1
                                              << QByteArray("{}") << QByteArray("oops\n");
        QTest::newRow("nothing in it")
            << QByteArray("0 0 0\n") << S::Complete << 0 << QByteArray() << QByteArray();
        // Line breaks and NULs inside the body are plain data, because the lengths and not the
        // content mark its end: 6 bytes of header, 3 of JSON and 1 of log make 10.
        QTest::newRow("bytes a reply holds") << QByteArray("0 3 1\n\n\0 \n", 10) << S::Complete << 0
                                             << QByteArray("\n\0 ", 3) << QByteArray("\n");
        QTest::newRow("half a reply")
            << QByteArray("0 10 0\n{\"a\"") << S::Waiting << 0 << QByteArray() << QByteArray();
        QTest::newRow("half a header")
            << QByteArray("0 1") << S::Waiting << 0 << QByteArray() << QByteArray();
        // Both bounds are inclusive: 16777216 and 65536 are accepted and the body is waited for,
        // while one more of either breaks the reader in the rows below.
        QTest::newRow("largest reply announced")
            << QByteArray("0 16777216 65536\n") << S::Waiting << 0 << QByteArray() << QByteArray();
        QTest::newRow("more than it said")
            << QByteArray("0 2 0\n{}{}") << S::Broken << 0 << QByteArray() << QByteArray();
        // Broken by the header alone, before any of the body has arrived or needs room.
        QTest::newRow("past the bound")
            << QByteArray("0 16777217 0\n") << S::Broken << 0 << QByteArray() << QByteArray();
        QTest::newRow("log past its bound")
            << QByteArray("0 0 65537\n") << S::Broken << 0 << QByteArray() << QByteArray();
        // A header without a line break must not be collected for ever; 100 digits are already too
        // many.
        QTest::newRow("endless header")
            << QByteArray(100, '1') << S::Broken << 0 << QByteArray() << QByteArray();
        QTest::newRow("status out of range")
            << QByteArray("256 0 0\n") << S::Broken << 0 << QByteArray() << QByteArray();
        // One spelling per number and one space between them: signs, leading zeros, double spaces,
        // missing or extra fields, letters, an empty line and an oversized number all break the
        // reader.
        const char *notNumbers[] = {"-1 0 0\n", "0 +2 0\n", "0 02 0\n",
                                    "0  2 0\n", "0 2\n",    "0 2 0 0\n",
                                    "x 0 0\n",  "\n",       "0 99999999999 0\n"};
        for (const char *header : notNumbers)
            QTest::addRow("header %s", QByteArray(header).trimmed().constData())
                << QByteArray(header) << S::Broken << 0 << QByteArray() << QByteArray();
    }
    void replies()
    {
        QFETCH(QByteArray, stream);
        QFETCH(ProbeReplyReader::State, state);
        QFETCH(int, status);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, log);
        // A fresh reader for each pass. Fed bytewise, "0 2 0\n{}{}" breaks at its ninth byte and
        // must still be broken after the tenth, since the last state is the one compared.
        for (const bool bytewise : {false, true}) {
            ProbeReplyReader reader;
            ProbeReplyReader::State got = ProbeReplyReader::State::Waiting;
            if (bytewise) {
                for (qsizetype i = 0; i < stream.size(); ++i)
                    got = reader.feed(stream.mid(i, 1));
            } else {
                got = reader.feed(stream);
            }
            QCOMPARE(got, state);
            const std::optional<ProbeReply> reply = reader.take();
            QCOMPARE(reply.has_value(), state == ProbeReplyReader::State::Complete);
            if (reply) {
                QCOMPARE(reply->status, status);
                QCOMPARE(reply->json, json);
                QCOMPARE(reply->log, log);
            }
        }
    }

    // Replies follow one another; a byte before the last one is taken breaks the reader for good.
    void repliesInTurn()
    {
        ProbeReplyReader reader;
        // Taking the reply is what readies the reader for the next header, so feed() and take()
        // must alternate.
        QCOMPARE(reader.feed("0 2 0\n{}"), ProbeReplyReader::State::Complete);
        QCOMPARE(reader.take()->json, QByteArray("{}"));
        QCOMPARE(reader.feed("1 0 3\nbad"), ProbeReplyReader::State::Complete);
        QCOMPARE(reader.take()->log, QByteArray("bad"));
        QCOMPARE(reader.feed("0 0 0\n"), ProbeReplyReader::State::Complete);
        QCOMPARE(reader.feed("0"), ProbeReplyReader::State::Broken);
        // The finished reply that was not taken is lost along with the reader.
        QVERIFY(!reader.take());
        QCOMPARE(reader.feed("0 0 0\n"), ProbeReplyReader::State::Broken);
    }
};

TOVANA_CORE_TEST_MAIN(ProbeFramingTest)
#include "tst_probeframing.moc"
