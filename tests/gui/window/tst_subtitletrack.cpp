/*
 * Drives real main windows through the subtitle choice of a row and checks what each pick leaves
 * behind: the cell's text, colour and roles, the window-wide burn setting and the ffmpeg
 * arguments. One movie with two subtitle streams is built once and copied, so that the same
 * streams can be tried with and without an external file. Each choice is answered by a handler set
 * up before the dialog opens; it copies what the dialog showed into a shared record, which the
 * test reads once the dialog is gone. The stored queue is cleared before each test, the settings
 * only once before the first.
 */
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QBrush>
#include <QFile>
#include <QInputDialog>
#include <QTemporaryDir>
#include <memory>

using namespace tovana;

namespace {

const QColor doneColour(45, 122, 31);
// The light look's muted tone: beige dark enough to read on the white rows.
const QColor mutedColour(128, 112, 70);

// Two subtitle streams: kor (SubRip) and eng titled "Full" (ASS).
bool makeMovieWithTwoSubtitleStreams(const QString &dir, const QString &path)
{
    // These sources stay in the folder beside the movies; choicesAndCancel shows that plain.mkv is
    // offered no external file in spite of them.
    const QString clip = dir + "/clip.mkv";
    const QString kor = dir + "/kor.srt";
    const QString eng = dir + "/eng.srt";
    if (!test::makeClip(clip, 1.0) || !test::writeSrt(kor, "한국어 자막 줄입니다", 1.0) ||
        !test::writeSrt(eng, "ENGLISH SUBTITLE LINE", 1.0))
        return false;
    // Inputs count from 0 in the order of the -i options below: the clip is 0, kor 1 and eng 2, so
    // the output's subtitle stream 0 is kor and stream 1 is eng. The text is split at every space,
    // so a value such as the title has to stay one word.
    const QStringList streams =
        QStringLiteral("-map 0:v -map 0:a -map 1 -map 2 -c:v copy -c:a copy -c:s:0 srt -c:s:1 ass "
                       "-metadata:s:s:0 language=kor -metadata:s:s:1 language=eng "
                       "-metadata:s:s:1 title=Full")
            .split(QLatin1Char(' '));
    // + binds tighter than <<, so the path is appended after all options, where ffmpeg expects the
    // output file.
    return test::runFfmpeg(QStringList{"-i", clip, "-i", kor, "-i", eng} + streams << path);
}

// What the dialog showed, copied while it was open. `editable` starts as true so that a check for
// a fixed list cannot pass on a record nobody filled.
struct SeenList {
    bool seen = false;
    QString title;
    QString prompt;
    QStringList items;
    bool editable = true;
};

// Picks `choice` in the next item-choice dialog (Cancel when empty).
void answerChoice(const QString &choice, std::shared_ptr<SeenList> seen)
{
    // The handler runs after this function has returned, so it holds the choice and the record by
    // value; the shared pointer keeps the record alive for both sides.
    test::answerNextModal([choice, seen](QWidget *modal) {
        auto *d = qobject_cast<QInputDialog *>(modal);
        // Another kind of modal is closed so that it cannot block the window; `seen` then stays
        // false and choose() warns after its timeout.
        if (!d) {
            modal->close();
            return;
        }
        seen->seen = true;
        seen->title = d->windowTitle();
        seen->prompt = d->labelText();
        seen->items = d->comboBoxItems();
        seen->editable = d->isComboBoxEditable();
        if (choice.isEmpty()) {
            d->reject();
        } else {
            // The text has to equal an entry exactly: in a list that cannot be edited an unknown
            // text leaves the current entry selected, and accept() would take that one.
            d->setTextValue(choice);
            d->accept();
        }
    });
}

} // namespace

