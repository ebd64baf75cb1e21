/*
 * Drives the user preset controls of the settings panel inside a real MainWindow and compares what
 * three places show after an action: the combo box, the userPresets group in QSettings and the
 * message boxes that came up. Presets are planted straight in QSettings, mostly before the window
 * is built, so that its list is filled from them. A test that expects a dialog arms the answer
 * first, clicks next, and waits for the modal to go before it checks anything. The structs and
 * lists that an answer fills belong to the test and must outlive that wait.
 */
#include "core/common/constants.h"
#include "core/settings/snapshot.h"
#include "gui/settings/settingspanel.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>

using namespace tovana;

namespace {

// The one item the combo shows while nothing is stored. It counts as an ordinary item for items(),
// so an empty store reads back as a list of one, not of none.
const QString placeholder = QStringLiteral("(저장된 프리셋 없음)");

// Writes past the window: a panel that is already open lists the new preset only after
// refreshUserPresets(). The text is not checked, so a test can plant JSON of the wrong shape.
void storePreset(const QString &name, const QString &text)
{
    QSettings s(settingsOrganisation, settingsApplication);
    s.beginGroup(QStringLiteral("userPresets"));
    s.setValue(name, text);
}

// A missing name gives an invalid QVariant, which differs from any text, so a comparison cannot
// pass by accident on an empty string.
QVariant storedPreset(const QString &name)
{
    QSettings s(settingsOrganisation, settingsApplication);
    s.beginGroup(QStringLiteral("userPresets"));
    return s.value(name);
}

QStringList storedKeys() // every key under the group, nested ones included
{
    QSettings s(settingsOrganisation, settingsApplication);
    s.beginGroup(QStringLiteral("userPresets"));
    // QSettings reads '/' in a key as a group separator. childKeys() would miss a preset stored as
    // "영상/고화질", and the tests that expect an empty store would then pass wrongly.
    return s.allKeys();
}

QComboBox *presetCombo(MainWindow &w)
{
    return MainWindowProbe(w).settingsPanel()->userPresetChooser();
}

QStringList items(MainWindow &w)
{
    QStringList names;
    for (int i = 0; i < presetCombo(w)->count(); ++i)
        names << presetCombo(w)->itemText(i);
    return names;
}

// Clicks the first button whose text matches exactly, trailing dots included. QFAIL marks the test
// as failed but returns only from this helper, so the rest of the calling test still runs.
void click(MainWindow &w, const QString &text)
{
    for (QPushButton *b : MainWindowProbe(w).settingsPanel()->findChildren<QPushButton *>()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    QFAIL(qPrintable("no button " + text));
}

// What answerNameDialog() found in the dialog before typing; `seen` stays false when no name
// dialog came up.
struct NameDialog {
    bool seen = false;
    QString title, label, initial;
};

// Answers the message boxes that come up one after the other, recording each in `seen`.
void answerBoxes(QList<QMessageBox::StandardButton> buttons, QList<test::SeenBox> *seen)
{
    // Ends the recursion. It also keeps a null `seen` from being used, which is why
    // answerNameDialog() can leave `boxes` out when `then` is empty.
    if (buttons.isEmpty())
        return;
    test::answerNextModal([buttons, seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Some other modal came up: close it so that the test does not hang, record nothing and
        // arm no further answer.
        if (!box) {
            modal->close();
            return;
        }
        seen->append({box->windowTitle(), box->text(), true});
        // The next answer is armed before the click, because the click closes this box and the
        // code behind it may open the next one at once. With {Yes, Ok} the first box gets Yes
        // while {Ok} already waits for the second.
        answerBoxes(buttons.mid(1), seen);
        if (QAbstractButton *b = box->button(buttons.first()))
            b->click();
        else
            box->reject();
    });
}

// Answers the name dialog by typing `name` (through the input method, as Korean is typed), then
// the boxes that follow with `then`.
void answerNameDialog(const QString &name, bool accept, NameDialog *dialogSeen,
                      QList<QMessageBox::StandardButton> then = {},
                      QList<test::SeenBox> *boxes = nullptr)
{
    // Captures by value, since the handler runs after this function has returned. Only the two
    // result pointers lead back into the test.
    test::answerNextModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        auto *edit = dialog ? dialog->findChild<QLineEdit *>() : nullptr;
        if (!edit) {
            modal->close();
            return;
        }
        // Read before the typing below, so that `initial` holds the text the dialog opened with.
        dialogSeen->seen = true;
        dialogSeen->title = dialog->windowTitle();
        dialogSeen->label = dialog->labelText();
        dialogSeen->initial = dialog->textValue();
        QInputMethodEvent typing;
        typing.setCommitString(name);
        QCoreApplication::sendEvent(edit, &typing);
        // Must come before accept(): closing the dialog lets the save go on to its first message
        // box.
        answerBoxes(then, boxes);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

class UserPresetsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row, so each row of
    // refusedNames() starts from an empty store too.
    void init() { test::clearSettings(); }

    // On an empty store the two buttons differ: loading explains itself in a box, deleting stays
    // silent. Neither may take the placeholder for a preset.
    void placeholderWhenEmpty()
    {
        MainWindow w;
        QCOMPARE(items(w), QStringList{placeholder});
        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        click(w, QStringLiteral("불러오기"));
        QVERIFY(test::waitForNoModal());
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Tovana"));
        QCOMPARE(box.text, QStringLiteral("불러올 프리셋이 없습니다."));
        QVERIFY(test::runsWithoutModal([&] { click(w, QStringLiteral("삭제")); }));
        QCOMPARE(items(w), QStringList{placeholder});
        QVERIFY(storedKeys().isEmpty());
    }

    void listOrderAndKeptChoice()
    {
        for (const char *name : {"b", "A", "c"})
            storePreset(QString::fromLatin1(name), QStringLiteral("{}"));
        MainWindow w;
        QCOMPARE(items(w), (QStringList{"A", "b", "c"}));
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("A"));
        // Moves off the first item, so that a refresh which fell back to the default choice would
        // show up as "A".
        presetCombo(w)->setCurrentIndex(2);
        // "D" tells the sort orders apart. By character code it would land between "A" and "b";
        // only an order that ignores case puts it last.
        storePreset(QStringLiteral("D"), QStringLiteral("{}"));
        MainWindowProbe(w).settingsPanel()->refreshUserPresets();
        QCOMPARE(items(w), (QStringList{"A", "b", "c", "D"}));
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("c"));
    }

