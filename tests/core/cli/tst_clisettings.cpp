/*
 * Resolves conversion settings from a preset name, a JSON settings text and a list of key=value
 * pairs, applied in that order, and checks the outcome. The rows of resolve_data pair the sources
 * with part of an expected error or with a callback that inspects the result; resolve() runs each
 * row through resolveSettings with a small in-memory preset store. The other two tests walk the
 * preset, key and name tables themselves, so an entry added there is covered without a new row.
 */
#include "core/cli/clisettings.h"
#include "core/cli/setvalues.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/snapshot.h"
#include "support/core/sandbox.h"

#include <functional>

using namespace tovana;

using S = ConversionSettings;
using Expect = std::function<void(const S &)>;
// The test table keeps its cells by metatype, so both types are declared before addColumn and
// QFETCH use them. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(tovana::SettingsSources)

namespace {

// Builds the expected settings with withBuiltInPreset instead of listing values, so a change to a
// preset's contents needs no change here.
S picked(Preset preset)
{
    S s;
    s.preset = preset;
    return withBuiltInPreset(s, preset);
}

// The window's stored form of a setting value it made itself: all 48 keys, radio buttons false
// where unchecked.
QString storedSnapshot(const S &s)
{
    return snapshotToJson(toSnapshot(s));
}

// Mixes enum choices with text fields, so a trip through the stored form has to restore both
// kinds. It serves as the file's content and as the user preset in the store.
S bitrateSettings()
{
    S s;
    s.rateMode = RateMode::Bitrate;
    s.vbitrate = "3000";
    s.trim = TrimMode::Segment;
    s.trimStart = "00:00:01";
    s.extract = ExtractMode::VideoOnly;
    s.container = Container::Mkv;
    return s;
}

// The file name matters for errors, which begin with it: "my.json의 crff".
SettingsSources file(const QString &text)
{
    SettingsSources sources;
    sources.fileText = text;
    sources.fileName = "my.json";
    return sources;
}

// Keeps the order and the duplicates of the pairs, which the "later wins" row depends on.
SettingsSources sets(const QList<std::pair<QString, QString>> &pairs)
{
    SettingsSources sources;
    sources.sets = pairs;
    return sources;
}

} // namespace

class CliSettingsTest : public QObject {
    Q_OBJECT

private slots:
    // One index runs through the labels, the short names and the enum, so the three must stay in
    // the same order. The short name is upper-cased to show that case does not matter.
    void builtInPresetsByLabelAndShortName()
    {
        for (int i = 0; i < choiceCount(presetChoices); ++i) {
            const QString label = QString::fromUtf8(presetChoices[i].label);
            QCOMPARE(builtInPresetNamed(label), std::optional<Preset>(Preset(i)));
            QCOMPARE(builtInPresetNamed(QString::fromLatin1(presetAliases[i]).toUpper()),
                     std::optional<Preset>(Preset(i)));
        }
        // A name that is no preset, or an empty one, gives no value rather than falling back to
        // the first preset.
        QCOMPARE(builtInPresetNamed("x265"), std::nullopt);
        QCOMPARE(builtInPresetNamed(""), std::nullopt);
    }