// The per-file subtitle choice in the window: the list comes from the file's probe, a pick
// shows in the row's subtitle cell and reaches the command line.
class SubtitleTrackTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString movie; // two subtitle streams and movie.srt beside it
    QString plain; // same streams, no side-car

    QVariant cell(MainWindowProbe &p, int row, int role = Qt::DisplayRole)
    {
        return p.cell(row, SubtitleColumn, role);
    }
    // A cell without a foreground gives a default brush, whose colour is black and so equals
    // neither expected tone.
    QColor colour(MainWindowProbe &p, int row)
    {
        return cell(p, row, Qt::ForegroundRole).value<QBrush>().color();
    }

    // Selects `rows`, asks for the choice and answers it; the list opens once the first
    // selected row's probe is in.
    SeenList choose(MainWindowProbe &p, const QList<int> &rows, const QString &choice)
    {
        p.selectRows(rows);
        const auto seen = std::make_shared<SeenList>();
        answerChoice(choice, seen);
        p.chooseSubtitleTrack();
        // QVERIFY returns without a value and cannot be used in a function that returns one, so a
        // timeout only warns here; callers notice it by `seen` or by the empty contents.
        if (!QTest::qWaitFor([&] { return seen->seen; }, 15000))
            qWarning("no subtitle list came up");
        // `seen` is set before the dialog is accepted or rejected, so it proves only that the list
        // opened. This waits for the dialog to go before the caller looks at the cells.
        test::waitForNoModal();
        return *seen;
    }

    bool subBurn(MainWindowProbe &p) { return p.settingsPanel()->settings().subBurn; }
    void setSubBurn(MainWindowProbe &p, bool on)
    {
        // Starts from the panel's present settings so that only the burn switch differs when they
        // are written back.
        ConversionSettings s = p.settingsPanel()->settings();
        s.subBurn = on;
        p.settingsPanel()->setSettings(s);
    }

