/*
 * Works the preferences dialog as a user would and checks both what gets stored and what open and
 * later windows do with it. withPreferences opens the dialog by its shortcut and runs a callback
 * while it is up; the callback changes widgets found by object name and ends by pressing a button.
 * After that the stored values are read back through the free functions of the settings store. The
 * look belongs to the whole application, so it has to be put back after each test.
 */
#include "core/settings/settingsstore.h"
#include "gui/appearance/theme.h"
#include "gui/settings/settingspanel.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Opens "환경설정" with Ctrl+, and lets `use` work the dialog while it is shown.
bool withPreferences(MainWindow &w, const std::function<void(QDialog *)> &use)
{
    // Becomes true only for a QDialog with the expected title. Any other modal is closed and `use`
    // is not run, so the caller gets false.
    bool seen = false;
    test::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        seen = dialog && dialog->windowTitle() == QStringLiteral("환경설정");
        if (seen)
            use(dialog);
        else
            modal->close();
    });
    // Sent only after the answer is in place, because the dialog may block inside this call.
    QTest::keyClick(&w, Qt::Key_Comma, Qt::ControlModifier);
    // The wait comes first, so `seen` is read only after the dialog has had its chance to open and
    // close.
    return test::waitForNoModal() && seen;
}

// Type and object name must both match, otherwise findChild returns null.
template <typename T> T *field(QDialog *d, const char *name)
{
    return d->findChild<T *>(QLatin1String(name));
}

// The button is chosen by its standard role, so the wording on it does not matter.
void press(QDialog *d, QDialogButtonBox::StandardButton which)
{
    d->findChild<QDialogButtonBox *>()->button(which)->click();
}

} // namespace

class PreferencesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init() { test::clearSettings(); }
    // Qt Test runs cleanup even after a failed test. Clearing the store alone would leave the dark
    // look on the application object, so the setting and the applied theme are both reset.
    void cleanup()
    {
        setThemeSetting(QStringLiteral("auto"));
        applyTheme(*qApp);
    }

    // A store from before these preferences holds their defaults.
    void defaultsOfAnOldStore()
    {
        QVERIFY(notifyAtBatchEnd());
        QVERIFY(askToKeepSettings());
        QVERIFY(!fullDecodeCheck());
        QCOMPARE(defaultOutputFolder(), QString());
        QCOMPARE(defaultConcurrency(), 0);
        QCOMPARE(themeSetting(), QStringLiteral("auto"));
    }

    // Every preference is stored by 확인 and used: the look at once, the folder and the number
    // of files by the next window, the close question by closing.
    void storedAndUsed()
    {
        const QString folder = dir.filePath("출력");
        {
            MainWindow w;
            MainWindowProbe p(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QVERIFY(withPreferences(w, [&](QDialog *d) {
                auto *look = field<QComboBox>(d, "look");
                QCOMPARE(look->currentText(), QStringLiteral("시스템"));
                // The entry is picked by its text, so the order of the list is free. A text that
                // is not there gives -1, and the check below then fails.
                look->setCurrentIndex(look->findText(QStringLiteral("어둡게")));
                QVERIFY(darkLookApplied()); // at once, before 확인
                field<QLineEdit>(d, "defaultOutputFolder")->setText(folder);
                auto *files = field<QComboBox>(d, "defaultConcurrency");
                files->setCurrentIndex(files->findText(QStringLiteral("3개 동시")));
                field<QCheckBox>(d, "notifyAtEnd")->setChecked(false);
                field<QCheckBox>(d, "askKeepSettings")->setChecked(false);
                field<QCheckBox>(d, "verifyFull")->setChecked(true);
                press(d, QDialogButtonBox::Ok);
            }));
            QCOMPARE(themeSetting(), QStringLiteral("dark"));
            QCOMPARE(defaultOutputFolder(), folder);
            QCOMPARE(Concurrency(defaultConcurrency()), Concurrency::Three);
            QVERIFY(!notifyAtBatchEnd());
            QVERIFY(!askToKeepSettings());
            QVERIFY(fullDecodeCheck());
            // The window that was already open takes over the new folder as well.
            QCOMPARE(p.outputDirEdit()->text(), folder);

            // 취소 takes the look back and stores nothing.
            w.activateWindow();
            // Ctrl+, is a window shortcut and works only in the active window, which the closed
            // dialog may not have given back yet.
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QVERIFY(withPreferences(w, [&](QDialog *d) {
                auto *look = field<QComboBox>(d, "look");
                QCOMPARE(look->currentText(), QStringLiteral("어둡게"));
                look->setCurrentIndex(look->findText(QStringLiteral("밝게")));
                QVERIFY(!darkLookApplied());
                field<QCheckBox>(d, "notifyAtEnd")->setChecked(true);
                press(d, QDialogButtonBox::Cancel);
            }));
            // The dialog had already switched to the light look, so cancelling has to apply the
            // stored dark one again and not merely skip the saving.
            QVERIFY(darkLookApplied());
            QCOMPARE(themeSetting(), QStringLiteral("dark"));
            QVERIFY(!notifyAtBatchEnd());
        }

        MainWindow w;
        MainWindowProbe p(w);
        QCOMPARE(p.outputDirEdit()->text(), folder);
        QCOMPARE(p.settingsPanel()->settings().concurrent, Concurrency::Three);
        // Not asked: changed settings are kept on closing.
        p.settingsPanel()->findChild<QSlider *>("crf")->setValue(31);
        // The crf value was changed just before, so there is something to ask about, and closing
        // in silence shows that the stored choice is obeyed. close() returns true only if the
        // window accepted it.
        QVERIFY(test::runsWithoutModal([&] { QVERIFY(w.close()); }));
        QVERIFY(storedLastSettings().contains(QStringLiteral("\"crf\":31")));
    }
};

TOVANA_TEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
