/*
 * Checks the ffmpeg command that grabs preview pictures for a running job, without running ffmpeg.
 * Each row builds a job's argument list, and previewCommand must turn it into one input with up to
 * two outputs: a frame of the source, and the same moment encoded with the job's own options.
 * Argument lists are compared whole, because ffmpeg applies options to the next file named, so
 * their order matters.
 */
#include "core/engine/previewcommand.h"
#include "support/core/sandbox.h"

using namespace tovana;

namespace {

const QStringList sourceOutput{"-frames:v", "1",   "-vf", "scale=480:-1", "-q:v",
                               "4",         "-an", "-sn", "-dn",          "/t/src.jpg"};

// The job's own options before its input stay between ours.
QStringList seekInput(const QString &seek, const QStringList &jobInput = {"-hide_banner"})
{
    // -ss stands before -i, so ffmpeg seeks in the input instead of decoding up to the position.
    // -copyts keeps the source's times on the frames, which a subtitles filter needs to show the
    // right line.
    return QStringList{"-y", "-nostdin", "-filter_threads", "1"} + jobInput +
           QStringList{"-v", "error",   "-threads",       "1",  "-ss",
                       seek, "-copyts", "-start_at_zero", "-i", "/v/a.mkv"};
}

EncodeJob jobWith(const QStringList &outputOptions, const QString &output = "/o/a.mp4")
{
    EncodeJob job;
    job.input = "/v/a.mkv";
    job.output = output;
    job.partial = "/o/.a.tovana-part-1.mp4";
    // Ends with the progress options and the partial file, as a job's list does; none of these may
    // appear in the preview command.
    job.args = QStringList{"-y", "-hide_banner", "-i", job.input} + outputOptions +
               QStringList{"-progress", "pipe:1", "-nostats", job.partial};
    return job;
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void command_data()
    {
        QTest::addColumn<EncodeJob>("job");
        QTest::addColumn<double>("position");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("encodedFile");
        QTest::addColumn<bool>("copies");
        const QStringList video{"-c:v", "libx264", "-vf",      "scale=1280:720,subtitles=a.srt:x",
                                "-crf", "28",      "-pix_fmt", "yuv420p"};
        const QStringList audio{"-c:a", "aac", "-b:a", "192k"};
        const QStringList encodedTail{"-threads", "1",         "-an", "-sn",
                                      "-dn",      "-frames:v", "1",   "/t/enc.mp4"};
        QTest::newRow("the job's video options")
            << jobWith(video + audio) << 12.5
            << seekInput("12.500") + sourceOutput + video + audio + encodedTail << "/t/enc.mp4"
            << false;
        // The position counts from the trim start: 60 s + 5 s seeks to 65.000. Left in, -ss and
        // -to would trim the grabbed frame's output a second time.
        QTest::newRow("trimmed: from the trim start, without it")
            << jobWith(QStringList{"-ss", "00:01:00", "-to", "00:02:00"} + video) << 5.0
            << seekInput("65.000") + sourceOutput + video + encodedTail << "/t/enc.mp4" << false;
        // The encoded picture takes its extension from the job's output, .gif here, although the
        // partial file ends in .mp4.
        QTest::newRow("the output's format")
            << jobWith({"-c:v", "gif", "-vf", "split"}, "/o/a.gif") << 0.0
            << seekInput("0.000") + sourceOutput +
                   QStringList{"-c:v", "gif", "-vf", "split",     "-threads", "1",
                               "-an",  "-sn", "-dn", "-frames:v", "1",        "/t/enc.gif"}
            << "/t/enc.gif" << false;
        QTest::newRow("audio only: no picture made")
            << jobWith(QStringList{"-vn"} + audio, "/o/a.m4a") << 3.0
            << seekInput("3.000") + sourceOutput << "" << false;
        // Like audio only, this gives no encoded file; the copies flag is what tells the two cases
        // apart.
        QTest::newRow("copied video: the source is the output")
            << jobWith(QStringList{"-c:v", "copy"} + audio) << 3.0
            << seekInput("3.000") + sourceOutput << "" << true;
        EncodeJob paced = jobWith(video);
        // mid(1) drops the job's first -y, so the list has just one. -re and -readrate with its
        // value must go, while -hwaccel stays ahead of the input.
        paced.args =
            QStringList{"-y", "-re", "-readrate", "1", "-hwaccel", "auto"} + paced.args.mid(1);
        QTest::newRow("decoding options stay, pacing goes")
            << paced << 1.0
            << seekInput("1.000", {"-hwaccel", "auto", "-hide_banner"}) + sourceOutput + video +
                   encodedTail
            << "/t/enc.mp4" << false;
        EncodeJob broken;
        // -i is last with no file after it: the result must be an empty command, not a read past
        // the end.
        broken.args = QStringList{"-y", "-i"};
        QTest::newRow("no input") << broken << 1.0 << QStringList{} << "" << false;
    }
    void command()
    {
        QFETCH(EncodeJob, job);
        QFETCH(double, position);
        QFETCH(QStringList, args);
        QFETCH(QString, encodedFile);
        QFETCH(bool, copies);
        const PreviewCommand c = previewCommand(job, position, "/t/src.jpg", "/t/enc");
        QCOMPARE(c.args, args);
        QCOMPARE(c.encodedFile, encodedFile);
        QCOMPARE(c.copiesVideo, copies);
    }
};

TOVANA_CORE_TEST_MAIN(PreviewTest)
#include "tst_preview.moc"
