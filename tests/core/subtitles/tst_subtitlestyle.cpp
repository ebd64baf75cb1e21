/*
 * Checks the styling of burned-in subtitles and the choice of subtitles kept as separate tracks.
 * The first half covers what goes into the force_style text: margins and sizes scaled to the
 * script's own units, colours in ASS byte order and a font name free of filter syntax. The
 * script's units come from its header, with gaps filled in by rule. The second half derives a
 * language from a file name and lists the soft tracks with codec, order and default flag for a
 * container.
 */
#include "core/subtitles/softsubtitles.h"
#include "core/subtitles/subtitlestyle.h"
#include "support/core/sandbox.h"

using namespace tovana;

using S = ConversionSettings;

namespace {

// The value of one key of a force_style.
QString styleValue(const QString &style, const QString &key)
{
    // Entries are parted by an escaped comma, as a bare one would end the filter inside ffmpeg.
    // remove() edits in place, so it works on a copy.
    for (const QString &part : QString(style).remove("force_style=").split("\\,")) {
        // The equals sign is part of the match; without it, asking for Outline could find a longer
        // key that starts the same way.
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    }
    // A missing key reads as empty, which the ScaledBorderAndShadow check uses.
    return {};
}

// The two indexes differ: `index` counts subtitles alone, while streamIndex counts every stream of
// the file, here as if two others came first.
SubtitleStream stream(int index, const char *codec, const char *language)
{
    SubtitleStream s;
    s.index = index;
    s.codec = QLatin1String(codec);
    s.language = QLatin1String(language);
    s.streamIndex = index + 2;
    return s;
}

} // namespace

