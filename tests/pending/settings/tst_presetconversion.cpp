/*
 * Drives the settings panel of a real MainWindow, runs ffmpeg with the arguments that window
 * builds, and inspects the results with ffprobe and decoded frames. One clip is made for the whole
 * run, while each test gets a new window on cleared settings. A test has to choose its preset
 * before calling convert(), because both the output extension and the arguments are read from the
 * controls at that moment. ffmpeg and ffprobe are started by bare name, so both must be on the
 * PATH.
 */
#include "app/queuerow.h"
#include "engine/outputnames.h"
#include "settings/presetchoice.h"
#include "support/fixtures.h"
#include "support/mainwindowprobe.h"
#include "support/sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>

using namespace tovana;

// Every built-in preset, picked on a fresh window, converts a clip with the ffmpeg installed here
// into the file its name promises.
class PresetConversionTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Written once in initTestCase() and only read or copied afterwards. The space and Korean
    // letters in its name put every conversion through a difficult path.
    QString clip;
    std::unique_ptr<MainWindow> window;
    // Points into `window`, so it is valid only between init() and cleanup().
    QTabWidget *root = nullptr;
    // Shared by convert() and frameAt1s() and not reset between tests, so two results never get
    // the same name in `dir`.
    int outputs = 0;

    // The extension the batch start gives the output, from the same controls.
    QString extension() const
    {
        const auto index = [this](const char *name) {
            return root->findChild<QComboBox *>(QLatin1String(name))->currentIndex();
        };
        const bool audioOnly =
            root->findChild<QRadioButton *>(QStringLiteral("exAudioOnly"))->isChecked();
        return outputExtension(audioOnly, index("acodec"), index("container"));
    }

    // Converts `input` (queue row `row`) as the panel says; returns the output path, or empty.
    QString convert(const QString &input, int row)
    {
        const QString out =
            dir.filePath(QStringLiteral("out-%1.%2").arg(++outputs).arg(extension()));
        // buildArgs() can name a start directory through the pointer. If it stays empty, QProcess
        // uses this process's own directory.
        QString workDir;
        const QStringList args = window->buildArgs(input, out, row, &workDir);
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(workDir);
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        // With its input closed, ffmpeg cannot sit waiting for an answer from the keyboard.
        ffmpeg.closeWriteChannel();
        const bool finished = ffmpeg.waitForFinished(60000);
        // A program that fails to start also ends up here, since waitForFinished() then returns
        // false. The exit code means something only after a normal exit, hence the order.
        if (!finished || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            qWarning().noquote() << args.join(QLatin1Char(' ')) << "\n"
                                 << ffmpeg.readAllStandardError().right(2000);
            return {};
        }
        return out;
    }

    // Prints bare values, one per line, so a file with two streams gives "h264\naac" once the last
    // newline is trimmed. A failed run gives an empty string, which no expected value matches.
    static QString probe(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                QStringList{"-v", "error", "-of", "default=noprint_wrappers=1:nokey=1"} + args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QImage frameAt1s(const QString &video)
    {
        const QString png = dir.filePath(QStringLiteral("frame-%1.png").arg(++outputs));
        return test::runFfmpeg({"-ss", "1", "-i", video, "-frames:v", "1", png}) ? QImage(png)
                                                                                 : QImage();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath(QStringLiteral("원본 clip.mkv"));
        QVERIFY(test::makeClip(clip, 2.0));
    }
    void init()
    {
        test::clearSettings();
        // Built after the settings are cleared, so nothing stored by an earlier test can reach its
        // controls.
        window = std::make_unique<MainWindow>();
        root = MainWindowProbe(*window).settingsRoot();
    }
    void cleanup() { window.reset(); }

    void presetConverts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("streams"); // codec names, one line per stream
        // The format column holds ffprobe's name for a whole container family, which is why an mp4
        // file reports a list.
        QTest::newRow("MP4 H.264 high quality") << 0 << "mp4"
                                                << "mov,mp4,m4a,3gp,3g2,mj2"
                                                << "h264\naac";
        QTest::newRow("MP4 H.265 efficient") << 2 << "mp4"
                                             << "mov,mp4,m4a,3gp,3g2,mj2"
                                             << "hevc\naac";
        QTest::newRow("WebM VP9") << 3 << "webm"
                                  << "matroska,webm"
                                  << "vp9\nopus";
        QTest::newRow("GIF") << 4 << "gif"
                             << "gif"
                             << "gif";
        QTest::newRow("audio only MP3") << 5 << "mp3"
                                        << "mp3"
                                        << "mp3";
    }
    void presetConverts()
    {
        QFETCH(int, index);
        QFETCH(QString, extension);
        QFETCH(QString, format);
        QFETCH(QString, streams);
        QVERIFY(test::choosePreset(root, index));
        // The fetched local `extension` hides the method of that name, so `this->` is required.
        QCOMPARE(this->extension(), extension);
        const QString out = convert(clip, 0);
        QVERIFY(!out.isEmpty());
        QCOMPARE(probe({"-show_entries", "format=format_name", out}), format);
        QCOMPARE(probe({"-show_entries", "stream=codec_name", out}), streams);
    }

    // 15 frames a second over the 2 s clip.
    void gifKeepsItsFrameRate()
    {
        QVERIFY(test::choosePreset(root, 4));
        const QString out = convert(clip, 0);
        QVERIFY(!out.isEmpty());
        // Decodes the stream to count its frames: 2 s at 15 a second is 30, with one either way
        // allowed for rounding at the ends.
        const int frames =
            probe({"-count_frames", "-show_entries", "stream=nb_read_frames", out}).toInt();
        QVERIFY2(frames >= 29 && frames <= 31, qPrintable(QString::number(frames)));
    }

    // The subtitle found beside the video is burned into the GIF's picture too.
    void gifBurnsTheSideCarSubtitle()
    {
        const QString folder = dir.filePath(QStringLiteral("자막 폴더"));
        QVERIFY(QDir().mkpath(folder));
        const QString video = folder + QStringLiteral("/영상.mkv");
        QVERIFY(QFile::copy(clip, video));
        // Shares the video's base name and must exist before addPath(), as the queue row is
        // checked for it right after.
        QVERIFY(test::writeSrt(folder + QStringLiteral("/영상.srt"), QStringLiteral("GIF 자막")));
        window->addPath(video);
        QTableWidgetItem *subtitle = MainWindowProbe(*window).queueTable()->item(0, SubtitleColumn);
        QVERIFY(subtitle && !subtitle->data(SubtitlePathRole).toString().isEmpty());

        QVERIFY(test::choosePreset(root, 4));
        const QString burned = convert(video, 0);
        QVERIFY(!burned.isEmpty());
        // Row, preset and input stay the same, so this flag accounts for the difference between
        // the two pictures.
        subtitle->setData(SubtitleOffRole, true);
        const QString plain = convert(video, 0);
        QVERIFY(!plain.isEmpty());

        const QImage withText = frameAt1s(burned);
        const QImage without = frameAt1s(plain);
        QVERIFY(!withText.isNull() && !without.isNull());
        QCOMPARE(withText.size(), without.size());
        QVERIFY2(withText != without, "the subtitle left no trace in the GIF");
    }
};

TOVANA_TEST_MAIN(PresetConversionTest)
#include "tst_presetconversion.moc"
