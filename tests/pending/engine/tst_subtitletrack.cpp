/*
 * Follows a subtitle choice from the dialog text to the burned picture. One movie with two
 * embedded subtitle streams is muxed at the start and copied under names with and without a
 * side-car file. The window tests queue these files, answer the choice dialog and read the outcome
 * from the row's subtitle cell and its data roles. Two of them go on to encode a batch and compare
 * frames with those of a row that burns nothing, so both pictures have been through the same
 * encoder. The files are shared, so their names and side-cars must stay as initTestCase() leaves
 * them.
 */
#include "app/mainwindow.h"
#include "app/queuerow.h"
#include "engine/subtitlechoices.h"
#include "support/fixtures.h"
#include "support/mainwindowprobe.h"
#include "support/modal.h"
#include "support/sandbox.h"

#include <QCheckBox>
#include <QFile>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// The kor stream shows only before 1 s, the eng stream only after 1.6 s: a frame tells them apart.
bool makeMovieWithTwoSubtitleStreams(const QString &dir, const QString &path)
{
    const QString clip = dir + "/clip.mkv";
    const QString kor = dir + "/kor.srt";
    const QString eng = dir + "/eng.srt";
    // A failed step returns false, which fails initTestCase(); Qt Test then skips the test
    // functions instead of running them on half a movie.
    if (!test::makeClip(clip, 3.0) || !test::writeSrt(kor, "한국어 자막 줄입니다", 1.0))
        return false;
    QFile f(eng);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("1\n00:00:01,600 --> 00:00:03,000\nENGLISH SUBTITLE LINE\n\n");
    // Closing writes the buffered text to disk; ffmpeg opens the file by name right after this.
    f.close();
    // The -map order fixes the numbering: kor becomes subtitle stream 0 and eng stream 1.
    // Different codecs and a title on eng alone make the two dialog labels differ in each part:
    // "kor · subrip" and "eng (Full) · ass".
    return test::runFfmpeg({"-i",
                            clip,
                            "-i",
                            kor,
                            "-i",
                            eng,
                            "-map",
                            "0:v",
                            "-map",
                            "0:a",
                            "-map",
                            "1",
                            "-map",
                            "2",
                            "-c:v",
                            "copy",
                            "-c:a",
                            "copy",
                            "-c:s:0",
                            "srt",
                            "-c:s:1",
                            "ass",
                            "-metadata:s:s:0",
                            "language=kor",
                            "-metadata:s:s:1",
                            "language=eng",
                            "-metadata:s:s:1",
                            "title=Full",
                            path});
}

// Grabs one frame as a PNG beside the video. A failed grab gives a null image, which
// changedPixels() reports as -1.
QImage frameAt(const QString &video, double seconds)
{
    // The name holds both the video and the time, so grabs of one video at 0.5 s and 2.2 s do not
    // overwrite each other.
    const QString png = video + QStringLiteral("-%1.png").arg(seconds);
    if (!test::runFfmpeg({"-ss", QString::number(seconds), "-i", video, "-frames:v", "1", png}))
        return {};
    return QImage(png);
}

// Pixels that changed clearly (burned text), not encoder noise.
int changedPixels(const QImage &a, const QImage &b)
{
    // A missing frame or a size mismatch gives -1, which fails both kinds of check used below:
    // "equal to 0" and "more than 20". Without it, two failed grabs would count as the same
    // picture.
    if (a.isNull() || a.size() != b.size())
        return -1;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The largest difference of the three colour channels decides. A red value going from
            // 30 to 200 gives 170 and counts; one going from 30 to 42 gives 12 and does not, and
            // neither does exactly 80.
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            changed += d > 80 ? 1 : 0;
        }
    }
    return changed;
}

// What the dialog showed, copied out while it was still open.
struct SeenList {
    QString title;
    QString prompt;
    QStringList items;
    // Starts as true, so a check for false passes only after a dialog was really read.
    bool editable = true;
};

