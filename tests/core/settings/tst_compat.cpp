/*
 * Checks the rules that tie the conversion settings together: which choices are replaced to suit a
 * container or codec, when the picture is copied, which extension and note result, and what the
 * panel disables. Most rows carry a small function that changes default settings, so they state
 * only what differs. The last test joins two of these parts: what compatibleSettings() returns
 * must be selectable according to panelState(). A change to a rule therefore usually has to be
 * made in both places.
 */
#include "core/settings/compat.h"
#include "core/settings/panelstate.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <functional>

using namespace tovana;

using S = ConversionSettings;
using Tweak = std::function<void(S &)>;
// QFETCH and addColumn handle values through their metatype, so a function type needs one before
// it can be a column.
Q_DECLARE_METATYPE(Tweak)

namespace {

// Builds a source that looks probed without opening a file. Filling in the media member is what
// sets it apart from a SourceFile made from a path alone, which the tests use as the unprobed
// case.
SourceFile probed(const char *path, const char *video, const QStringList &audio, int rotation = 0,
                  const char *format = "matroska,webm")
{
    SourceFile f(QString::fromUtf8(path));
    MediaInfo m;
    // An empty codec name stands for a source without a picture.
    m.hasVideo = *video != 0;
    m.video.codec = QLatin1String(video);
    m.video.rotation = rotation;
    // The last argument numbers the tracks from 1, as size() is read before the new track is
    // appended.
    for (const QString &codec : audio)
        m.audio.append(test::soundTrack(codec, 2, int(m.audio.size()) + 1));
    m.formatName = QLatin1String(format);
    f.media = m;
    return f;
}

} // namespace

