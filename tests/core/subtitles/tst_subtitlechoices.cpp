/*
 * Follows a subtitle pick from its text in a list to the filter in the ffmpeg command.
 * subtitleChoiceTexts builds the entries, subtitleChoiceFor turns a picked text back into a kind,
 * stream and language, and withSubtitleChoice applies that to the row's earlier state. The last
 * step builds a real command from the new state, so a state that looks right but burns the wrong
 * subtitle still fails.
 */
#include "core/command/ffmpegargs.h"
#include "core/engine/batchplan.h"
#include "core/queue/subtitlechoices.h"
#include "support/core/sandbox.h"

#include <QDir>

using namespace tovana;

// Lets QtTest carry the state in a data column. The macro has to stand outside any namespace,
// which is why the type is written out in full.
Q_DECLARE_METATYPE(tovana::SubtitleState)

namespace {

// The first stream has no language and the second has a title inside its label, so the label can't
// be used as the language.
const QList<SubtitleStream> streams{{0, "und", "subrip", ""},
                                    {1, "kor (Signs) · subrip", "subrip", "kor"}};

// movie.mkv with movie.srt beside it.
SubtitleState state(std::optional<int> track, bool off, const char *language = "",
                    bool sideCarChosen = false, bool chosenAfterOff = false)
{
    // The root path makes the file absolute on Windows as well, where a plain slash has no drive
    // letter.
    SubtitleState s;
    s.path = QDir::rootPath() + "in/movie.srt";
    s.found = {"SRT"};
    s.track = track;
    s.off = off;
    s.language = QString::fromUtf8(language);
    s.sideCarChosen = sideCarChosen;
    s.chosenAfterOff = chosenAfterOff;
    return s;
}

// The start of the -vf value of the file's command, empty when there is none.
QString filterFor(const SubtitleState &s)
{
    const QString movie = QDir::rootPath() + "in/movie.mkv";
    const QStringList args = buildFfmpegCommand(ConversionSettings(), rowSubtitle(s), movie,
                                                QDir::rootPath() + "out/movie.mp4")
                                 .args;
    // indexOf gives -1 without a filter. value() returns an empty string when nothing follows the
    // option, where at() would assert.
    const qsizetype i = args.indexOf(QStringLiteral("-vf"));
    return i >= 0 ? args.value(i + 1) : QString();
}

} // namespace

class SubtitleChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void choiceFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stream");
        QTest::addColumn<QString>("language");
        QTest::newRow("none") << "자막 입히지 않음" << int(SubtitleChoice::None) << -1 << "";
        // The list counts from 1 and the stream index from 0. A stream without a language passes
        // on "und", not an empty string.
        QTest::newRow("untagged stream")
            << "내장 #1 · und" << int(SubtitleChoice::Embedded) << 0 << "und";
        // The language comes from the stream's tag, not from the longer label around it.
        QTest::newRow("titled stream")
            << "내장 #2 · kor (Signs) · subrip" << int(SubtitleChoice::Embedded) << 1 << "kor";
        QTest::newRow("external") << "외부 자막 (movie.en.srt)" << int(SubtitleChoice::External)
                                  << -1 << "";
        // Two streams exist, so #3 matches no entry. Such a text is Invalid, which differs from
        // choosing none.
        QTest::newRow("unknown text")
            << "내장 #3 · eng" << int(SubtitleChoice::Invalid) << -1 << "";
    }
    void choiceFor()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, stream);
        QFETCH(QString, language);
        const QString external = QStringLiteral("/subs/movie.en.srt");
        // Checked next to the lookup because both must use the same wording; an entry that
        // subtitleChoiceFor can't recognise would be a dead choice. Only the file name of the
        // external path is shown.
        QCOMPARE(subtitleChoiceTexts(streams, external),
                 (QStringList{"자막 입히지 않음", "내장 #1 · und", "내장 #2 · kor (Signs) · subrip",
                              "외부 자막 (movie.en.srt)"}));
        const SubtitleChoice choice = subtitleChoiceFor(text, streams, external);
        QCOMPARE(int(choice.kind), kind);
        QCOMPARE(choice.streamIndex, stream);
        QCOMPARE(choice.language, language);
    }

    // The first entry is offered even when there is nothing to burn, so the list is not empty.
    void choicesWithoutAFileOrStreams()
    {
        QCOMPARE(subtitleChoiceTexts({}, {}), QStringList{"자막 입히지 않음"});
        QCOMPARE(subtitleChoiceTexts(streams, {}), (QStringList{"자막 입히지 않음", "내장 #1 · und",
                                                                "내장 #2 · kor (Signs) · subrip"}));
        // With no side-car the external entry is not there to choose.
        QCOMPARE(int(subtitleChoiceFor("외부 자막 ()", streams, {}).kind),
                 int(SubtitleChoice::Invalid));
    }

    // A pick from the list, from different earlier states, and what the file's command burns.
    void withChoice_data()
    {
        QTest::addColumn<SubtitleState>("before");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<SubtitleState>("after");
        QTest::addColumn<QString>("filter"); // start of the -vf value, empty for none

        // An empty first argument means no embedded track, which leaves the side-car as what gets
        // burned unless `off` is set.
        const SubtitleState sideCar = state({}, false);
        const SubtitleState embedded = state(1, false, "kor");
        const SubtitleState off = state({}, true);
        // Both flags are set: the side-car was picked by hand, and that happened while burning was
        // off. `off` itself is false again, so the filter is built.
        const SubtitleState pickedWhileOff = state({}, false, "", true, true);
        const QString none = QStringLiteral("자막 입히지 않음");
        const QString external = QStringLiteral("외부 자막 (movie.srt)");

        // Choosing none keeps the side-car path, so it is offered again.
        QTest::newRow("side-car, then none") << sideCar << none << off << "";
        // Turning burning off clears the track and its language too, or a later side-car pick
        // would carry "kor" along.
        QTest::newRow("embedded, then none") << embedded << none << off << "";
        QTest::newRow("side-car, then a stream") << sideCar << "내장 #2 · kor (Signs) · subrip"
                                                 << embedded << "subtitles=movie.mkv:si=1:";
        QTest::newRow("none, then an untagged stream")
            << off << "내장 #1 · und" << state(0, false, "und") << "subtitles=movie.mkv:si=0:";
        // The side-car picked while burning was off keeps the look of "off".
        QTest::newRow("none, then the side-car")
            << off << external << pickedWhileOff << "subtitles=movie.srt:";
        // Burning is already on here, yet the second pick must not clear chosenAfterOff; repeating
        // a choice changes nothing.
        QTest::newRow("that side-car picked again")
            << pickedWhileOff << external << pickedWhileOff << "subtitles=movie.srt:";
        // Burning was on before this pick, so chosenAfterOff stays false; that is the one
        // difference from the state picked after "none".
        QTest::newRow("embedded, then the side-car")
            << embedded << external << state({}, false, "", true, false) << "subtitles=movie.srt:";
        // Choosing none resets both flags, so the result equals a state in which no pick was made.
        QTest::newRow("the side-car, then none") << pickedWhileOff << none << off << "";
        // The earlier stream stays in force and is still burned; an unknown text doesn't switch
        // subtitles off.
        QTest::newRow("unknown text changes nothing")
            << embedded << "내장 #3 · eng" << embedded << "subtitles=movie.mkv:si=1:";
    }
    void withChoice()
    {
        QFETCH(SubtitleState, before);
        QFETCH(QString, pick);
        QFETCH(SubtitleState, after);
        QFETCH(QString, filter);
        // The side-car path comes from the earlier state, since the external entry exists only
        // while that path is known.
        const SubtitleState got =
            withSubtitleChoice(before, subtitleChoiceFor(pick, streams, before.path));
        QCOMPARE(got.path, after.path);
        // -1 stands for no track and can't be confused with stream 0, which is a real choice.
        QCOMPARE(got.track.value_or(-1), after.track.value_or(-1));
        QCOMPARE(got.off, after.off);
        QCOMPARE(got.found, after.found);
        QCOMPARE(got.language, after.language);
        QCOMPARE(got.sideCarChosen, after.sideCarChosen);
        QCOMPARE(got.chosenAfterOff, after.chosenAfterOff);
        const QString vf = filterFor(got);
        // Every string starts with an empty one, so without this branch the rows that expect no
        // filter would pass with any filter.
        if (filter.isEmpty())
            QVERIFY2(vf.isEmpty(), qPrintable(vf));
        else
            QVERIFY2(vf.startsWith(filter), qPrintable(vf));
    }
};

TOVANA_CORE_TEST_MAIN(SubtitleChoicesTest)
#include "tst_subtitlechoices.moc"
