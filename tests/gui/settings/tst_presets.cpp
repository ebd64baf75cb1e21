#include "core/settings/compat.h"
#include "gui/settings/settingspanel.h"
#include "support/core/presetcases.h"
#include "support/core/settingsargs.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <memory>

using namespace tovana;

namespace {

QtMessageHandler outerHandler = nullptr;

// The offscreen platform can neither raise a popup nor grab the keyboard for it, and says so
// every time; nothing else is dropped.
void dropPopupNotes(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        outerHandler(type, context, text);
}

// Picks an item of the built-in `preset` combo box the way a user does: opens its list, moves to
// the item and presses Enter. False when the combo box or the item is missing.
bool choosePreset(QWidget *panel, int index)
{
    auto *preset = panel->findChild<QComboBox *>(QStringLiteral("preset"));
    if (!preset || index < 0 || index >= preset->count())
        return false;
    outerHandler = qInstallMessageHandler(dropPopupNotes);
    preset->showPopup();
    QAbstractItemView *list = preset->view();
    list->setCurrentIndex(preset->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    qInstallMessageHandler(outerHandler);
    return preset->currentIndex() == index && !list->isVisible();
}

} // namespace

class PresetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;
    SettingsPanel *root = nullptr;
    QVariantMap fresh;

    QStringList command() const
    {
        return window->buildArgs(test::sampleInput(), test::sampleOutput(), 0, nullptr);
    }
    QString extension() const { return outputExtension(root->settings()); }

private slots:
    void init()
    {
        test::clearSettings();
        window = std::make_unique<MainWindow>();
        root = MainWindowProbe(*window).settingsPanel();
        QVERIFY(root);
        fresh = window->captureSettings();
    }
    void cleanup() { window.reset(); }

    // Each item sets exactly its controls, whatever the user had chosen before, and leaves the
    // rest of the panel alone.
    void itemSetsItsControls_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariantMap>("expected");
        for (test::PresetCase c : test::presetCases()) {
            // The user's VBR (Vorbis's only mode) is no mode of AAC's: the panel shows AAC's
            // ABR; a GIF's sound plays no part.
            if (c.sets.value("acodec") == 1 && c.index != int(Preset::Gif))
                c.sets.insert("arateMode", 1);
            c.sets.insert("preset", c.index);
            QTest::newRow(c.name) << c.index << c.sets;
        }
    }
    void itemSetsItsControls()
    {
        QFETCH(int, index);
        QFETCH(QVariantMap, expected);
        for (const char *extraction : {"exAudioOnly", "exVideoOnly"}) {
            window->applySettings(fresh);
            window->applySettings(test::userChoicesBeforePreset(extraction));
            const QVariantMap before = window->captureSettings();
            QVERIFY(choosePreset(root, index));
            const QVariantMap after = window->captureSettings();
            QCOMPARE(after.value("preset"), QVariant(index));
            const QStringList wrong = test::presetMismatches(before, after, expected);
            QVERIFY2(wrong.isEmpty(),
                     qPrintable(QStringLiteral("after %1: %2").arg(extraction, wrong.join("; "))));
        }
    }

    // A value changed by hand marks the chosen preset's name; changing it back, or picking a
    // preset again, takes the mark away. Options no preset sets leave it alone.
    void editsAreMarked()
    {
        auto *box = root->findChild<QComboBox *>(QStringLiteral("preset"));
        auto *crf = root->findChild<QSlider *>(QStringLiteral("crf"));
        auto *trimStart = root->findChild<QLineEdit *>(QStringLiteral("trimStart"));
        QVERIFY(box && crf && trimStart);
        QVERIFY(choosePreset(root, 2));
        QCOMPARE(box->currentText(), QStringLiteral("MP4 · H.265 고효율"));
        crf->setValue(30);
        QCOMPARE(box->currentText(), QStringLiteral("MP4 · H.265 고효율 (수정됨)"));
        for (int i = 0; i < box->count(); ++i) {
            if (i != 2)
                QVERIFY(!box->itemText(i).endsWith(QStringLiteral("(수정됨)")));
        }
        crf->setValue(26);
        QCOMPARE(box->currentText(), QStringLiteral("MP4 · H.265 고효율"));
        trimStart->setText(QStringLiteral("5"));
        QCOMPARE(box->currentText(), QStringLiteral("MP4 · H.265 고효율"));
        crf->setValue(20);
        QVERIFY(choosePreset(root, 3));
        QCOMPARE(box->currentText(), QStringLiteral("WebM · VP9"));
        QCOMPARE(box->itemText(2), QStringLiteral("MP4 · H.265 고효율"));
        QVERIFY(choosePreset(root, 6));
        crf->setValue(40);
        QCOMPARE(box->currentText(), QStringLiteral("사용자 지정"));
    }

    void normalItemIsThePanelDefault()
    {
        QVERIFY(choosePreset(root, 1));
        QCOMPARE(window->captureSettings(), fresh);
        QVERIFY(choosePreset(root, 0));
        QVERIFY(choosePreset(root, 1));
        QCOMPARE(window->captureSettings(), fresh);
    }

    // Restored last-used settings and loaded user presets carry their own values for every
    // control; the preset index they hold must not overwrite them.
    void snapshotKeepsItsOwnValues()
    {
        QVariantMap expected = fresh;
        expected["preset"] = 4;
        window->applySettings({{"preset", 4}});
        QCOMPARE(window->captureSettings(), expected);

        QVariantMap stored = fresh;
        stored.insert({{"preset", 5}, {"crf", 30}, {"acodec", 6}, {"container", 1}});
        window->applySettings(stored);
        QCOMPARE(window->captureSettings(), stored);
    }

    // After any preset, a video preset turns video back on and sets the same command line as on
    // a fresh panel; the audio-only preset likewise.
    void presetAfterAnotherGivesTheSameCommand()
    {
        for (int later = 0; later <= 5; ++later) {
            window->applySettings(fresh);
            QVERIFY(choosePreset(root, later));
            const QStringList alone = command();
            const QString aloneExtension = extension();
            for (int earlier = 0; earlier <= 6; ++earlier) {
                window->applySettings(fresh);
                QVERIFY(choosePreset(root, earlier));
                QVERIFY(choosePreset(root, later));
                QVERIFY2(command() == alone,
                         qPrintable(QStringLiteral("%1 then %2: %3\nalone: %4")
                                        .arg(earlier)
                                        .arg(later)
                                        .arg(command().join(' '), alone.join(' '))));
                QCOMPARE(extension(), aloneExtension);
            }
        }
    }

    void videoPresetAfterAudioOnly()
    {
        const QStringList freshCommand = command();
        QVERIFY(choosePreset(root, 5));
        QVERIFY(command().contains("-vn"));
        QCOMPARE(extension(), QStringLiteral("mp3"));
        QVERIFY(choosePreset(root, 1));
        QVERIFY(root->findChild<QRadioButton *>(QStringLiteral("exAV"))->isChecked());
        QCOMPARE(command(), freshCommand);
        QCOMPARE(extension(), QStringLiteral("mp4"));
    }
};

TOVANA_TEST_MAIN(PresetsTest)
#include "tst_presets.moc"