    void saveTrimsStoresAndSelects()
    {
        // With "가" already there, the saved preset is not the first item, so its selection cannot
        // be just the default one.
        storePreset(QStringLiteral("가"), QStringLiteral("{}"));
        MainWindow w;
        MainWindowProbe(w).settingsPanel()->findChild<QSlider *>("crf")->setValue(30);
        NameDialog dialog;
        QList<test::SeenBox> boxes;
        // Only the outer blanks may go: "  내 설정  " is stored as "내 설정", with the inner blank kept.
        answerNameDialog(QStringLiteral("  내 설정  "), true, &dialog, {QMessageBox::Ok}, &boxes);
        click(w, QStringLiteral("저장..."));
        QVERIFY(test::waitForNoModal());
        QVERIFY(dialog.seen);
        QCOMPARE(dialog.title, QStringLiteral("프리셋 저장"));
        QCOMPARE(dialog.label, QStringLiteral("프리셋 이름:"));
        QCOMPARE(dialog.initial, QString());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Tovana"));
        QCOMPARE(boxes[0].text, QStringLiteral("프리셋 '내 설정'을(를) 저장했습니다."));
        QCOMPARE(storedKeys(), (QStringList{"가", "내 설정"}));
        // The capture is taken after the save, so this also fails if the save altered the settings
        // once it had written them.
        QCOMPARE(storedPreset(QStringLiteral("내 설정")),
                 QVariant(snapshotToJson(w.captureSettings())));
        QCOMPARE(items(w), (QStringList{"가", "내 설정"}));
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("내 설정"));
    }

    // A loaded or saved user preset is marked once a value differs from it; saving clears the
    // mark, and the stored preset keeps its name.
    void editsAreMarked()
    {
        storePreset(QStringLiteral("가"), QStringLiteral(R"({"crf":30})"));
        MainWindow w;
        auto *crf = MainWindowProbe(w).settingsPanel()->findChild<QSlider *>("crf");
        click(w, QStringLiteral("불러오기"));
        QCOMPARE(crf->value(), 30);
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("가"));
        crf->setValue(31);
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("가 (수정됨)"));
        // Going back to 30 removes the mark, so it comes from comparing values with the loaded
        // preset, not from remembering that something was touched.
        crf->setValue(30);
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("가"));
        // Leaves "가" marked on purpose: saving under another name has to clear that mark as well
        // as select "나".
        crf->setValue(32);

        NameDialog dialog;
        QList<test::SeenBox> boxes;
        answerNameDialog(QStringLiteral("나"), true, &dialog, {QMessageBox::Ok}, &boxes);
        click(w, QStringLiteral("저장..."));
        QVERIFY(test::waitForNoModal());
        QCOMPARE(items(w), (QStringList{"가", "나"}));
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("나"));
        // The values to compare with are now the saved ones, crf 32, so 33 marks "나" and leaves
        // "가" alone.
        crf->setValue(33);
        QCOMPARE(items(w), (QStringList{"가", "나 (수정됨)"}));

        // A marked item still loads and deletes by its own name.
        QList<test::SeenBox> asked;
        // The suffix is display text only. Were it taken as part of the name, the question would
        // show it and the key "나" would stay in the store.
        answerBoxes({QMessageBox::Yes}, &asked);
        click(w, QStringLiteral("삭제"));
        QVERIFY(test::waitForNoModal());
        // value(0) gives a default SeenBox if no box came, so the test fails on the text instead
        // of reading past the end.
        QCOMPARE(asked.value(0).text, QStringLiteral("프리셋 '나'을(를) 삭제할까요?"));
        QCOMPARE(storedKeys(), QStringList{"가"});
        QCOMPARE(items(w), QStringList{"가"});
    }

    void blankOrCancelledStoresNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accept");
        // The first row is accepted but trims to nothing; the second has a usable name and is
        // cancelled. Both must end without a message.
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("cancelled") << "이름" << false;
    }
    void blankOrCancelledStoresNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, accept);
        MainWindow w;
        NameDialog dialog;
        answerNameDialog(name, accept, &dialog);
        click(w, QStringLiteral("저장..."));
        QVERIFY(test::waitForNoModal());
        QVERIFY(dialog.seen);
        QVERIFY(test::runsWithoutModal([] {})); // no box followed
        QVERIFY(storedKeys().isEmpty());
        QCOMPARE(items(w), QStringList{placeholder});
    }

    void overwriteNeedsYes()
    {
        // A capture holds more keys than crf, so this short text cannot be mistaken for a fresh
        // save.
        storePreset(QStringLiteral("A"), QStringLiteral("{\"crf\":10}"));
        MainWindow w;
        NameDialog dialog;
        QList<test::SeenBox> boxes;
        answerNameDialog(QStringLiteral("A"), true, &dialog, {QMessageBox::No}, &boxes);
        click(w, QStringLiteral("저장..."));
        QVERIFY(test::waitForNoModal());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Tovana"));
        QCOMPARE(boxes[0].text, QStringLiteral("같은 이름이 있습니다. 덮어쓸까요?"));
        QVERIFY(test::runsWithoutModal([] {})); // no confirmation after No
        QCOMPARE(storedPreset(QStringLiteral("A")), QVariant(QStringLiteral("{\"crf\":10}")));

        // Yes overwrites and confirms.
        boxes.clear();
        // answerBoxes() appends, hence the cleared list: with the earlier question still in it
        // there would be three entries, and boxes[1] would be the second question instead of the
        // confirmation.
        answerNameDialog(QStringLiteral("A"), true, &dialog, {QMessageBox::Yes, QMessageBox::Ok},
                         &boxes);
        click(w, QStringLiteral("저장..."));
        QVERIFY(test::waitForNoModal());
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QStringLiteral("프리셋 'A'을(를) 저장했습니다."));
        QCOMPARE(storedPreset(QStringLiteral("A")), QVariant(snapshotToJson(w.captureSettings())));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "영상/고화질";
        QTest::newRow("backslash") << "a\\b";
        // Trims to "/", which is not empty, so it has to be refused with a message and not dropped
        // silently like a blank name.
        QTest::newRow("only a slash") << " / ";
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        MainWindow w;
        NameDialog dialog;
        QList<test::SeenBox> boxes;
        answerNameDialog(name, true, &dialog, {QMessageBox::Ok}, &boxes);
        click(w, QStringLiteral("저장..."));
        QVERIFY(test::waitForNoModal());
        // Exactly one box: the refusal ends the save and no confirmation follows.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Tovana"));
        // The message names both characters whichever of them was typed; the escaped pair is a
        // single backslash on screen.
        QVERIFY2(boxes[0].text.contains(QStringLiteral("'/' 또는 '\\'")),
                 qPrintable(boxes[0].text));
        QVERIFY(storedKeys().isEmpty());
        QCOMPARE(items(w), QStringList{placeholder});
    }

    void loadAppliesAndClosingAsks()
    {
        // Mixes numbers and texts as values and adds a key, "retired", that the settings do not
        // know. Every setting left out of the preset keeps its current value.
        storePreset(QStringLiteral("P"),
                    QStringLiteral("{\"crf\":40,\"vcodec\":3,\"subAlign\":\"7\",\"subMarginV\":"
                                   "\"0\",\"retired\":1}"));
        MainWindow w;
        w.show();
        const QVariantMap baseline = MainWindowProbe(w).baselineSnapshot();
        QVERIFY(test::runsWithoutModal([&] { click(w, QStringLiteral("불러오기")); }));
        // Built from the baseline, so the comparison also proves that no fifth value changed and
        // that "retired" did not find its way into the capture.
        QVariantMap expected = baseline;
        expected["crf"] = 40;
        expected["vcodec"] = 3;
        expected["subAlign"] = QStringLiteral("7");
        expected["subMarginV"] = QStringLiteral("0");
        QCOMPARE(w.captureSettings(), expected);
        QCOMPARE(
            MainWindowProbe(w).settingsPanel()->findChild<QLabel *>("placementSummary")->text(),
            QStringLiteral("상단 왼쪽 · 세로 여백 0"));
        // Loading does not move the baseline. The loaded values therefore count as unsaved
        // changes, and closing the window asks about them.
        QCOMPARE(MainWindowProbe(w).baselineSnapshot(), baseline);

        test::SeenBox question;
        // No means close without saving: close() still succeeds, and lastSettings is never
        // written.
        test::answerNextMessageBox(QMessageBox::No, &question);
        QVERIFY(w.close());
        QVERIFY(question.seen);
        QVERIFY(!QSettings(settingsOrganisation, settingsApplication).contains("lastSettings"));
    }

    void brokenPresetChangesNothing()
    {
        // Valid JSON, but an array where an object is needed, so a check for parse errors alone
        // would not catch it.
        storePreset(QStringLiteral("X"), QStringLiteral("[\"crf\",40]"));
        MainWindow w;
        const QVariantMap before = w.captureSettings();
        QVERIFY(test::runsWithoutModal([&] { click(w, QStringLiteral("불러오기")); }));
        QCOMPARE(w.captureSettings(), before);
    }

    void deleteAsksThenRemoves()
    {
        for (const char *name : {"A", "b", "c"})
            storePreset(QString::fromLatin1(name), QStringLiteral("{}"));
        MainWindow w;
        // Picks the middle preset, "b", so that deleting the first or last item by mistake would
        // be noticed.
        presetCombo(w)->setCurrentIndex(1);

        test::SeenBox question;
        test::answerNextMessageBox(QMessageBox::No, &question);
        click(w, QStringLiteral("삭제"));
        QVERIFY(test::waitForNoModal());
        QCOMPARE(question.title, QStringLiteral("Tovana"));
        QCOMPARE(question.text, QStringLiteral("프리셋 'b'을(를) 삭제할까요?"));
        QCOMPARE(storedKeys(), (QStringList{"A", "b", "c"}));
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("b"));

        test::answerNextMessageBox(QMessageBox::Yes);
        click(w, QStringLiteral("삭제"));
        QVERIFY(test::waitForNoModal());
        QCOMPARE(storedKeys(), (QStringList{"A", "c"}));
        QCOMPARE(items(w), (QStringList{"A", "c"}));
        // The choice goes back to the first item, not to the neighbour: "c" has moved up to index
        // 1, where "b" was.
        QCOMPARE(presetCombo(w)->currentText(), QStringLiteral("A"));

        // Each round arms its own answer, as one call serves one box. "A" goes first, then "c",
        // and losing the last preset brings the placeholder back.
        for (int i = 0; i < 2; ++i) {
            test::answerNextMessageBox(QMessageBox::Yes);
            click(w, QStringLiteral("삭제"));
            QVERIFY(test::waitForNoModal());
        }
        QVERIFY(storedKeys().isEmpty());
        QCOMPARE(items(w), QStringList{placeholder});
    }
};

// The Q_OBJECT class sits in a .cpp file, so its moc output has to be included below it; without
// that the meta-object is missing at link time.
TOVANA_TEST_MAIN(UserPresetsTest)
#include "tst_userpresets.moc"
