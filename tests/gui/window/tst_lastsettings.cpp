/*
 * Checks how the main window restores its settings from one stored JSON text, and when closing it
 * asks to replace that text. The pattern is to put a text in the store, open a window, change
 * controls or not, close it, then look at the store and at a second window. A window has to be
 * created after the text is stored, because it is read at startup. Comparisons use whole
 * snapshots, so a setting that goes astray shows up even if no test names it.
 */
#include "core/common/constants.h"
#include "core/settings/snapshot.h"
#include "gui/settings/settingspanel.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

using namespace tovana;

namespace {

// Reads the raw value through a QSettings object of its own, so the result is what was really
// stored and not what a window holds in memory.
QVariant storedText()
{
    return QSettings(settingsOrganisation, settingsApplication).value("lastSettings");
}

void storeText(const QString &text)
{
    QSettings(settingsOrganisation, settingsApplication).setValue("lastSettings", text);
}

void setCombo(MainWindow &w, const char *name, int index)
{
    MainWindowProbe(w)
        .settingsPanel()
        ->findChild<QComboBox *>(QLatin1String(name))
        ->setCurrentIndex(index);
}

int comboIndex(MainWindow &w, const char *name)
{
    return MainWindowProbe(w)
        .settingsPanel()
        ->findChild<QComboBox *>(QLatin1String(name))
        ->currentIndex();
}

// Closes the window; true when it closed and no question came up.
bool closesSilently(MainWindow &w)
{
    bool closed = false;
    // The order matters: the left side runs the lambda that sets closed, and only then is closed
    // read. A close that is refused without a question also gives false.
    return test::runsWithoutModal([&] { closed = w.close(); }) && closed;
}

// Gives the snapshot of a window started with an empty store. It clears the store on the way, so
// it has to be called before storeText, never after.
QVariantMap freshDefaults()
{
    test::clearSettings();
    MainWindow w;
    return w.captureSettings();
}

} // namespace

class LastSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::clearSettings(); }

    void unreadableTextAtStartup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "설정";
        // Valid JSON, but not an object, so there are no named settings to take from it.
        QTest::newRow("array") << "[{\"crf\":30}]";
        QTest::newRow("cut short") << "{\"crf\":30";
    }
    void unreadableTextAtStartup()
    {
        QFETCH(QString, text);
        const QVariantMap defaults = freshDefaults();
        storeText(text);
        {
            MainWindow w;
            QCOMPARE(w.captureSettings(), defaults);
            QVERIFY(closesSilently(w));
        }
        // Closing without a change must not write: the text stays exactly as it was, even though
        // it couldn't be used.
        QCOMPARE(storedText(), QVariant(text));
    }

    void partialTextAtStartup()
    {
        const QVariantMap defaults = freshDefaults();
        // Two known keys and one the snapshot doesn't have. The known ones replace their defaults,
        // the rest keep theirs, and "retired" must not show up in the captured settings.
        storeText(QStringLiteral("{\"crf\":30,\"fps\":6,\"retired\":true}"));
        MainWindow w;
        QVariantMap expected = defaults;
        expected["crf"] = 30;
        expected["fps"] = 6;
        QCOMPARE(w.captureSettings(), expected);
        // The baseline includes the stored values too. If it held the plain defaults, a window
        // just opened would already differ from it.
        QCOMPARE(MainWindowProbe(w).baselineSnapshot(), expected);
        // isHidden is used because the window is never shown: isVisible would be false whatever
        // the fps choice.
        QVERIFY(!MainWindowProbe(w).settingsPanel()->findChild<QLineEdit *>("fpsEdit")->isHidden());
    }

    void unchangedOrChangedBackAsksNothing()
    {
        storeText(QStringLiteral("{\"vcodec\":2}"));
        {
            MainWindow w;
            w.show();
            QVERIFY(closesSilently(w));
        }
        {
            MainWindow w;
            w.show();
            // The index goes from its default 1 to 3 and back to 1. What counts is the difference
            // at closing time, not whether a control was touched.
            setCombo(w, "acodec", 3);
            setCombo(w, "acodec", 1);
            QVERIFY(closesSilently(w));
        }
        // Still the short text with one key: neither close has rewritten it as a full snapshot.
        QCOMPARE(storedText(), QVariant(QStringLiteral("{\"vcodec\":2}")));
    }

    void closeQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("stores");
        // Each row gives the answer, whether the window closes and whether the new settings are
        // stored. Escape has to act as Cancel does and not as No, which would close the window and
        // drop the changes.
        QTest::newRow("yes") << "yes" << true << true;
        QTest::newRow("no") << "no" << true << false;
        QTest::newRow("cancel") << "cancel" << false << false;
        QTest::newRow("escape") << "escape" << false << false;
    }
    void closeQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        QFETCH(bool, stores);
        const QString older = QStringLiteral("{\"vcodec\":2}");
        storeText(older);

        QVariantMap changed;
        {
            MainWindow w;
            w.show();
            // Shows that the stored text was taken over before the test makes its own change on
            // top of it.
            QCOMPARE(comboIndex(w, "vcodec"), 2);
            setCombo(w, "acodec", 3);
            changed = w.captureSettings();

            QString title, text;
            QMessageBox::StandardButtons buttons;
            test::answerNextModal([&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                // Any other dialog is closed so that close() can return; the title then stays
                // empty and the comparison below fails instead of the test hanging.
                if (!box) {
                    modal->close();
                    return;
                }
                title = box->windowTitle();
                text = box->text();
                buttons = box->standardButtons();
                if (answer == "escape")
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    box->button(answer == "yes"  ? QMessageBox::Yes
                                : answer == "no" ? QMessageBox::No
                                                 : QMessageBox::Cancel)
                        ->click();
            });
            // close() returns only after the question is answered, so the values filled in by the
            // lambda are ready for the checks that follow.
            QCOMPARE(w.close(), closes);
            QCOMPARE(title, QStringLiteral("Tovana"));
            QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QCOMPARE(text, QStringLiteral(
                               "설정이 변경되었습니다.\n다음 실행에도 이 설정으로 시작할까요?"));
            // Yes stores the full snapshot in place of the one-key text; each other answer leaves
            // the older text untouched.
            QCOMPARE(storedText(), QVariant(stores ? snapshotToJson(changed) : older));
            if (!closes) {
                // The window stays as it was, and the next attempt asks again.
                QVERIFY(w.isVisible());
                QCOMPARE(w.captureSettings(), changed);
                // No lets the window close without storing, so the checks on the next window still
                // find the older text.
                test::answerNextMessageBox(QMessageBox::No);
                QVERIFY(w.close());
            }
        }

        MainWindow again;
        // vcodec is 2 either way, from the older text or from the snapshot that replaced it.
        // acodec tells the cases apart: 3 if the change was stored, its default 1 if not.
        QCOMPARE(comboIndex(again, "vcodec"), 2);
        QCOMPARE(comboIndex(again, "acodec"), stores ? 3 : 1);
        if (stores) {
            QCOMPARE(again.captureSettings(), changed);
            QVERIFY(closesSilently(again));
        }
    }

    void roundTripThroughStore()
    {
        // The file name has to carry this test's name, which shows that the store in use is the
        // test's own and not the user's settings.
        QVERIFY(QSettings(settingsOrganisation, settingsApplication)
                    .fileName()
                    .contains(QStringLiteral("test_gui_window_lastsettings")));
        QVariantMap chosen;
        {
            MainWindow w;
            // Mixes numbers, booleans and texts, with spaces at the ends, a quote, brackets, a
            // comma and Korean letters, which a careless way of storing could alter or split.
            w.applySettings({{"vcodec", 2},
                             {"resolution", 6},
                             {"resW", "1280"},
                             {"crf", 40},
                             {"trimSeg", true},
                             {"trimStart", " 00:00:05 "},
                             {"subPath", QStringLiteral("/자막/it's [1], 끝.srt")},
                             {"subBurn", false},
                             {"exAudioOnly", true},
                             {"subAlign", "9"},
                             {"fltRotate", true}});
            // The reference is what the window reports after applying the values, so the
            // comparison holds even where the window adjusts a value on entry.
            chosen = w.captureSettings();
            test::answerNextMessageBox(QMessageBox::Yes);
            QVERIFY(w.close());
        }
        const QVariant raw = storedText();
        // Has to come back as a single string: the comma in the path must not turn it into a list.
        QCOMPARE(raw.typeId(), QMetaType::QString);
        QCOMPARE(raw.toString(), snapshotToJson(chosen));

        MainWindow restored;
        QCOMPARE(restored.captureSettings(), chosen);
        QCOMPARE(MainWindowProbe(restored).baselineSnapshot(), chosen);
        // A label computed from the settings, so it shows that restoring also refreshes dependent
        // texts: subAlign "9" reads as top right.
        QCOMPARE(MainWindowProbe(restored)
                     .settingsPanel()
                     ->findChild<QLabel *>("placementSummary")
                     ->text(),
                 QStringLiteral("상단 오른쪽 · 세로 여백 36"));
    }
};

TOVANA_TEST_MAIN(LastSettingsTest)
#include "tst_lastsettings.moc"
