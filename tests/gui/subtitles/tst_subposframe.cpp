#include "core/command/ffmpegargs.h"
#include "core/engine/subtitlepreview.h"
#include "gui/settings/filesettingsdialog.h"
#include "gui/settings/settingspanel.h"
#include "gui/subtitles/subposdialog.h"
#include "gui/window/mainwindow.h"
#include "support/core/mediacheck.h"
#include "support/core/parallelrun.h"
#include "support/gui/guitest.h"
#include "support/gui/modal.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// The white letters of a subtitle (not their black outline, nor the grey frame, the canvas's
// yellow box or its faint grid).
bool letter(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

QRect letterBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (letter(image.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

QImage imageOf(const test::RgbFrame &f)
{
    return QImage(reinterpret_cast<const uchar *>(f.pixels.constData()), f.width, f.height,
                  f.width * 3, QImage::Format_RGB888)
        .copy();
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

PosCanvas *canvasOf(QWidget *d)
{
    for (QWidget *w : d->findChildren<QWidget *>())
        if (auto *canvas = dynamic_cast<PosCanvas *>(w))
            return canvas;
    return nullptr;
}

QPushButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The frame's colour in the middle of the canvas, within what YUV rounding moves.
bool centreIs(const QImage &image, QRgb colour)
{
    const QRgb c = image.pixel(image.width() / 2, image.height() / 2);
    return std::abs(qRed(c) - qRed(colour)) <= 4 && std::abs(qGreen(c) - qGreen(colour)) <= 4 &&
           std::abs(qBlue(c) - qBlue(colour)) <= 4;
}

} // namespace

// The position dialog opened from the window shows a frame of the queued video with the
// subtitle's first line burned in by ffmpeg where the encode will burn it.
class SubPosFrameTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString blue;
    QString grey;
    QString srt;

    // The letters' box in a 1080p frame burned as a batch would burn it.
    QRect burnedBox(const ConversionSettings &settings)
    {
        SourceFile source(grey);
        source.media = test::probeAll({grey}).first();
        const QString out = dir.filePath(QStringLiteral("burned-%1.mp4").arg(settings.subAlign));
        const FfmpegCommand command =
            buildFfmpegCommand(settings, RowSubtitle{{}, false, srt}, source, out);
        const QList<test::ConversionRun> runs = test::runConversions({command});
        if (!runs.first().ok)
            qWarning().noquote() << runs.first().log;
        return letterBox(imageOf(test::frameAt(out, 0.5)));
    }

    // The canvas's letters, back in 1080p pixels.
    static QRect canvasBox(PosCanvas *canvas)
    {
        const QRect box = letterBox(canvas->grab().toImage());
        const double scale = 1920.0 / canvas->width();
        return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale)
            .toRect();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        blue = dir.filePath(QStringLiteral("blue.mp4"));
        grey = dir.filePath(QStringLiteral("grey.mp4"));
        QCOMPARE(test::runFfmpegAll({{"-f", "lavfi", "-i", "color=c=0x203080:s=1920x1080:r=5:d=2",
                                      "-c:v", "libx264", "-pix_fmt", "yuv420p", blue},
                                     {"-f", "lavfi", "-i", "color=c=0x808080:s=1920x1080:r=5:d=2",
                                      "-c:v", "libx264", "-pix_fmt", "yuv420p", grey}}),
                 QString());
        // Found beside the grey clip when it is queued; the blue one has none.
        srt = dir.filePath(QStringLiteral("grey.srt"));
        QFile s(srt);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("1\n00:00:00,000 --> 00:00:09,000\n자막 테스트 Hgy\n\n");
    }

    // The selected row's frame (grey, its own subtitle line), matched against the burned output
    // at 1080p for snap placements; a second change while a render runs shows exactly the newer
    // one. With nothing selected the first row's frame comes (blue, the sample line).
    void windowDialogShowsTheBurn()
    {
        test::clearSettings();
        MainWindow w;
        w.addPath(blue);
        w.addPath(grey);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *panel = w.findChild<SettingsPanel *>();
        QTableView *table = w.findChild<QTableView *>();
        QTRY_COMPARE(table->model()->rowCount(), 2);
        table->selectionModel()->select(table->model()->index(1, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);

        struct Snap {
            QString button;
            int alignment, marginV, marginL, marginR;
        };
        const QList<Snap> snaps{{"↓ 하단 중앙", 2, 36, 0, 0},
                                {"↖ 상단 왼쪽", 7, 36, 40, 0},
                                {"→ 중앙 오른쪽", 6, 0, 0, 40}};
        QList<QRect> burned;
        for (const Snap &snap : snaps) {
            ConversionSettings s = panel->settings();
            s.subAlign = snap.alignment;
            s.subMarginV = snap.marginV;
            s.subMarginL = snap.marginL;
            s.subMarginR = snap.marginR;
            burned << burnedBox(s);
            QVERIFY(!burned.last().isEmpty());
        }

        bool checked = false;
        test::answerNextModal([&](QWidget *modal) {
            const auto closing = qScopeGuard([modal] { modal->close(); });
            auto *canvas = canvasOf(modal);
            auto *status = modal->findChild<QLabel *>(QStringLiteral("previewStatus"));
            auto *renderer = modal->findChild<SubtitleFrameRenderer *>();
            QVERIFY(canvas && status && renderer);
            QSignalSpy rendered(renderer, &SubtitleFrameRenderer::rendered);
            const auto matches = [&](int i) {
                const QRect shown = canvasBox(canvas);
                const bool close = std::abs(shown.left() - burned[i].left()) <= 8 &&
                                   std::abs(shown.right() - burned[i].right()) <= 8 &&
                                   std::abs(shown.top() - burned[i].top()) <= 8 &&
                                   std::abs(shown.bottom() - burned[i].bottom()) <= 8;
                if (!close)
                    qWarning().noquote() << snaps[i].button << "canvas" << describe(shown)
                                         << "burned" << describe(burned[i]);
                return close;
            };
            // The panel's placement (the default, bottom centre) first.
            if (!canvas->hasPicture())
                QCOMPARE(status->text(), QStringLiteral("미리보기 준비 중…"));
            QTRY_VERIFY_WITH_TIMEOUT(canvas->hasPicture(), 30000);
            QVERIFY(status->text().isEmpty());
            QVERIFY(centreIs(canvas->grab().toImage(), qRgb(0x80, 0x80, 0x80)));
            QVERIFY(matches(0));
            for (int i = 1; i < snaps.size(); ++i) {
                const qsizetype before = rendered.size();
                buttonNamed(modal, snaps[i].button)->click();
                QTRY_COMPARE_WITH_TIMEOUT(rendered.size(), before + 1, 30000);
                QVERIFY(matches(i));
            }
            // Top left, then at once bottom centre while the first still renders: only the
            // bottom one is shown.
            const qsizetype before = rendered.size();
            buttonNamed(modal, snaps[1].button)->click();
            buttonNamed(modal, snaps[0].button)->click();
            QTRY_COMPARE_WITH_TIMEOUT(rendered.size(), before + 1, 30000);
            QVERIFY(matches(0));
            checked = true;
        });
        buttonNamed(panel, QStringLiteral("위치 설정..."))->click();
        QVERIFY(test::waitForNoModal());
        QVERIFY(checked);

        // No row selected: the first row, with the sample line.
        table->selectionModel()->clearSelection();
        checked = false;
        test::answerNextModal([&](QWidget *modal) {
            const auto closing = qScopeGuard([modal] { modal->close(); });
            PosCanvas *canvas = canvasOf(modal);
            QTRY_VERIFY_WITH_TIMEOUT(canvas->hasPicture(), 30000);
            const QImage shown = canvas->grab().toImage();
            QVERIFY(centreIs(shown, qRgb(0x20, 0x30, 0x80)));
            QVERIFY(!letterBox(shown).isEmpty());
            checked = true;
        });
        buttonNamed(panel, QStringLiteral("위치 설정..."))->click();
        QVERIFY(test::waitForNoModal());
        QVERIFY(checked);
    }

    // The settings of single files place their subtitle on the same frame as the window's.
    void fileSettingsShowTheFrame()
    {
        SettingsPanel main;
        main.setFrameSource([this] {
            return std::optional<SubtitleFrameSource>(
                SubtitleFrameSource{SourceFile(grey), srt, Tools::located()});
        });
        FileSettingsDialog files(ConversionSettings(), {QStringLiteral("grey.mp4")}, main);
        bool pictured = false;
        test::answerNextModal([&](QWidget *modal) {
            const auto closing = qScopeGuard([modal] { modal->close(); });
            PosCanvas *canvas = canvasOf(modal);
            QTRY_VERIFY_WITH_TIMEOUT(canvas->hasPicture(), 30000);
            pictured = centreIs(canvas->grab().toImage(), qRgb(0x80, 0x80, 0x80));
        });
        buttonNamed(files.findChild<SettingsPanel *>(), QStringLiteral("위치 설정..."))->click();
        QVERIFY(test::waitForNoModal());
        QVERIFY(pictured);
    }

    // Without a queued video, or when ffmpeg cannot make the frame, the drawn caption stays and
    // the dialog still places the subtitle.
    void withoutAPicture()
    {
        SubPosDialog empty(2, 36, 0, 0, nullptr);
        empty.showFrames(ConversionSettings(), std::nullopt);
        QVERIFY(!canvasOf(&empty)->hasPicture());
        QVERIFY(!empty.findChild<SubtitleFrameRenderer *>());
        QCOMPARE(empty.findChild<QLabel *>(QStringLiteral("previewStatus"))->text(),
                 QStringLiteral("대기열에 동영상이 없어 화면 없이 자막 자리만 보여 줍니다."));

        SubPosDialog broken(2, 36, 0, 0, nullptr);
        const QString notVideo = dir.filePath(QStringLiteral("broken.mp4"));
        QFile f(notVideo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a video");
        f.close();
        broken.showFrames(ConversionSettings(),
                          SubtitleFrameSource{SourceFile(notVideo), {}, Tools::located()});
        auto *status = broken.findChild<QLabel *>(QStringLiteral("previewStatus"));
        QTRY_VERIFY_WITH_TIMEOUT(
            status->text().startsWith(QStringLiteral("미리보기를 만들지 못했습니다: ")), 30000);
        QVERIFY(!canvasOf(&broken)->hasPicture());
        buttonNamed(&broken, QStringLiteral("↖ 상단 왼쪽"))->click();
        QCOMPARE(broken.alignment(), 7);
    }
};

TOVANA_TEST_MAIN(SubPosFrameTest)
#include "tst_subposframe.moc"
