/*
 * Pulls the first visible line of dialogue out of subtitle text in several formats, and checks the
 * file reader built on top of it. firstCueLine takes text that is already decoded plus a file
 * suffix, and returns an empty string when it finds nothing. previewLine takes a path, decodes the
 * bytes and puts the sample line in place of a missing result.
 */
#include "core/subtitles/firstcue.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tovana;

class FirstCueTest : public QObject {
    Q_OBJECT

private slots:
    void firstLine_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("srt, tags and second line left out")
            << "srt"
            << "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>첫 줄</i> {\\an8}이다\r\n둘째 줄\r\n"
            << "첫 줄 이다";
        // The suffix matches in any case. The first cue is blank once its tags are gone and the
        // second has no text, so the search must go on to the third.
        QTest::newRow("srt, empty cue skipped")
            << "SRT"
            << "1\n00:00:01,000 --> 00:00:02,000\n<b> </b>\n\n2\n00:00:03,000 --> "
               "00:00:04,000\n\n3\n00:00:05,000 --> 00:00:06,000\n다음 대사\n"
            << "다음 대사";
        // The line before the timing is a cue id, and settings may follow the timing; neither may
        // be taken for dialogue.
        QTest::newRow("vtt, header and cue id")
            << "vtt"
            << "WEBVTT\n\nintro\n00:01.000 --> 00:02.000 align:start\n<v Kim>안녕</v>\n"
            << "안녕";
        // Text is the last of ten fields, so commas from there on belong to it. \h becomes a space
        // and \N ends the line.
        QTest::newRow("ass, commas in the text, overrides, line break")
            << "ass"
            << "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
               "Effect, Text\nComment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,주석\n"
               "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\b1}하나,\\h둘\\N셋\n"
            << "하나, 둘";
        // No Format line is needed here. A leading \N leaves an empty first line, which is passed
        // over.
        QTest::newRow("ass, drawing only then text")
            << "ssa"
            << "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\p1}\n"
               "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\i1}\\N두 번째\n"
            << "두 번째";
        // &nbsp; alone counts as blank. Entities must be decoded after tags are removed, or the
        // decoded <대사> would vanish as a tag.
        QTest::newRow("smi, clearing sync skipped")
            << "smi"
            << "<SAMI><BODY><SYNC Start=0><P Class=KRCC>&nbsp;\n<SYNC Start=1000><P "
               "Class=KRCC>첫 &lt;대사&gt;<br>둘째\n</BODY></SAMI>"
            << "첫 <대사>";
        QTest::newRow("microdvd") << "sub"
                                  << "{0}{25}{y:i}위|아래\n"
                                  << "위";
        QTest::newRow("no cue") << "srt"
                                << "not a subtitle\n"
                                << "";
        // The text is a valid SRT cue; the suffix alone decides, with no guessing from content.
        QTest::newRow("unknown kind") << "txt"
                                      << "1\n00:00:01,000 --> 00:00:02,000\n말\n"
                                      << "";
    }
    void firstLine()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(firstCueLine(text, suffix), line);
    }

    // A file is read as its byte order mark says, UTF-8 without one; anything else, or no cue,
    // gives the sample line.
    void files()
    {
        QTemporaryDir dir;
        // Returns an empty path when writing fails. The file closes as the lambda returns, so its
        // bytes are on disk before previewLine opens it.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? f.fileName()
                                                                                  : QString();
        };
        const QByteArray cue = "1\n00:00:01,000 --> 00:00:02,000\n한국어 대사\n";
        // UTF-16, low byte first: 한 is U+D55C and is written as 5C D5.
        QByteArray wide("\xFF\xFE", 2);
        for (QChar c : QString::fromUtf8(cue))
            wide.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        QCOMPARE(previewLine(write("bom.srt", "\xEF\xBB\xBF" + cue)),
                 QStringLiteral("한국어 대사"));
        QCOMPARE(previewLine(write("wide.srt", wide)), QStringLiteral("한국어 대사"));
        // The timing is fine, but C7 opens a two-byte UTF-8 sequence that D1 can't continue, so
        // decoding fails.
        QCOMPARE(previewLine(write("legacy.srt", "1\n00:00:01,000 --> 00:00:02,000\n\xC7\xD1\n")),
                 sampleSubtitleLine);
        QCOMPARE(previewLine(write("empty.srt", "")), sampleSubtitleLine);
        QCOMPARE(previewLine(dir.filePath("missing.srt")), sampleSubtitleLine);
        QCOMPARE(previewLine(QString()), sampleSubtitleLine);
    }
};

TOVANA_CORE_TEST_MAIN(FirstCueTest)
#include "tst_firstcue.moc"