class SubtitleStyleTest : public QObject {
    Q_OBJECT

private slots:
    // Margins are pixels of the dialog's 1920x1080 frame: in a script of X x Y units they are
    // N*Y/1080 vertically and N*X/1920 across. Text that is not ASS is laid out at 384x288 with
    // the sizes as they are; an ASS script's sizes are scaled so they look the same.
    void scriptUnits_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");                // 0: not ASS
        QTest::addColumn<QStringList>("expected"); // MarginV, MarginL, MarginR, FontSize, Outline
        // 56 * 288 / 1080 is 14.9 and rounds to 15; 92 * 384 / 1920 is 18.4 and rounds to 18. Font
        // size and outline stay at 28 and 2.
        QTest::newRow("SRT") << 0 << 0 << QStringList{"15", "8", "18", "28", "2"};
        // The margins are already in these units. The sizes grow by 1080 / 288, which is 3.75: 28
        // becomes 105 and the outline 7.5, so outlines must not be cut to whole numbers.
        QTest::newRow("ASS 1920x1080")
            << 1920 << 1080 << QStringList{"56", "40", "92", "105", "7.5"};
        QTest::newRow("ASS 1280x720") << 1280 << 720 << QStringList{"37", "27", "61", "70", "5"};
        // A script with the default resolution has to give the same numbers as plain text.
        QTest::newRow("ASS without PlayRes")
            << 384 << 288 << QStringList{"15", "8", "18", "28", "2"};
    }
    void scriptUnits()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QStringList, expected);
        S s;
        s.subMarginV = 56;
        s.subMarginL = 40;
        s.subMarginR = 92;
        // A height of 0 in the row means no script at all, not a script with zero lines, so an
        // empty optional is passed.
        const std::optional<ScriptResolution> ass =
            y ? std::optional<ScriptResolution>(ScriptResolution{x, y}) : std::nullopt;
        const QString style = subtitleStyle(s, ass);
        QCOMPARE((QStringList{styleValue(style, "MarginV"), styleValue(style, "MarginL"),
                              styleValue(style, "MarginR"), styleValue(style, "FontSize"),
                              styleValue(style, "Outline")}),
                 expected);
        // Scaled outlines rely on this key being set for a script; for other text it must be left
        // out entirely.
        QCOMPARE(styleValue(style, "ScaledBorderAndShadow"), y ? QString("yes") : QString());
    }

    void colourAndFont()
    {
        // ASS writes alpha, blue, green, red, with 00 for opaque: FF CC 00 becomes 00 CC FF behind
        // the alpha byte.
        QCOMPARE(assColour("#FFCC00"), QStringLiteral("&H0000CCFF&"));
        QCOMPARE(assColour("#12ab9f"), QStringLiteral("&H009FAB12&"));
        QCOMPARE(assColour("white"), QStringLiteral("&H00FFFFFF&"));
        S s;
        s.subColor = QStringLiteral("#FF0000");
        QCOMPARE(styleValue(subtitleStyle(s), "PrimaryColour"), QStringLiteral("&H000000FF&"));
        // No font has been chosen yet, so the default family is expected; the later steps build on
        // the same settings object.
        QCOMPARE(styleValue(subtitleStyle(s), "FontName"), QString::fromUtf8(defaultSubtitleFont));
        s.subFont = SubtitleFont::NanumGothic;
        QCOMPARE(styleValue(subtitleStyle(s), "FontName"), QStringLiteral("나눔고딕"));
        // A family picked from the installed ones wins over the item; syntax never reaches it.
        s.subFontFamily = QStringLiteral("Noto Serif CJK KR");
        QCOMPARE(styleValue(subtitleStyle(s), "FontName"), QStringLiteral("Noto Serif CJK KR"));
        // Comma, colon, brackets and equals sign are dropped because they would end the entry or
        // the filter option. Letters and the space stay.
        s.subFontFamily = QStringLiteral("Odd, Font:[x]=y");
        QCOMPARE(styleValue(subtitleStyle(s), "FontName"), QStringLiteral("Odd Fontxy"));
    }

    void scriptResolution_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("both") << "[Script Info]\nPlayResX: 1280\nPlayResY: 720\n" << 1280 << 720;
        QTest::newRow("neither") << "[Script Info]\nTitle: x\n" << 384 << 288;
        // A missing width is taken as 4:3, so 1080 lines give 1440.
        QTest::newRow("height alone") << "[Script Info]\nPlayResY: 1080\n" << 1440 << 1080;
        // The exception: 1024 lines mean 1280 across, where 4:3 would give 1365.
        QTest::newRow("1024 lines") << "[Script Info]\nPlayResY: 1024\n" << 1280 << 1024;
        // The height follows the same way, 640 * 3 / 4 = 480. The key matches in lower case and
        // needs no space after the colon.
        QTest::newRow("width alone") << "[Script Info]\nplayresx:640\n" << 640 << 480;
        QTest::newRow("CRLF, spaces") << "[Script Info]\r\n  PlayResX : 1920\r\nPlayResY: 1080\r\n"
                                      << 1920 << 1080;
    }
    void scriptResolution()
    {
        QFETCH(QString, header);
        QFETCH(int, x);
        QFETCH(int, y);
        QCOMPARE(parseScriptResolution(header), (ScriptResolution{x, y}));
    }

    // Two-letter codes and a language's own name both end up as a three-letter code. The part
    // before the suffix must be a known language, so "final" yields nothing.
    void languageFromNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("language");
        QTest::newRow("two letters") << "/v/movie.ko.srt"
                                     << "kor";
        QTest::newRow("three letters") << "/v/movie.eng.srt"
                                       << "eng";
        QTest::newRow("underscore") << "/v/movie_ja.ass"
                                    << "jpn";
        QTest::newRow("in Korean") << "/v/영화.한국어.smi"
                                   << "kor";
        QTest::newRow("none") << "/v/movie.srt"
                              << "";
        QTest::newRow("a word that is no language") << "/v/movie.final.srt"
                                                    << "";
    }
    void languageFromNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, language);
        QCOMPARE(subtitleLanguageFromName(path), language);
    }

    // Which subtitles become tracks, in what format, in what order.
    void softTracks_data()
    {
        // Containers are passed as their numeric values, so these rows depend on the order of the
        // enum: 0 MP4, 1 MKV, 2 WebM, 3 MOV.
        QTest::addColumn<int>("container");
        QTest::addColumn<int>("chosen"); // -1: none
        QTest::addColumn<bool>("off");
        QTest::addColumn<QString>("sideCar");
        QTest::addColumn<QStringList>("tracks"); // "input:stream codec language default"
        const QString side = "/v/movie.ko.srt";
        // The two spaces in an expected text surround an empty language: embedded tracks carry
        // none here, although the streams have one. Input 0 is the movie.
        QTest::newRow("MP4: text as mov_text, bitmaps left out")
            << 0 << -1 << false << "" << QStringList{"0:2 mov_text  -", "0:3 mov_text  -"};
        // The chosen 2 is a subtitle index and becomes stream 4. It moves to the front and is
        // shown by default; the others keep their order. MKV takes the bitmap track as it is.
        QTest::newRow("MKV: as they are, the chosen first")
            << 1 << 2 << false << ""
            << QStringList{"0:4 copy  default", "0:2 copy  -", "0:3 copy  -"};
        // The side-car is a second input with one stream, hence 1:0, and its language is read from
        // the .ko. in its name. It isn't the default, as embedded tracks exist and none was
        // chosen.
        QTest::newRow("WebM: WebVTT")
            << 2 << -1 << false << side
            << QStringList{"0:2 webvtt  -", "0:3 webvtt  -", "1:0 webvtt kor -"};
        QTest::newRow("MOV: the side-car after the embedded ones")
            << 3 << -1 << false << side
            << QStringList{"0:2 mov_text  -", "0:3 mov_text  -", "1:0 mov_text kor -"};
        // `off` wins over both a chosen track and a side-car.
        QTest::newRow("refused: nothing") << 1 << 1 << true << side << QStringList{};
    }
    void softTracks()
    {
        QFETCH(int, container);
        QFETCH(int, chosen);
        QFETCH(bool, off);
        QFETCH(QString, sideCar);
        QFETCH(QStringList, tracks);
        MediaInfo media;
        media.subtitles = {stream(0, "subrip", "kor"), stream(1, "ass", "eng"),
                           stream(2, "hdmv_pgs_subtitle", "kor")};
        RowSubtitle row;
        // The track is left unset for -1, so that "no choice" and "stream 0" stay apart.
        if (chosen >= 0)
            row.track = chosen;
        row.off = off;
        QStringList got;
        // The slot hides the function of the same name, so the namespace is spelled out; the same
        // holds for the call below.
        for (const SoftTrack &t : tovana::softTracks(Container(container), row, sideCar, media))
            got << QStringLiteral("%1:%2 %3 %4 %5")
                       .arg(t.input)
                       .arg(t.stream)
                       .arg(t.codec, t.language, t.isDefault ? "default" : "-");
        QCOMPARE(got, tracks);
        // Without the probe only the side-car is known, and shown by default.
        const QList<SoftTrack> unprobed =
            tovana::softTracks(Container::Mkv, {}, "/v/a.ass", std::nullopt);
        // With no media there are no embedded streams to list, and an ASS side-car goes into MKV
        // without conversion.
        QCOMPARE(unprobed.size(), 1);
        QCOMPARE(unprobed.first().codec, QStringLiteral("copy"));
        QVERIFY(unprobed.first().isDefault);
    }
};

TOVANA_CORE_TEST_MAIN(SubtitleStyleTest)
#include "tst_subtitlestyle.moc"
