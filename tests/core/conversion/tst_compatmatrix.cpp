/*
 * Checks that the panel's refusals, the settings and the ffmpeg command line agree with one
 * another. initTestCase() makes one short clip and probes which hardware encoders work here, and
 * the test slots depend on both. The slots walk the choice tables by index, cast each index to its
 * enum and ask panelState() what is refused. Accepted combinations become Case entries holding the
 * codecs expected in the output, and convertAll() builds, runs and probes them as one batch. The
 * set of cases differs between machines, because a hardware encoder that failed the probe is left
 * out.
 */
#include "core/command/audioargs.h"
#include "core/command/ffmpegargs.h"
#include "core/engine/encoderprobe.h"
#include "core/settings/compat.h"
#include "core/settings/panelstate.h"
#include "support/core/parallelrun.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

using S = ConversionSettings;

namespace {

// The codec name ffprobe reports for what an audio choice writes.
QString probedAudio(AudioCodec codec, const QString &source)
{
    // Only Copy looks at `source`; the other choices give a name that does not depend on the
    // input.
    switch (codec) {
    case AudioCodec::Copy:
        return source;
    case AudioCodec::Wma:
        return QStringLiteral("wmav2");
    case AudioCodec::Mp3:
        return QStringLiteral("mp3");
    case AudioCodec::Opus:
        return QStringLiteral("opus");
    case AudioCodec::Vorbis:
        return QStringLiteral("vorbis");
    default:
        // Works only where the choice's label, put in lower case, is the very name ffprobe prints.
        // A codec whose label differs needs its own case above, or every comparison for it fails.
        return choiceLabel(audioCodecChoices, codec).toLower();
    }
}

// Maps an ffmpeg encoder name to the codec name ffprobe reports for its output. The prefix tests
// cover the hardware encoders, which ffmpeg names after the codec: h264_nvenc gives h264 and
// hevc_nvenc gives hevc, while the software encoders are matched by their full names.
QString probedVideo(const QString &encoder)
{
    if (encoder == QLatin1String("libx264") || encoder.startsWith(QLatin1String("h264")))
        return QStringLiteral("h264");
    if (encoder == QLatin1String("libx265") || encoder.startsWith(QLatin1String("hevc")))
        return QStringLiteral("hevc");
    if (encoder == QLatin1String("libvpx-vp9"))
        return QStringLiteral("vp9");
    if (encoder == QLatin1String("libsvtav1"))
        return QStringLiteral("av1");
    // An encoder not listed above comes back under its own name, which matches ffprobe only if
    // encoder and codec share that name.
    return encoder;
}

// One conversion and what ffprobe should find in its output. The tests fill it by position in
// braces, so a new or moved member changes the meaning of those lists.
struct Case {
    QString name;
    S settings;
    SourceFile source;
    QString video; // expected codec, empty for none
    QString audio;
    // Left empty by the tests; convertAll() sets it once it knows the file extension.
    QString output;
};

} // namespace

