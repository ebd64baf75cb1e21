/*
 * Checks the settings panel of a real MainWindow: its starting values, item texts, validators,
 * which fields are hidden, and how snapshots are captured and applied. Each test gets a new window
 * built on cleared settings and reaches its controls by object name, or through MainWindowProbe
 * where a name is not used. Most checks change a control or apply a partial snapshot, then read
 * back the widgets, the derived labels or a new snapshot. The item order of the combo boxes
 * matters throughout, because snapshots store positions and not texts.
 */
#include "app/lastsettings.h"
#include "settings/panelrules.h"
#include "support/fixtures.h"
#include "support/mainwindowprobe.h"
#include "support/modal.h"
#include "support/sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QValidator>
#include <memory>

using namespace tovana;

namespace {

// Controls as they stand right after construction, with the variant type a snapshot holds.
QVariantMap defaultSnapshot()
{
    QVariantMap m;
    // Combo boxes are stored by position: abitrate 5 is "192 kbps" and subSize 2 is "28". The last
    // entry, crf, is the slider's own value, kept here because it is an int as well.
    const std::pair<const char *, int> combos[] = {
        {"preset", 1},       {"container", 0},  {"concurrent", 0},  {"vcodec", 0},
        {"encoder", 0},      {"resolution", 0}, {"fps", 0},         {"threads", 0},
        {"resizeFilter", 0}, {"aspectMode", 0}, {"acodec", 1},      {"arateMode", 1},
        {"abitrate", 5},     {"achannels", 0},  {"asamplerate", 0}, {"subEmbed", 0},
        {"subFont", 0},      {"subSize", 2},    {"crf", 23}};
    for (const auto &[name, value] : combos)
        m.insert(name, value);
    // Line edits are stored as text even when they hold a number, so the margin is "36" and not
    // 36.
    const std::pair<const char *, const char *> texts[] = {
        {"resW", ""},         {"resH", ""},         {"fpsEdit", ""},     {"keyint", ""},
        {"vbitrate", "8000"}, {"trimStart", ""},    {"trimEnd", ""},     {"subPath", ""},
        {"subAlign", "2"},    {"subMarginV", "36"}, {"subMarginL", "0"}, {"subMarginR", "0"}};
    for (const auto &[name, value] : texts)
        m.insert(name, QString::fromUtf8(value));
    // Radio buttons are stored one by one. Exactly one is true in each of the mode, trim and ex
    // groups, and a changed default has to keep it that way.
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

} // namespace

class SettingsPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;
    // Points into `window`; init() sets it again for each test and it must not be used after
    // cleanup().
    QTabWidget *root = nullptr;

    // Returns null when no child has this name or when the child is of another type, so T has to
    // match the real widget class.
    template <typename T> T *control(const char *name)
    {
        return root->findChild<T *>(QLatin1String(name));
    }
    // For labels looked up by what they show. The text must match exactly, the first match wins,
    // and null means there is none.
    QLabel *labelWithText(const QString &text)
    {
        for (QLabel *l : root->findChildren<QLabel *>()) {
            if (l->text() == text)
                return l;
        }
        return nullptr;
    }
    QString summary() { return MainWindowProbe(*window).subPosSummaryLabel()->text(); }
    QString crfLabel() { return MainWindowProbe(*window).crfValueLabel()->text(); }

private slots:

    void init()
    {
        test::clearSettings();
        window = std::make_unique<MainWindow>();
        root = MainWindowProbe(*window).settingsRoot();
        QVERIFY(root);
    }
    // Destroys the window before the next init() clears the settings. Otherwise the old window
    // would live until the new one had been built and assigned.
    void cleanup() { window.reset(); }

