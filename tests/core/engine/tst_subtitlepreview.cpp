#include "core/engine/subtitlepreview.h"
#include "support/core/mediacheck.h"
#include "support/core/parallelrun.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// The rows of the frame that hold white letters, as a fraction of its height: where the
// subtitle landed (-1 when there is none).
double inkRow(const test::RgbFrame &f)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const qsizetype i = (qsizetype(y) * f.width + x) * 3;
            if (quint8(f.pixels[i]) > 200 && quint8(f.pixels[i + 1]) > 200 &&
                quint8(f.pixels[i + 2]) > 200) {
                sum += y;
                ++count;
            }
        }
    return count ? sum / count / f.height : -1;
}

} // namespace

class SubtitlePreviewTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString clip;
    QString sound;

    SubtitleFrameRequest request(const QString &path, int alignment = 2) const
    {
        SubtitleFrameRequest r;
        r.source = SourceFile(path);
        if (const auto probed = test::probeAll({path}).first())
            r.source.media = *probed;
        r.settings.subAlign = alignment;
        r.line = QStringLiteral("미리보기 Hgy");
        r.fit = QSize(480, 270);
        return r;
    }

    // The one frame the renderer delivers for `r`, decoded.
    test::RgbFrame render(SubtitleFrameRenderer &renderer, const SubtitleFrameRequest &r)
    {
        QSignalSpy rendered(&renderer, &SubtitleFrameRenderer::rendered);
        QSignalSpy failed(&renderer, &SubtitleFrameRenderer::failed);
        renderer.request(r);
        if (!QTest::qWaitFor([&] { return !rendered.isEmpty() || !failed.isEmpty(); }, 30000) ||
            rendered.isEmpty()) {
            qWarning() << failed;
            return {};
        }
        const QString png = dir.filePath(QStringLiteral("frame.png"));
        QFile f(png);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(rendered.first().first().toByteArray());
        f.close();
        return test::frameAt(png);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath(QStringLiteral("grey.mp4"));
        sound = dir.filePath(QStringLiteral("tone.m4a"));
        QCOMPARE(test::runFfmpegAll({{"-f", "lavfi", "-i", "color=c=0x808080:s=640x360:r=10:d=3",
                                      "-c:v", "libx264", "-pix_fmt", "yuv420p", clip},
                                     {"-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac", sound}}),
                 QString());
    }

    // One render at a time, the newest waiting: a result counts only when nothing newer was
    // asked for while it ran. "a": a request (S starts it, W waits), "e": a render ended (show:
    // its result is shown, next: it is dropped and the waiting one starts, so its result is not
    // shown).
    void turns_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("outcomes");
        QTest::newRow("one") << "ae"
                             << "S show";
        QTest::newRow("one after another") << "aeae"
                                           << "S show S show";
        QTest::newRow("a newer while running") << "aaee"
                                               << "S W next show";
        QTest::newRow("many while running: one waits") << "aaaaee"
                                                       << "S W W W next show";
        QTest::newRow("newer while the waiting one runs") << "aaeaee"
                                                          << "S W next W next show";
    }
    void turns()
    {
        QFETCH(QString, events);
        QFETCH(QString, outcomes);
        LatestRender turns;
        QStringList seen;
        for (QChar event : events) {
            if (event == QLatin1Char('a')) {
                seen << (turns.ask() ? "S" : "W");
            } else {
                const LatestRender::Ended ended = turns.end();
                QVERIFY(ended.show != ended.startNext);
                seen << (ended.show ? "show" : "next");
            }
        }
        QCOMPARE(seen.join(' '), outcomes);
        QVERIFY(!turns.running());
    }

    // A real frame with the line burned in where the placement says, also with settings whose
    // encode copies the picture, writes a GIF or cuts a segment.
    void rendersThePlacement()
    {
        SubtitleFrameRenderer renderer(nullptr);
        const test::RgbFrame bottom = render(renderer, request(clip, 2));
        QCOMPARE(QSize(bottom.width, bottom.height), QSize(480, 270));
        QVERIFY2(inkRow(bottom) > 0.8, qPrintable(QString::number(inkRow(bottom))));
        QVERIFY(inkRow(render(renderer, request(clip, 8))) < 0.2);

        SubtitleFrameRequest copied = request(clip);
        copied.settings.vcodec = VideoCodec::Copy;
        SubtitleFrameRequest gif = request(clip);
        gif.settings.container = Container::Gif;
        SubtitleFrameRequest segment = request(clip);
        segment.settings.trim = TrimMode::Segment;
        segment.settings.trimStart = QStringLiteral("00:00:02");
        for (const SubtitleFrameRequest &r : {copied, gif, segment})
            QVERIFY(inkRow(render(renderer, r)) > 0.8);
    }

    // Nothing to show says why, in one line: a sound file, a source ffmpeg cannot read, an
    // ffmpeg that is not there.
    void failures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("toolThere");
        QTest::addColumn<QString>("reason");
        QTest::newRow("sound alone")
            << "tone.m4a" << true << "이 설정으로는 자막을 입힐 화면이 없습니다.";
        QTest::newRow("unreadable") << "missing.mp4" << true << "No such file or directory";
        QTest::newRow("no ffmpeg") << "grey.mp4" << false << "ffmpeg를 실행할 수 없습니다.";
    }
    void failures()
    {
        QFETCH(QString, source);
        QFETCH(bool, toolThere);
        QFETCH(QString, reason);
        Tools tools = Tools::located();
        if (!toolThere)
            tools.ffmpeg = dir.filePath(QStringLiteral("no-such-ffmpeg"));
        SubtitleFrameRenderer renderer(nullptr, tools);
        QSignalSpy rendered(&renderer, &SubtitleFrameRenderer::rendered);
        QSignalSpy failed(&renderer, &SubtitleFrameRenderer::failed);
        renderer.request(request(dir.filePath(source)));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        const QString said = failed.first().first().toString();
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY(!said.contains(QLatin1Char('\n')));
        QCOMPARE(rendered.size(), 0);
    }
};

TOVANA_CORE_TEST_MAIN(SubtitlePreviewTest)
#include "tst_subtitlepreview.moc"
