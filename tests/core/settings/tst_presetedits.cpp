/*
 * Checks when settings count as edited away from a built-in or user preset, and how the preset box
 * marks that. A built-in row starts from picked(), applies its edit function, fits the result
 * again with compatibleSettings() and asks whether it still matches the preset.
 */
#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"
#include "core/settings/presetedits.h"
#include "support/core/sandbox.h"

#include <functional>

using namespace tovana;

using Edit = std::function<void(ConversionSettings &)>;
// Lets a std::function be a test data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Edit)

namespace {

// The panel's value right after the user picked `preset`: the preset's values, fitted.
ConversionSettings picked(Preset preset)
{
    ConversionSettings s;
    // Set by hand because withBuiltInPreset() leaves the preset item to its caller, and the
    // comparison later receives only the settings.
    s.preset = preset;
    return compatibleSettings(withBuiltInPreset(s, preset));
}

} // namespace

class PresetEditsTest : public QObject {
    Q_OBJECT

private slots:
    void builtIn_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("edited");
        const Edit none = [](ConversionSettings &) {};
        // The table position is cast to Preset in builtIn(), so presetChoices must keep the order
        // of the enum.
        for (int p = 0; p < choiceCount(presetChoices); ++p) {
            const QByteArray name = presetChoices[p].label;
            QTest::newRow(name + ", as picked") << p << none << false;
        }
        // The lambda is wrapped in Edit because the streamed type must match the column's type
        // exactly.
        QTest::newRow("quality changed")
            << int(Preset::H265) << Edit([](ConversionSettings &s) { s.crf = 30; }) << true;
        QTest::newRow("container changed")
            << int(Preset::Normal)
            << Edit([](ConversionSettings &s) { s.container = Container::Mkv; }) << true;
        QTest::newRow("GIF's frame rate changed")
            << int(Preset::Gif)
            << Edit([](ConversionSettings &s) { s.fpsEdit = QStringLiteral("10"); }) << true;
        QTest::newRow("sound-only bit rate changed")
            << int(Preset::AudioMp3)
            << Edit([](ConversionSettings &s) { s.abitrate = AudioBitrate::K128; }) << true;
        // What a preset does not set is not part of it.
        QTest::newRow("a trim is no edit")
            << int(Preset::HighQuality)
            << Edit([](ConversionSettings &s) { s.trimStart = QStringLiteral("5"); }) << false;
        // Values are compared, not whether a field was touched: 40 followed by the preset's own 32
        // is no edit.
        QTest::newRow("changed, then changed back")
            << int(Preset::WebM) << Edit([](ConversionSettings &s) {
                   s.crf = 40;
                   s.crf = 32;
               })
            << false;
        QTest::newRow("사용자 지정 is never edited")
            << int(Preset::Custom) << Edit([](ConversionSettings &s) { s.crf = 51; }) << false;
    }
    void builtIn()
    {
        QFETCH(int, preset);
        QFETCH(Edit, edit);
        QFETCH(bool, edited);
        ConversionSettings s = picked(Preset(preset));
        edit(s);
        QCOMPARE(differsFromBuiltInPreset(compatibleSettings(s)), edited);
    }

    void userPreset()
    {
        ConversionSettings stored = picked(Preset::H265);
        stored.subBurn = false;
        // Fitting a stored preset must not by itself make it look edited.
        QVERIFY(!differsFromUserPreset(compatibleSettings(stored), stored));
        ConversionSettings changed = stored;
        changed.subBurn = true; // no built-in preset sets it, a user preset does
        QVERIFY(differsFromUserPreset(changed, stored));
    }

    void boxText()
    {
        // The suffix, with its leading space, appears only when the flag is true.
        QCOMPARE(presetBoxText(QStringLiteral("MP4 · H.265 고효율"), true),
                 QStringLiteral("MP4 · H.265 고효율 (수정됨)"));
        QCOMPARE(presetBoxText(QStringLiteral("내 설정"), false), QStringLiteral("내 설정"));
    }
};

TOVANA_CORE_TEST_MAIN(PresetEditsTest)
#include "tst_presetedits.moc"