    void snapshotAfterConstruction()
    {
        const QVariantMap snapshot = window->captureSettings();
        const QVariantMap expected = defaultSnapshot();
        // 19 ints, 12 texts and 17 flags. A new control that enters the snapshot needs an entry in
        // defaultSnapshot() and a higher count here.
        QCOMPARE(snapshot.size(), 48);
        // Both maps are sorted by key, so the lists line up whatever the order of insertion, and a
        // mismatch is reported before single values are compared.
        QCOMPARE(snapshot.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(snapshot[it.key()], it.value());
            // QVariant treats 23 and 23.0 as equal, so the comparison above would miss a value
            // whose type had changed.
            QVERIFY2(snapshot[it.key()].typeId() == it.value().typeId(), qPrintable(it.key()));
        }
        QCOMPARE(MainWindowProbe(*window).baselineSnapshot(), snapshot);
    }

    void tabsAndPages()
    {
        QCOMPARE(root->count(), 6);
        const QStringList titles{"빠른 설정", "비디오", "오디오", "자르기·추출", "자막", "필터"};
        for (int i = 0; i < root->count(); ++i) {
            QCOMPARE(root->tabText(i), titles[i]);
            // The cast gives null if a page is put into the tab widget without its scroll area.
            auto *scroll = qobject_cast<QScrollArea *>(root->widget(i));
            QVERIFY(scroll);
            QVERIFY(scroll->widgetResizable());
            QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
            QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        // Equal minimum and maximum pin the height, so switching tabs cannot resize the panel.
        QCOMPARE(root->minimumHeight(), 330);
        QCOMPARE(root->maximumHeight(), 330);
        QCOMPARE(crfLabel(), QStringLiteral("23  (낮을수록 고화질)"));
        QCOMPARE(summary(), QStringLiteral("하단 중앙 · 여백 36"));
        QCOMPARE(MainWindowProbe(*window).userPresetCombo()->objectName(), QString());
        // These four fields still take part in snapshots although the user sees only the summary
        // text. isHidden() is used because init() never calls show(), and isVisible() is false for
        // any child of a window that is not shown.
        for (const char *hidden : {"subAlign", "subMarginV", "subMarginL", "subMarginR"})
            QVERIFY(control<QLineEdit>(hidden)->isHidden());
    }

    // The command line reads these item texts, so they must stand exactly.
    void comboItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("vcodec") << "vcodec"
                                << QStringList{"H.264", "H.265", "VP9", "AV1",
                                               "복사 (재인코딩 없음)"};
        QTest::newRow("encoder") << "encoder"
                                 << QStringList{"소프트웨어 (OpenH264·SVT)", "NVIDIA NVENC (GPU)",
                                                "Intel QuickSync (QSV)", "AMD AMF (VCE)"};
        QTest::newRow("resolution")
            << "resolution"
            << QStringList{"원본 유지",  "3840 x 2160", "2560 x 1440", "1920 x 1080",
                           "1280 x 720", "854 x 480",   "사용자 지정"};
        QTest::newRow("fps") << "fps" << QStringList{"원본 유지", "60", "50",         "30",
                                                     "25",        "24", "사용자 지정"};
        QTest::newRow("acodec") << "acodec" << QStringList{"자동 (컨테이너 기본)",
                                                           "AAC",
                                                           "Opus",
                                                           "MP3",
                                                           "MP2",
                                                           "AC3",
                                                           "FLAC",
                                                           "ALAC",
                                                           "WMA",
                                                           "Vorbis",
                                                           "복사 (재인코딩 없음)",
                                                           "없음 (무음)"};
        QTest::newRow("abitrate") << "abitrate"
                                  << QStringList{"자동",     "64 kbps",  "96 kbps",  "128 kbps",
                                                 "160 kbps", "192 kbps", "256 kbps", "320 kbps",
                                                 "384 kbps", "448 kbps", "512 kbps"};
        QTest::newRow("asamplerate")
            << "asamplerate"
            << QStringList{"원본 유지", "48000 Hz", "44100 Hz", "32000 Hz", "22050 Hz", "16000 Hz"};
        QTest::newRow("container")
            << "container" << QStringList{"MP4", "MKV", "WebM", "MOV", "GIF"};
        QTest::newRow("subFont") << "subFont"
                                 << QStringList{"맑은 고딕", "나눔고딕", "본고딕", "Noto Sans"};
        QTest::newRow("subSize") << "subSize" << QStringList{"20", "24", "28", "32", "40"};
    }
    void comboItems()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        auto *c = control<QComboBox>(qPrintable(name));
        QVERIFY(c);
        QStringList shown;
        // Comparing the whole list also pins count and order. An item inserted in the middle would
        // shift the meaning of every stored position after it.
        for (int i = 0; i < c->count(); ++i)
            shown << c->itemText(i);
        QCOMPARE(shown, items);
    }

    void validators()
    {
        for (const char *name : {"resW", "resH"}) {
            const QValidator *v = control<QLineEdit>(name)->validator();
            QVERIFY(v);
            // validate() takes its text and position by reference and may change them, so they
            // have to be variables.
            QString text = QStringLiteral("1920");
            int pos = 0;
            QCOMPARE(v->validate(text, pos), QValidator::Acceptable);
            // Invalid, unlike Intermediate, means the field refuses the keystroke, so the letter
            // can never be typed.
            text = QStringLiteral("12a");
            QCOMPARE(v->validate(text, pos), QValidator::Invalid);
        }
        const QValidator *fps = control<QLineEdit>("fpsEdit")->validator();
        QVERIFY(fps);
        int pos = 0;
        QString text = QStringLiteral("29.97");
        QCOMPARE(fps->validate(text, pos), QValidator::Acceptable);
        // Two decimals are accepted above; the four here are refused outright.
        text = QStringLiteral("29.9751");
        QCOMPARE(fps->validate(text, pos), QValidator::Invalid);
        // These two fields take free text, so code that reads them cannot count on a number.
        QVERIFY(!control<QLineEdit>("keyint")->validator());
        QVERIFY(!control<QLineEdit>("vbitrate")->validator());
    }

    void visibility_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("fps");
        QTest::addColumn<bool>("sizeShown");
        QTest::addColumn<bool>("rateShown");
        QTest::addColumn<bool>("cfrShown");
        // Position 6 is the custom entry in both combo boxes, while 3 is 1920 x 1080 in one and 30
        // in the other. The cfr box is expected as soon as fps leaves 0, not just for a custom
        // rate.
        QTest::newRow("fresh") << 0 << 0 << false << false << false;
        QTest::newRow("custom size, 30 fps") << 6 << 3 << true << false << true;
        QTest::newRow("1920x1080, custom rate") << 3 << 6 << false << true << true;
        QTest::newRow("custom both") << 6 << 6 << true << true << true;
    }
    void visibility()
    {
        QFETCH(int, resolution);
        QFETCH(int, fps);
        QFETCH(bool, sizeShown);
        QFETCH(bool, rateShown);
        QFETCH(bool, cfrShown);
        // Go through every state on the way, so hiding is proven as well as showing.
        for (int step = 0; step < 2; ++step) {
            // Step 0 picks custom in both boxes, which shows every field, and step 1 picks the
            // row's values. The "fresh" row thus goes from 6 to 0 and has to hide everything
            // again.
            control<QComboBox>("resolution")->setCurrentIndex(step ? resolution : 6);
            control<QComboBox>("fps")->setCurrentIndex(step ? fps : 6);
        }
        QCOMPARE(!control<QLineEdit>("resW")->isHidden(), sizeShown);
        QCOMPARE(!control<QLineEdit>("resH")->isHidden(), sizeShown);
        // The sign between the two size fields has to follow them, or it would be left standing
        // alone.
        QCOMPARE(!labelWithText(QStringLiteral("×"))->isHidden(), sizeShown);
        QCOMPARE(!control<QLineEdit>("fpsEdit")->isHidden(), rateShown);
        QCOMPARE(!labelWithText(QStringLiteral("fps"))->isHidden(), rateShown);
        QCOMPARE(!control<QCheckBox>("cfr")->isHidden(), cfrShown);
    }

    void hidingKeepsTypedSize()
    {
        control<QComboBox>("resolution")->setCurrentIndex(6);
        control<QLineEdit>("resW")->setText(QStringLiteral("1280"));
        // Moves from custom to 1920 x 1080. The typed 1280 must survive in the hidden field and in
        // the snapshot, so a stored width does not mean that a custom size is in use.
        control<QComboBox>("resolution")->setCurrentIndex(3);
        QVERIFY(control<QLineEdit>("resW")->isHidden());
        QCOMPARE(window->captureSettings()["resW"], QVariant(QStringLiteral("1280")));
    }

    void crfLabelFollowsSlider()
    {
        // Nothing but the slider is touched, so the label has to follow its value change.
        control<QSlider>("crf")->setValue(40);
        QCOMPARE(crfLabel(), QStringLiteral("40  (낮을수록 고화질)"));
    }

    void applyingDefaultsOrNothingChangesNothing()
    {
        const QVariantMap before = window->captureSettings();
        const QString presetShown = MainWindowProbe(*window).userPresetCombo()->currentText();
        // An empty map names no control, so each one has to keep its value and none may fall back
        // to a default.
        window->applySettings({});
        QCOMPARE(window->captureSettings(), before);
        window->applySettings(before);
        QCOMPARE(window->captureSettings(), before);
        // Stored text brings numbers back as doubles; they must land as the same settings.
        window->applySettings(snapshotFromJson(snapshotToJson(before)));
        QCOMPARE(window->captureSettings(), before);
        QCOMPARE(summary(), QStringLiteral("하단 중앙 · 여백 36"));
        QCOMPARE(crfLabel(), QStringLiteral("23  (낮을수록 고화질)"));
        // Applying a snapshot must not disturb the choice shown in the user preset box, which is
        // why its text was noted beforehand.
        QCOMPARE(MainWindowProbe(*window).userPresetCombo()->currentText(), presetShown);
        QVERIFY(control<QComboBox>("fps") && control<QLineEdit>("fpsEdit")->isHidden());
    }

    void applyCases()
    {
        // The steps below share one window, and every map names only the controls it is meant to
        // change. Here the slider limits 80 to its maximum of 51, and the label shows the limited
        // value.
        window->applySettings({{"crf", 80}});
        QCOMPARE(control<QSlider>("crf")->value(), 51);
        QCOMPARE(crfLabel(), QStringLiteral("51  (낮을수록 고화질)"));

        window->applySettings({{"fps", 6}});
        QVERIFY(!control<QLineEdit>("fpsEdit")->isHidden());
        QVERIFY(!labelWithText(QStringLiteral("fps"))->isHidden());
        QVERIFY(!control<QCheckBox>("cfr")->isHidden());

        // Unchecking the checked button of an exclusive group has no effect, so false alone leaves
        // modeQuality on. The mode changes only when the other button is set to true, as in the
        // next call.
        window->applySettings({{"modeQuality", false}});
        QVERIFY(control<QRadioButton>("modeQuality")->isChecked());
        window->applySettings({{"modeQuality", false}, {"modeBitrate", true}});
        QVERIFY(control<QRadioButton>("modeBitrate")->isChecked());
        QVERIFY(!control<QRadioButton>("modeQuality")->isChecked());

        // The two radio groups of one page stay independent.
        window->applySettings({{"exAudioOnly", true}, {"trimSeg", true}});
        // Radio buttons under one parent exclude each other unless they are grouped, so without
        // separate groups only one of the two buttons just set would stay checked.
        QVERIFY(!control<QRadioButton>("exAV")->isChecked());
        QVERIFY(!control<QRadioButton>("trimWhole")->isChecked());
        QVERIFY(control<QRadioButton>("exAudioOnly")->isChecked());
        QVERIFY(control<QRadioButton>("trimSeg")->isChecked());

        // Three odd entries at once: container has positions 0 to 4, so 9 leaves nothing selected
        // and reads back as -1; the unknown name is skipped; the number 5000 arrives in a text
        // field as "5000".
        window->applySettings({{"container", 9}, {"noSuchControl", 3}, {"vbitrate", 5000}});
        QCOMPARE(window->captureSettings()["container"], QVariant(-1));
        QCOMPARE(control<QLineEdit>("vbitrate")->text(), QStringLiteral("5000"));
        QVERIFY(!window->captureSettings().contains("noSuchControl"));
    }

    void applyRefreshesPositionSummary()
    {
        // Alignment follows the numeric keypad, so 7 is top left. A margin of "0" is a real value
        // and must not be taken for a missing one.
        window->applySettings({{"subAlign", "7"}, {"subMarginV", "0"}});
        QCOMPARE(summary(), QStringLiteral("상단 왼쪽 · 여백 0"));
        window->applySettings({{"subAlign", "6"}, {"subMarginV", "120"}});
        QCOMPARE(summary(), QStringLiteral("중앙 오른쪽 · 여백 120"));
        // Empty text holds no number, so the summary falls back to alignment 2 and margin 36, the
        // same as on a fresh window.
        window->applySettings({{"subAlign", ""}, {"subMarginV", ""}});
        QCOMPARE(summary(), QStringLiteral("하단 중앙 · 여백 36"));
    }

    void summaryText_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QString>("text");
        // Rows of the keypad give bottom (1 to 3), middle (4 to 6) and top (7 to 9); columns give
        // left, centre and right. So 9 with margin 80 reads as top right, 80.
        QTest::newRow("2/36") << 2 << 36 << "하단 중앙 · 여백 36";
        QTest::newRow("1/0") << 1 << 0 << "하단 왼쪽 · 여백 0";
        QTest::newRow("3/10") << 3 << 10 << "하단 오른쪽 · 여백 10";
        QTest::newRow("4/5") << 4 << 5 << "중앙 왼쪽 · 여백 5";
        QTest::newRow("5/0") << 5 << 0 << "중앙 중앙 · 여백 0";
        QTest::newRow("7/0") << 7 << 0 << "상단 왼쪽 · 여백 0";
        QTest::newRow("9/80") << 9 << 80 << "상단 오른쪽 · 여백 80";
        // Only the place falls back, to bottom centre; the margin of 4 is kept as given.
        QTest::newRow("off the keypad shows the default place") << 12 << 4 << "하단 중앙 · 여백 4";
    }
    void summaryText()
    {
        QFETCH(int, alignment);
        QFETCH(int, margin);
        QFETCH(QString, text);
        QCOMPARE(subPosSummaryText(alignment, margin), text);
    }

    void browseFillsSubtitlePath()
    {
        QTemporaryDir dir;
        const QString srt = dir.filePath(QStringLiteral("자막 파일.srt"));
        QVERIFY(test::writeSrt(srt));
        QPushButton *browse = nullptr;
        // The button is found by its caption. If several carried the same one, the last in the
        // list would be used.
        for (QPushButton *b : root->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("찾아보기"))
                browse = b;
        }
        QVERIFY(browse);

        QStringList filters;
        // Has to be arranged before the click, because a modal dialog can hold click() until it is
        // closed. The captured locals outlive the call, since waitForNoModal() runs before they go
        // out of scope.
        test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // selectFile leaves the name field alone while it has focus; type into it instead.
            auto *name =
                dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            // Closes whatever else has come up, so the test fails on the path comparison below and
            // does not hang on an open dialog.
            if (!name) {
                modal->close();
                return;
            }
            // Copied while the dialog still exists; the checks on it run after it has closed.
            filters = dialog->nameFilters();
            name->setText(srt);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        browse->click();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(control<QLineEdit>("subPath")->text(), srt);
        // value() gives an empty string for a missing entry, so a dialog without filters fails the
        // check and does not read past the list.
        QVERIFY2(filters.value(0).contains("*.srt *.ass *.ssa *.smi *.vtt *.sub"),
                 qPrintable(filters.join(" | ")));
        QVERIFY(filters.value(1).contains("(*)"));

        // Second round: closing the dialog without a choice must leave the path from the first
        // round in place.
        test::answerNextModal([](QWidget *modal) { modal->close(); });
        browse->click();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(control<QLineEdit>("subPath")->text(), srt);
    }
};

TOVANA_TEST_MAIN(SettingsPanelTest)
#include "tst_settingspanel.moc"
