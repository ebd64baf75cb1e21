/*
 * Checks how many files a batch encodes at once and how many threads each gets. The automatic
 * choice weighs cores, files waiting, encoder name and picture size, while a fixed choice in the
 * settings sets the number of files itself. A thread count of 0 leaves the threads to ffmpeg.
 */
#include "core/engine/encodeslots.h"
#include "support/core/sandbox.h"

using namespace tovana;

class EncodeSlotsTest : public QObject {
    Q_OBJECT

private slots:
    void autoSlots_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("atOnce");
        QTest::addColumn<int>("threadsEach");
        const int hd = 1920 * 1080;
        // Full HD takes two threads a file: 15 / 2 gives 7 files with one core left over, and 8 /
        // 2 gives 4.
        QTest::newRow("Full HD shares the cores") << 15 << 20 << "libx264" << hd << 7 << 2;
        QTest::newRow("Full HD, eight cores") << 8 << 20 << "libx264" << hd << 4 << 2;
        QTest::newRow("not probed yet counts as Full HD") << 15 << 20 << "libx264" << 0 << 7 << 2;
        QTest::newRow("720p") << 15 << 20 << "libx265" << 1280 * 720 << 15 << 1;
        QTest::newRow("1440p counts as Full HD") << 15 << 20 << "libx264" << 2560 * 1440 << 7 << 2;
        QTest::newRow("tiny pictures, a core each") << 15 << 20 << "libx264" << 160 * 90 << 15 << 1;
        // Two files share 15 cores, 15 / 2 = 7 threads each. A lone file gets 0 instead of 15.
        QTest::newRow("fewer files than places") << 15 << 2 << "libx264" << hd << 2 << 7;
        QTest::newRow("one file takes every core") << 15 << 1 << "libx264" << 160 * 90 << 1 << 0;
        QTest::newRow("4K, one at a time") << 15 << 20 << "libx264" << 3840 * 2160 << 1 << 0;
        QTest::newRow("cinema 4K") << 32 << 20 << "libvpx-vp9" << 4096 * 2160 << 1 << 0;
        // The limit of 16 files leaves 64 / 16 = 4 threads each, even for tiny pictures.
        QTest::newRow("many cores, at most 16 files")
            << 64 << 100 << "libx264" << 160 * 90 << 16 << 4;
        QTest::newRow("one core") << 1 << 20 << "libx264" << 160 * 90 << 1 << 0;
        QTest::newRow("no core reported") << 0 << 20 << "libx264" << hd << 1 << 0;
        // Hardware encoders have limits of their own, 3 files here and 2 for QuickSync, however
        // many cores are free.
        QTest::newRow("NVENC sessions") << 15 << 20 << "h264_nvenc" << hd << 3 << 0;
        QTest::newRow("QuickSync") << 15 << 20 << "hevc_qsv" << hd << 2 << 0;
        QTest::newRow("AMF, one file") << 15 << 1 << "h264_amf" << hd << 1 << 0;
        QTest::newRow("stream copy") << 15 << 20 << "copy" << hd << 4 << 0;
        // With no video encoder, 0 pixels does not count as Full HD: each core takes a file, 15 in
        // all.
        QTest::newRow("sound alone") << 15 << 20 << "" << 0 << 15 << 0;
        QTest::newRow("sound alone, few files") << 15 << 3 << "" << 0 << 3 << 0;
    }
    void autoSlots()
    {
        QFETCH(int, cores);
        QFETCH(int, files);
        QFETCH(QString, encoder);
        QFETCH(int, pixels);
        QFETCH(int, atOnce);
        QFETCH(int, threadsEach);
        // The qualifier is needed: inside the class the plain name means the test slot, which
        // hides the function under test.
        const EncodeSlots got = tovana::autoSlots({cores, files, encoder, pixels});
        QCOMPARE(got.files, atOnce);
        QCOMPARE(got.threadsEach, threadsEach);
        // Side by side, the threads never ask for more than the cores.
        QVERIFY(got.files * std::max(got.threadsEach, 1) <= std::max(cores, 1));
    }

    void fixedChoicesLeaveThreadsToFfmpeg()
    {
        // Tiny pictures on 15 cores would allow 15 files, so a fixed choice that was ignored would
        // show up as {15, 1}.
        const SlotsInput input{15, 20, QStringLiteral("libx264"), 160 * 90};
        const struct {
            Concurrency choice;
            EncodeSlots expected;
        } cases[] = {{Concurrency::One, {1, 0}},
                     {Concurrency::Two, {2, 0}},
                     {Concurrency::Four, {4, 0}},
                     {Concurrency::Auto, {15, 1}}};
        for (const auto &c : cases) {
            ConversionSettings s;
            s.concurrent = c.choice;
            QCOMPARE(encodeSlots(s, input), c.expected);
        }
    }
};

TOVANA_CORE_TEST_MAIN(EncodeSlotsTest)
#include "tst_encodeslots.moc"