// Picks `choice` in the next item-choice dialog (Cancel when empty).
void answerChoice(const QString &choice, SeenList *seen = nullptr)
{
    // Sets up the answer before the dialog exists, so call this ahead of chooseSubtitleTrack().
    // The callback keeps the `seen` pointer, so the list must outlive the dialog.
    test::answerNextModal([choice, seen](QWidget *modal) {
        auto *d = qobject_cast<QInputDialog *>(modal);
        // Some other dialog is closed rather than left blocking the test; `seen` then keeps its
        // old content.
        if (!d) {
            modal->close();
            return;
        }
        if (seen) {
            seen->title = d->windowTitle();
            seen->prompt = d->labelText();
            seen->items = d->comboBoxItems();
            seen->editable = d->isComboBoxEditable();
        }
        if (choice.isEmpty()) {
            d->reject();
        } else {
            // The text must match a listed item completely, because a list that is not editable
            // ignores text it does not hold.
            d->setTextValue(choice);
            d->accept();
        }
    });
}

} // namespace

class SubtitleTrackTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString movie;   // two subtitle streams and movie.srt beside it
    QString plain;   // same picture, no side-car
    QString withSrt; // same picture, its own side-car

    // Looks the item up afresh at each call, so no pointer is kept that the window could replace
    // meanwhile. The result is null when the row has no item in that column.
    QTableWidgetItem *cell(MainWindowProbe &p, int row) { return p.queueTable()->item(row, 6); }

    // Selects the row, prepares the answer and then opens the dialog; this order matters because
    // the dialog acts on the selection and needs the answer waiting. A failing QVERIFY leaves just
    // this helper, so the calling test still runs on with the failure recorded.
    void choose(MainWindowProbe &p, int row, const QString &choice, SeenList *seen = nullptr)
    {
        p.selectRows({row});
        answerChoice(choice, seen);
        p.chooseSubtitleTrack();
        QVERIFY(test::waitForNoModal());
    }

    // Sends the output to `outDir` and waits up to 120 s for the progress bar to show its finished
    // text. The wait keeps the event loop running, which the batch needs to report progress; false
    // means the text did not appear in time.
    bool runBatch(MainWindowProbe &p, const QString &outDir)
    {
        p.outputDirEdit()->setText(outDir);
        p.sameFolderCheck()->setChecked(false);
        p.startBatch();
        return QTest::qWaitFor(
            [&] { return p.progressBar()->format() == QStringLiteral("인코딩 완료"); }, 120000);
    }

    // Finds the panel's burn check box by object name. Callers use the pointer unchecked, so
    // renaming the control crashes these tests.
    QCheckBox *subBurn(MainWindowProbe &p)
    {
        return p.settingsRoot()->findChild<QCheckBox *>(QStringLiteral("subBurn"));
    }

