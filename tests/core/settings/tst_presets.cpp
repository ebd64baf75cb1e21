#include "core/command/ffmpegargs.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"
#include "core/settings/snapshot.h"
#include "support/core/presetcases.h"
#include "support/core/sandbox.h"
#include "support/core/settingsargs.h"

using namespace tovana;

using S = ConversionSettings;

namespace {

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
        for (const test::PresetCase &c : test::presetCases())
            QTest::newRow(c.name) << c.index << c.sets;
        QTest::newRow("no item") << -1 << QVariantMap{};
        QTest::newRow("past the list") << 7 << QVariantMap{};
    }
    void itemSetsItsSettings()
    {
        QFETCH(int, index);
        QFETCH(QVariantMap, expected);
        for (const char *extraction : {"exAudioOnly", "exVideoOnly"}) {
            const S user = applySnapshot(S(), test::userChoicesBeforePreset(extraction));
            const QVariantMap before = toSnapshot(user);
            const QVariantMap after = toSnapshot(withBuiltInPreset(user, Preset(index)));
            QCOMPARE(after.keys(), before.keys());
            const QStringList wrong = test::presetMismatches(before, after, expected);
            QVERIFY2(wrong.isEmpty(),
                     qPrintable(QStringLiteral("after %1: %2").arg(extraction, wrong.join("; "))));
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
                QVERIFY2(test::argsOfSettings(both) == test::argsOfSettings(alone),
                         qPrintable(QStringLiteral("%1 then %2: %3\nalone: %4")
                                        .arg(earlier)
                                        .arg(later)
                                        .arg(test::argsOfSettings(both).join(' '),
                                             test::argsOfSettings(alone).join(' '))));
                QCOMPARE(outputExtension(both), outputExtension(alone));
            }
        }
    }

    void videoPresetAfterAudioOnly()
    {
        const S audio = afterPresets({5});
        QVERIFY(test::argsOfSettings(audio).contains("-vn"));
        QCOMPARE(outputExtension(audio), QStringLiteral("mp3"));
        const S back = withBuiltInPreset(audio, Preset::Normal);
        QCOMPARE(back.extract, ExtractMode::AudioVideo);
        QCOMPARE(test::argsOfSettings(back), test::argsOfSettings(S()));
        QCOMPARE(outputExtension(back), QStringLiteral("mp4"));
    }
};

TOVANA_CORE_TEST_MAIN(PresetsTest)
#include "tst_presets.moc"
