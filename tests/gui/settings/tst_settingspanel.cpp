/*
 * Checks the panel against literal texts, indexes and signal counts, in both directions. Some
 * tests act on a control found by its object name and read panel->settings(); others apply a map
 * of stored values and read what the controls and labels then show. Whole states are compared as
 * snapshots, and a spy on settingsChanged tells whether an action was reported once or not at all.
 * The panel is made anew before each test function or data row, so tests may leave it in any
 * state.
 */
#include "core/settings/snapshot.h"
#include "gui/settings/settingspanel.h"
#include "support/core/choicetexts.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/modal.h"
#include "support/gui/panelfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QValidator>
#include <memory>

using namespace tovana;

// The panel, control() and apply() come from the fixture. QObject has to stay the first base
// class, as moc requires.
class SettingsPanelTest : public QObject, test::PanelFixture {
    Q_OBJECT

    QLabel *labelWithText(const QString &text)
    {
        // Compares the whole text and returns the first match, so a text looked up here should
        // occur on one label only.
        for (QLabel *l : panel->findChildren<QLabel *>()) {
            if (l->text() == text)
                return l;
        }
        return nullptr;
    }
    QString summary() { return control<QLabel>("placementSummary")->text(); }
    QString crfLabel()
    {
        // The label beside the slider, in the same row.
        QWidget *row = control<QSlider>("crf")->parentWidget();
        // Returns on the first pass: only labels placed directly in the row count, not those
        // nested deeper. A row without a label gives an empty string.
        for (QLabel *l : row->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            return l->text();
        return {};
    }

private slots:
    void init() { makePanel(); }
    void cleanup() { dropPanel(); }

    void freshPanelShowsTheDefaults()
    {
        QCOMPARE(toSnapshot(panel->settings()), toSnapshot(ConversionSettings()));
    }

    void tabsAndPages()
    {
        // A wrong count ends the test here, which keeps titles[i] below within its six entries.
        QCOMPARE(panel->count(), 6);
        const QStringList titles{"빠른 설정", "비디오", "오디오", "자르기·추출", "자막", "필터"};
        for (int i = 0; i < panel->count(); ++i) {
            QCOMPARE(panel->tabText(i), titles[i]);
            auto *scroll = qobject_cast<QScrollArea *>(panel->widget(i));
            QVERIFY(scroll);
            QVERIFY(scroll->widgetResizable());
            QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
            QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        // At most 330 high; on a small screen it gives way and its pages scroll.
        QCOMPARE(panel->maximumHeight(), 330);
        // With a size hint no smaller than the maximum, a layout that has the room gives the panel
        // its full 330.
        QVERIFY(panel->sizeHint().height() >= 330);
        QCOMPARE(crfLabel(), QStringLiteral("23  (낮을수록 고화질)"));
        QCOMPARE(summary(), QStringLiteral("하단 중앙 · 세로 여백 36"));
        QCOMPARE(panel->userPresetChooser()->objectName(), QString());
        // The placement is set in the position dialog only: no field shows or takes it as text.
        for (const char *gone : {"subAlign", "subMarginV", "subMarginL", "subMarginR"})
            QVERIFY2(!control<QLineEdit>(gone), gone);
    }

    void comboItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        // Every list the panel makes from its field shows the field's items.
        for (const test::ChoiceTexts &list : test::expectedChoiceTexts()) {
            // Keys whose control is of another kind get no row. The lookup is dereferenced at
            // once, so each key of the expected texts must name a field.
            if (settingField(QLatin1String(list.key))->control == ControlKind::ChoiceBox)
                QTest::newRow(list.key) << QString::fromLatin1(list.key) << list.labels;
        }
    }
    void comboItems()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        auto *c = control<QComboBox>(qPrintable(name));
        QVERIFY(c);
        // The lists are compared whole, so a missing, extra or reordered item fails as well as a
        // changed text.
        QStringList shown;
        for (int i = 0; i < c->count(); ++i)
            shown << c->itemText(i);
        QCOMPARE(shown, items);
    }

