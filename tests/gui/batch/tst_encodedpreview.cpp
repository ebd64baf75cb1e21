#include "core/engine/batchplan.h"
#include "core/engine/framegrab.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Share of the picture's bottom third that is bright (burned subtitle text on a dark frame).
double brightShare(const QImage &image)
{
    int bright = 0;
    int all = 0;
    for (int y = image.height() * 2 / 3; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x, ++all)
            bright += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
    }
    return all ? double(bright) / all : 0;
}

} // namespace

class EncodedPreviewTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Through the real ffmpeg: the encoded frame has the job's size and its burned subtitle at
    // the moment the output has reached; the source frame has neither.
    void encodedFrameShowsTheJob()
    {
        const QString input = dir.filePath("dark.mp4");
        QVERIFY(test::runFfmpeg({"-f", "lavfi", "-i", "color=c=0x101040:size=320x180:rate=25:d=4",
                                 "-c:v", "libx264", "-g", "25", input}));
        const QString srt = dir.filePath("dark.srt");
        QFile f(srt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:02,000 --> 00:00:04,000\nWWWWWWWWWWWW\n");
        f.close();

        PlannedFile file;
        file.id = 1;
        file.input = input;
        file.output = dir.filePath("out/dark.mp4");
        file.subtitle.path = srt;
        file.settings.resolution = Resolution::Custom;
        file.settings.resW = "320";
        file.settings.resH = "240";
        file.settings.subSize = SubtitleSize(choiceCount(subtitleSizeChoices) - 1); // largest
        SourceFile source(input);
        source.media = MediaInfo{};
        source.media->duration = 4;
        source.media->hasVideo = true;
        const EncodeJob whole = makeJob(file, source);
        file.settings.trim = TrimMode::Segment;
        file.settings.trimStart = "00:00:02";
        const EncodeJob trimmed = makeJob(file, source);

        // Before the cue, then one second into a segment that starts with it.
        QList<GrabTarget> targets{{1, 0, whole, 0.5}, {1, 0, trimmed, 1.0}};
        FrameGrabber grabber(nullptr);
        QSignalSpy frames(&grabber, &FrameGrabber::frame);
        grabber.start([&targets]() -> std::optional<GrabTarget> {
            if (targets.isEmpty())
                return std::nullopt;
            return targets.takeFirst();
        });
        // Previews run at the lowest priority: a busy machine gives them time last.
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 2, 60000);

        for (int i = 0; i < 2; ++i) {
            const QImage source = QImage::fromData(frames.at(i).at(1).toByteArray());
            const QImage encoded = QImage::fromData(frames.at(i).at(2).toByteArray());
            QCOMPARE(frames.at(i).at(0).toULongLong(), quint64(1));
            QCOMPARE(source.size(), QSize(480, 270));
            QCOMPARE(encoded.size(), QSize(480, 360)); // the job's 4:3
            QCOMPARE(brightShare(source), 0.0);
            if (i == 0)
                QCOMPARE(brightShare(encoded), 0.0);
            else
                QVERIFY2(brightShare(encoded) > 0.01,
                         qPrintable(QString::number(brightShare(encoded))));
        }
        QVERIFY(!QFile::exists(file.output));
    }
};

TOVANA_TEST_MAIN(EncodedPreviewTest)
#include "tst_encodedpreview.moc"