private slots:
    void initTestCase()
    {
        // Saved settings would change what a new window starts with, and
        // noneStopsBurningForThatRowOnly() relies on burning being on by default.
        test::clearSettings();
        QVERIFY(dir.isValid());
        movie = dir.filePath("movie.mkv");
        plain = dir.filePath("plain.mkv");
        withSrt = dir.filePath("other.mkv");
        QVERIFY(makeMovieWithTwoSubtitleStreams(dir.path(), movie));
        // The copies have identical pictures and streams, so a difference between two encoded
        // outputs can come only from the burned subtitle.
        QVERIFY(QFile::copy(movie, plain));
        QVERIFY(QFile::copy(movie, withSrt));
        // A side-car belongs to the video with the same base name. plain.mkv gets none, which
        // makes it the unburned reference.
        QVERIFY(test::writeSrt(dir.filePath("movie.srt"), "SIDE CAR LINE"));
        QVERIFY(test::writeSrt(dir.filePath("other.srt"), "SIDE CAR LINE"));
    }

    void choiceFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // The dialog counts streams from 1 but the choice stores them from 0, so "#2" is expected
        // as 1. A choice without a stream holds -1.
        QTest::addColumn<int>("stream");
        // The cell shows just the language of a label: "kor (Signs) · subrip" becomes "내장:kor".
        QTest::addColumn<QString>("cellText");
        QTest::newRow("none") << "자막 입히지 않음" << int(SubtitleChoice::None) << -1 << "끔";
        QTest::newRow("untagged stream")
            << "내장 #1 · und" << int(SubtitleChoice::Embedded) << 0 << "내장:und";
        QTest::newRow("titled stream")
            << "내장 #2 · kor (Signs) · subrip" << int(SubtitleChoice::Embedded) << 1 << "내장:kor";
        // The cell names the last suffix alone: movie.en.srt gives "SRT", not "EN.SRT".
        QTest::newRow("external, last suffix")
            << "외부 자막 (movie.en.srt)" << int(SubtitleChoice::External) << -1 << "SRT (입힘)";
        // Two streams are listed, so "#3" matches no entry and must come back as Invalid instead
        // of falling back to another choice.
        QTest::newRow("unknown text")
            << "내장 #3 · eng" << int(SubtitleChoice::Invalid) << -1 << "";
    }
    void choiceFor()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, stream);
        QFETCH(QString, cellText);
        const QList<SubtitleStream> streams{{0, "und"}, {1, "kor (Signs) · subrip"}};
        const QString external = QStringLiteral("/subs/movie.en.srt");
        // The order is fixed: no subtitle first, then the streams, then the external file by its
        // name without the folder.
        QCOMPARE(subtitleChoiceTexts(streams, external),
                 (QStringList{"자막 입히지 않음", "내장 #1 · und", "내장 #2 · kor (Signs) · subrip",
                              "외부 자막 (movie.en.srt)"}));
        const SubtitleChoice choice = subtitleChoiceFor(text, streams, external);
        QCOMPARE(int(choice.kind), kind);
        QCOMPARE(choice.streamIndex, stream);
        QCOMPARE(choice.cellText, cellText);
    }

    void choicesAndCancel()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(plain);
        w.addPath(movie);

        // Nothing selected: no dialog at all.
        p.chooseSubtitleTrack();
        QVERIFY(!QApplication::activeModalWidget());

        // Remembered so that Cancel can be shown to leave the text alone, whatever the window
        // first put there.
        const QString before = cell(p, 1)->text();
        SeenList seen;
        choose(p, 1, QString(), &seen);
        QCOMPARE(seen.title, QStringLiteral("자막 선택"));
        QCOMPARE(seen.prompt,
                 QStringLiteral("'movie.mkv'에 입힐 자막을 고르세요. (영상에 하드섭)"));
        QCOMPARE(seen.items, (QStringList{"자막 입히지 않음", "내장 #1 · kor · subrip",
                                          "내장 #2 · eng (Full) · ass", "외부 자막 (movie.srt)"}));
        QVERIFY(!seen.editable);
        // Cancel changes nothing.
        QCOMPARE(cell(p, 1)->text(), before);
        // Neither role is set yet, so the row still counts as undecided; writing even a false here
        // would turn Cancel into a choice.
        QVERIFY(!cell(p, 1)->data(SubtitleStreamRole).isValid());
        QVERIFY(!cell(p, 1)->data(SubtitleOffRole).isValid());

        // Several rows selected: the first one the selection lists is handled.
        p.selectRows({1, 0});
        answerChoice(QString(), &seen);
        p.chooseSubtitleTrack();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(seen.prompt,
                 QStringLiteral("'movie.mkv'에 입힐 자막을 고르세요. (영상에 하드섭)"));

        // `seen` still holds the four entries of movie.mkv, so a count of 3 also proves that a new
        // dialog was read.
        p.selectRows({0, 1});
        answerChoice(QString(), &seen);
        p.chooseSubtitleTrack();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(seen.items.size(), 3); // plain.mkv: its streams, no external file
    }

    void embeddedStreamBurnsWithBurnOff()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(movie);
        w.addPath(plain);
        // With burning off for the whole window, the stream can get into the picture only through
        // the row's own choice.
        subBurn(p)->setChecked(false);

        choose(p, 0, QStringLiteral("내장 #2 · eng (Full) · ass"));
        QCOMPARE(cell(p, 0)->text(), QStringLiteral("내장:eng"));
        QCOMPARE(cell(p, 0)->foreground().color(), QColor(45, 122, 31));
        QCOMPARE(cell(p, 0)->data(SubtitleStreamRole), QVariant(1));
        QCOMPARE(cell(p, 0)->data(SubtitleOffRole), QVariant(false));
        QVERIFY(!subBurn(p)->isChecked());

        QTemporaryDir out;
        QVERIFY(runBatch(p, out.path()));
        // plain.mkv went through the same batch without a choice, so its output serves as the
        // picture without text.
        const QString burned = out.filePath("movie.mp4"), reference = out.filePath("plain.mp4");
        // Stream 1 (eng) is in the picture after 1.6 s; stream 0 (kor) before 1 s is not.
        QVERIFY(changedPixels(frameAt(burned, 2.2), frameAt(reference, 2.2)) > 20);
        QCOMPARE(changedPixels(frameAt(burned, 0.5), frameAt(reference, 0.5)), 0);
    }

    void noneStopsBurningForThatRowOnly()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(movie);
        w.addPath(withSrt);
        w.addPath(plain);
        QVERIFY(subBurn(p)->isChecked());

        // Picks a stream first, so that the next choice has a stored stream number to clear.
        choose(p, 0, QStringLiteral("내장 #1 · kor · subrip"));
        QCOMPARE(cell(p, 0)->data(SubtitleStreamRole), QVariant(0));
        choose(p, 0, QStringLiteral("자막 입히지 않음"));
        QCOMPARE(cell(p, 0)->text(), QStringLiteral("끔"));
        QCOMPARE(cell(p, 0)->foreground().color(), QColor(168, 153, 112));
        QVERIFY(!cell(p, 0)->data(SubtitleStreamRole).isValid());
        QCOMPARE(cell(p, 0)->data(SubtitleOffRole), QVariant(true));
        // The side-car path survives the refusal; the dialog needs it to offer the external file
        // again at the end of this test.
        QCOMPARE(cell(p, 0)->data(SubtitlePathRole).toString(), dir.filePath("movie.srt"));

        QTemporaryDir out;
        QVERIFY(runBatch(p, out.path()));
        const QImage reference = frameAt(out.filePath("plain.mp4"), 0.5);
        QCOMPARE(changedPixels(frameAt(out.filePath("movie.mp4"), 0.5), reference), 0);
        // Checked at both times because each moment would reveal a different embedded stream: 0.5
        // s kor, 2.2 s eng.
        QCOMPARE(changedPixels(frameAt(out.filePath("movie.mp4"), 2.2),
                               frameAt(out.filePath("plain.mp4"), 2.2)),
                 0);
        QVERIFY(changedPixels(frameAt(out.filePath("other.mp4"), 0.5), reference) > 20);

        // The external entry is still offered.
        SeenList seen;
        choose(p, 0, QString(), &seen);
        QCOMPARE(seen.items.last(), QStringLiteral("외부 자막 (movie.srt)"));
    }

    void externalSwitchesBurnOn()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(movie);
        subBurn(p)->setChecked(false);
        choose(p, 0, QStringLiteral("자막 입히지 않음"));
        choose(p, 0, QStringLiteral("외부 자막 (movie.srt)"));
        // Unlike an embedded stream, an external file depends on the window's burn setting, so
        // choosing one has to switch it on.
        QVERIFY(subBurn(p)->isChecked());
        QCOMPARE(cell(p, 0)->text(), QStringLiteral("SRT (입힘)"));
        QCOMPARE(cell(p, 0)->foreground().color(), QColor(168, 153, 112)); // left as it was
        QVERIFY(!cell(p, 0)->data(SubtitleStreamRole).isValid());
        QCOMPARE(cell(p, 0)->data(SubtitleOffRole), QVariant(false));
        QCOMPARE(cell(p, 0)->data(SubtitlePathRole).toString(), dir.filePath("movie.srt"));

        QString workDir;
        const QStringList args = w.buildArgs(movie, dir.filePath("out.mp4"), 0, &workDir);
        // The filter names the file without its folder, so ffmpeg finds it only when started in
        // `workDir`.
        QVERIFY(args.join('\n').contains(QStringLiteral("subtitles=movie.srt:")));
        QCOMPARE(QDir(workDir), QDir(dir.path()));
    }
};

TOVANA_TEST_MAIN(SubtitleTrackTest)
#include "tst_subtitletrack.moc"