private slots:
    // A row kept from an earlier test would come back in the next window and shift the row numbers
    // used below.
    void init() { test::clearStoredQueue(); }
    void initTestCase()
    {
        test::clearSettings();
        setCheckUpdatesAtStart(false);
        QVERIFY(dir.isValid());
        movie = dir.filePath("movie.mkv");
        plain = dir.filePath("plain.mkv");
        QVERIFY(makeMovieWithTwoSubtitleStreams(dir.path(), movie));
        QVERIFY(QFile::copy(movie, plain));
        QVERIFY(test::writeSrt(dir.filePath("movie.srt"), "SIDE CAR LINE"));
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

        const QString before = cell(p, 1).toString();
        QCOMPARE(p.queueModel()->at(1).probe, ProbeState::Pending); // the list waits for it
        SeenList seen = choose(p, {1}, QString());
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QStringLiteral("자막 선택"));
        QCOMPARE(seen.prompt,
                 QStringLiteral("'movie.mkv'에 입힐 자막을 고르세요. (영상에 하드섭)"));
        // The order is the "off" entry, the embedded streams as they lie in the file, then the
        // external file. The title is shown in brackets only for the stream that has one.
        QCOMPARE(seen.items, (QStringList{"자막 입히지 않음", "내장 #1 · kor · subrip",
                                          "내장 #2 · eng (Full) · ass", "외부 자막 (movie.srt)"}));
        QVERIFY(!seen.editable);
        // Cancel changes nothing.
        QCOMPARE(cell(p, 1).toString(), before);
        // "No stream picked" is an invalid value and not 0, since 0 is the first embedded stream.
        QVERIFY(!cell(p, 1, SubtitleStreamRole).isValid());
        QCOMPARE(cell(p, 1, SubtitleOffRole), QVariant(false));

        // Several rows selected: the first one the selection lists is handled.
        seen = choose(p, {1, 0}, QString());
        QCOMPARE(seen.prompt,
                 QStringLiteral("'movie.mkv'에 입힐 자막을 고르세요. (영상에 하드섭)"));
        seen = choose(p, {0, 1}, QString());
        QCOMPARE(seen.items.size(), 3); // plain.mkv: its streams, no external file
    }

    // The window's burn switch is off, yet a picked embedded stream is burned for its row, and the
    // pick must not turn the switch on for the others.
    void embeddedStreamLeavesBurnAlone()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(movie);
        setSubBurn(p, false);

        QVERIFY(choose(p, {0}, QStringLiteral("내장 #2 · eng (Full) · ass")).seen);
        QCOMPARE(cell(p, 0).toString(), QStringLiteral("내장:eng"));
        QCOMPARE(colour(p, 0), doneColour);
        // The list counts streams from 1, the role and ffmpeg's `si` from 0: entry #2 is stored as
        // 1 and ends up as si=1.
        QCOMPARE(cell(p, 0, SubtitleStreamRole), QVariant(1));
        QCOMPARE(cell(p, 0, SubtitleOffRole), QVariant(false));
        QVERIFY(!subBurn(p));
        // The command line burns that stream.
        const QString args = w.buildArgs(movie, dir.filePath("out.mp4"), 0, nullptr).join('\n');
        QVERIFY2(args.contains(QStringLiteral("subtitles=movie.mkv:si=1:")), qPrintable(args));
    }

    // A stream is picked first, so that "off" has a stored choice to clear. The window's burn
    // switch stays on throughout; only this row stops burning.
    void noneStopsBurningForThatRow()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(movie);
        QVERIFY(subBurn(p));

        QVERIFY(choose(p, {0}, QStringLiteral("내장 #1 · kor · subrip")).seen);
        QCOMPARE(cell(p, 0, SubtitleStreamRole), QVariant(0));
        QVERIFY(choose(p, {0}, QStringLiteral("자막 입히지 않음")).seen);
        QCOMPARE(cell(p, 0).toString(), QStringLiteral("끔"));
        QCOMPARE(colour(p, 0), mutedColour);
        QVERIFY(!cell(p, 0, SubtitleStreamRole).isValid());
        QCOMPARE(cell(p, 0, SubtitleOffRole), QVariant(true));
        // The side-car's path is kept while the row is off, and the list can go on offering it.
        QCOMPARE(cell(p, 0, SubtitlePathRole).toString(), dir.filePath("movie.srt"));
        QVERIFY(subBurn(p));
        const QString args = w.buildArgs(movie, dir.filePath("out.mp4"), 0, nullptr).join('\n');
        QVERIFY2(!args.contains(QStringLiteral("subtitles=")), qPrintable(args));

        // The external entry is still offered.
        QCOMPARE(choose(p, {0}, QString()).items.value(3), QStringLiteral("외부 자막 (movie.srt)"));
    }

    // Unlike an embedded pick, the external one turns the window's burn switch on. Choosing "off"
    // first makes it undo the row's own off mark as well.
    void externalSwitchesBurnOn()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(movie);
        setSubBurn(p, false);
        QVERIFY(choose(p, {0}, QStringLiteral("자막 입히지 않음")).seen);
        QVERIFY(choose(p, {0}, QStringLiteral("외부 자막 (movie.srt)")).seen);
        QVERIFY(subBurn(p));
        QCOMPARE(cell(p, 0).toString(), QStringLiteral("SRT (입힘)"));
        QCOMPARE(colour(p, 0), mutedColour); // left as it was
        QVERIFY(!cell(p, 0, SubtitleStreamRole).isValid());
        QCOMPARE(cell(p, 0, SubtitleOffRole), QVariant(false));
        QCOMPARE(cell(p, 0, SubtitlePathRole).toString(), dir.filePath("movie.srt"));

        // The subtitles filter names movie.srt without its folder, so the command finds it only
        // when run in the folder returned here. Comparing as QDir ignores differences in how the
        // same folder is spelled.
        QString workDir;
        const QStringList args = w.buildArgs(movie, dir.filePath("out.mp4"), 0, &workDir);
        QVERIFY(args.join('\n').contains(QStringLiteral("subtitles=movie.srt:")));
        QCOMPARE(QDir(workDir), QDir(dir.path()));
    }
};

TOVANA_TEST_MAIN(SubtitleTrackTest)
#include "tst_subtitletrack.moc"