    void validators()
    {
        for (const char *name : {"resW", "resH"}) {
            const QValidator *v = control<QLineEdit>(name)->validator();
            QVERIFY(v);
            QString text = QStringLiteral("1920");
            int pos = 0;
            // validate() takes its text and position by non-const reference, hence the local
            // variables. Invalid, unlike Intermediate, means that a line edit refuses the typed
            // character.
            QCOMPARE(v->validate(text, pos), QValidator::Acceptable);
            text = QStringLiteral("12a");
            QCOMPARE(v->validate(text, pos), QValidator::Invalid);
        }
        const QValidator *fps = control<QLineEdit>("fpsEdit")->validator();
        QVERIFY(fps);
        int pos = 0;
        QString text = QStringLiteral("29.97");
        QCOMPARE(fps->validate(text, pos), QValidator::Acceptable);
        // Two decimals pass above, while four are refused outright.
        text = QStringLiteral("29.9751");
        QCOMPARE(fps->validate(text, pos), QValidator::Invalid);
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
        // Index 6 is the custom entry in both lists and brings up the text fields. The cfr box
        // depends on the rate alone: hidden at index 0, shown at 3 and 6.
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
            // Step 0 puts both lists on 6, where all of these controls show; step 1 moves to the
            // row's own indexes. In the fresh row the change from 6 to 0 therefore has to hide
            // them again.
            control<QComboBox>("resolution")->setCurrentIndex(step ? resolution : 6);
            control<QComboBox>("fps")->setCurrentIndex(step ? fps : 6);
        }
        // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
        // just because its page or the panel is not on screen.
        QCOMPARE(!control<QLineEdit>("resW")->isHidden(), sizeShown);
        QCOMPARE(!control<QLineEdit>("resH")->isHidden(), sizeShown);
        QCOMPARE(!labelWithText(QStringLiteral("×"))->isHidden(), sizeShown);
        QCOMPARE(!control<QLineEdit>("fpsEdit")->isHidden(), rateShown);
        QCOMPARE(!labelWithText(QStringLiteral("fps"))->isHidden(), rateShown);
        QCOMPARE(!control<QCheckBox>("cfr")->isHidden(), cfrShown);
    }

    void hidingKeepsTypedSize()
    {
        control<QComboBox>("resolution")->setCurrentIndex(6);
        control<QLineEdit>("resW")->setText(QStringLiteral("1280"));
        // Going from the custom size (6) to a fixed one (3) hides the field but must not empty it,
        // so settings() still carries 1280.
        control<QComboBox>("resolution")->setCurrentIndex(3);
        QVERIFY(control<QLineEdit>("resW")->isHidden());
        QCOMPARE(panel->settings().resW, QStringLiteral("1280"));
    }

    void crfLabelFollowsSlider()
    {
        QSignalSpy changed(panel.get(), &SettingsPanel::settingsChanged);
        control<QSlider>("crf")->setValue(40);
        QCOMPARE(crfLabel(), QStringLiteral("40  (낮을수록 고화질)"));
        QCOMPARE(panel->settings().crf, 40);
        // One move of the slider is reported once, even though the label changes with it.
        QCOMPARE(changed.size(), 1);
    }

    void applyingDefaultsOrNothingChangesNothing()
    {
        const QVariantMap before = toSnapshot(panel->settings());
        const QString presetShown = panel->userPresetChooser()->currentText();
        QSignalSpy changed(panel.get(), &SettingsPanel::settingsChanged);
        apply({});
        QCOMPARE(toSnapshot(panel->settings()), before);
        apply(before);
        QCOMPARE(toSnapshot(panel->settings()), before);
        // Stored text brings numbers back as doubles; they must land as the same settings.
        apply(snapshotFromJson(snapshotToJson(before)));
        QCOMPARE(toSnapshot(panel->settings()), before);
        // Counted over all three calls above: applying values the panel already holds must stay
        // silent, whether the map is empty, complete or back from JSON.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(summary(), QStringLiteral("하단 중앙 · 세로 여백 36"));
        QCOMPARE(crfLabel(), QStringLiteral("23  (낮을수록 고화질)"));
        QCOMPARE(panel->userPresetChooser()->currentText(), presetShown);
        QVERIFY(control<QComboBox>("fps") && control<QLineEdit>("fpsEdit")->isHidden());
    }

    // What applied settings look like on the controls.
    void appliedValuesShow()
    {
        // 80 lies beyond the slider's range, so the slider stops at its maximum of 51, and the
        // label shows that value instead of the applied one.
        apply({{"crf", 80}});
        QCOMPARE(control<QSlider>("crf")->value(), 51);
        QCOMPARE(crfLabel(), QStringLiteral("51  (낮을수록 고화질)"));

        apply({{"fps", 6}});
        QVERIFY(!control<QLineEdit>("fpsEdit")->isHidden());
        QVERIFY(!labelWithText(QStringLiteral("fps"))->isHidden());
        QVERIFY(!control<QCheckBox>("cfr")->isHidden());

        // False for the checked button alone names no successor, so modeQuality stays on. The
        // group moves only when another button is given true, as in the next call.
        apply({{"modeQuality", false}});
        QVERIFY(control<QRadioButton>("modeQuality")->isChecked());
        apply({{"modeQuality", false}, {"modeBitrate", true}});
        QVERIFY(control<QRadioButton>("modeBitrate")->isChecked());
        QVERIFY(!control<QRadioButton>("modeQuality")->isChecked());

        // The two radio groups of one page stay independent.
        apply({{"exAudioOnly", true}, {"trimSeg", true}});
        QVERIFY(!control<QRadioButton>("exAV")->isChecked());
        QVERIFY(!control<QRadioButton>("trimWhole")->isChecked());
        QVERIFY(control<QRadioButton>("exAudioOnly")->isChecked());
        QVERIFY(control<QRadioButton>("trimSeg")->isChecked());
        // And the panel reads back what its buttons show.
        QCOMPARE(panel->settings().extract, ExtractMode::AudioOnly);
        QCOMPARE(panel->settings().trim, TrimMode::Segment);

        // The container list has no index 9, so nothing is selected and the snapshot reads -1
        // instead of keeping 9. The bitrate arrives as a number and is shown as text.
        apply({{"container", 9}, {"vbitrate", 5000}});
        QCOMPARE(control<QComboBox>("container")->currentIndex(), -1);
        QCOMPARE(toSnapshot(panel->settings())["container"], QVariant(-1));
        QCOMPARE(control<QLineEdit>("vbitrate")->text(), QStringLiteral("5000"));
    }

    // The placement line follows applied settings, whatever keypad place or margin they hold.
    void placementSummary_data()
    {
        QTest::addColumn<QVariant>("alignment");
        QTest::addColumn<QVariant>("margin");
        QTest::addColumn<QString>("text");
        // Places run as on a number pad: 1 to 3 along the bottom, 4 to 6 in the middle, 7 to 9
        // along the top, each from left to right. So 2 reads as bottom centre and 6 as middle
        // right.
        QTest::newRow("2/36") << QVariant(2) << QVariant(36) << "하단 중앙 · 세로 여백 36";
        QTest::newRow("1/0") << QVariant(1) << QVariant(0) << "하단 왼쪽 · 세로 여백 0";
        QTest::newRow("3/10") << QVariant(3) << QVariant(10) << "하단 오른쪽 · 세로 여백 10";
        QTest::newRow("4/5") << QVariant(4) << QVariant(5) << "중앙 왼쪽 · 세로 여백 5";
        QTest::newRow("5/0") << QVariant(5) << QVariant(0) << "중앙 중앙 · 세로 여백 0";
        // Numbers stored as text must give the same line as real numbers.
        QTest::newRow("stored 7/0") << QVariant("7") << QVariant("0") << "상단 왼쪽 · 세로 여백 0";
        QTest::newRow("stored 6/120")
            << QVariant("6") << QVariant("120") << "중앙 오른쪽 · 세로 여백 120";
        QTest::newRow("9/80") << QVariant(9) << QVariant(80) << "상단 오른쪽 · 세로 여백 80";
        // Empty texts count as not set and show the defaults, place 2 and margin 36.
        QTest::newRow("stored empty texts")
            << QVariant("") << QVariant("") << "하단 중앙 · 세로 여백 36";
        // The side margins are named once set (from the dialog's snaps or a stored snapshot).
        QTest::newRow("side margin named")
            << QVariant(7) << QVariant(36) << "상단 왼쪽 · 세로 여백 36 · 왼쪽 여백 40";
        // Only the place falls back to the default; the margin of 4 is kept.
        QTest::newRow("off the keypad shows the default place")
            << QVariant(12) << QVariant(4) << "하단 중앙 · 세로 여백 4";
    }
    void placementSummary()
    {
        QFETCH(QVariant, alignment);
        QFETCH(QVariant, margin);
        QFETCH(QString, text);
        // From another place first, so the line is seen to change.
        apply({{"subAlign", 8}, {"subMarginV", 99}});
        // Created after the first apply(), so the count of 1 below belongs to the second one,
        // which changes several values but signals once.
        QSignalSpy changed(panel.get(), &SettingsPanel::settingsChanged);
        // The expected text decides the input: a row that names a left margin gets 40, the others
        // get 0.
        const int left = text.contains(QStringLiteral("왼쪽 여백")) ? 40 : 0;
        apply({{"subAlign", alignment}, {"subMarginV", margin}, {"subMarginL", left}});
        QCOMPARE(summary(), text);
        QCOMPARE(changed.size(), 1);
    }

    void browseFillsSubtitlePath()
    {
        QTemporaryDir dir;
        const QString srt = dir.filePath(QStringLiteral("자막 파일.srt"));
        QVERIFY(test::writeSrt(srt));
        QPushButton *browse = nullptr;
        for (QPushButton *b : panel->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("찾아보기"))
                browse = b;
        }
        QVERIFY(browse);

        // Filled in by the callback and checked after it, because a failed QCOMPARE inside the
        // lambda would only leave the lambda, not the test.
        QStringList filters;
        QString title;
        // The answer is set up before the click, since a modal dialog opened by the click can hold
        // up the code after it.
        test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // selectFile leaves the name field alone while it has focus; type into it instead.
            auto *name =
                dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            // With no name field to type into, the dialog is closed so the test does not hang; the
            // title stays empty and its check fails.
            if (!name) {
                modal->close();
                return;
            }
            filters = dialog->nameFilters();
            title = dialog->windowTitle();
            name->setText(srt);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        browse->click();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(title, QStringLiteral("자막 파일 선택"));
        QCOMPARE(control<QLineEdit>("subPath")->text(), srt);
        QCOMPARE(panel->settings().subPath, srt);
        // value() gives an empty string for a missing filter, so a short list fails the check
        // instead of reading out of range.
        QVERIFY2(filters.value(0).contains("*.srt *.ass *.ssa *.smi *.vtt *.sub"),
                 qPrintable(filters.join(" | ")));
        QVERIFY(filters.value(1).contains("(*)"));

        // The next look starts in the chosen file's folder; cancelling keeps the path.
        QString startFolder;
        test::answerNextModal([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                startFolder = dialog->directory().absolutePath();
            modal->close();
        });
        browse->click();
        QVERIFY(test::waitForNoModal());
        // Both sides go through absolutePath(), so they are compared in the same form.
        QCOMPARE(startFolder, QDir(dir.path()).absolutePath());
        QCOMPARE(control<QLineEdit>("subPath")->text(), srt);
    }
};

TOVANA_TEST_MAIN(SettingsPanelTest)
#include "tst_settingspanel.moc"