// Every container, video codec, encoder and audio codec a user can choose, through the real
// ffmpeg: what the panel lets through converts and reads back with ffprobe as the codecs it
// promises; what an output refuses cannot be chosen and never reaches the command line.
class CompatMatrixTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    SourceFile clip; // H.264 and AAC, for copying
    // Probe result for each hardware encoder, looked up by the VideoEncoder value as an int.
    // Filled once in initTestCase() and only read afterwards.
    QMap<int, ProbeOutcome> hardware;

    // Software encoding counts as working without a look at the probe; a hardware encoder must
    // have encoded something during the probe.
    bool encoderWorksHere(VideoEncoder encoder) const
    {
        return encoder == VideoEncoder::Software ||
               hardware.value(int(encoder)) == ProbeOutcome::Encoded;
    }

    // Runs the cases side by side and checks what each wrote.
    void convertAll(QList<Case> &cases)
    {
        // `cases`, `commands`, `outputs`, `runs` and `probed` all share one index, so each case
        // must add exactly one command and one output.
        QList<FfmpegCommand> commands;
        QStringList outputs;
        for (int i = 0; i < cases.size(); ++i) {
            Case &c = cases[i];
            // The number is the count of commands so far, which equals i: out0, out1 and so on.
            // Each call starts again at 0, so a later test may reuse the names of an earlier one.
            // That does no harm because every call probes its own outputs before it returns.
            c.output = dir.filePath(QStringLiteral("out%1.%2")
                                        .arg(commands.size())
                                        .arg(outputExtension(c.settings, c.source)));
            commands << buildFfmpegCommand(c.settings, {}, c.source, c.output);
            outputs << c.output;
        }
        const QList<test::ConversionRun> runs = test::runConversions(commands);
        const QList<std::optional<MediaInfo>> probed = test::probeAll(outputs);
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases.at(i);
            // A failed check returns from convertAll() only, not from the calling test. The
            // callers therefore make this call their last step, so nothing runs on after a
            // failure.
            QVERIFY2(runs.at(i).ok, qPrintable(c.name + "\n" + runs.at(i).log));
            // Has to come before the dereference below, since the probe result is an optional and
            // is empty when the file could not be read.
            QVERIFY2(probed.at(i), qPrintable(c.name));
            const MediaInfo &info = *probed.at(i);
            // A missing stream turns into an empty string, so one comparison covers both
            // directions: a stream that is absent but expected, and one that is present though the
            // case expects none.
            QCOMPARE(info.hasVideo ? info.video.codec : QString(), c.video);
            QCOMPARE(info.audio.isEmpty() ? QString() : info.audio.first().codec, c.audio);
            // The clip is three frames of 0.1 s. Asking for more than 0.1 s rejects an output that
            // has the right streams but hardly any content, and still leaves room for rounding of
            // the duration.
            QVERIFY2(info.duration > 0.1, qPrintable(c.name));
        }
    }

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so they can rely on
    // `clip` and `hardware` being set.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("clip.mkv"));
        // An empty string from runFfmpegAll() means that every command succeeded. The picture is
        // kept tiny and short (160x90, three frames) because hundreds of combinations may be
        // encoded from it.
        QCOMPARE(test::runFfmpegAll(
                     {{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:d=0.3", "-f", "lavfi",
                       "-i", "sine=d=0.3", "-c:v", "libx264", "-c:a", "aac", path}}),
                 QString());
        clip = SourceFile(path);
        clip.media = test::probeAll({path}).first();
        QVERIFY(clip.media && clip.media->hasVideo);

        EncoderProbe probe;
        // The spy is connected before start(), so the finished signal cannot slip past it. The
        // wait allows 5 seconds more than the probe's own timeout, which lets the probe end by
        // itself first.
        QSignalSpy done(&probe, &EncoderProbe::finished);
        probe.start();
        QVERIFY(done.wait(encoderProbeTimeoutMs + 5000));
        hardware = probe.outcomes();
    }

    // Containers, codecs and encoders. The encoder choice counts only for H.264 and H.265 (the
    // panel disables it otherwise), and a GIF takes neither a codec nor a sound choice.
    void everyVideoOutput()
    {
        QList<Case> cases;
        int refused = 0;
        for (int c = 0; c < choiceCount(containerChoices); ++c) {
            for (int v = 0; v < choiceCount(videoCodecChoices); ++v) {
                for (int e = 0; e < choiceCount(videoEncoderChoices); ++e) {
                    for (int a = 0; a < choiceCount(audioCodecChoices); ++a) {
                        S s;
                        // One thread each: many small encodes side by side.
                        s.threads = Threads::T1;
                        // The casts need each choice table to list its items in the order of the
                        // enum values; otherwise the label in `name` and the setting under test
                        // drift apart.
                        s.container = Container(c);
                        s.vcodec = VideoCodec(v);
                        s.encoder = VideoEncoder(e);
                        s.acodec = AudioCodec(a);
                        const QHash<QString, ControlState> state = panelState(s);
                        const bool gif = s.container == Container::Gif;
                        const QString name =
                            QStringLiteral("%1 %2 %3 %4")
                                .arg(containerChoices[c].label, videoCodecChoices[v].label,
                                     videoEncoderChoices[e].label, audioCodecChoices[a].label);
                        // An empty reason means that the item is offered, and that is also what
                        // value() gives for an item without an entry.
                        const QString videoRefusal = state["vcodec"].itemReasons.value(v);
                        const QString audioRefusal = state["acodec"].itemReasons.value(a);
                        if (!videoRefusal.isEmpty() || !audioRefusal.isEmpty()) {
                            // Refused: disabled with a reason, and never sent to ffmpeg.
                            ++refused;
                            // A refusal concerns a single item. Both lists must stay enabled, or
                            // the user could not pick something else to get out of the
                            // combination.
                            QVERIFY2(state["vcodec"].enabled && state["acodec"].enabled,
                                     qPrintable(name));
                            // The adjusted settings may differ in more than one control, so they
                            // are judged against their own panel state and not against `state`,
                            // which belongs to the refused combination.
                            const S fitted = compatibleSettings(s);
                            QVERIFY2(panelState(fitted)["vcodec"]
                                         .itemReasons.value(int(fitted.vcodec))
                                         .isEmpty(),
                                     qPrintable(name));
                            QVERIFY2(panelState(fitted)["acodec"]
                                         .itemReasons.value(int(fitted.acodec))
                                         .isEmpty(),
                                     qPrintable(name));
                            // Built from the refused settings themselves, not from `fitted`: the
                            // command builder has to keep the refused codec out by its own means.
                            // Nothing is run, so the output name is only a placeholder.
                            const QStringList args =
                                buildFfmpegCommand(s, {}, clip, QStringLiteral("out")).args;
                            // Some audio choices have no encoder name, and then there is nothing
                            // to look for in the arguments.
                            if (!audioRefusal.isEmpty() && !audioEncoderName(s.acodec).isEmpty())
                                QVERIFY2(!args.contains(audioEncoderName(s.acodec)),
                                         qPrintable(name));
                            if (!videoRefusal.isEmpty())
                                QVERIFY2(!args.contains(videoEncoderName(s.vcodec, s.encoder)),
                                         qPrintable(name));
                            continue;
                        }
                        // Choices the panel does not offer here are not converted.
                        const bool encoderCounts =
                            !gif && (s.vcodec == VideoCodec::H264 || s.vcodec == VideoCodec::H265);
                        // Without this, an output that ignores the encoder choice would be
                        // converted again for each encoder, with the same result.
                        if (!encoderCounts && s.encoder != VideoEncoder::Software)
                            continue;
                        // Together with the test above, this leaves a single GIF case: software
                        // encoder, H.264 and the first audio item.
                        if (gif && (s.vcodec != VideoCodec::H264 || a != 0))
                            continue;
                        if (encoderCounts && !encoderWorksHere(s.encoder))
                            continue;
                        QString video = probedVideo(videoEncoderName(s.vcodec, s.encoder));
                        // Neither a GIF nor a copy can be told from the encoder name, so both
                        // replace it. A copied stream stays H.264 like the clip, except in WebM, a
                        // format that does not take H.264; there the output should be VP9.
                        if (gif)
                            video = QStringLiteral("gif");
                        else if (s.vcodec == VideoCodec::Copy)
                            video = s.container == Container::WebM ? QStringLiteral("vp9")
                                                                   : QStringLiteral("h264");
                        // The choice passes through two steps before it is compared. It is first
                        // resolved for this clip; if that gives Copy but the container does not
                        // take AAC, the container's fallback codec is expected instead.
                        AudioCodec sound = resolvedAudioCodec(s, clip);
                        if (sound == AudioCodec::Copy && !audioCopyFits(s.container, "aac"))
                            sound = fallbackAudioCodec(s.container);
                        const QString audio = sound == AudioCodec::None
                                                  ? QString()
                                                  : probedAudio(sound, QStringLiteral("aac"));
                        cases.append({name, s, clip, video, audio, {}});
                    }
                }
            }
        }
        // If no combination were refused, the checks in that branch would pass without having run
        // once.
        QVERIFY(refused > 0);
        convertAll(cases);
    }

    // Sound alone, with every codec; each goes into the file type that holds it.
    void everyAudioOutput()
    {
        QList<Case> cases;
        for (int a = 0; a < choiceCount(audioCodecChoices); ++a) {
            S s;
            s.extract = ExtractMode::AudioOnly;
            s.acodec = AudioCodec(a);
            // With sound alone, None would leave nothing to write. It is the one item that may be
            // refused here, and the settings must fall back to Auto.
            if (!panelState(s)["acodec"].itemReasons.value(a).isEmpty()) {
                QCOMPARE(AudioCodec(a), AudioCodec::None);
                QCOMPARE(compatibleSettings(s).acodec, AudioCodec::Auto);
                continue;
            }
            cases.append({QString::fromUtf8(audioCodecChoices[a].label),
                          s,
                          clip,
                          QString(),
                          probedAudio(resolvedAudioCodec(s), QStringLiteral("aac")),
                          {}});
        }
        convertAll(cases);
    }

    // Every rate mode, bit rate, channel layout and sample rate each audio encoder is offered
    // with (the lists in step, so each item comes up at least once), plus the sources whose own
    // layout or rate meets an encoder's limits at its highest bit rate.
    void everyAudioChoicePerEncoder()
    {
        // Two sources that differ from the clip in layout and rate: mono at 22050 Hz, and a 5.1
        // file at 44100 Hz made by copying one channel into all six.
        const QString mono22 = dir.filePath(QStringLiteral("mono22.wav"));
        const QString surround = dir.filePath(QStringLiteral("surround.wav"));
        QCOMPARE(test::runFfmpegAll(
                     {{"-f", "lavfi", "-i", "sine=d=0.3:sample_rate=22050", "-ac", "1", mono22},
                      {"-f", "lavfi", "-i", "sine=d=0.3:sample_rate=44100", "-af",
                       "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", surround}}),
                 QString());
        const QList<std::optional<MediaInfo>> infos = test::probeAll({mono22, surround});
        QList<SourceFile> sources;
        for (int i = 0; i < 2; ++i) {
            SourceFile f(i == 0 ? mono22 : surround);
            f.media = infos.at(i);
            QVERIFY(f.media);
            sources << f;
        }

        QList<Case> cases;
        int refused = 0;
        // Skips the first item and stops at Vorbis, so the encoders to be tested must lie between
        // the two in the enum.
        for (int a = 1; a <= int(AudioCodec::Vorbis); ++a) {
            S base;
            base.extract = ExtractMode::AudioOnly;
            base.acodec = AudioCodec(a);
            const QString codec = QString::fromUtf8(audioCodecChoices[a].label);
            const QHash<QString, ControlState> state = panelState(base);
            // The items offered of each list; a refused one is replaced, never sent.
            const auto offered = [&](const char *control, int items) {
                // Returns the indices the panel offers. A disabled control, or one with every item
                // refused, gives the single entry -1, meaning "leave the default". The list is
                // therefore never empty, and the modulo below cannot divide by zero.
                QList<int> taken;
                const ControlState c = state.value(control);
                for (int i = 0; i < items; ++i) {
                    if (c.enabled && c.itemReasons.value(i).isEmpty())
                        taken << i;
                    else if (c.enabled)
                        ++refused;
                }
                return taken.isEmpty() ? QList<int>{-1} : taken;
            };
            const QList<int> modes = offered("arateMode", choiceCount(audioRateModeChoices));
            const QList<int> rates = offered("abitrate", choiceCount(audioBitrateChoices));
            const QList<int> layouts = offered("achannels", choiceCount(audioChannelsChoices));
            const QList<int> hertz = offered("asamplerate", choiceCount(sampleRateChoices));
            // The longest list sets the number of runs and the shorter ones wrap around. With
            // lists of 3, 8, 4 and 5 items there are 8 runs, and run 5 takes items 2, 5, 1 and 0.
            // This covers each item, not each combination.
            const qsizetype runs =
                std::max({modes.size(), rates.size(), layouts.size(), hertz.size()});
            for (qsizetype i = 0; i < runs; ++i) {
                S s = base;
                if (modes.at(i % modes.size()) >= 0)
                    s.arateMode = AudioRateMode(modes.at(i % modes.size()));
                if (rates.at(i % rates.size()) >= 0)
                    s.abitrate = AudioBitrate(rates.at(i % rates.size()));
                if (layouts.at(i % layouts.size()) >= 0)
                    s.achannels = AudioChannels(layouts.at(i % layouts.size()));
                if (hertz.at(i % hertz.size()) >= 0)
                    s.asamplerate = SampleRate(hertz.at(i % hertz.size()));
                // A bit rate may still be too high for the rate or layout it meets.
                s = compatibleSettings(s);
                cases.append({QStringLiteral("%1 #%2").arg(codec).arg(i),
                              s,
                              clip,
                              QString(),
                              probedAudio(resolvedAudioCodec(s), QStringLiteral("aac")),
                              {}});
            }
            // Set only after the loop above, so those runs keep their own bit rates.
            // compatibleSettings() is not given the source; what the source's own layout or rate
            // demands has to be handled where the command is built.
            base.abitrate = AudioBitrate::K512;
            for (const SourceFile &source : sources)
                cases.append({codec + " " + source.path,
                              compatibleSettings(base),
                              source,
                              QString(),
                              probedAudio(AudioCodec(a), QStringLiteral("aac")),
                              {}});
        }
        QVERIFY(refused > 0);
        convertAll(cases);
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header, so moc's code has to be compiled where the class is visible.
TOVANA_CORE_TEST_MAIN(CompatMatrixTest)
#include "tst_compatmatrix.moc"
