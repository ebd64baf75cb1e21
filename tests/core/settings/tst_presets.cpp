#include "core/command/ffmpegargs.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"
#include "core/settings/snapshot.h"
#include "support/core/sandbox.h"

#include <QDir>

using namespace tovana;

using S = ConversionSettings;

namespace {

const QString IN = QDir::rootPath() + QStringLiteral("in/v.mkv");
const QString OUT = QDir::rootPath() + QStringLiteral("out/v.out");

// Settings a user may have made before picking a preset; the video, size and audio ones are what
// the presets overwrite, the rest must survive every preset.
S userChoices(const char *extraction)
{
    return applySnapshot(S(), {{"container", 1},
                               {"vcodec", 4},
                               {"modeBitrate", true},
                               {"crf", 40},
                               {"fps", 3},
                               {"acodec", 9},
                               {"abitrate", 1},
                               {extraction, true},
                               {"encoder", 1},
                               {"resolution", 4},
                               {"trimSeg", true},
                               {"trimStart", "5"},
                               {"keyint", "60"},
                               {"subBurn", false}});
}

QVariantMap video(int container, int vcodec, int crf, int acodec, int abitrate)
{
    return {{"container", container}, {"vcodec", vcodec},     {"modeQuality", true},
            {"modeBitrate", false},   {"crf", crf},           {"fps", 0},
            {"acodec", acodec},       {"abitrate", abitrate}, {"exAV", true},
            {"exVideoOnly", false},   {"exAudioOnly", false}, {"resolution", 0},
            {"fltResize", false}};
}

QStringList command(const S &s)
{
    return buildFfmpegCommand(s, {}, IN, OUT).args;
}

S afterPresets(std::initializer_list<int> presets)
{
    S s;
    for (int p : presets)
        s = withBuiltInPreset(s, Preset(p));
    return s;
}

} // namespace

class PresetsTest : public QObject {
    Q_OBJECT

private slots:
    // Each item sets exactly its settings, whatever the user had chosen before, and leaves the
    // rest alone (the preset item itself is the caller's).
    void itemSetsItsSettings_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("MP4 H.264 high quality") << 0 << video(0, 0, 18, 1, 6);
        QTest::newRow("MP4 H.264 normal") << 1 << video(0, 0, 23, 1, 5);
        QTest::newRow("MP4 H.265 efficient") << 2 << video(0, 1, 26, 1, 5);
        QTest::newRow("WebM VP9") << 3 << video(2, 2, 32, 2, 3);
        QVariantMap gif = video(4, 0, 23, 1, 5);
        // 480 lines high, the width following the picture's shape.
        gif.insert({{"fps", 6},
                    {"fpsEdit", "15"},
                    {"exAV", false},
                    {"exVideoOnly", true},
                    {"resolution", 6},
                    {"resW", ""},
                    {"resH", "480"},
                    {"fltResize", true}});
        QTest::newRow("GIF") << 4 << gif;
        QTest::newRow("audio only MP3") << 5
                                        << QVariantMap{{"exAudioOnly", true},
                                                       {"exAV", false},
                                                       {"exVideoOnly", false},
                                                       {"acodec", 3},
                                                       {"abitrate", 5}};
        QTest::newRow("custom") << 6 << QVariantMap{};
        QTest::newRow("no item") << -1 << QVariantMap{};
        QTest::newRow("past the list") << 7 << QVariantMap{};
    }
    void itemSetsItsSettings()
    {
        QFETCH(int, index);
        QFETCH(QVariantMap, expected);
        for (const char *extraction : {"exAudioOnly", "exVideoOnly"}) {
            const S user = userChoices(extraction);
            const QVariantMap before = toSnapshot(user);
            const QVariantMap after = toSnapshot(withBuiltInPreset(user, Preset(index)));
            QCOMPARE(after.keys(), before.keys());
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                const QString key = it.key();
                const QVariant want =
                    expected.contains(key) ? expected.value(key) : before.value(key);
                QVERIFY2(
                    it.value() == want,
                    qPrintable(QStringLiteral("%1 after %2: %3, expected %4")
                                   .arg(key, extraction, it.value().toString(), want.toString())));
            }
        }
    }

    void normalItemIsTheDefault()
    {
        QVERIFY(withBuiltInPreset(S(), Preset::Normal) == S());
        QVERIFY(afterPresets({0, 1}) == S());
        QVERIFY(afterPresets({3, 5, 1}) == S());
    }

    // Restored last-used settings and loaded user presets carry their own values for every
    // setting; the preset number they hold does not set anything else.
    void snapshotKeepsItsOwnValues()
    {
        QVariantMap expected = toSnapshot(S());
        expected["preset"] = 4;
        QCOMPARE(toSnapshot(applySnapshot(S(), {{"preset", 4}})), expected);

        QVariantMap stored = toSnapshot(S());
        stored.insert({{"preset", 5}, {"crf", 30}, {"acodec", 6}, {"container", 1}});
        QCOMPARE(toSnapshot(applySnapshot(S(), stored)), stored);
    }

    // After any preset, a video preset turns video back on and sets the same command line as from
    // the defaults; the audio-only preset likewise.
    void presetAfterAnotherGivesTheSameCommand()
    {
        for (int later = 0; later <= 5; ++later) {
            const S alone = afterPresets({later});
            for (int earlier = 0; earlier <= 6; ++earlier) {
                const S both = afterPresets({earlier, later});
                QVERIFY2(command(both) == command(alone),
                         qPrintable(QStringLiteral("%1 then %2: %3\nalone: %4")
                                        .arg(earlier)
                                        .arg(later)
                                        .arg(command(both).join(' '), command(alone).join(' '))));
                QCOMPARE(outputExtension(both), outputExtension(alone));
            }
        }
    }

    void videoPresetAfterAudioOnly()
    {
        const S audio = afterPresets({5});
        QVERIFY(command(audio).contains("-vn"));
        QCOMPARE(outputExtension(audio), QStringLiteral("mp3"));
        const S back = withBuiltInPreset(audio, Preset::Normal);
        QCOMPARE(back.extract, ExtractMode::AudioVideo);
        QCOMPARE(command(back), command(S()));
        QCOMPARE(outputExtension(back), QStringLiteral("mp4"));
    }
};

TOVANA_CORE_TEST_MAIN(PresetsTest)
#include "tst_presets.moc"
