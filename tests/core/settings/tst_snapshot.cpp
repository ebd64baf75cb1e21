/*
 * Checks how a ConversionSettings value becomes a map of stored keys, then JSON text, and how both
 * lead back to an equal value. Two helpers supply the data: one spells out the default snapshot by
 * hand, the other builds a value moved off its defaults. The tests send these through toSnapshot,
 * snapshotToJson, snapshotFromJson and applySnapshot, and mostly compare snapshots at the end.
 * Applying is lenient, clamping or ignoring what it cannot use, while the functions for values
 * given by hand refuse the same input with a message. The stored settings are cleared before each
 * test function, so the tests need no particular order.
 */
#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"
#include "support/core/sandbox.h"

using namespace tovana;

using S = ConversionSettings;

namespace {

// The default settings as stored, with the variant type a snapshot holds for each key.
QVariantMap defaultSnapshot()
{
    // The literals are written out rather than taken from toSnapshot, so a changed default or a
    // renamed key shows up as a difference. A new setting has to be added here by hand, and the
    // count in defaultSettings raised with it.
    QVariantMap m;
    const std::pair<const char *, int> numbers[] = {
        {"preset", 1},       {"container", 0},  {"concurrent", 0},  {"vcodec", 0},
        {"encoder", 0},      {"resolution", 0}, {"fps", 0},         {"threads", 0},
        {"resizeFilter", 0}, {"aspectMode", 0}, {"acodec", 1},      {"arateMode", 1},
        {"abitrate", 5},     {"achannels", 0},  {"asamplerate", 0}, {"subEmbed", 0},
        {"subFont", 0},      {"subSize", 2},    {"crf", 23}};
    // The type of the array's second member decides the variant type: int here, bool and QString
    // in the loops below. Moving a key to another array changes its stored type even where the
    // value looks the same, and defaultSettings checks that type.
    for (const auto &[name, value] : numbers)
        m.insert(name, value);
    // Settings added after the first 48 keys.
    const std::pair<const char *, int> addedNumbers[] = {
        {"rotateMode", 0}, {"colorBrightness", 0}, {"colorContrast", 0}, {"colorSaturation", 0}};
    for (const auto &[name, value] : addedNumbers)
        m.insert(name, value);
    m.insert("subFontFamily", QString());
    m.insert("subColor", QStringLiteral("#FFFFFF"));
    m.insert("concurrentAuto", true);
    m.insert("modeTargetSize", false);
    m.insert("targetSize", QStringLiteral("25"));
    for (const char *name : {"skipIfTarget", "keepIfSmaller", "trashSource"})
        m.insert(name, false);
    // These are stored as text even where they look like numbers. The placement keys "subAlign"
    // and the three margins are ints in the settings value but decimal text here, so "36" must not
    // become 36.
    const std::pair<const char *, const char *> texts[] = {
        {"resW", ""},         {"resH", ""},         {"fpsEdit", ""},     {"keyint", ""},
        {"vbitrate", "8000"}, {"trimStart", ""},    {"trimEnd", ""},     {"subPath", ""},
        {"subAlign", "2"},    {"subMarginV", "36"}, {"subMarginL", "0"}, {"subMarginR", "0"}};
    for (const auto &[name, value] : texts)
        m.insert(name, QString::fromUtf8(value));
    // Exactly one button of each radio group is true: "modeQuality" against "modeBitrate" and
    // "modeTargetSize", "trimWhole" against "trimSeg", and "exAV" against the other two "ex" keys.
    // "fltResize" is false because the default resolution chooses no size.
    const std::pair<const char *, bool> checks[] = {
        {"cfr", false},         {"tonemap", false},    {"opencl", false},
        {"subBurn", true},      {"subOutline", true},  {"fltCrop", false},
        {"fltResize", false},   {"fltRotate", false},  {"fltDeinterlace", false},
        {"fltColor", false},    {"modeQuality", true}, {"modeBitrate", false},
        {"trimWhole", true},    {"trimSeg", false},    {"exAV", true},
        {"exVideoOnly", false}, {"exAudioOnly", false}};
    for (const auto &[name, value] : checks)
        m.insert(name, value);
    return m;
}

// Every setting away from its default; `extract` picks which of the two other extraction modes.
S changedEverywhere(ExtractMode extract)
{
    // A setting left out here keeps its default and makes the last loop of roundTrips fail for its
    // key. A new setting therefore needs a line with a value other than its default.
    S s;
    s.preset = Preset::Custom;
    s.container = Container::Mov;
    s.concurrent = Concurrency::Four;
    s.vcodec = VideoCodec::Av1;
    s.encoder = VideoEncoder::Amf;
    // A chosen size is also what turns "fltResize" true in the snapshot, so that key has no
    // assignment of its own.
    s.resolution = Resolution::Custom;
    s.resW = "1280";
    // The leading blank is deliberate input: free text has to come back from the snapshot and from
    // JSON exactly as typed, without trimming. The blanks around trimStart serve the same check.
    s.resH = " 720";
    s.fps = FrameRate::Custom;
    s.fpsEdit = "12.5";
    s.cfr = true;
    s.threads = Threads::T8;
    s.resizeFilter = ResizeFilter::Neighbor;
    s.aspectMode = AspectMode::Crop;
    s.keyint = "48";
    s.tonemap = true;
    s.opencl = true;
    // A single value can hold one rate mode and one extraction mode, so one call cannot set all
    // the radio keys. AudioOnly brings "modeTargetSize" and "exAudioOnly" to true, and VideoOnly
    // brings "modeBitrate" and "exVideoOnly" to true; callers that need full coverage use both.
    s.rateMode = extract == ExtractMode::AudioOnly ? RateMode::TargetSize : RateMode::Bitrate;
    s.crf = 40;
    s.vbitrate = "3M";
    s.acodec = AudioCodec::Vorbis;
    s.arateMode = AudioRateMode::Vbr;
    s.abitrate = AudioBitrate::K512;
    s.achannels = AudioChannels::Surround51;
    s.asamplerate = SampleRate::Hz16000;
    s.trim = TrimMode::Segment;
    s.trimStart = " 00:00:05 ";
    s.trimEnd = "1:00";
    s.extract = extract;
    s.subEmbed = SubtitleEmbed::Embedded;
    s.subBurn = false;
    // Non-Latin letters, a blank, an apostrophe, brackets and a comma in one path show that
    // storing as JSON neither alters nor splits the text.
    s.subPath = QStringLiteral("/자막/it's [1], 끝.srt");
    s.subFont = SubtitleFont::NotoSans;
    s.subFontFamily = QStringLiteral("Noto Serif CJK KR");
    s.subSize = SubtitleSize::S40;
    s.subColor = QStringLiteral("#FFFF00");
    s.subOutline = false;
    s.subAlign = 9;
    s.subMarginV = 120;
    s.subMarginL = 10;
    s.subMarginR = 20;
    s.fltCrop = s.fltRotate = s.fltDeinterlace = s.fltColor = true;
    s.rotateMode = RotateMode::Mirror;
    s.colorBrightness = -30;
    s.colorContrast = 45;
    s.colorSaturation = 100;
    s.targetSize = QStringLiteral("8MiB");
    s.skipIfTarget = s.keepIfSmaller = s.trashSource = true;
    return s;
}

} // namespace

