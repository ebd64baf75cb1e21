/*
 * Checks the progress dialog alone, with no batch behind it: tests call its methods as a running
 * batch would and read back labels, bars and single pixels of the preview. Widgets are found by
 * object name and buttons by their visible text, so both are part of what is tested. The pane
 * geometry is first checked as plain functions, then seen again in the drawn picture. Calls about
 * a file carry its id, and only the followed file fills the title, the file bar and the info line.
 */
#include "gui/batch/previewpanes.h"
#include "gui/batch/progressdialog.h"
#include "support/gui/guitest.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace tovana;

namespace {

// The bare preview area. Pixels are compared with it exactly, so a new shade in the dialog has to
// be entered here too.
const QColor background(26, 23, 16);

// The default size is 16:9, which the pixel positions in the tests rely on: such a frame fills 259
// x 145 of a half pane and 519 x 292 of the whole area.
QImage solid(QColor colour, QSize size = QSize(1920, 1080))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Returns null when no button bears the text. A button that changes its label has to be fetched
// once and kept, since the old text no longer finds it.
QPushButton *button(ProgressDialog &d, const QString &text)
{
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Reads the label's pixmap, not the screen, so the dialog need not be shown. The coordinates lie
// within 520 x 292.
QColor previewPixel(ProgressDialog &d, int x, int y)
{
    const QPixmap pixmap = d.findChild<QLabel *>(QStringLiteral("previewLabel"))->pixmap();
    return pixmap.toImage().pixelColor(x, y);
}

QString text(ProgressDialog &d, const char *name)
{
    return d.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

int barValue(ProgressDialog &d, const char *name)
{
    return d.findChild<QProgressBar *>(QString::fromLatin1(name))->value();
}

} // namespace

class ProgressDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Mode 0 shows both panes, 1 the source alone and 2 the encoded picture alone. Sizes and
    // offsets are rounded down.
    void frameInPane_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QList<QRect>>("panes");
        QTest::addColumn<QList<QRect>>("frames");
        QTest::addColumn<QStringList>("tags");

        // 259 + 2 + 259 = 520: columns 259 and 260 are the gap that holds the divider.
        const QRect left(0, 0, 259, 292), right(261, 0, 259, 292), whole(0, 0, 520, 292);
        // The width limits: 259 * 9 / 16 is 145.7, so 145 rows, and (292 - 145) / 2 puts the top
        // at 73.
        QTest::newRow("both, 16:9") << 0 << QSize(1920, 1080) << QList<QRect>{left, right}
                                    << QList<QRect>{{0, 73, 259, 145}, {261, 73, 259, 145}}
                                    << QStringList{"원본", "인코딩"};
        // 292 * 16 / 9 is 519.1: the height limits, one column stays dark.
        QTest::newRow("source only, 16:9") << 1 << QSize(160, 90) << QList<QRect>{whole}
                                           << QList<QRect>{{0, 0, 519, 292}} << QStringList{"원본"};
        QTest::newRow("encoded only, 16:9")
            << 2 << QSize(1920, 1080) << QList<QRect>{whole} << QList<QRect>{{0, 0, 519, 292}}
            << QStringList{"인코딩"};
        // Here the height limits: 292 * 90 / 160 gives 164 columns, and (259 - 164) / 2 leaves 47
        // on the left, so the right frame begins at 261 + 47 = 308.
        QTest::newRow("both, portrait")
            << 0 << QSize(90, 160) << QList<QRect>{left, right}
            << QList<QRect>{{47, 0, 164, 292}, {308, 0, 164, 292}} << QStringList{"원본", "인코딩"};
        // 520 * 10 / 4000 is 1.3, so a single row is left, at (292 - 1) / 2 = 145.
        QTest::newRow("source only, wide strip")
            << 1 << QSize(4000, 10) << QList<QRect>{whole} << QList<QRect>{{0, 145, 520, 1}}
            << QStringList{"원본"};
    }
    void frameInPane()
    {
        QFETCH(int, mode);
        QFETCH(QSize, frame);
        QFETCH(QList<QRect>, panes);
        QFETCH(QList<QRect>, frames);
        QFETCH(QStringList, tags);
        const QList<PreviewPane> got = previewPanes(mode);
        // A mismatch ends the test here, so the loop never indexes past the expected lists.
        QCOMPARE(got.size(), panes.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].rect, panes[i]);
            QCOMPARE(got[i].tag, tags[i]);
            QCOMPARE(got[i].encoded, tags[i] == QStringLiteral("인코딩"));
            QCOMPARE(fittedFrameRect(frame, got[i].rect), frames[i]);
            QCOMPARE(paneTagRect(got[i].rect), QRect(panes[i].topLeft(), QSize(64, 22)));
        }
    }

    // The separator appears only between two known values; with neither, the line is empty.
    void infoText_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("eta");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "1.52x"
                              << "03:10"
                              << "속도 1.52x  ·  남은 시간 03:10";
        QTest::newRow("eta only") << ""
                                  << "03:10"
                                  << "남은 시간 03:10";
        QTest::newRow("speed only") << "0.9x"
                                    << ""
                                    << "속도 0.9x";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void infoText()
    {
        QFETCH(QString, speed);
        QFETCH(QString, eta);
        QFETCH(QString, expected);
        // The same text is checked from the function and then in the dialog, where the overall bar
        // must not move with the file's.
        QCOMPARE(progressInfoText(speed, eta), expected);
        ProgressDialog d(nullptr);
        d.setFileProgress(42, speed, eta);
        QCOMPARE(text(d, "infoLabel"), expected);
        QCOMPARE(barValue(d, "fileBar"), 42);
        QCOMPARE(barValue(d, "overallBar"), 0);
    }

    void startState()
    {
        ProgressDialog d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("인코딩 진행"));
        QCOMPARE(d.minimumWidth(), 576);
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("준비 중..."));
        QCOMPARE(text(d, "infoLabel"), QString());
        QVERIFY(button(d, "둘 다")->isChecked());
        QVERIFY(!button(d, "원본만")->isChecked());
        QVERIFY(!button(d, "인코딩만")->isChecked());
        QVERIFY(button(d, "미리보기 끄기"));
        QVERIFY(button(d, "취소"));
        QVERIFY(!d.isModal());

        const QPixmap pixmap = d.findChild<QLabel *>(QStringLiteral("previewLabel"))->pixmap();
        QCOMPARE(pixmap.size(), QSize(520, 292));
        // No frame yet: dark area, both tag boxes darker still, the golden divider between.
        QCOMPARE(previewPixel(d, 130, 20), background);
        QCOMPARE(previewPixel(d, 400, 280), background);
        // Only darker is asked for, not an exact shade. Both points lie inside the 64 x 22 tag
        // boxes, which begin at columns 0 and 261.
        QVERIFY(previewPixel(d, 1, 1).value() < background.value());
        QVERIFY(previewPixel(d, 262, 1).value() < background.value());
        QCOMPARE(previewPixel(d, 260, 150), QColor(255, 195, 11));
        // The "not ready" text is drawn in the middle of each pane.
        const QImage image = pixmap.toImage();
        bool textLeft = false, textRight = false;
        // Row 146 is the middle of the 292 rows. Fonts differ between machines, so one pixel off
        // the background in each pane is enough.
        for (int x = 0; x < 259; ++x) {
            textLeft = textLeft || image.pixelColor(x, 146) != background;
            textRight = textRight || image.pixelColor(261 + x, 146) != background;
        }
        QVERIFY(textLeft);
        QVERIFY(textRight);
    }

    void previewLayouts()
    {
        ProgressDialog d(nullptr);
        d.setPreview(solid(Qt::red), solid(Qt::blue));
        // Columns 130 and 390 are about the middle of the left and right pane, row 146 the middle
        // of both.
        QCOMPARE(previewPixel(d, 130, 146), QColor(Qt::red));
        QCOMPARE(previewPixel(d, 390, 146), QColor(Qt::blue));
        QCOMPARE(previewPixel(d, 130, 50), background); // above the letterboxed frame
        // The frame covers rows 73 to 217, so row 240 is below it.
        QCOMPARE(previewPixel(d, 390, 240), background);

        button(d, "원본만")->click();
        QVERIFY(button(d, "원본만")->isChecked());
        QVERIFY(!button(d, "둘 다")->isChecked());
        QCOMPARE(previewPixel(d, 130, 146), QColor(Qt::red));
        // With one pane the source spans the whole width, so this column, in the encoded half
        // before, is red too.
        QCOMPARE(previewPixel(d, 390, 146), QColor(Qt::red));
        QCOMPARE(previewPixel(d, 260, 10), QColor(Qt::red)); // no divider
        QCOMPARE(previewPixel(d, 519, 146), background);     // 519 wide

        button(d, "인코딩만")->click();
        QVERIFY(button(d, "인코딩만")->isChecked());
        QVERIFY(!button(d, "원본만")->isChecked());
        QCOMPARE(previewPixel(d, 390, 146), QColor(Qt::blue));

        // Clicking the checked button keeps it checked.
        button(d, "인코딩만")->click();
        QVERIFY(button(d, "인코딩만")->isChecked());

        // A null image never clears a stored one.
        d.setPreview(QImage(), solid(Qt::green));
        QCOMPARE(previewPixel(d, 390, 146), QColor(Qt::green));
        button(d, "원본만")->click();
        // The red source was stored before the null image came and is still there.
        QCOMPARE(previewPixel(d, 390, 146), QColor(Qt::red));
    }

    // A new followed file clears both panes until its own frames come: the last file's frames
    // never show under its name.
    void nextFileClearsThePreview()
    {
        ProgressDialog d(nullptr);
        d.fileStarted(1, 1, 2, "a.mp4");
        d.fileStarted(2, 2, 2, "b.mp4");
        d.follow(1);
        d.setPreview(solid(Qt::red), solid(Qt::blue));
        QCOMPARE(previewPixel(d, 130, 146), QColor(Qt::red));
        QCOMPARE(previewPixel(d, 390, 146), QColor(Qt::blue));

        d.fileFinished(1);
        d.follow(2);
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("2 / 2  ·  b.mp4"));
        // These are the spots where the old frames showed. The waiting text may cross them, so the
        // test only rules out the old colours.
        for (int x : {130, 390}) {
            const QColor c = previewPixel(d, x, 146);
            QVERIFY2(c != QColor(Qt::red) && c != QColor(Qt::blue), qPrintable(c.name()));
        }
        // The waiting text is drawn in both panes.
        const QImage shown =
            d.findChild<QLabel *>(QStringLiteral("previewLabel"))->pixmap().toImage();
        // A band of 92 rows around the middle: tall enough for the text, and well below the tag
        // boxes, which could pass for it.
        for (const QRect &pane : {QRect(0, 100, 259, 92), QRect(261, 100, 259, 92)}) {
            bool drawn = false;
            for (int y = pane.top(); y <= pane.bottom() && !drawn; ++y)
                for (int x = pane.left(); x <= pane.right() && !drawn; ++x)
                    drawn = shown.pixelColor(x, y) != background;
            QVERIFY(drawn);
        }

        d.follow(2); // the same file again keeps what it has
        d.setPreview(solid(Qt::green), QImage());
        // The frame came after the last follow, so this call would lose it if following the same
        // file cleared the panes.
        d.follow(2);
        QCOMPARE(previewPixel(d, 130, 146), QColor(Qt::green));
    }

    void previewOffKeepsFrames()
    {
        ProgressDialog d(nullptr);
        d.setPreview(solid(Qt::red), solid(Qt::blue));
        // Kept as a pointer because its text changes with each click.
        QPushButton *toggle = button(d, "미리보기 끄기");
        toggle->click();
        QCOMPARE(toggle->text(), QStringLiteral("미리보기 켜기"));
        for (const char *mode : {"둘 다", "원본만", "인코딩만"})
            QVERIFY(!button(d, QString::fromUtf8(mode))->isEnabled());
        // Row 100 lies within the frame, so red would show here if the preview were still drawn;
        // column 260 shows that the divider is gone as well.
        QCOMPARE(previewPixel(d, 130, 100), background);
        QCOMPARE(previewPixel(d, 260, 100), background);

        d.setPreview(solid(Qt::green), QImage()); // stored, not drawn
        QCOMPARE(previewPixel(d, 130, 100), background);

        toggle->click();
        QCOMPARE(toggle->text(), QStringLiteral("미리보기 끄기"));
        QVERIFY(button(d, "원본만")->isEnabled());
        // Green arrived while the preview was off and blue before that. Both appear, so turning it
        // off loses neither.
        QCOMPARE(previewPixel(d, 130, 146), QColor(Qt::green));
        QCOMPARE(previewPixel(d, 390, 146), QColor(Qt::blue));
    }

    void fileAndOverall()
    {
        ProgressDialog d(nullptr);
        d.setFileProgress(30, "1x", "");
        // The comma and the Korean letters must reach the title unchanged.
        d.setFile(2, 5, "영상 a,b.mp4");
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("2 / 5  ·  영상 a,b.mp4"));
        QCOMPARE(barValue(d, "fileBar"), 30); // setFile leaves the bars alone
        d.setOverall(57);
        QCOMPARE(barValue(d, "overallBar"), 57);
    }

    // Several files at once: each running one is listed with its progress, in batch order; the
    // followed one fills the title, the file bar and the info line. One file alone needs no list.
    void runningFilesListed()
    {
        ProgressDialog d(nullptr);
        QLabel *list = d.findChild<QLabel *>(QStringLiteral("runningList"));
        QVERIFY(list);
        // The arguments are id, place in the batch, number of files and name. This file starts
        // first but is second in the batch, so the list below cannot simply follow the order of
        // starting.
        d.fileStarted(7, 2, 3, "b, c.mov");
        QVERIFY(list->isHidden());
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("준비 중...")); // nothing followed yet
        d.follow(7);
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("2 / 3  ·  b, c.mov"));

        d.fileStarted(3, 1, 3, "영상 a.mp4");
        QVERIFY(!list->isHidden());
        QCOMPARE(list->text(), QStringLiteral("1 / 3  ·  영상 a.mp4  ·  0%\n"
                                              "2 / 3  ·  b, c.mov  ·  0%"));

        d.fileProgress(3, 40, "2x", "00:05"); // not followed: only its line changes
        QCOMPARE(list->text(), QStringLiteral("1 / 3  ·  영상 a.mp4  ·  40%\n"
                                              "2 / 3  ·  b, c.mov  ·  0%"));
        // File 7 is the followed one, so the report for file 3 must not reach the bar or the info
        // line.
        QCOMPARE(barValue(d, "fileBar"), 0);
        QCOMPARE(text(d, "infoLabel"), QString());
        d.fileProgress(7, 25, "1.5x", "00:10");
        QCOMPARE(barValue(d, "fileBar"), 25);
        QCOMPARE(text(d, "infoLabel"), QStringLiteral("속도 1.5x  ·  남은 시간 00:10"));

        // A file that stopped moving says so until it moves again.
        d.fileStalled(3, true);
        QCOMPARE(list->text(), QStringLiteral("1 / 3  ·  영상 a.mp4  ·  40%  ·  응답 없음\n"
                                              "2 / 3  ·  b, c.mov  ·  25%"));
        QCOMPARE(text(d, "infoLabel"), QStringLiteral("속도 1.5x  ·  남은 시간 00:10"));
        d.fileStalled(7, true);
        // A report at the same 25 % is not movement, so the stalled notice has to survive it.
        d.fileProgress(7, 25, "1.5x", "00:10"); // the same place again
        const QString stalledInfo = QStringLiteral(
            "응답 없음  ·  ffmpeg의 진행이 멈췄습니다. 기다리거나 취소할 수 있습니다.");
        QCOMPARE(text(d, "infoLabel"), stalledInfo);
        d.fileStalled(7, false);
        QCOMPARE(text(d, "infoLabel"), QStringLiteral("속도 1.5x  ·  남은 시간 00:10"));

        // One file is left running, so the list hides again.
        d.fileFinished(7);
        QVERIFY(list->isHidden());
        d.fileProgress(7, 90, "9x", "00:01"); // a finished file reports nothing more
        QCOMPARE(barValue(d, "fileBar"), 25);
        // File 3 was never followed before, yet its 40 %, its stall and its last speed all appear:
        // the dialog keeps the state of each running file, not just of the followed one.
        d.follow(3); // the next followed file brings its own state
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("1 / 3  ·  영상 a.mp4"));
        QCOMPARE(barValue(d, "fileBar"), 40);
        QCOMPARE(text(d, "infoLabel"), stalledInfo);
        d.fileStalled(3, false);
        QCOMPARE(text(d, "infoLabel"), QStringLiteral("속도 2x  ·  남은 시간 00:05"));
        d.follow(7); // no longer running: stays on the one it follows
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("1 / 3  ·  영상 a.mp4"));
    }

    // A file whose output is checked says so at 100 % in its line and, followed, in the info
    // line (a pause still says it stands still), until a target size encoded again at a lower
    // rate reports progress: then both are as for any running file.
    void checkedFileSaysSo()
    {
        ProgressDialog d(nullptr);
        d.fileStarted(3, 1, 2, "a.mp4");
        d.fileStarted(7, 2, 2, "b.mp4");
        d.follow(3);
        d.fileProgress(3, 97, "2x", "00:01");
        // The last report said 97 %; checking alone lifts the file to 100.
        d.fileChecking(3);
        const QString checking = QStringLiteral("검사 중  ·  인코딩한 파일을 확인하고 있습니다.");
        QCOMPARE(text(d, "runningList"), QStringLiteral("1 / 2  ·  a.mp4  ·  100%  ·  검사 중\n"
                                                        "2 / 2  ·  b.mp4  ·  0%"));
        QCOMPARE(barValue(d, "fileBar"), 100);
        QCOMPARE(text(d, "infoLabel"), checking);
        // The pause notice takes the place of the checking text only while it lasts; resuming
        // brings that text back.
        d.setPaused(true);
        QCOMPARE(text(d, "infoLabel"), QStringLiteral("일시 정지됨"));
        d.setPaused(false);
        QCOMPARE(text(d, "infoLabel"), checking);

        // The bar has to go back from 100 to 10 here, so progress must not be limited to rising
        // values.
        d.fileProgress(3, 10, "1x", "00:09");
        QCOMPARE(text(d, "runningList"), QStringLiteral("1 / 2  ·  a.mp4  ·  10%\n"
                                                        "2 / 2  ·  b.mp4  ·  0%"));
        QCOMPARE(barValue(d, "fileBar"), 10);
        QCOMPARE(text(d, "infoLabel"), QStringLiteral("속도 1x  ·  남은 시간 00:09"));
    }

    // One button has two roles: before setFinished() it asks for a cancel and leaves the dialog
    // open, afterwards it closes it.
    void cancelThenClose()
    {
        ProgressDialog d(nullptr);
        QSignalSpy canceled(&d, &ProgressDialog::canceled);
        d.show();
        d.setFileProgress(40, "", "");
        d.setOverall(20);
        QPushButton *close = button(d, "취소");
        close->click();
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(close->text(), QStringLiteral("취소"));
        QVERIFY(d.isVisible());

        // An unsuccessful end leaves the bars at 40 and 20, where the work stopped; finishedOk()
        // shows the successful case, which fills both.
        d.setFinished(QStringLiteral("인코딩이 중단되었습니다"), false);
        QCOMPARE(close->text(), QStringLiteral("닫기"));
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("인코딩이 중단되었습니다"));
        QCOMPARE(barValue(d, "fileBar"), 40);
        QCOMPARE(barValue(d, "overallBar"), 20);
        close->click();
        // Still one: closing after the end must not ask for a cancel a second time.
        QCOMPARE(canceled.size(), 1);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void finishedOk()
    {
        ProgressDialog d(nullptr);
        d.setFileProgress(97, "", "");
        d.setFinished(QStringLiteral("인코딩이 완료되었습니다"), true);
        QCOMPARE(text(d, "titleLabel"), QStringLiteral("인코딩이 완료되었습니다"));
        QCOMPARE(barValue(d, "fileBar"), 100);
        QCOMPARE(barValue(d, "overallBar"), 100);
        QVERIFY(button(d, "닫기"));
    }

    // Escape hides the dialog and must not cancel the batch, so no canceled signal is sent.
    // Closing with the button gives Accepted, this way Rejected.
    void escapeOnlyHides()
    {
        ProgressDialog d(nullptr);
        QSignalSpy canceled(&d, &ProgressDialog::canceled);
        d.show();
        // The key is sent only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(canceled.size(), 0);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

// The test class is declared in this source file, so its moc output has to be included below it.
TOVANA_TEST_MAIN(ProgressDialogTest)
#include "tst_progressdialog.moc"