// A function ending in _data fills the table for the one with the same name without the ending,
// which Qt Test then runs once per row. Both sides have to agree on column names and types.
class CompatTest : public QObject {
    Q_OBJECT

private slots:
    // A refused choice makes way for the nearest one taken; choices that play no part stay.
    void fitting_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<Tweak>("expected"); // the change from the tweaked settings
        // A row with this function says that compatibleSettings() must return the tweaked settings
        // untouched.
        const Tweak same = [](S &) {};
        QTest::newRow("defaults fit") << Tweak([](S &) {}) << same;
        // Only the container is changed, so it is the defaults, H.264 and AAC, that WebM refuses.
        // The sound goes to Auto and not to a named codec, which leaves the pick to the container.
        QTest::newRow("WebM takes VP9 for H.264, its own sound for AAC")
            << Tweak([](S &s) { s.container = Container::WebM; }) << Tweak([](S &s) {
                   s.vcodec = VideoCodec::Vp9;
                   s.acodec = AudioCodec::Auto;
               });
        QTest::newRow("MOV takes H.264 for AV1 and the default sound for Opus") << Tweak([](S &s) {
            s.container = Container::Mov;
            s.vcodec = VideoCodec::Av1;
            s.acodec = AudioCodec::Opus;
        }) << Tweak([](S &s) {
            s.vcodec = VideoCodec::H264;
            s.acodec = AudioCodec::Auto;
        });
        QTest::newRow("MP4 refuses FLAC") << Tweak([](S &s) { s.acodec = AudioCodec::Flac; })
                                          << Tweak([](S &s) { s.acodec = AudioCodec::Auto; });
        // WMA is given its constant-rate mode up front. With the default ABR the mode would be
        // corrected to CBR, as in the row for sound alone below, and the result would no longer be
        // the same.
        QTest::newRow("MKV takes everything") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Wma;
            s.arateMode = AudioRateMode::Cbr;
        }) << same;
        // Since nothing is replaced, the earlier codecs are still there when the user moves on to
        // another container.
        QTest::newRow("a GIF keeps the codecs it does not use") << Tweak([](S &s) {
            s.container = Container::Gif;
            s.acodec = AudioCodec::Flac;
        }) << same;
        QTest::newRow("video only keeps a refused sound it does not write") << Tweak([](S &s) {
            s.extract = ExtractMode::VideoOnly;
            s.acodec = AudioCodec::Wma;
        }) << same;
        QTest::newRow("sound alone needs a sound") << Tweak([](S &s) {
            s.extract = ExtractMode::AudioOnly;
            s.acodec = AudioCodec::None;
        }) << Tweak([](S &s) { s.acodec = AudioCodec::Auto; });
        // The output is a sound file of its own, so WebM's refusal of WMA does not count and the
        // container stays as set. Only the mode changes, from the default ABR to the CBR that WMA
        // takes.
        QTest::newRow("sound alone ignores the container") << Tweak([](S &s) {
            s.extract = ExtractMode::AudioOnly;
            s.container = Container::WebM;
            s.acodec = AudioCodec::Wma;
        }) << Tweak([](S &s) { s.arateMode = AudioRateMode::Cbr; });
        QTest::newRow("AAC's one mode") << Tweak([](S &s) { s.arateMode = AudioRateMode::Vbr; })
                                        << Tweak([](S &s) { s.arateMode = AudioRateMode::Abr; });
        // Auto is resolved through the container before the mode is judged: MKV makes it Vorbis,
        // which works by quality, so ABR becomes VBR. The codec choice itself remains Auto.
        QTest::newRow("MKV's automatic Vorbis is quality mode") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Auto;
        }) << Tweak([](S &s) { s.arateMode = AudioRateMode::Vbr; });
        QTest::newRow("lossless keeps the mode it has no use for") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Flac;
            s.arateMode = AudioRateMode::Cbr;
        }) << same;
        // 22050 Hz and 512 kbit/s play no part when the sound is passed on unencoded, so no limit
        // is applied to them.
        QTest::newRow("copied sound keeps every setting") << Tweak([](S &s) {
            s.acodec = AudioCodec::Copy;
            s.asamplerate = SampleRate::Hz22050;
            s.abitrate = AudioBitrate::K512;
        }) << same;
        // Two limits apply at once, and each value moves to the highest one allowed: 5.1 to stereo
        // and 512 to 320 kbit/s.
        QTest::newRow("MP3 in stereo at most, 320 kbit/s") << Tweak([](S &s) {
            s.acodec = AudioCodec::Mp3;
            s.achannels = AudioChannels::Surround51;
            s.abitrate = AudioBitrate::K512;
        }) << Tweak([](S &s) {
            s.achannels = AudioChannels::Stereo;
            s.abitrate = AudioBitrate::K320;
        });
        // The rate limit depends on the number of channels: 448 kbit/s falls to 256 because the
        // sound is mono, and mono itself is kept. The sample rate moves from 44100 Hz up to 48000
        // Hz.
        QTest::newRow("Opus at 48 kHz, mono at 256 kbit/s") << Tweak([](S &s) {
            s.acodec = AudioCodec::Opus;
            s.asamplerate = SampleRate::Hz44100;
            s.achannels = AudioChannels::Mono;
            s.abitrate = AudioBitrate::K448;
        }) << Tweak([](S &s) {
            s.asamplerate = SampleRate::Hz48000;
            s.abitrate = AudioBitrate::K256;
        });
        // Here the rate limit depends on the sample rate. 22050 Hz is kept and the bit rate gives
        // way, ending at 160 kbit/s.
        QTest::newRow("MP2 below 32 kHz at 160 kbit/s, AC3 from 32 kHz") << Tweak([](S &s) {
            s.container = Container::Mov;
            s.acodec = AudioCodec::Mp2;
            s.asamplerate = SampleRate::Hz22050;
            s.arateMode = AudioRateMode::Vbr;
        }) << Tweak([](S &s) {
            s.abitrate = AudioBitrate::K160;
            s.arateMode = AudioRateMode::Cbr;
        });
        // The sample rate goes from 16000 to 48000 Hz, not to the numerically closer 44100 Hz.
        QTest::newRow("AC3 from 32 kHz") << Tweak([](S &s) {
            s.acodec = AudioCodec::Ac3;
            s.asamplerate = SampleRate::Hz16000;
        }) << Tweak([](S &s) {
            s.asamplerate = SampleRate::Hz48000;
            s.arateMode = AudioRateMode::Cbr;
        });
    }
    void fitting()
    {
        QFETCH(Tweak, tweak);
        QFETCH(Tweak, expected);
        S s;
        tweak(s);
        // The expected change is applied to a copy of the tweaked settings, and whole objects are
        // compared. A field that changes without being named in the row therefore fails it.
        S want = s;
        expected(want);
        const S fitted = compatibleSettings(s);
        QVERIFY(fitted == want);
        // A second pass must find nothing left to do. This catches a replacement that itself needs
        // another correction, such as a new codec that does not take the current rate mode.
        QVERIFY(compatibleSettings(fitted) == fitted);
    }

    // Copying depends on the source: what the container refuses, a rotation it would lose, or a
    // segment of a file without a key-frame index is encoded with the container's own codec.
    void copying_data()
    {
        // The numbers are positions in the container list; in these rows 0 is MP4, 1 MKV, 2 WebM
        // and 3 MOV.
        QTest::addColumn<int>("container");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<bool>("copies");
        QTest::newRow("H.264 into MP4") << 0 << "h264" << 0 << "mov,mp4" << false << true;
        QTest::newRow("ProRes into MP4") << 0 << "prores" << 0 << "mov,mp4" << false << false;
        QTest::newRow("ProRes into MOV") << 3 << "prores" << 0 << "mov,mp4" << false << true;
        QTest::newRow("anything into MKV") << 1 << "wmv2" << 0 << "asf" << false << true;
        QTest::newRow("H.264 into WebM") << 2 << "h264" << 0 << "mov,mp4" << false << false;
        QTest::newRow("AV1 into WebM") << 2 << "av1" << 0 << "matroska,webm" << false << true;
        QTest::newRow("VP9 into MOV") << 3 << "vp9" << 0 << "matroska,webm" << false << false;
        // This row and the next use the same stream with the same rotation of 270 degrees. MP4 can
        // carry the rotation along with a copy; for MKV the picture has to be encoded.
        QTest::newRow("phone into MP4") << 0 << "h264" << 270 << "mov,mp4" << false << true;
        QTest::newRow("phone into MKV") << 1 << "h264" << 270 << "mov,mp4" << false << false;
        QTest::newRow("segment of an MP4") << 0 << "h264" << 0 << "mov,mp4" << true << true;
        // The next row has the same file without a segment and does copy, so it is the cut that
        // rules copying out, not the format.
        QTest::newRow("segment of a TS") << 1 << "h264" << 0 << "mpegts" << true << false;
        QTest::newRow("whole TS") << 1 << "h264" << 0 << "mpegts" << false << true;
    }
    void copying()
    {
        QFETCH(int, container);
        QFETCH(QString, codec);
        QFETCH(int, rotation);
        QFETCH(QString, format);
        QFETCH(bool, trimmed);
        QFETCH(bool, copies);
        S s;
        s.container = Container(container);
        s.vcodec = VideoCodec::Copy;
        if (trimmed) {
            s.trim = TrimMode::Segment;
            s.trimStart = QStringLiteral("5");
        }
        // No sound tracks are given, since the decision about the picture must not need them.
        const SourceFile source =
            probed("in.x", qPrintable(codec), {}, rotation, qPrintable(format));
        QCOMPARE(copiesVideo(s, source), copies);
        // Unprobed, the choice stands.
        QVERIFY(copiesVideo(s, SourceFile(QStringLiteral("in.x"))));
        // With an encoder chosen the picture is not copied, even where the source would fit as it
        // is, such as H.264 into MP4.
        s.vcodec = VideoCodec::H264;
        QVERIFY(!copiesVideo(s, source));
    }

    void extensions_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("audio"); // the probed sound codec, empty: not probed
        QTest::addColumn<QString>("extension");
        QTest::newRow("video") << Tweak([](S &) {}) << "a.mkv"
                               << ""
                               << "mp4";
        QTest::newRow("GIF") << Tweak([](S &s) { s.container = Container::Gif; }) << "a.mkv"
                             << ""
                             << "gif";
        // A sound file converts as sound: its extension comes from the audio codec.
        QTest::newRow("sound file, unprobed") << Tweak([](S &) {}) << "a.FLAC"
                                              << ""
                                              << "m4a";
        QTest::newRow("sound file as MP3")
            << Tweak([](S &s) { s.acodec = AudioCodec::Mp3; }) << "a.wav"
            << ""
            << "mp3";
        // A sound file without its sound would leave nothing to write, so the choice of no sound
        // is overruled and the default extension comes out.
        QTest::newRow("sound file, no sound asked")
            << Tweak([](S &s) { s.acodec = AudioCodec::None; }) << "a.ogg"
            << ""
            << "m4a";
        // A GIF needs a picture, which a sound file lacks, so the container is passed over and the
        // audio codec decides.
        QTest::newRow("sound file into a GIF") << Tweak([](S &s) {
            s.container = Container::Gif;
            s.acodec = AudioCodec::Opus;
        }) << "a.opus"
                                               << ""
                                               << "opus";
        // With copied sound the settings do not tell which codec ends up in the file, so the
        // extension has to come from the probed source. The rows below differ only in that codec.
        const Tweak copyAlone = [](S &s) {
            s.extract = ExtractMode::AudioOnly;
            s.acodec = AudioCodec::Copy;
        };
        QTest::newRow("copied AAC") << copyAlone << "a.mp4"
                                    << "aac"
                                    << "m4a";
        QTest::newRow("copied MP3") << copyAlone << "a.mkv"
                                    << "mp3"
                                    << "mp3";
        QTest::newRow("copied Vorbis") << copyAlone << "a.webm"
                                       << "vorbis"
                                       << "ogg";
        QTest::newRow("copied PCM") << copyAlone << "a.mov"
                                    << "pcm_s16le"
                                    << "wav";
        // WAV stores its samples little-endian, so the big-endian form goes into a Matroska sound
        // file, which holds nearly any codec. DTS and a source whose codec is unknown end up there
        // as well.
        QTest::newRow("copied big-endian PCM") << copyAlone << "a.mov"
                                               << "pcm_s16be"
                                               << "mka";
        QTest::newRow("copied DTS") << copyAlone << "a.mkv"
                                    << "dts"
                                    << "mka";
        QTest::newRow("copied, unprobed") << copyAlone << "a.mkv"
                                          << ""
                                          << "mka";
    }
    void extensions()
    {
        QFETCH(Tweak, tweak);
        QFETCH(QString, path);
        QFETCH(QString, audio);
        QFETCH(QString, extension);
        S s;
        tweak(s);
        SourceFile source(path);
        // Without a codec in the row, the source keeps only its path and counts as unprobed.
        // Otherwise it gets an H.264 picture and one sound track.
        if (!audio.isEmpty())
            source = probed(qPrintable(path), "h264", {audio});
        QCOMPARE(outputExtension(s, source), extension);
    }

    void containerNotes_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QString>("note");
        QTest::newRow("defaults say nothing") << Tweak([](S &) {}) << "";
        QTest::newRow("automatic sound") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Auto;
        }) << "오디오 '자동'은 Vorbis로 인코딩합니다.";
        // When both streams are copied, each gets its own line, the picture first, naming the
        // codec used if the container refuses the source.
        QTest::newRow("copy into MP4")
            << Tweak([](S &s) {
                   s.vcodec = VideoCodec::Copy;
                   s.acodec = AudioCodec::Copy;
               })
            << "영상 복사: MP4에 담을 수 없는 원본은 H.264로 다시 인코딩합니다.\n"
               "소리 복사: MP4에 담을 수 없는 원본 소리는 AAC로 다시 인코딩합니다.";
        // MKV takes any sound, so the line about sound is gone. The picture line adds rotated
        // video, in step with the copying rows, where a rotated source is encoded for MKV.
        QTest::newRow("copy into MKV")
            << Tweak([](S &s) {
                   s.container = Container::Mkv;
                   s.vcodec = VideoCodec::Copy;
                   s.acodec = AudioCodec::Copy;
               })
            << "영상 복사: MKV에 담을 수 없는 원본과 회전 정보가 있는 세로 영상은 H.264로 다시 "
               "인코딩합니다.";
        QTest::newRow("GIF") << Tweak([](S &s) { s.container = Container::Gif; })
                             << "GIF: 소리 없이 GIF 인코더로 만들며, 코덱과 화질 설정은 쓰이지 "
                                "않습니다.";
        QTest::newRow("sound alone") << Tweak([](S &s) {
            s.extract = ExtractMode::AudioOnly;
            s.acodec = AudioCodec::Opus;
        }) << "오디오만 추출: .opus 파일로 만듭니다.";
    }
    void containerNotes()
    {
        QFETCH(Tweak, tweak);
        QFETCH(QString, note);
        S s;
        tweak(s);
        // The full text is compared here, so any change of wording has to be repeated in the
        // table; the panel reasons below are matched by their beginning only.
        QCOMPARE(containerNote(s), note);
    }

    // What the panel disables for a set of settings, and why (the start of the reason).
    void panelStates_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("item");       // -1: the control itself
        QTest::addColumn<QString>("reason"); // empty: enabled
        // For rows that look at the untouched default settings.
        const auto none = [](S &) {};
        // Item numbers are positions in the control's own list: 2 is VP9 among the video codecs,
        // and 1 in the next row is AAC among the audio codecs.
        QTest::newRow("MOV refuses VP9")
            << Tweak([](S &s) { s.container = Container::Mov; }) << "vcodec" << 2
            << "MOV에는 VP9 영상을 담을 수 없습니다 (MP4·MKV·WebM에는";
        QTest::newRow("WebM refuses AAC") << Tweak([](S &s) { s.container = Container::WebM; })
                                          << "acodec" << 1 << "WebM에는 AAC 오디오를";
        QTest::newRow("GIF takes no codec") << Tweak([](S &s) { s.container = Container::Gif; })
                                            << "vcodec" << -1 << "GIF는 GIF 인코더로";
        QTest::newRow("GIF has no sound") << Tweak([](S &s) { s.container = Container::Gif; })
                                          << "abitrate" << -1 << "GIF에는 소리가 없습니다.";
        QTest::newRow("VP9 has no hardware choice")
            << Tweak([](S &s) { s.vcodec = VideoCodec::Vp9; }) << "encoder" << -1 << "VP9와 AV1은";
        // A copy passes the compressed picture on as it is. Resizing, cropping and burning in
        // subtitles change the picture itself and need an encode, so this row and the next two
        // expect those controls to be off.
        QTest::newRow("copy sets no size") << Tweak([](S &s) { s.vcodec = VideoCodec::Copy; })
                                           << "resolution" << -1 << "영상을 복사할 때는";
        QTest::newRow("copy crops nothing") << Tweak([](S &s) { s.vcodec = VideoCodec::Copy; })
                                            << "fltCrop" << -1 << "영상을 복사할 때는";
        QTest::newRow("copy burns nothing") << Tweak([](S &s) { s.vcodec = VideoCodec::Copy; })
                                            << "subBurn" << -1 << "영상을 복사할 때는 자막을";
        QTest::newRow("copy embeds") << Tweak([](S &s) {
            s.vcodec = VideoCodec::Copy;
            s.subEmbed = SubtitleEmbed::Embedded;
        }) << "subPath" << -1 << "";
        QTest::newRow("sound alone has no picture")
            << Tweak([](S &s) { s.extract = ExtractMode::AudioOnly; }) << "fltRotate" << -1
            << "오디오만 추출할 때는";
        QTest::newRow("no size, no resize filter")
            << Tweak(none) << "resizeFilter" << -1 << "해상도를 고르면";
        // With only a width of 640 given, the height follows from the source. There is no mismatch
        // of shapes to settle, so the control for it is off.
        QTest::newRow("one side keeps the shape") << Tweak([](S &s) {
            s.resolution = Resolution::Custom;
            s.resW = QStringLiteral("640");
        }) << "aspectMode" << -1 << "너비와 높이를 모두";
        QTest::newRow("both sides take a shape")
            << Tweak([](S &s) { s.resolution = Resolution::R720; }) << "aspectMode" << -1 << "";
        QTest::newRow("OpenCL with tone mapping only")
            << Tweak(none) << "opencl" << -1 << "HDR→SDR 톤매핑을 켜면";
        QTest::newRow("quality slider in quality mode only")
            << Tweak([](S &s) { s.rateMode = RateMode::Bitrate; }) << "crf" << -1
            << "화질 기준을 고르면";
        QTest::newRow("bit rate in bit-rate mode only")
            << Tweak(none) << "vbitrate" << -1 << "비트레이트 지정을 고르면";
        QTest::newRow("rotation with its box")
            << Tweak(none) << "rotateMode" << -1 << "'90도 회전 / 뒤집기'를 켜면";
        // Item 0 is CBR. Only that item is refused; the control stays usable, which is why the row
        // gives an item and not -1.
        QTest::newRow("AAC has no CBR")
            << Tweak(none) << "arateMode" << 0 << "AAC 인코더는 평균 비트레이트(ABR)로만";
        QTest::newRow("LAME has every mode")
            << Tweak([](S &s) { s.acodec = AudioCodec::Mp3; }) << "arateMode" << 2 << "";
        QTest::newRow("lossless has no bit rate") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Flac;
        }) << "abitrate" << -1 << "무손실 코덱에는";
        QTest::newRow("MP3 in stereo at most") << Tweak([](S &s) { s.acodec = AudioCodec::Mp3; })
                                               << "achannels" << 3 << "MP3는 스테레오까지만";
        QTest::newRow("Opus at 48 or 16 kHz")
            << Tweak([](S &s) { s.acodec = AudioCodec::Opus; }) << "asamplerate" << 2
            << "Opus는 48000 Hz와 16000 Hz만";
        QTest::newRow("MP3 up to 320 kbit/s") << Tweak([](S &s) { s.acodec = AudioCodec::Mp3; })
                                              << "abitrate" << 8 << "MP3는 320 kbps까지만";
        QTest::newRow("copied sound, no rate") << Tweak([](S &s) { s.acodec = AudioCodec::Copy; })
                                               << "asamplerate" << -1 << "소리를 복사할 때는";
        // Item 11 is the choice of no sound. compatibleSettings() replaces the same combination
        // with Auto, as the fitting table shows.
        QTest::newRow("sound alone needs a sound")
            << Tweak([](S &s) { s.extract = ExtractMode::AudioOnly; }) << "acodec" << 11
            << "오디오만 추출할 때는 소리를 뺄 수 없습니다.";
        QTest::newRow("whole file, no segment")
            << Tweak(none) << "trimEnd" << -1 << "'지정 구간만'을 고르면";
        // The font applies to text drawn into the picture; an embedded track leaves the drawing to
        // the player.
        QTest::newRow("soft subtitles, no burn style")
            << Tweak([](S &s) { s.subEmbed = SubtitleEmbed::Embedded; }) << "subFont" << -1
            << "내장 자막은 트랙으로";
        QTest::newRow("GIF burns instead") << Tweak([](S &s) { s.container = Container::Gif; })
                                           << "subEmbed" << -1 << "GIF에는 자막 트랙이";
        QTest::newRow("a GIF has no key frames")
            << Tweak([](S &s) { s.container = Container::Gif; }) << "keyint" << -1
            << "GIF에는 키프레임";
    }
    void panelStates()
    {
        QFETCH(Tweak, tweak);
        QFETCH(QString, control);
        QFETCH(int, item);
        QFETCH(QString, reason);
        S s;
        tweak(s);
        const QHash<QString, ControlState> states = panelState(s);
        // Checked first because value() returns a default state for a missing key, and a
        // misspelled control name could then pass as a real one.
        QVERIFY2(states.contains(control), qPrintable(control));
        const ControlState state = states.value(control);
        if (item < 0) {
            // Being enabled and having a reason exclude each other, so a control that is off
            // without an explanation fails too.
            QCOMPARE(state.enabled, reason.isEmpty());
            // Every text starts with an empty one, so startsWith() alone would accept any reason
            // for an enabled control. That case therefore asks for an empty reason.
            QVERIFY2(reason.isEmpty() ? state.reason.isEmpty() : state.reason.startsWith(reason),
                     qPrintable(state.reason));
        } else {
            // A refused item is reported on a control that is itself usable; when the whole
            // control is off, its own reason applies.
            QVERIFY(state.enabled);
            const QString said = state.itemReasons.value(item);
            QVERIFY2(reason.isEmpty() ? said.isEmpty() : said.startsWith(reason), qPrintable(said));
        }
    }

    // Whatever the settings, the items the panel shows as taken are what compatibleSettings
    // keeps, so the panel can never be set to a refused choice.
    void shownItemsAreKept()
    {
        // Goes through every container, video codec and audio codec with each of the three extract
        // modes, so a new entry in one of the lists is covered without a change here.
        for (int c = 0; c < choiceCount(containerChoices); ++c)
            for (int v = 0; v < choiceCount(videoCodecChoices); ++v)
                for (int a = 0; a < choiceCount(audioCodecChoices); ++a)
                    for (ExtractMode e : {ExtractMode::AudioVideo, ExtractMode::VideoOnly,
                                          ExtractMode::AudioOnly}) {
                        S s;
                        s.container = Container(c);
                        s.vcodec = VideoCodec(v);
                        s.acodec = AudioCodec(a);
                        s.extract = e;
                        // These three values are picked to be refused often: MP3, for one, takes
                        // neither 512 kbit/s nor 5.1. The fit therefore has work to do in many
                        // combinations.
                        s.abitrate = AudioBitrate::K512;
                        s.achannels = AudioChannels::Surround51;
                        s.asamplerate = SampleRate::Hz22050;
                        const S fitted = compatibleSettings(s);
                        // The panel is asked about the fitted settings, not the original ones,
                        // since the fitted ones are what it has to be able to show.
                        const QHash<QString, ControlState> states = panelState(fitted);
                        const auto taken = [&](const char *name, int item) {
                            const ControlState st = states.value(name);
                            // A disabled control passes whatever it holds, because its value plays
                            // no part; with a GIF, for example, the codec is kept but not used.
                            // For an enabled one, an item without an entry counts as taken.
                            return !st.enabled || st.itemReasons.value(item).isEmpty();
                        };
                        // The enum value is used as the position in the control's list, so the
                        // order of the two has to stay the same.
                        QVERIFY(taken("vcodec", int(fitted.vcodec)));
                        QVERIFY(taken("acodec", int(fitted.acodec)));
                        QVERIFY(taken("arateMode", int(fitted.arateMode)));
                        QVERIFY(taken("abitrate", int(fitted.abitrate)));
                        QVERIFY(taken("achannels", int(fitted.achannels)));
                        QVERIFY(taken("asamplerate", int(fitted.asamplerate)));
                    }
    }
};

TOVANA_CORE_TEST_MAIN(CompatTest)
#include "tst_compat.moc"