// Each test function named with the suffix _data fills the table for the function of the same
// name, which Qt Test then runs once per row. The column names there must match the QFETCH names,
// and the C++ types must match too.
class SnapshotTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row.
    // lastSettingsThroughTheStore relies on it, because it expects the stored text to be empty at
    // its start.
    void init() { test::clearSettings(); }

    void defaultSettings()
    {
        const QVariantMap snapshot = toSnapshot(S());
        const QVariantMap expected = defaultSnapshot();
        // The fixed count makes adding or dropping a key a conscious step. The key lists can be
        // compared directly because a QVariantMap returns its keys in ascending order, which means
        // snapshotKeys() has to be sorted too.
        QCOMPARE(snapshot.size(), 60);
        QCOMPARE(snapshot.keys(), expected.keys());
        QCOMPARE(snapshotKeys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(snapshot[it.key()], it.value());
            // QVariant compares numbers of different types by value, so a stored 0 would equal
            // false. The type is checked separately because it decides how the value is written in
            // JSON: 0 or false.
            QVERIFY2(snapshot[it.key()].typeId() == it.value().typeId(), qPrintable(it.key()));
        }
    }

    // Applying nothing, the value's own snapshot or that snapshot's stored text changes nothing,
    // for the defaults and for a value with every setting changed.
    void roundTrips()
    {
        const QVariantMap defaults = toSnapshot(S());
        for (ExtractMode extract : {ExtractMode::VideoOnly, ExtractMode::AudioOnly}) {
            const S value = changedEverywhere(extract);
            // Both starts matter. From the defaults, the stored keys must bring about every
            // difference; from the changed value, applying must not disturb settings that already
            // match.
            for (const S &start : {S(), value}) {
                const QVariantMap own = toSnapshot(start);
                QCOMPARE(toSnapshot(applySnapshot(start, {})), own);
                QCOMPARE(toSnapshot(applySnapshot(start, own)), own);
                QCOMPARE(toSnapshot(applySnapshot(S(), own)), own);
                // Stored text brings numbers back as doubles; they land as the same settings.
                QCOMPARE(toSnapshot(applySnapshot(S(), snapshotFromJson(snapshotToJson(own)))),
                         own);
            }
            // The way back: every changed setting has to return to its default, including the
            // radio groups, where the true "modeQuality" of the defaults has to displace the rate
            // mode that was chosen.
            QCOMPARE(toSnapshot(applySnapshot(value, defaults)), defaults);
        }
        // Between them the two values change every key, so the trips above cover all of them.
        const QVariantMap video = toSnapshot(changedEverywhere(ExtractMode::VideoOnly));
        // Two values are needed because a radio key may change in just one of them. "exVideoOnly"
        // is true in the first and stays false in the second, so testing either alone would fail;
        // the check asks that at least one differs from the default.
        const QVariantMap audio = toSnapshot(changedEverywhere(ExtractMode::AudioOnly));
        for (const QString &key : snapshotKeys())
            QVERIFY2(video[key] != defaults[key] || audio[key] != defaults[key], qPrintable(key));
    }

    void applyCases()
    {
        // The quality number is clamped to 0 through 51 when applied: 80 lands as 51 and -4 as 0.
        // List settings behave differently, since an index outside the list becomes -1, as the
        // "container" case further down shows.
        QCOMPARE(applySnapshot(S(), {{"crf", 80}}).crf, 51);
        QCOMPARE(applySnapshot(S(), {{"crf", -4}}).crf, 0);
        QCOMPARE(applySnapshot(S(), {{"crf", 30.0}}).crf, 30);
        QCOMPARE(applySnapshot(S(), {{"fps", 6}}).fps, FrameRate::Custom);
        // The resize box shows whether a size is chosen; stored alone it changes nothing.
        QCOMPARE(toSnapshot(applySnapshot(S(), {{"fltResize", true}}))["fltResize"],
                 QVariant(false));
        // The box is worked out from the resolution: index 4 chooses a size, so the box reads true
        // although "fltResize" was never given. Alone, a stored true left it false just above.
        QCOMPARE(toSnapshot(applySnapshot(S(), {{"resolution", 4}}))["fltResize"], QVariant(true));

        // A radio button set to false changes nothing; checking its partner is what unchecks it.
        QCOMPARE(applySnapshot(S(), {{"modeQuality", false}}).rateMode, RateMode::Quality);
        // Starting on the non-default mode shows that a lone false for the checked button leaves
        // it checked, rather than falling back to the default Quality.
        S bitrate;
        bitrate.rateMode = RateMode::Bitrate;
        QCOMPARE(applySnapshot(bitrate, {{"modeBitrate", false}}).rateMode, RateMode::Bitrate);
        // The false for "modeQuality" has no effect by itself; the true for "modeBitrate" makes
        // the change. A snapshot written by toSnapshot holds such a pair for each changed group.
        QCOMPARE(applySnapshot(S(), {{"modeQuality", false}, {"modeBitrate", true}}).rateMode,
                 RateMode::Bitrate);
        // Two checked buttons of one group: the later one in the panel wins, whatever the key
        // order ("exAudioOnly" sorts before "exVideoOnly").
        QCOMPARE(applySnapshot(S(), {{"modeQuality", true}, {"modeBitrate", true}}).rateMode,
                 RateMode::Bitrate);
        QCOMPARE(applySnapshot(bitrate, {{"modeQuality", true}}).rateMode, RateMode::Quality);
        // A snapshot stored before the target size and the library options converts as before.
        QVariantMap older = toSnapshot(S());
        // Removing these five keys leaves 55 of the 60. With "modeTargetSize" missing, the true
        // "modeBitrate" must still decide the mode, and the three absent options must keep the
        // false they have in the starting value.
        for (const char *name :
             {"modeTargetSize", "targetSize", "skipIfTarget", "keepIfSmaller", "trashSource"})
            older.remove(name);
        older["modeQuality"] = false;
        older["modeBitrate"] = true;
        const S fromOlder = applySnapshot(S(), older);
        QCOMPARE(fromOlder.rateMode, RateMode::Bitrate);
        QVERIFY(!fromOlder.skipIfTarget && !fromOlder.keepIfSmaller && !fromOlder.trashSource);
        QCOMPARE(applySnapshot(S(), {{"modeBitrate", true}, {"modeTargetSize", true}}).rateMode,
                 RateMode::TargetSize);
        // In key order "exAV" comes first, then "exAudioOnly", then "exVideoOnly", which would end
        // on video only. The expected result is audio only, so the outcome has to follow the
        // panel's order and not the map's.
        QCOMPARE(applySnapshot(S(), {{"exAV", true}, {"exAudioOnly", true}, {"exVideoOnly", true}})
                     .extract,
                 ExtractMode::AudioOnly);

        // The two radio groups of one page stay independent.
        const QVariantMap both =
            toSnapshot(applySnapshot(S(), {{"exAudioOnly", true}, {"trimSeg", true}}));
        // Each group is read in full: checking one button must clear its partners and leave the
        // other groups alone. "modeQuality" was not given at all and must still be true.
        QCOMPARE(both["exAV"], QVariant(false));
        QCOMPARE(both["exVideoOnly"], QVariant(false));
        QCOMPARE(both["exAudioOnly"], QVariant(true));
        QCOMPARE(both["trimWhole"], QVariant(false));
        QCOMPARE(both["trimSeg"], QVariant(true));
        QCOMPARE(both["modeQuality"], QVariant(true));

        // Three kinds of odd input in one map, to show that one does not stop the others. Index 9
        // lies past the container list and becomes -1, meaning no item; the number 5000 is taken
        // as the text "5000" for a text setting; the unknown key leaves no trace.
        const QVariantMap mixed = toSnapshot(
            applySnapshot(S(), {{"container", 9}, {"noSuchControl", 3}, {"vbitrate", 5000}}));
        QCOMPARE(mixed["container"], QVariant(-1));
        QCOMPARE(mixed["vbitrate"], QVariant(QStringLiteral("5000")));
        QVERIFY(!mixed.contains("noSuchControl"));
        QCOMPARE(toSnapshot(applySnapshot(S(), {{"acodec", -3}}))["acodec"], QVariant(-1));
        QVERIFY(applySnapshot(S(), {{"noSuchControl", 3}}) == S());
    }

    // "자동" came first in "동시 인코딩" later: a snapshot stored before it (no "concurrentAuto")
    // keeps the number it had, and "concurrent" keeps its stored numbering either way.
    void concurrencyKeepsItsStoredMeaning()
    {
        // Without "concurrentAuto" the number alone decides, so 0 means One even though the
        // starting value is on Auto. With "concurrentAuto" true the number is ignored, and with it
        // false the number counts again. The numbering starts at 0 for one file, so 4 is past the
        // last choice and gives -1.
        const struct {
            QVariantMap stored;
            Concurrency loaded;
        } cases[] = {
            {{{"concurrent", 0}}, Concurrency::One},
            {{{"concurrent", 1}}, Concurrency::Two},
            {{{"concurrent", 2}}, Concurrency::Three},
            {{{"concurrent", 3}}, Concurrency::Four},
            {{{"concurrent", 4}}, Concurrency(-1)},
            {{{"concurrent", -1}}, Concurrency(-1)},
            {{{"concurrent", 2.0}}, Concurrency::Three}, // as stored text reads back
            {{{"concurrent", 0}, {"concurrentAuto", true}}, Concurrency::Auto},
            {{{"concurrent", 2}, {"concurrentAuto", false}}, Concurrency::Three},
            {{{"concurrentAuto", true}}, Concurrency::Auto},
            {{{"concurrentAuto", false}}, Concurrency::One},
        };
        for (const auto &c : cases) {
            QCOMPARE(applySnapshot(S(), c.stored).concurrent, c.loaded);
            // Over a fixed number, too: the stored keys alone decide.
            S four;
            // Four differs from what each case loads, apart from the one storing 3, so a leftover
            // start value would be noticed. Cases holding only "concurrentAuto" give no number to
            // replace it with and are tried over the defaults alone.
            four.concurrent = Concurrency::Four;
            if (c.stored.contains("concurrent"))
                QCOMPARE(applySnapshot(four, c.stored).concurrent, c.loaded);
        }
        // The whole default snapshot as stored before "자동": one file at a time, as it meant.
        QVariantMap old = defaultSnapshot();
        // This leaves 59 keys with "concurrent" at 0. Loading must give One rather than the
        // present default Auto, and storing again must add "concurrentAuto" as false while the
        // other 59 stay the same.
        old.remove("concurrentAuto");
        const S loaded = applySnapshot(S(), old);
        QCOMPARE(loaded.concurrent, Concurrency::One);
        QCOMPARE(concurrentFiles(loaded), 1);
        QVariantMap expected = old;
        expected.insert("concurrentAuto", false);
        QCOMPARE(toSnapshot(loaded), expected);
        // Stored, "자동" reads as the first number for anyone who does not know the new key.
        QCOMPARE(toSnapshot(S())["concurrent"], QVariant(0));
    }

    // Placement is a number in the value and decimal text in the snapshot: empty text is the
    // default placement, other text that is no number 0.
    void placementNumbers_data()
    {
        // "value" is the int in the settings and "storedAgain" the text written back, which is
        // normalised: " 7 " is read as 7 and stored as "7". No limits apply here, so -8 remains
        // -8.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("storedAgain");
        QTest::newRow("align empty") << "subAlign" << QVariant("") << 2 << "2";
        QTest::newRow("align blanks") << "subAlign" << QVariant("  ") << 2 << "2";
        QTest::newRow("align 7 with blanks") << "subAlign" << QVariant(" 7 ") << 7 << "7";
        QTest::newRow("align as a number") << "subAlign" << QVariant(9) << 9 << "9";
        QTest::newRow("align as a double") << "subAlign" << QVariant(4.0) << 4 << "4";
        QTest::newRow("align not a number") << "subAlign" << QVariant("abc") << 0 << "0";
        // Empty text and "0" must be told apart: for the bottom margin, empty gives the default 36
        // while "0" gives a real 0. For the left and right margins the default is itself 0, so
        // both lead to the same number.
        QTest::newRow("margin V empty") << "subMarginV" << QVariant("") << 36 << "36";
        QTest::newRow("margin V 0") << "subMarginV" << QVariant("0") << 0 << "0";
        QTest::newRow("margin V 120") << "subMarginV" << QVariant("120") << 120 << "120";
        QTest::newRow("margin V fraction") << "subMarginV" << QVariant("1.5") << 0 << "0";
        QTest::newRow("margin L empty") << "subMarginL" << QVariant("") << 0 << "0";
        QTest::newRow("margin L 12") << "subMarginL" << QVariant(" 12 ") << 12 << "12";
        QTest::newRow("margin R empty") << "subMarginR" << QVariant("") << 0 << "0";
        QTest::newRow("margin R negative") << "subMarginR" << QVariant("-8") << -8 << "-8";
    }
    void placementNumbers()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, value);
        QFETCH(QString, storedAgain);
        // Start away from the defaults, so "empty is the default" is seen to set it.
        const S s = applySnapshot(changedEverywhere(ExtractMode::VideoOnly), {{key, stored}});
        // The pointer to member lets one test body read whichever int the row's key stands for.
        // The last branch takes any remaining key as the right margin, so a row for a further
        // placement key needs its own branch here.
        const int S::*member = key == "subAlign"     ? &S::subAlign
                               : key == "subMarginV" ? &S::subMarginV
                               : key == "subMarginL" ? &S::subMarginL
                                                     : &S::subMarginR;
        QCOMPARE(s.*member, value);
        QCOMPARE(toSnapshot(s)[key], QVariant(storedAgain));
    }

    void storedTextFormat()
    {
        // The map is written out of order on purpose: the text must list the keys in ascending
        // order. The null QString has to become "" and not a JSON null, and the Korean letters
        // stay as they are instead of turning into escapes.
        const QVariantMap small{{"subPath", QStringLiteral("D:/자막 파일.srt")},
                                {"crf", 23},
                                {"subBurn", true},
                                {"resW", QString()}};
        QCOMPARE(snapshotToJson(small), QStringLiteral("{\"crf\":23,\"resW\":\"\",\"subBurn\":true,"
                                                       "\"subPath\":\"D:/자막 파일.srt\"}"));

        const QVariantMap snapshot = toSnapshot(S());
        const QString text = snapshotToJson(snapshot);
        QVERIFY(!text.contains(QLatin1Char('\n')));
        // The format is compact, with no blank after a colon or comma. Searching the whole text
        // works because no default value contains either of these two sequences.
        QVERIFY(!text.contains(QStringLiteral("\": ")) && !text.contains(QStringLiteral(", \"")));
        // Starting at -1 makes one comparison cover two faults. A missing key gives -1, which is
        // not greater than the last position, and a key out of order gives a smaller position than
        // the one before it.
        qsizetype last = -1;
        for (const QString &key : snapshot.keys()) { // ascending
            // The closing quote and colon belong to the search text: without them "concurrent"
            // would also match the beginning of "concurrentAuto".
            const qsizetype at = text.indexOf(QLatin1Char('"') + key + QStringLiteral("\":"));
            QVERIFY2(at > last, qPrintable(key));
            last = at;
        }
        QVERIFY(text.contains(QStringLiteral("\"acodec\":1,")));
        QVERIFY(text.contains(QStringLiteral("\"modeQuality\":true,")));
        QVERIFY(text.contains(QStringLiteral("\"vbitrate\":\"8000\"")));
        QVERIFY(text.contains(QStringLiteral("\"subAlign\":\"2\",")));
    }

    // Stored text that is not one JSON object reads as nothing and applies as no change; an
    // object applies its known keys over the defaults.
    void readingBack_data()
    {
        // "keys" counts what is in the parsed map, before anything is applied. The retired key
        // therefore counts as a third entry and is dropped only when the map is applied, which is
        // why the expected snapshot does not mention it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keys");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not JSON") << "crf=30" << 0;
        QTest::newRow("korean words") << "설정" << 0;
        QTest::newRow("array") << "[1,2]" << 0;
        // An object inside an array is not searched for settings; the outermost JSON value has to
        // be the object itself.
        QTest::newRow("array of an object") << "[{\"crf\":30}]" << 0;
        QTest::newRow("string") << "\"crf\"" << 0;
        QTest::newRow("cut short") << "{\"crf\":30," << 0;
        QTest::newRow("object") << "{\"crf\":30,\"subPath\":\"자막.srt\"}" << 2;
        QTest::newRow("object with a retired key")
            << "{\"crf\":30,\"subPath\":\"자막.srt\",\"retired\":true}" << 3;
    }
    void readingBack()
    {
        QFETCH(QString, text);
        QFETCH(int, keys);
        const QVariantMap map = snapshotFromJson(text);
        QCOMPARE(map.size(), keys);
        // With no keys read, the expected result is the plain default snapshot. Otherwise just the
        // two known keys are changed in it, so a stray effect on any other setting fails the
        // comparison.
        QVariantMap expected = toSnapshot(S());
        if (keys) {
            QCOMPARE(map["crf"].toInt(), 30);
            QCOMPARE(map["subPath"].toString(), QStringLiteral("자막.srt"));
            expected["crf"] = 30;
            expected["subPath"] = QStringLiteral("자막.srt");
        }
        QCOMPARE(toSnapshot(applySnapshot(S(), map)), expected);
    }

    void lastSettingsThroughTheStore()
    {
        QCOMPARE(storedLastSettings(), QString());
        const S chosen = changedEverywhere(ExtractMode::AudioOnly);
        const QString text = snapshotToJson(toSnapshot(chosen));
        storeLastSettings(text);
        QCOMPARE(storedLastSettings(), text);
        // The last step compares the settings with ==, not their snapshots, so it also covers what
        // the value holds after passing through text and the store.
        QVERIFY(applySnapshot(S(), snapshotFromJson(storedLastSettings())) == chosen);
    }

    void changedSince()
    {
        const QVariantMap baseline = toSnapshot(S());
        QVERIFY(!settingsChangedSince(baseline, baseline));
        // An empty map counts as no change, not as 60 missing settings.
        QVERIFY(!settingsChangedSince(baseline, {}));
        S changed;
        // The default audio codec is Aac, so Mp3 differs and going back to Aac does not. The
        // answer depends on the current values alone, not on whether something was touched in
        // between.
        changed.acodec = AudioCodec::Mp3;
        QVERIFY(settingsChangedSince(baseline, toSnapshot(changed)));
        changed.acodec = AudioCodec::Aac; // changed back
        QVERIFY(!settingsChangedSince(baseline, toSnapshot(changed)));
    }

    // One value given by hand (`--set KEY=VALUE`): what is wrong with it, if anything.
    void valueProblem_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("problem"); // empty: taken as meant

        // Both ends of a range are allowed, and the upper end of a list setting is its last index:
        // five containers give 0 through 4.
        const QString range4 = QStringLiteral("0부터 4까지의 정수여야 합니다");
        const QString range51 = QStringLiteral("0부터 51까지의 정수여야 합니다");
        const QString whole = QStringLiteral("정수여야 합니다");
        const QString textual = QStringLiteral("글자여야 합니다");
        const QString boolean = QStringLiteral("true 또는 false여야 합니다");
        const QString radioFalse = QStringLiteral("함께 고르는 항목 가운데 하나를 true로 고르세요");
        QTest::newRow("unknown key")
            << "noSuch" << QVariant(1) << QStringLiteral("알 수 없는 설정입니다");
        QTest::newRow("key is case sensitive")
            << "Container" << QVariant(1) << QStringLiteral("알 수 없는 설정입니다");
        QTest::newRow("first item") << "container" << QVariant(0) << "";
        QTest::newRow("last item") << "container" << QVariant(4) << "";
        QTest::newRow("item as a double") << "container" << QVariant(4.0) << "";
        QTest::newRow("index past the list") << "container" << QVariant(5) << range4;
        // A snapshot may hold -1 for no item, yet the same number is refused when given by hand.
        // Booleans are refused for an index as well, although true could be converted to 1.
        QTest::newRow("no item") << "container" << QVariant(-1) << range4;
        QTest::newRow("index with a fraction") << "container" << QVariant(2.5) << range4;
        QTest::newRow("index as a word") << "container" << QVariant("MKV") << range4;
        QTest::newRow("index as a bool") << "container" << QVariant(true) << range4;
        QTest::newRow("crf 0") << "crf" << QVariant(0) << "";
        QTest::newRow("crf 51") << "crf" << QVariant(51) << "";
        QTest::newRow("crf 52") << "crf" << QVariant(52) << range51;
        QTest::newRow("crf negative") << "crf" << QVariant(-1) << range51;
        // These numbers do not fit an int, so the range has to be tested before narrowing; a value
        // converted first could land inside the range by accident.
        QTest::newRow("crf past an int") << "crf" << QVariant(1e91) << range51;
        QTest::newRow("index far below an int") << "container" << QVariant(-3e10) << range4;
        QTest::newRow("placement past an int") << "subMarginV" << QVariant("1e12") << whole;
        QTest::newRow("placement empty") << "subAlign" << QVariant("") << "";
        QTest::newRow("placement number") << "subMarginV" << QVariant(120) << "";
        QTest::newRow("placement text") << "subAlign" << QVariant(" 7 ") << "";
        QTest::newRow("placement malformed") << "subAlign" << QVariant("7a") << whole;
        QTest::newRow("placement fraction") << "subMarginL" << QVariant("1.5") << whole;
        QTest::newRow("placement bool") << "subMarginR" << QVariant(true) << whole;
        QTest::newRow("text") << "subPath" << QVariant("/자막/a.srt") << "";
        QTest::newRow("empty text") << "keyint" << QVariant("") << "";
        QTest::newRow("text as a whole number") << "vbitrate" << QVariant(5000) << "";
        QTest::newRow("text as a bool") << "vbitrate" << QVariant(true) << textual;
        QTest::newRow("check true") << "subBurn" << QVariant(true) << "";
        QTest::newRow("check false") << "subBurn" << QVariant(false) << "";
        QTest::newRow("check as a number") << "subBurn" << QVariant(1) << boolean;
        QTest::newRow("check as text") << "tonemap" << QVariant("true") << boolean;
        QTest::newRow("radio true") << "modeBitrate" << QVariant(true) << "";
        // Applying false to a radio button changes nothing, so it is refused with the advice to
        // set one of the group to true. An ordinary check such as "subBurn" accepts false.
        QTest::newRow("radio false") << "modeBitrate" << QVariant(false) << radioFalse;
        QTest::newRow("radio as a number") << "exAV" << QVariant(1) << boolean;
        // Stored snapshots hold it; "resolution" decides what it is.
        QTest::newRow("resize box") << "fltResize" << QVariant(true) << "";
        QTest::newRow("resize box as a number") << "fltResize" << QVariant(1) << boolean;
        QTest::newRow("rotation") << "rotateMode" << QVariant(3) << "";
        QTest::newRow("rotation past the list")
            << "rotateMode" << QVariant(4) << QStringLiteral("0부터 3까지의 정수여야 합니다");
        QTest::newRow("brightness") << "colorBrightness" << QVariant(-100) << "";
        QTest::newRow("saturation too high")
            << "colorSaturation" << QVariant(101)
            << QStringLiteral("-100부터 100까지의 정수여야 합니다");
        const QString colourForm = QStringLiteral("#RRGGBB 형식의 색이어야 합니다 (예: #FFFFFF)");
        // Lower-case hex digits are accepted, but the form must be a # and six of them: colour
        // names and the three-digit short form are refused.
        QTest::newRow("colour") << "subColor" << QVariant("#ffcc00") << "";
        QTest::newRow("colour by name") << "subColor" << QVariant("yellow") << colourForm;
        QTest::newRow("colour short") << "subColor" << QVariant("#FFF") << colourForm;
        QTest::newRow("colour not hex") << "subColor" << QVariant("#GG0000") << colourForm;
        QTest::newRow("font family") << "subFontFamily" << QVariant("Noto Serif CJK KR") << "";
    }
    void valueProblem()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, problem);
        // This check is stricter than applySnapshot. For "crf" the number 52 is reported here,
        // whereas applying a number that high would clamp it to 51.
        QCOMPARE(snapshotValueProblem(key, value), problem);
    }

    // Typed text to the stored value; `applied` is what the snapshot holds after applying it.
    void valueFromText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // "value" and "applied" differ where storing normalises: " 7 " for "subAlign" is passed on
        // with its blanks and held as "7" after applying, and an empty "subMarginV" is passed on
        // empty and held as "36".
        QTest::addColumn<QVariant>("value"); // invalid when refused
        QTest::addColumn<QVariant>("applied");
        QTest::addColumn<QString>("problem");

        const QVariant no;
        const QString range4 = QStringLiteral("0부터 4까지의 정수여야 합니다");
        const QString range51 = QStringLiteral("0부터 51까지의 정수여야 합니다");
        const QString boolean = QStringLiteral("true 또는 false여야 합니다");
        const QString radioFalse = QStringLiteral("함께 고르는 항목 가운데 하나를 true로 고르세요");
        const auto taken = [](const char *name, const char *key, const char *text,
                              const QVariant &value, const QVariant &applied) {
            QTest::newRow(name) << key << text << value << applied << QString();
        };
        // A refused row carries an invalid variant in both value columns, and the test body uses
        // that to stop before applying.
        const auto refused = [no](const char *name, const char *key, const char *text,
                                  const QString &problem) {
            QTest::newRow(name) << key << text << no << no << problem;
        };
        taken("crf", "crf", "20", 20, 20);
        taken("crf with blanks", "crf", " 20 ", 20, 20);
        refused("crf too high", "crf", "80", range51);
        refused("crf as a word", "crf", "high", range51);
        taken("container", "container", "4", 4, 4);
        refused("container past the list", "container", "5", range4);
        refused("container no item", "container", "-1", range4);
        refused("container as its label", "container", "GIF", range4);
        taken("check true", "subBurn", "true", true, true);
        // Checks ignore letter case and surrounding blanks and also take 1 and 0. Text settings do
        // none of this: "true" for "keyint" stays the text "true", and the blanks in "trimStart"
        // are kept.
        taken("check TRUE", "subBurn", " TRUE ", true, true);
        taken("check 1", "fltCrop", "1", true, true);
        taken("check false", "subBurn", "false", false, false);
        taken("check 0", "subOutline", "0", false, false);
        refused("check yes", "subBurn", "yes", boolean);
        taken("radio true", "modeBitrate", "true", true, true);
        refused("radio false", "modeBitrate", "false", radioFalse);
        refused("radio 0", "exAV", "0", radioFalse);
        taken("placement", "subAlign", " 7 ", QString(" 7 "), QString("7"));
        taken("placement empty", "subMarginV", "", QString(""), QString("36"));
        refused("placement malformed", "subAlign", "x", QStringLiteral("정수여야 합니다"));
        taken("text as typed", "vbitrate", "8M", QString("8M"), QString("8M"));
        taken("text that looks like a bool", "keyint", "true", QString("true"), QString("true"));
        taken("text with blanks", "trimStart", " 00:00:05 ", QString(" 00:00:05 "),
              QString(" 00:00:05 "));
        taken("korean path", "subPath", "/자막/a.srt", QString("/자막/a.srt"),
              QString("/자막/a.srt"));
        refused("unknown key", "noSuch", "1", QStringLiteral("알 수 없는 설정입니다"));
    }
    void valueFromText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(QVariant, applied);
        QFETCH(QString, problem);
        // The marker shows that the function writes the message on success too: it must be
        // overwritten with empty text, not left alone.
        QString said = QStringLiteral("unset");
        const QVariant got = snapshotValueFromText(key, text, &said);
        QCOMPARE(said, problem);
        QCOMPARE(got, value);
        if (!value.isValid())
            return;
        // Equality alone would accept another numeric type holding the same number, so the type is
        // compared as well.
        QCOMPARE(got.typeId(), value.typeId());
        // Start where the setting holds something else, so the value is seen to land.
        S start;
        // "subBurn" given as true is already the default, so that row starts from the changed
        // value, where it is false. "crf" given as 20 can start from the default 23. The check
        // below makes sure the chosen start really differs.
        if (toSnapshot(start).value(key) == applied)
            start = changedEverywhere(ExtractMode::VideoOnly);
        QVERIFY(toSnapshot(start).value(key) != applied);
        QCOMPARE(toSnapshot(applySnapshot(start, {{key, got}})).value(key), applied);
    }

    // Every value a snapshot holds can be given back by hand, as a value or as its text, and lands
    // as the same setting (a radio button is given by setting its partner).
    void everyStoredValueCanBeGivenByHand()
    {
        for (ExtractMode extract : {ExtractMode::VideoOnly, ExtractMode::AudioOnly}) {
            const QVariantMap snapshot = toSnapshot(changedEverywhere(extract));
            const QVariantMap stored = snapshotFromJson(snapshotToJson(snapshot));
            for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
                const QString &key = it.key();
                // The resize box follows the size ("resolution"); it is given by that.
                if (key == QLatin1String("fltResize"))
                    continue;
                // False is refused for radio buttons but not for other checks, so asking
                // snapshotValueProblem tells them apart without a list of radio keys here. "exAV"
                // is skipped this way, while "fltCrop" would go on to be tested.
                const bool radioFalse = it.value().typeId() == QMetaType::Bool &&
                                        !it.value().toBool() &&
                                        !snapshotValueProblem(key, false).isEmpty();
                if (radioFalse)
                    continue;
                QVERIFY2(snapshotValueProblem(key, it.value()).isEmpty(), qPrintable(key));
                // After the trip through JSON the numbers are doubles, so 40 arrives as 40.0 and
                // must be accepted like the int.
                QVERIFY2(snapshotValueProblem(key, stored.value(key)).isEmpty(), qPrintable(key));
                QString problem;
                const QVariant typed = snapshotValueFromText(key, it.value().toString(), &problem);
                QVERIFY2(problem.isEmpty(), qPrintable(key + ": " + problem));
                // Each key is applied alone over the defaults, so it has to work without its
                // companions: "concurrent" at 3 must land although "concurrentAuto" is true at the
                // start and is not given.
                QCOMPARE(toSnapshot(applySnapshot(S(), {{key, typed}})).value(key), it.value());
            }
        }
    }
};

TOVANA_CORE_TEST_MAIN(SnapshotTest)
#include "tst_snapshot.moc"