    // A row that expects an error leaves the callback empty. That works because resolve() returns
    // once it has checked the error; calling an empty std::function would throw.
    void resolve_data()
    {
        QTest::addColumn<SettingsSources>("sources");
        QTest::addColumn<QString>("error"); // a part of it; empty: none
        QTest::addColumn<Expect>("expect");

        QTest::newRow("nothing: the panel's defaults")
            << SettingsSources{} << "" << Expect([](const S &s) { QCOMPARE(s, S()); });
        // The store in resolve() answers to "hq" as well, with the bitrate settings, so this row
        // fails if the store is asked before the built-in presets.
        SettingsSources hq;
        hq.preset = "hq";
        QTest::newRow("built-in preset as the panel picks it")
            << hq << "" << Expect([](const S &s) { QCOMPARE(s, picked(Preset::HighQuality)); });
        SettingsSources gif;
        gif.preset = QString::fromUtf8(presetChoices[int(Preset::Gif)].label);
        QTest::newRow("built-in preset by label")
            << gif << "" << Expect([](const S &s) { QCOMPARE(s, picked(Preset::Gif)); });
        SettingsSources mine;
        mine.preset = "내 설정";
        QTest::newRow("user preset from the store")
            << mine << "" << Expect([](const S &s) { QCOMPARE(s, bitrateSettings()); });
        // The store returns a null string for a name it does not have, and that has to end as an
        // error, not as default settings.
        SettingsSources missing;
        missing.preset = "없는것";
        QTest::newRow("unknown preset names it and the built-ins")
            << missing << "프리셋 '없는것'이(가) 없습니다" << Expect();

        // The stored form holds false for unchecked radio buttons, so a file must accept the false
        // that --set refuses further down.
        QTest::newRow("window's stored snapshot as a file")
            << file(storedSnapshot(bitrateSettings())) << ""
            << Expect([](const S &s) { QCOMPARE(s, bitrateSettings()); });
        QTest::newRow("partial file")
            << file(R"({"crf": 30, "fltCrop": true})") << "" << Expect([](const S &s) {
                   QCOMPARE(s.crf, 30);
                   QVERIFY(s.fltCrop);
               });
        QTest::newRow("file with an unknown key")
            << file(R"({"crff": 30})") << "my.json의 crff: 알 수 없는 설정" << Expect();
        // The five containers have the indexes 0 to 4, so 5 is the first one outside.
        QTest::newRow("file with an index outside the list")
            << file(R"({"container": 5})") << "container: 0부터 4까지" << Expect();
        QTest::newRow("file with text for a check box")
            << file(R"({"cfr": "yes"})") << "cfr: true 또는 false" << Expect();
        // An array is valid JSON but has no keys to read, so it gets the same message as text that
        // does not parse.
        QTest::newRow("file that is no object")
            << file("[1, 2]") << "JSON 객체가 아닙니다" << Expect();
        QTest::newRow("file that is no JSON")
            << file("crf=20") << "JSON 객체가 아닙니다" << Expect();

        // The values arrive as text and are read by the kind of the key: "1" is an item number for
        // container, "0" clears a check box, and "2500" stays text for vbitrate.
        QTest::newRow("--set values by kind") << sets({{"crf", "20"},
                                                       {"container", "1"},
                                                       {"modeBitrate", "true"},
                                                       {"vbitrate", "2500"},
                                                       {"subBurn", "0"},
                                                       {"subMarginV", "40"}})
                                              << "" << Expect([](const S &s) {
                                                     QCOMPARE(s.crf, 20);
                                                     QCOMPARE(s.container, Container::Mkv);
                                                     QCOMPARE(s.rateMode, RateMode::Bitrate);
                                                     QCOMPARE(s.vbitrate, QStringLiteral("2500"));
                                                     QVERIFY(!s.subBurn);
                                                     QCOMPARE(s.subMarginV, 40);
                                                 });
        QTest::newRow("--set later wins") << sets({{"crf", "20"}, {"crf", "28"}}) << ""
                                          << Expect([](const S &s) { QCOMPARE(s.crf, 28); });
        // Only the start of the message is compared, so a new setting in the list of keys does not
        // break the row.
        QTest::newRow("--set unknown key lists the keys")
            << sets({{"crff", "20"}})
            << "--set crff=20: 알 수 없는 설정입니다\n쓸 수 있는 설정: " << Expect();
        QTest::newRow("--set quality out of range")
            << sets({{"crf", "52"}}) << "--set crf=52: 0부터 51까지" << Expect();
        QTest::newRow("--set by value names")
            << sets({{"vcodec", "h265"},
                     {"abitrate", "128k"},
                     {"container", "mkv"},
                     {"threads", "4"},
                     {"resolution", "720p"},
                     {"acodec", "OPUS"},
                     {"subFont", "나눔고딕"}})
            << "" << Expect([](const S &s) {
                   QCOMPARE(s.vcodec, VideoCodec::H265);
                   QCOMPARE(s.abitrate, AudioBitrate::K128);
                   QCOMPARE(s.container, Container::Mkv);
                   // 4 is a thread count here. Taken as an item number in auto, 1, 2, 4, 6 it
                   // would mean 6 threads. The next check ties the enum value to the count stored
                   // in threadsChoices.
                   QCOMPARE(s.threads, Threads::T4);
                   QCOMPARE(threadsChoices[int(s.threads)].threads, 4);
                   QCOMPARE(s.resolution, Resolution::R720);
                   QCOMPARE(s.acodec, AudioCodec::Opus);
                   QCOMPARE(s.subFont, SubtitleFont::NanumGothic);
               });
        QTest::newRow("--set a name no item has lists the names")
            << sets({{"container", "avi"}})
            << "--set container=avi: mp4, mkv, webm, mov, gif 가운데 하나여야 합니다 (또는 0부터 "
               "4까지의 번호)"
            << Expect();
        // Where the items are numbers, a number that is one of them is that item (6 threads, not
        // the seventh item, 12); another number is still an item number.
        QTest::newRow("--set a number where the items are numbers")
            << sets({{"threads", "6"}, {"abitrate", "3"}, {"subSize", "40"}}) << ""
            << Expect([](const S &s) {
                   QCOMPARE(s.threads, Threads::T6);
                   // No bit rate is called 3, so it is read as an item number counted from 0,
                   // which gives the fourth item.
                   QCOMPARE(s.abitrate, AudioBitrate::K128);
                   QCOMPARE(s.subSize, SubtitleSize::S40);
               });
        // The list has eight items, so 17 is neither a thread count in it nor an index from 0 to
        // 7, and the message offers both ways to write the value.
        QTest::newRow("--set a number past both the values and the items")
            << sets({{"threads", "17"}})
            << "--set threads=17: auto, 1, 2, 4, 6, 8, 12, 16 가운데 하나여야 합니다 (또는 0부터 "
               "7까지의 번호)"
            << Expect();
        // Clearing one radio button does not say which one takes its place, so the mode has to be
        // chosen with true.
        QTest::newRow("--set radio button to false")
            << sets({{"modeBitrate", "false"}}) << "true로 고르세요" << Expect();

        // The preset, then the file, then --set.
        SettingsSources all = file(R"({"crf": 30, "acodec": 3})");
        // Each source leaves its own mark: WebM comes from the preset, Mp3 (item 3) from the file,
        // and crf 25 from --set over the file's 30.
        all.preset = "webm";
        all.sets = {{"crf", "25"}};
        QTest::newRow("preset, then file, then --set") << all << "" << Expect([](const S &s) {
            QCOMPARE(s.container, Container::WebM);
            QCOMPARE(s.acodec, AudioCodec::Mp3);
            QCOMPARE(s.crf, 25);
        });
    }
    // Every name of a list names its own item, and no name two items.
    void everyNameNamesItsItem()
    {
        int lists = 0;
        for (const QString &key : snapshotKeys()) {
            const QList<QStringList> names = setValueNames(key);
            // Keys without a list of names are skipped here; the second loop finds a list that
            // should have had some.
            if (names.isEmpty())
                continue;
            ++lists;
            for (int i = 0; i < names.size(); ++i) {
                // An item may have several names. If two items shared one, setValueIndex could
                // return just one index for it and the other item would fail here.
                for (const QString &name : names.at(i))
                    QVERIFY2(setValueIndex(key, name) == i, qPrintable(key + '=' + name));
            }
            // Takes the last item through the whole resolver by its first name, so each item needs
            // at least one name. No preset is named, so an empty store is enough.
            const S given = resolveSettings(sets({{key, names.last().first()}}), {}).settings;
            QVERIFY2(toSnapshot(given).value(key).toInt() == names.size() - 1, qPrintable(key));
            QVERIFY2(snapshotValueProblem(key, int(names.size())).contains("까지"),
                     qPrintable(key + ": more names than items"));
        }
        // Every list setting of the snapshot has names: a key that takes small item numbers
        // and refuses others and words, the sliders aside.
        for (const QString &key : snapshotKeys()) {
            // Tells lists apart by behaviour: refusing 100000 leaves out numbers without such a
            // limit, and refusing "x" leaves out free text.
            const bool list = snapshotValueProblem(key, 0).isEmpty() &&
                              snapshotValueProblem(key, 1).isEmpty() &&
                              !snapshotValueProblem(key, 100000).isEmpty() &&
                              !snapshotValueProblem(key, "x").isEmpty();
            // The sliders pass the same four probes, as crf does with its range of 0 to 51, so
            // they are left out by key.
            if (list && key != "crf" && !key.startsWith("color"))
                QVERIFY2(!setValueNames(key).isEmpty(), qPrintable(key + " has no names"));
        }
        // Without this the first loop would pass even if setValueNames returned nothing for every
        // key.
        QVERIFY(lists > 10);
    }

    void resolve()
    {
        QFETCH(SettingsSources, sources);
        QFETCH(QString, error);
        QFETCH(Expect, expect);
        const auto store = [](const QString &name) {
            if (name == QStringLiteral("내 설정"))
                return storedSnapshot(bitrateSettings());
            if (name == QStringLiteral("hq")) // shadowed by the built-in preset
                return storedSnapshot(bitrateSettings());
            return QString();
        };
        const ResolvedSettings r = resolveSettings(sources, store);
        if (!error.isEmpty()) {
            QVERIFY2(r.error.contains(error), qPrintable(r.error));
            return;
        }
        QCOMPARE(r.error, QString());
        // A failing QCOMPARE in the callback returns from the callback alone, so nothing that
        // relies on its success should follow this call.
        expect(r.settings);
    }
};

TOVANA_CORE_TEST_MAIN(CliSettingsTest)
#include "tst_clisettings.moc"
