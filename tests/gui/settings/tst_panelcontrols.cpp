/*
 * Works the settings panel through its own widgets, found by object name, and checks two things
 * against each other: the value settings() returns and how the controls stand (enabled, hidden,
 * text, tool tip). Changes come in either as a user makes them, by picking and ticking, or through
 * apply() with stored keys, and both ways must end in a combination the panel accepts. The tests
 * share the panel member, which is made before each one and dropped after it. The last test leaves
 * that panel aside and opens a whole window, feeding it clips made with ffmpeg.
 */
#include "core/queue/queue.h"
#include "core/settings/snapshot.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/settings/settingspanel.h"
#include "support/core/parallelrun.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"
#include "support/gui/panelfixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <memory>

using namespace tovana;

// What the panel shows for the settings: the fonts that are installed, a colour chooser, every
// refused choice disabled with its reason, and controls that play no part disabled too.
class PanelControlsTest : public QObject, test::PanelFixture {
    Q_OBJECT

    QComboBox *box(const char *name) { return control<QComboBox>(name); }
    // Whether item `row` of a choice list can be picked, and the reason it cannot.
    std::pair<bool, QString> item(const char *name, int row)
    {
        // Refusals sit on single items of the list's model, not on the box. This needs a box that
        // kept the QStandardItemModel a QComboBox starts with, and a row that exists.
        auto *model = qobject_cast<QStandardItemModel *>(box(name)->model());
        QStandardItem *i = model->item(row);
        return {i->isEnabled(), i->toolTip()};
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test function, so a control pointer
    // fetched in one test must not be kept for another.
    void init() { makePanel(); }
    void cleanup() { dropPanel(); }

    // The installed fonts that cover Korean, the platform's Korean font first and chosen; the
    // one picked is kept by name, and a stored item of the old list shows as that name.
    void fonts()
    {
        QComboBox *fonts = box("subFont");
        QCOMPARE(fonts->currentText(), QString::fromUtf8(defaultSubtitleFont));
        QCOMPARE(fonts->itemText(0), QString::fromUtf8(defaultSubtitleFont));
        const QStringList korean = QFontDatabase::families(QFontDatabase::Korean);
        QVERIFY(fonts->count() > 1);
        // Row 0 is the default font, already checked by name, so the search in the Korean families
        // starts at 1. The count above makes sure the loop has something to check.
        for (int i = 1; i < fonts->count(); ++i)
            QVERIFY2(korean.contains(fonts->itemText(i)), qPrintable(fonts->itemText(i)));
        // The default font is shown by name but held as an empty family, so an untouched panel
        // stores no font name.
        QCOMPARE(panel->settings().subFontFamily, QString());

        // findText() gives -1 for a font that is not installed. Asking for more than 0 also rules
        // out the row already current, where setCurrentIndex() would change nothing and the spy
        // would stay empty.
        const int serif = fonts->findText(QStringLiteral("Noto Serif CJK KR"));
        QVERIFY(serif > 0);
        QSignalSpy changed(panel.get(), &SettingsPanel::settingsChanged);
        fonts->setCurrentIndex(serif);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(panel->settings().subFontFamily, QStringLiteral("Noto Serif CJK KR"));
        QCOMPARE(subtitleFontName(panel->settings()), QStringLiteral("Noto Serif CJK KR"));

        apply({{"subFont", 1}, {"subFontFamily", ""}});
        QCOMPARE(fonts->currentText(), QStringLiteral("나눔고딕"));
        // Showing the old item by name does not rewrite it: the value keeps the item and the empty
        // family as they were loaded.
        QCOMPARE(panel->settings().subFont, SubtitleFont::NanumGothic);
        QCOMPARE(panel->settings().subFontFamily, QString());
    }

    // The button shows a name for a colour that has one and the code for others: #FFFF00 reads
    // 노란색, #336699 reads as itself.
    void colourChooser()
    {
        auto *button = control<QPushButton>("subColor");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("흰색"));
        QSignalSpy changed(panel.get(), &SettingsPanel::settingsChanged);
        QString title;
        // The answer has to be in place before the click, because the chooser then waits for
        // someone to close it.
        test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            // Some other dialog is closed rather than left open; the title then stays empty and
            // the comparison below fails.
            if (!dialog) {
                modal->close();
                return;
            }
            title = dialog->windowTitle();
            dialog->setCurrentColor(QColor(255, 255, 0));
            dialog->accept();
        });
        button->click();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(title, QStringLiteral("자막 색 선택"));
        QCOMPARE(panel->settings().subColor, QStringLiteral("#FFFF00"));
        QCOMPARE(button->text(), QStringLiteral("노란색"));
        // The same colour is written in two ways: upper case in the settings, lower case in the
        // style sheet.
        QVERIFY(button->styleSheet().contains(QStringLiteral("background:#ffff00")));
        // Setting the colour in the dialog and accepting it count as one change together, not two.
        QCOMPARE(changed.size(), 1);

        // Cancelling keeps the colour.
        test::answerNextModal([](QWidget *modal) { modal->close(); });
        button->click();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(panel->settings().subColor, QStringLiteral("#FFFF00"));
        apply({{"subColor", "#336699"}});
        QCOMPARE(button->text(), QStringLiteral("#336699"));
    }

    // A container refuses codecs: they cannot be picked, the tool tip says why, and choosing
    // the container moves off them; the note says what the command line decides itself.
    void refusedChoices()
    {
        // Rows of these lists follow the values of their enums, so a cast enum serves as the index
        // here and in the tests below.
        box("container")->setCurrentIndex(int(Container::WebM));
        QCOMPARE(panel->settings().vcodec, VideoCodec::Vp9);
        QCOMPARE(panel->settings().acodec, AudioCodec::Auto);
        for (int codec : {0, 1}) {
            const auto [enabled, why] = item("vcodec", codec);
            QVERIFY(!enabled);
            QVERIFY2(why.startsWith(QStringLiteral("WebM에는")), qPrintable(why));
        }
        QVERIFY(item("vcodec", 2).first && item("vcodec", 4).first);
        QVERIFY(!item("acodec", int(AudioCodec::Aac)).first);
        auto *note = control<QLabel>("containerNote");
        QCOMPARE(note->text(), QStringLiteral("오디오 '자동'은 Opus로 인코딩합니다."));
        QVERIFY(!note->isHidden());

        // Back in MP4 everything is offered again, and the note goes.
        box("container")->setCurrentIndex(int(Container::Mp4));
        QVERIFY(item("vcodec", 0).first);
        // The note was about what "자동" turns into. With a codec picked by name there is nothing
        // left to explain.
        box("acodec")->setCurrentIndex(int(AudioCodec::Aac));
        QVERIFY(note->isHidden());

        // A stored refused combination is shown fitted.
        apply({{"container", 3}, {"vcodec", 3}, {"acodec", 2}});
        // The value itself is fitted, not only what the boxes show.
        QCOMPARE(panel->settings().vcodec, VideoCodec::H264);
        QCOMPARE(panel->settings().acodec, AudioCodec::Auto);

        // A GIF takes no codec and no sound.
        box("container")->setCurrentIndex(int(Container::Gif));
        for (const char *name : {"vcodec", "encoder", "acodec", "abitrate"}) {
            QVERIFY2(!box(name)->isEnabled(), name);
            QVERIFY2(box(name)->toolTip().startsWith(QStringLiteral("GIF")), name);
        }
        QVERIFY(!control<QSlider>("crf")->isEnabled());
    }

    // Copying the picture leaves the picture's controls without effect: they are disabled and
    // say so, and get their own tool tips back after.
    void copyDisablesThePictureControls()
    {
        // Read before copying is chosen, since disabling replaces the tool tip with the reason;
        // the end of the test compares against this text.
        const QString threadsTip = box("threads")->toolTip();
        box("vcodec")->setCurrentIndex(int(VideoCodec::Copy));
        for (const char *name : {"resolution", "fps", "threads", "keyint", "resizeFilter"}) {
            QWidget *w = panel->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(!w->isEnabled(), name);
            QVERIFY2(w->toolTip().startsWith(QStringLiteral("영상을 복사할 때는")), name);
        }
        for (const char *name :
             {"fltCrop", "fltResize", "fltRotate", "fltDeinterlace", "fltColor", "subBurn"})
            QVERIFY2(!control<QCheckBox>(name)->isEnabled(), name);
        QVERIFY(!control<QPushButton>("subColor")->isEnabled());
        // Only the picture is copied, so the sound can still be encoded.
        QVERIFY(box("acodec")->isEnabled());
        QVERIFY(!control<QLabel>("containerNote")->isHidden());

        box("vcodec")->setCurrentIndex(int(VideoCodec::H264));
        QVERIFY(box("threads")->isEnabled());
        QCOMPARE(box("threads")->toolTip(), threadsTip);
        QVERIFY(control<QCheckBox>("fltCrop")->isEnabled());
    }

    // The audio codec decides which sample rates and rate modes can be picked, and a choice the
    // new codec refuses moves to one it takes. Copying the sound disables the bitrate and the mode
    // altogether.
    void audioLimits()
    {
        box("acodec")->setCurrentIndex(int(AudioCodec::Opus));
        QCOMPARE(panel->settings().arateMode, AudioRateMode::Abr);
        QVERIFY(!item("asamplerate", int(SampleRate::Hz44100)).first);
        QVERIFY(item("asamplerate", int(SampleRate::Hz16000)).first);
        // 16000 Hz is picked because Opus takes it and AC3 does not, so the next change of codec
        // has to move it, here to 48000 Hz.
        box("asamplerate")->setCurrentIndex(int(SampleRate::Hz16000));
        // AC3 takes 32 kHz and up: the rate moves.
        box("acodec")->setCurrentIndex(int(AudioCodec::Ac3));
        QCOMPARE(panel->settings().asamplerate, SampleRate::Hz48000);
        QCOMPARE(panel->settings().arateMode, AudioRateMode::Cbr);
        QVERIFY(!item("arateMode", int(AudioRateMode::Vbr)).first);
        box("acodec")->setCurrentIndex(int(AudioCodec::Copy));
        QVERIFY(!box("abitrate")->isEnabled());
        QVERIFY(!box("arateMode")->isEnabled());
    }

    // The box needs both tone mapping and a device, and its tool tip names what is lacking. Tone
    // mapping is ticked first so that the device is the only thing left to wait for.
    void openClNeedsADevice()
    {
        auto *tonemap = control<QCheckBox>("tonemap");
        auto *opencl = control<QCheckBox>("opencl");
        tonemap->setChecked(true);
        QVERIFY(!opencl->isEnabled());
        QCOMPARE(opencl->toolTip(), QStringLiteral("OpenCL 장치를 확인하는 중입니다."));
        panel->setOpenClAvailable(false, QStringLiteral("장치 없음"));
        QCOMPARE(opencl->toolTip(), QStringLiteral("장치 없음"));
        panel->setOpenClAvailable(true, {});
        QVERIFY(opencl->isEnabled());
        tonemap->setChecked(false);
        QVERIFY(!opencl->isEnabled());
        QVERIFY(opencl->toolTip().startsWith(QStringLiteral("HDR→SDR 톤매핑을 켜면")));
    }

    // "리사이즈" and "해상도" are one setting.
    void resizeIsTheResolution()
    {
        auto *resize = control<QCheckBox>("fltResize");
        QVERIFY(!resize->isChecked());
        resize->setChecked(true);
        // Ticking the box with no earlier size picks 720p. Once 1080p has been chosen, unticking
        // and ticking again brings back 1080p instead.
        QCOMPARE(panel->settings().resolution, Resolution::R720);
        box("resolution")->setCurrentIndex(int(Resolution::R1080));
        QVERIFY(resize->isChecked());
        resize->setChecked(false);
        QCOMPARE(panel->settings().resolution, Resolution::Original);
        resize->setChecked(true);
        QCOMPARE(panel->settings().resolution, Resolution::R1080);
        box("resolution")->setCurrentIndex(int(Resolution::Original));
        QVERIFY(!resize->isChecked());
        // A width alone keeps the shape and counts as a size.
        apply({{"resolution", 6}, {"resW", "640"}, {"resH", ""}});
        QVERIFY(resize->isChecked());
        // With only a width the height follows from the source, 640x360 for a 1920x1080 picture,
        // so there is no mismatch of shape for this choice to settle. The scaling filter still
        // applies.
        QVERIFY(!box("aspectMode")->isEnabled());
        QVERIFY(box("resizeFilter")->isEnabled());
    }

    // The rotation choice stays in view but disabled until its box is ticked, while the colour
    // sliders are hidden as a group.
    void filterChoicesFollowTheirBoxes()
    {
        QVERIFY(!box("rotateMode")->isEnabled());
        control<QCheckBox>("fltRotate")->setChecked(true);
        QVERIFY(box("rotateMode")->isEnabled());
        box("rotateMode")->setCurrentIndex(int(RotateMode::Mirror));
        QCOMPARE(panel->settings().rotateMode, RotateMode::Mirror);

        auto *brightness = control<QSlider>("colorBrightness");
        auto *sliders = control<QWidget>("colorSliders");
        QVERIFY(sliders->isAncestorOf(brightness));
        // isHidden() tells whether the group itself was hidden; isVisible() would also be false
        // whenever a parent is not on screen.
        QVERIFY(sliders->isHidden());
        control<QCheckBox>("fltColor")->setChecked(true);
        QVERIFY(!sliders->isHidden());
        brightness->setValue(-40);
        control<QSlider>("colorSaturation")->setValue(60);
        QCOMPARE(panel->settings().colorBrightness, -40);
        QCOMPARE(panel->settings().colorSaturation, 60);
        bool labelled = false;
        // The label with the slider's value is found by its text among the labels that share the
        // slider's parent.
        for (QLabel *l : brightness->parentWidget()->findChildren<QLabel *>())
            labelled = labelled || l->text() == QStringLiteral("-40%");
        QVERIFY(labelled);
    }

    // Ticked for an interlaced source once; not again once the user turned it off.
    void deinterlaceOffer()
    {
        auto *box = control<QCheckBox>("fltDeinterlace");
        // True comes back only from the call that ticks the box. The second call finds it ticked
        // already, and the third respects that it was turned off.
        QVERIFY(panel->offerDeinterlace());
        QVERIFY(box->isChecked());
        QVERIFY(!panel->offerDeinterlace());
        box->setChecked(false);
        QVERIFY(!panel->offerDeinterlace());
        QVERIFY(!box->isChecked());
    }

    // The window ticks it when an interlaced file is probed, and says so.
    void windowOffersDeinterlacing()
    {
        QTemporaryDir dir;
        const QString interlaced = dir.filePath(QStringLiteral("interlaced.mkv"));
        const QString progressive = dir.filePath(QStringLiteral("progressive.mkv"));
        // The first clip weaves 50 pictures a second into 25 interlaced frames, top field first,
        // and is encoded as interlaced; 0.2 seconds make 10 pictures and so 5 frames. The second
        // is plain 25 a second. An empty string back means that both were made.
        QCOMPARE(test::runFfmpegAll(
                     {{"-f", "lavfi", "-i", "testsrc=s=160x120:r=50:d=0.2,interlace=scan=tff",
                       "-c:v", "libx264", "-flags", "+ildct+ilme", "-top", "1", interlaced},
                      {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=0.2", "-c:v", "libx264",
                       progressive}}),
                 QString());
        MainWindow w;
        MainWindowProbe p(w);
        auto *box = p.settingsPanel()->findChild<QCheckBox *>(QStringLiteral("fltDeinterlace"));
        w.addPath(progressive);
        // Waiting for the probe to end gives the next check its meaning: before that, the box
        // would be unticked for any file.
        QTRY_VERIFY(p.queueModel()->at(0).probe != ProbeState::Pending);
        QVERIFY(!box->isChecked());
        w.addPath(interlaced);
        QTRY_VERIFY(box->isChecked());
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("디인터레이스")));
    }
};

TOVANA_TEST_MAIN(PanelControlsTest)
#include "tst_panelcontrols.moc"
