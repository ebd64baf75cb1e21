/*
 * Checks how ffprobe's JSON becomes a MediaInfo and how that is turned into the codec, resolution
 * and length texts. Input comes either from recorded ffprobe output, read by name from the test
 * data directory, or from short JSON written in the data rows. Both go through parseMediaInfo, and
 * the small describe helpers flatten the result into strings so that one comparison covers many
 * fields. mediaProbeResult sits a level above: it also weighs a crash and the error output of the
 * run. The tests share no state, so they can run in any order.
 */
#include "core/media/mediainfo.h"
#include "core/media/mediaprobe.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tovana;

namespace {

// The name keeps the media file's own extension: "h264_aac.mp4" reads "h264_aac.mp4.json". A file
// that cannot be opened gives an empty array, which the parser rejects like any other text that is
// no document.
QByteArray recorded(const QString &name)
{
    // TOVANA_TEST_DATA has to be a string literal, since it is joined to "/ffprobe/" at compile
    // time.
    QFile f(QStringLiteral(TOVANA_TEST_DATA "/ffprobe/") + name + QStringLiteral(".json"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The picture stream in one line; empty when the file has none.
QString describeVideo(const MediaInfo &info)
{
    // Tests hasVideo rather than the codec, so a file whose only picture is cover art gives an
    // empty text.
    if (!info.hasVideo)
        return {};
    const VideoStreamInfo &v = info.video;
    // Each arg() call fills the lowest markers still left, so the order of the calls must follow
    // %1 to %9. Unknown values stay empty but keep their place: the GIF row has two blanks before
    // "trc=" because its field order is empty.
    return QStringLiteral("%1 %2x%3 %4 sar=%5 %6 trc=%7 prim=%8 rot=%9")
        .arg(v.codec)
        .arg(v.width)
        .arg(v.height)
        .arg(v.pixelFormat, v.sampleAspect, v.fieldOrder, v.colorTransfer, v.colorPrimaries)
        .arg(v.rotation);
}

// One entry per sound stream, in stream order. The language comes last and is not replaced when
// empty, so expected texts such as "mp3 1ch 44100 " end in a blank that must stay.
QStringList describeAudio(const MediaInfo &info)
{
    QStringList out;
    for (const AudioStreamInfo &a : info.audio)
        out << QStringLiteral("%1 %2ch %3 %4")
                   .arg(a.codec)
                   .arg(a.channels)
                   .arg(a.sampleRate)
                   .arg(a.language);
    return out;
}

// "index label", the index counted among the subtitle streams.
QStringList describeSubtitles(const MediaInfo &info)
{
    // Uses index, not streamIndex: in subtitles.mkv the first subtitle has index 0 here but place
    // 2 among all the streams.
    QStringList out;
    for (const SubtitleStream &s : info.subtitles)
        out << QStringLiteral("%1 %2").arg(s.index).arg(s.label);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner named "_data" once for each
// row of it. QFETCH looks a column up by name and type, so both must match the addColumn call. A
// failed QVERIFY or QCOMPARE returns from the slot, which is why the parse result is checked
// before first() or at() touches a list.
class MediaInfoTest : public QObject {
    Q_OBJECT

private slots:
    // What the command line reads of a probe: every stream's place among all the streams (for
    // "-map"), the container's format, the colour matrix, whether fields are interlaced and
    // whether the picture is HDR.
    void streamPlacesAndPictureKind()
    {
        MediaInfo subs, ts, mp3, hdr;
        QVERIFY(parseMediaInfo(recorded("subtitles.mkv"), &subs));
        QVERIFY(parseMediaInfo(recorded("anamorphic.ts"), &ts));
        QVERIFY(parseMediaInfo(recorded("cover_art.mp3"), &mp3));
        QVERIFY(parseMediaInfo(recorded("hevc_10bit.mkv"), &hdr));
        // subtitles.mkv holds picture, sound and two subtitles in that order, so the places run 0,
        // 1, 2, 3 across the kinds instead of starting again for each kind.
        QCOMPARE(subs.video.streamIndex, 0);
        QCOMPARE(subs.audio.first().streamIndex, 1);
        QCOMPARE(subs.subtitles.at(0).streamIndex, 2);
        QCOMPARE(subs.subtitles.at(1).streamIndex, 3);
        QCOMPARE(subs.formatName, QStringLiteral("matroska,webm"));
        QCOMPARE(ts.formatName, QStringLiteral("mpegts"));
        // The recording has field order "tt"; subtitles.mkv, used for the opposite case, says
        // "progressive".
        QVERIFY(isInterlaced(ts.video));
        QVERIFY(!isInterlaced(subs.video));
        QVERIFY(!isHdr(subs.video));
        // This recording carries the transfer smpte2084 (PQ). The other HDR transfer, HLG, has no
        // recording here and is set by hand below.
        QVERIFY(isHdr(hdr.video));
        QCOMPARE(hdr.video.colorSpace, QStringLiteral("bt2020nc"));
        // Cover art is no picture: a sound file, its sound the first stream.
        QVERIFY(!mp3.hasVideo);
        QCOMPARE(mp3.audio.first().streamIndex, 0);
        // Only the transfer is filled in, so isHdr has to decide without primaries, matrix or
        // pixel format.
        VideoStreamInfo hlg;
        hlg.colorTransfer = QStringLiteral("arib-std-b67");
        QVERIFY(isHdr(hlg));
        // ffprobe's four interlaced orders. The mixed ones, "tb" and "bt", differ in which field
        // is stored and which is shown first, and count as interlaced too.
        for (const char *order : {"tt", "bb", "tb", "bt"}) {
            VideoStreamInfo v;
            v.fieldOrder = QLatin1String(order);
            QVERIFY(isInterlaced(v));
        }
    }

    // Real ffprobe output of small clips made with the ffmpeg of this platform.
    void recordedFiles_data()
    {
        // The video, audio and subtitles columns hold the texts of the describe helpers, so a
        // change to one of those formats means changing these rows as well.
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("subtitles");
        QTest::addColumn<QStringList>("texts"); // codec, resolution and length cells

        QTest::newRow("H.264 and AAC in MP4")
            << "h264_aac.mp4" << 2.0 << "h264 160x90 yuv420p sar=1:1 progressive trc= prim= rot=0"
            << QStringList{"aac 2ch 44100 und"} << QStringList{}
            << QStringList{"H.264", "160x90", "00:00:02"};
        QTest::newRow("HEVC 10-bit HDR in MKV")
            << "hevc_10bit.mkv" << 2.0
            << "hevc 160x90 yuv420p10le sar=1:1 progressive trc=smpte2084 prim=bt2020 rot=0"
            << QStringList{} << QStringList{} << QStringList{"H.265", "160x90", "00:00:02"};
        QTest::newRow("VP9 and Opus in WebM")
            << "vp9_opus.webm" << 2.008 << "vp9 160x90 yuv420p sar=1:1 progressive trc= prim= rot=0"
            << QStringList{"opus 1ch 48000 "} << QStringList{}
            << QStringList{"VP9", "160x90", "00:00:02"};
        // The embedded image leaves the video text empty and the resolution "-", and the codec
        // cell falls back to the sound's codec.
        QTest::newRow("MP3 with cover art: sound only")
            << "cover_art.mp3" << 2.037551 << "" << QStringList{"mp3 1ch 44100 "} << QStringList{}
            << QStringList{"MP3", "-", "00:00:02"};
        // The stream is stored as 160x90 and keeps that size in MediaInfo; only the resolution
        // text applies the quarter turn and swaps it to 90x160.
        QTest::newRow("phone video turned a quarter")
            << "rotated_phone.mp4" << 2.0
            << "h264 160x90 yuv420p sar=1:1 progressive trc= prim= rot=90"
            << QStringList{"aac 2ch 44100 und"} << QStringList{}
            << QStringList{"H.264", "90x160", "00:00:02"};
        // A subtitle label is language, title in brackets, then codec after a dot. The Korean
        // title also shows that UTF-8 tags come through whole.
        QTest::newRow("subrip and ass with language and title")
            << "subtitles.mkv" << 2.023
            << "h264 160x90 yuv420p sar=1:1 progressive trc= prim= rot=0"
            << QStringList{"aac 1ch 44100 kor"}
            << QStringList{"0 kor (제목) · subrip", "1 eng (Signs) · ass"}
            << QStringList{"H.264", "160x90", "00:00:02"};
        // The pixels are not square (32:27), yet the resolution text gives the stored 720x480, not
        // the stretched display size.
        QTest::newRow("anamorphic interlaced MPEG-2 in TS")
            << "anamorphic.ts" << 2.012911
            << "mpeg2video 720x480 yuv420p sar=32:27 tt trc= prim= rot=0"
            << QStringList{"mp2 1ch 44100 "} << QStringList{}
            << QStringList{"MPEG-2", "720x480", "00:00:02"};
        QTest::newRow("ProRes and PCM in MOV")
            << "prores.mov" << 2.0
            << "prores 160x90 yuv444p10le sar=1:1 progressive trc= prim= rot=0"
            << QStringList{"pcm_s16le 1ch 44100 "} << QStringList{}
            << QStringList{"ProRes", "160x90", "00:00:02"};
        QTest::newRow("GIF") << "animation.gif" << 2.0
                             << "gif 160x90 bgra sar=1:1  trc= prim= rot=0" << QStringList{}
                             << QStringList{} << QStringList{"GIF", "160x90", "00:00:02"};
        QTest::newRow("FLAC") << "audio.flac" << 2.0 << "" << QStringList{"flac 2ch 44100 "}
                              << QStringList{} << QStringList{"FLAC", "-", "00:00:02"};
        QTest::newRow("WAV") << "audio.wav" << 2.0 << "" << QStringList{"pcm_s16le 1ch 22050 "}
                             << QStringList{} << QStringList{"PCM", "-", "00:00:02"};
        // A bare stream has no container to state a length, so the duration is 0 and the length
        // cell shows "-" rather than "00:00:00".
        QTest::newRow("raw H.264 stream: no length")
            << "elementary.h264" << 0.0
            << "h264 160x90 yuv420p sar=1:1 progressive trc= prim= rot=0" << QStringList{}
            << QStringList{} << QStringList{"H.264", "160x90", "-"};
    }
    void recordedFiles()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        QFETCH(QString, video);
        QFETCH(QStringList, audio);
        QFETCH(QStringList, subtitles);
        QFETCH(QStringList, texts);
        const QByteArray json = recorded(file);
        // Stops here when the recording could not be read, so that a lost data file is not
        // mistaken for a parser failure.
        QVERIFY(!json.isEmpty());
        MediaInfo info;
        // The target starts out dirty on purpose: parseMediaInfo must replace old contents, not
        // add to them. Without a reset, the -1 would survive in the raw H.264 row, and the blank
        // sound entry would show up in rows that expect no sound, such as the GIF.
        info.duration = -1;
        info.audio.append(AudioStreamInfo());
        QVERIFY(parseMediaInfo(json, &info));
        QCOMPARE(info.duration, duration);
        QCOMPARE(describeVideo(info), video);
        QCOMPARE(describeAudio(info), audio);
        QCOMPARE(describeSubtitles(info), subtitles);
        // The codec cell names the picture's codec when there is a picture and the sound's
        // otherwise: "H.264" for the MP4, "FLAC" for the sound file.
        QCOMPARE(
            (QStringList{mediaCodecText(info), mediaResolutionText(info), mediaLengthText(info)}),
            texts);
        // A finished probe that printed this reads the same.
        const MediaProbeResult result = mediaProbeResult(false, json, "");
        // No crash and an empty error output, so the document alone decides the outcome.
        QVERIFY(result.ok);
        QVERIFY(result.error.isEmpty());
        QCOMPARE(describeVideo(result.info), video);
    }

    // Labels of the subtitle streams as the subtitle choice lists them.
    void subtitleListing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("no streams") << QByteArray(R"({"streams":[]})") << QStringList{};
        // An object without "streams" still parses and simply lists nothing; compare
        // notAProbeDocument, where the top level is not an object.
        QTest::newRow("no member") << QByteArray(R"({})") << QStringList{};
        // A missing language reads "und", and a missing codec drops its separator too, leaving "0
        // und" with nothing after it.
        QTest::newRow("no tags") << QByteArray(R"({"streams":[{"codec_type":"subtitle"}]})")
                                 << QStringList{"0 und"};
        QTest::newRow("language and codec")
            << QByteArray(
                   R"({"streams":[{"codec_type":"subtitle","codec_name":"subrip","tags":{"language":"kor"}}]})")
            << QStringList{"0 kor · subrip"};
        QTest::newRow("title")
            << QByteArray(
                   R"({"streams":[{"codec_type":"subtitle","codec_name":"subrip","tags":{"language":"kor","title":"Signs"}}]})")
            << QStringList{"0 kor (Signs) · subrip"};
        // Video and sound do not advance the index, and the stray 3, which is no object, is
        // skipped without failing the parse. The two subtitles therefore get 0 and 1 although they
        // stand at places 1 and 4 of the array.
        QTest::newRow("counted among subtitles only")
            << QByteArray(R"({"streams":[{"codec_type":"video"},{"codec_type":"subtitle"},
                {"codec_type":"audio"},3,{"codec_type":"subtitle","tags":{"title":"T"}}]})")
            << QStringList{"0 und", "1 und (T)"};
    }
    void subtitleListing()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, labels);
        MediaInfo info;
        QVERIFY(parseMediaInfo(json, &info));
        QCOMPARE(describeSubtitles(info), labels);
    }

    // Input that must make parseMediaInfo return false, as opposed to a valid object that merely
    // says nothing.
    void notAProbeDocument_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("error text") << QByteArray("error");
        QTest::newRow("array") << QByteArray("[]");
        // The first 300 bytes of a real recording: the JSON begins well but its brackets are never
        // closed, so no part of it may be accepted.
        QTest::newRow("cut short") << recorded("h264_aac.mp4").left(300);
    }
    void notAProbeDocument()
    {
        QFETCH(QByteArray, json);
        MediaInfo info;
        QVERIFY(!parseMediaInfo(json, &info));
    }

    // ffprobe writes the length as a string; anything that is not one number is unknown.
    void durationText_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("seconds");
        QTest::newRow("decimal") << QByteArray(R"({"duration":"12.345000"})") << 12.345;
        // In a raw string the \r\n stays as written and becomes a real line end only when the JSON
        // is parsed. Blanks around a single number are allowed.
        QTest::newRow("blanks") << QByteArray(R"({"duration":"  3\r\n"})") << 3.0;
        QTest::newRow("number") << QByteArray(R"({"duration":5.5})") << 5.5;
        QTest::newRow("empty") << QByteArray(R"({"duration":""})") << 0.0;
        QTest::newRow("N/A") << QByteArray(R"({"duration":"N/A"})") << 0.0;
        // Two numbers are ambiguous, so the result is 0 and not the first of them.
        QTest::newRow("two lines") << QByteArray(R"({"duration":"1.0\n2.0\n"})") << 0.0;
        // Qt's text to double conversion accepts "nan" and "inf", so a successful conversion is
        // not enough; the value must also be finite.
        QTest::newRow("nan") << QByteArray(R"({"duration":"nan"})") << 0.0;
        QTest::newRow("inf") << QByteArray(R"({"duration":"inf"})") << 0.0;
        QTest::newRow("missing") << QByteArray(R"({})") << 0.0;
    }
    void durationText()
    {
        QFETCH(QByteArray, format);
        QFETCH(double, seconds);
        MediaInfo info;
        QVERIFY(parseMediaInfo(R"({"format":)" + format + "}", &info));
        // QCOMPARE compares doubles with a relative tolerance, which leaves no slack at 0: an
        // unknown length has to be exactly 0.
        QCOMPARE(info.duration, seconds);
        // The expected text is built with clockText, whose own results are checked in clock(). A
        // length of 0 must give "-".
        QCOMPARE(mediaLengthText(info), seconds > 0 ? clockText(seconds) : QString("-"));
    }

    // Older ffprobe says "rotate" (clockwise), newer a display matrix (counter-clockwise).
    void rotation_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QString>("resolution");
        QTest::newRow("none") << QByteArray("{}") << 0 << "1920x1080";
        // MediaInfo counts counter-clockwise from 0 to 359, so a clockwise tag of 90 becomes 360 -
        // 90 = 270.
        QTest::newRow("tag 90") << QByteArray(R"({"tags":{"rotate":"90"}})") << 270 << "1080x1920";
        QTest::newRow("tag 180") << QByteArray(R"({"tags":{"rotate":"180"}})") << 180
                                 << "1920x1080";
        QTest::newRow("tag 270") << QByteArray(R"({"tags":{"rotate":"270"}})") << 90 << "1080x1920";
        // The matrix already counts counter-clockwise and only has to be brought into range: -90 +
        // 360 = 270.
        QTest::newRow("matrix -90")
            << QByteArray(R"({"side_data_list":[{"rotation":-90}]})") << 270 << "1080x1920";
        // Matrix angles can be slightly off, so 89.7 is taken to the nearest quarter turn. Without
        // that, the sides would not be swapped reliably.
        QTest::newRow("matrix nearly 90")
            << QByteArray(R"({"side_data_list":[{"rotation":89.7}]})") << 90 << "1080x1920";
        QTest::newRow("matrix -180")
            << QByteArray(R"({"side_data_list":[{"rotation":-180}]})") << 180 << "1920x1080";
        // More than a full turn wraps round: 450 - 360 = 90.
        QTest::newRow("matrix 450")
            << QByteArray(R"({"side_data_list":[{"rotation":450}]})") << 90 << "1080x1920";
        // With both present the matrix wins: the result is 180, not the 270 the tag alone would
        // give.
        QTest::newRow("matrix over tag")
            << QByteArray(R"({"tags":{"rotate":"90"},"side_data_list":[{"rotation":180}]})") << 180
            << "1920x1080";
        // A side data list without a rotation entry must read as no rotation.
        QTest::newRow("other side data only")
            << QByteArray(R"({"side_data_list":[{"side_data_type":"CPB properties"}]})") << 0
            << "1920x1080";
    }
    void rotation()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, rotation);
        QFETCH(QString, resolution);
        // The row supplies only the rotation fields; type and size are added here, the same for
        // every row, so a swapped resolution can come from the rotation alone.
        QJsonObject v = QJsonDocument::fromJson(stream).object();
        v.insert("codec_type", "video");
        v.insert("width", 1920);
        v.insert("height", 1080);
        const QJsonObject root{{"streams", QJsonArray{v}}};
        MediaInfo info;
        QVERIFY(parseMediaInfo(QJsonDocument(root).toJson(), &info));
        QCOMPARE(info.video.rotation, rotation);
        QCOMPARE(mediaResolutionText(info), resolution);
    }

    // The sample rate, a text or a number in ffprobe's output, as the whole number it stands for;
    // one no int holds is not known.
    void sampleRate_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("rate");
        QTest::newRow("text") << QByteArray(R"("48000")") << 48000;
        QTest::newRow("number") << QByteArray("44100") << 44100;
        // The fraction is cut off, not rounded: 22050.7 gives 22050.
        QTest::newRow("fraction") << QByteArray(R"("22050.7")") << 22050;
        QTest::newRow("N/A") << QByteArray(R"("N/A")") << 0;
        // Converting a double outside the range of int is undefined in C++, so the range has to be
        // checked first, at both ends; the next row covers the lower one.
        QTest::newRow("past an int") << QByteArray(R"("1e20")") << 0;
        QTest::newRow("far below an int") << QByteArray("-3e10") << 0;
    }
    void sampleRate()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, rate);
        MediaInfo info;
        QVERIFY(parseMediaInfo(
            R"({"streams":[{"codec_type":"audio","sample_rate":)" + value + "}]}", &info));
        QCOMPARE(info.audio.size(), 1);
        QCOMPARE(info.audio.first().sampleRate, rate);
    }

    // Where each stream starts and how long it runs on its own: "duration", else Matroska's
    // DURATION tag, which is where the stream ends; the picture's rate; the sound's layout.
    void streamTimes_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("rate");
        QTest::newRow("own duration")
            << QByteArray(R"("start_time":"0.500000","duration":"3.000000","avg_frame_rate":"30000/1001")")
            << 0.5 << 3.0 << 30000.0 / 1001;
        // The tag gives the end, 3603.023 s, so the length is 3603.023 - 3600.023 = 3 s. Taken as
        // a length, it would be more than an hour too long.
        QTest::newRow("Matroska tag, an hour late")
            << QByteArray(R"("start_time":"3600.023000","tags":{"DURATION":"01:00:03.023000000"},"avg_frame_rate":"25/1")")
            << 3600.023 << 3.0 << 25.0;
        // An average rate of 0/0 is no rate and must not be divided; r_frame_rate steps in with
        // 10/1 = 10.
        QTest::newRow("nothing said") << QByteArray(R"("duration":"N/A","avg_frame_rate":"0/0","r_frame_rate":"10/1")")
                                      << 0.0 << 0.0 << 10.0;
    }
    void streamTimes()
    {
        QFETCH(QByteArray, fields);
        QFETCH(double, start);
        QFETCH(double, length);
        QFETCH(double, rate);
        MediaInfo info;
        // The same fields go into a picture and a sound stream, so each row tests both. The second
        // literal needs its own delimiter j because "5.1(side)" contains a bracket followed by a
        // quote, which would end a plain raw string.
        const QByteArray json = R"({"streams":[{"codec_type":"video",)" + fields +
                                R"j(},{"codec_type":"audio","channel_layout":"5.1(side)",)j" +
                                fields + "}]}";
        QVERIFY(parseMediaInfo(json, &info));
        // Absolute tolerances, as a length worked out from the tag is the difference of two large
        // times and carries rounding error.
        QVERIFY(qAbs(info.video.startTime - start) < 1e-6);
        QVERIFY2(qAbs(info.video.duration - length) < 1e-6, qPrintable(QString::number(info.video.duration)));
        QVERIFY(qAbs(info.video.frameRate - rate) < 1e-6);
        QVERIFY(qAbs(info.audio.first().startTime - start) < 1e-6);
        QVERIFY(qAbs(info.audio.first().duration - length) < 1e-6);
        QCOMPARE(info.audio.first().layout, QString("5.1(side)"));
    }

    void pictureStreams_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("resolution");
        // The attached image comes first and is larger, but its attached_pic flag rules it out, so
        // codec and size both come from the second stream.
        QTest::newRow("cover art before the picture") << QByteArray(R"({"streams":[
                {"codec_type":"video","codec_name":"mjpeg","width":600,"height":600,
                 "disposition":{"attached_pic":1}},
                {"codec_type":"video","codec_name":"hevc","width":640,"height":360}]})")
                                                      << "H.265"
                                                      << "640x360";
        // Among real pictures the order decides, not the size: the smaller 320x240 stream is taken
        // because it comes first.
        QTest::newRow("first picture counts") << QByteArray(R"({"streams":[
                {"codec_type":"video","codec_name":"h264","width":320,"height":240},
                {"codec_type":"video","codec_name":"hevc","width":640,"height":360}]})")
                                              << "H.264"
                                              << "320x240";
        // A picture stream with neither codec nor size is still valid input; each text falls back
        // to "-" by itself.
        QTest::newRow("no size") << QByteArray(R"({"streams":[{"codec_type":"video"}]})") << "-"
                                 << "-";
        QTest::newRow("nothing known")
            << QByteArray(R"({"streams":[{"codec_type":"data"}]})") << "-"
            << "-";
    }
    void pictureStreams()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, codec);
        QFETCH(QString, resolution);
        MediaInfo info;
        QVERIFY(parseMediaInfo(json, &info));
        QCOMPARE(mediaCodecText(info), codec);
        QCOMPARE(mediaResolutionText(info), resolution);
    }

    void codecNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("h264") << "h264"
                              << "H.264";
        QTest::newRow("hevc") << "hevc"
                              << "H.265";
        QTest::newRow("aac") << "aac"
                             << "AAC";
        // The sample format after "pcm_" is dropped; the recordings cover pcm_s16le in the same
        // way.
        QTest::newRow("any pcm") << "pcm_f32le"
                                 << "PCM";
        // A codec without a name of its own is shown as ffprobe's name in capitals.
        QTest::newRow("unknown in upper case") << "cinepak"
                                               << "CINEPAK";
        QTest::newRow("none") << ""
                              << "-";
    }
    void codecNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(codecDisplayName(name), text);
    }

    void clock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        // Rounding must come before the split into fields: 59.5 becomes 60 and carries into the
        // minutes. Rounding the seconds field alone would give "00:00:60".
        QTest::newRow("rounds up") << 59.5 << "00:01:00";
        QTest::newRow("rounds down") << 2.4 << "00:00:02";
        // 5025 = 1 x 3600 + 23 x 60 + 45.
        QTest::newRow("hours") << 5025.0 << "01:23:45";
        // Hours do not wrap at 24: 90000 / 3600 = 25.
        QTest::newRow("a day and more") << 90000.0 << "25:00:00";
        QTest::newRow("negative") << -3.0 << "00:00:00";
    }
    void clock()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(clockText(seconds), text);
    }

    // How a finished ffprobe run is read: a document in which ffprobe found a picture, a sound or
    // a length is a result whatever its exit code; the reason is its last line of complaint.
    void probeRun_data()
    {
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // A length and no streams: the least that counts as a result, and the 1.5 is checked again
        // at the end of probeRun.
        const QByteArray doc = R"({"format":{"duration":"1.5"}})";
        QTest::newRow("ok") << false << doc << QByteArray("a warning\n") << true << "";
        QTest::newRow("cut short, still read")
            << false << doc << QByteArray("/in/cut.mp4: corrupt packet\n") << true << "";
        // The output is a valid but empty JSON object. parseMediaInfo accepts such a document, so
        // mediaProbeResult has to see for itself that nothing was found. Of the two error lines
        // only the last is quoted.
        QTest::newRow("invalid data")
            << false << QByteArray("{\n\n}\n")
            << QByteArray("[mov @ 0x1] moov atom not found\n/in/broken.mp4: Invalid data found "
                          "when processing input\n")
            << false
            << "영상 정보를 읽을 수 없습니다: /in/broken.mp4: Invalid data found when processing "
               "input";
        // The document is the same one that succeeds above; the crash alone turns it into a
        // failure.
        QTest::newRow("crashed") << true << doc << QByteArray() << false
                                 << "영상 정보를 읽을 수 없습니다.";
        // An error output of blanks gives no reason, so the message ends with a full stop instead
        // of a colon and an empty text.
        QTest::newRow("no document") << false << QByteArray("garbage") << QByteArray("  \n")
                                     << false << "영상 정보를 읽을 수 없습니다.";
        // The error output is decoded as UTF-8, so a Korean path and reason reach the message
        // unchanged.
        QTest::newRow("Korean reason")
            << false << QByteArray() << QString("/영상/가.mp4: 파일 없음\n").toUtf8() << false
            << "영상 정보를 읽을 수 없습니다: /영상/가.mp4: 파일 없음";
    }
    void probeRun()
    {
        QFETCH(bool, crashed);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        const MediaProbeResult result = mediaProbeResult(crashed, out, err);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.error, error);
        // A failed result must not carry half-read data: in the crashed row the document says 1.5,
        // but the info has to stay at 0.
        QCOMPARE(result.info.duration, ok ? 1.5 : 0.0);
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a source file and the
// generated code needs the full definition.
TOVANA_CORE_TEST_MAIN(MediaInfoTest)
#include "tst_mediainfo.moc"
