/*
 * Checks how an output's file name is made up: the extension from the settings, the stem from the
 * input, then "_enc" or a number where names clash, all cut to the length the folder allows. The
 * names() table drives OutputNamer directly, existingOutputs() goes through planOutputs() for a
 * whole queue, and longOutputsFitTheFolder() carries a long name on to the committed file. Files
 * are compared by identity and not by spelling, so a path through a link counts as the file it
 * leads to. Within a batch the order of the inputs matters, because earlier ones take names first.
 */
#include "core/engine/batchplan.h"
#include "core/engine/namelimit.h"
#include "core/engine/outputfiles.h"
#include "core/engine/outputnames.h"
#include "core/settings/compat.h"
#include "core/settings/conversionsettings.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>
#include <limits>

using namespace tovana;

// The tests share no state: those that touch the disk make their own temporary folder.
class OutputNamesTest : public QObject {
    Q_OBJECT
private slots:
    // Every output of a batch takes one extension: the audio codec's when only the sound is
    // extracted, otherwise the container's.
    void extension_data()
    {
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<int>("acodec");
        QTest::addColumn<int>("container");
        QTest::addColumn<QString>("extension");
        // Codec 3 would give "mp3" if only the sound were extracted; here it has no say.
        QTest::newRow("mp4") << false << 3 << 0 << "mp4";
        QTest::newRow("mkv") << false << 0 << 1 << "mkv";
        QTest::newRow("webm") << false << 0 << 2 << "webm";
        QTest::newRow("mov") << false << 0 << 3 << "mov";
        QTest::newRow("gif") << false << 0 << 4 << "gif";
        QTest::newRow("gif, video only") << false << 11 << 4 << "gif";
        // A container outside the list writes the first one, as the command line does.
        QTest::newRow("container below range") << false << 0 << -1 << "mp4";
        QTest::newRow("container above range") << false << 0 << 9 << "mp4";
        // A copied sound takes its source's file type; "mka" while the source is not probed.
        const char *const audio[] = {"m4a",  "m4a", "opus", "mp3", "mp2", "ac3",
                                     "flac", "m4a", "wma",  "ogg", "mka", "m4a"};
        // One index reads both lists, so audio[] must keep the order and length of
        // audioCodecChoices; a codec added there needs an entry here and a new bound. Container 1
        // gives "mkv" in the rows above, so a result of "mkv" would show that the container was
        // used by mistake.
        for (int acodec = 0; acodec < 12; ++acodec)
            QTest::addRow("audio only, %s", audioCodecChoices[acodec].label)
                << true << acodec << 1 << audio[acodec];
        QTest::newRow("audio only ignores GIF") << true << 3 << 4 << "mp3";
        // -1 and 12 lie just outside the indexes 0 to 11, and both fall back to the extension of
        // item 0.
        QTest::newRow("audio codec with no item") << true << -1 << 1 << "m4a";
        QTest::newRow("audio codec past the list") << true << 12 << 1 << "m4a";
    }
    void extension()
    {
        QFETCH(bool, audioOnly);
        QFETCH(int, acodec);
        QFETCH(int, container);
        QFETCH(QString, extension);
        ConversionSettings s;
        // The casts carry numbers with no enumerator, such as -1, through to the function under
        // test.
        s.acodec = AudioCodec(acodec);
        s.container = Container(container);
        s.extract = audioOnly ? ExtractMode::AudioOnly : ExtractMode::AudioVideo;
        QCOMPARE(outputExtension(s), extension);
        // Without sound the container still decides, so each of these rows is checked a second
        // time instead of being listed twice.
        if (!audioOnly) {
            s.extract = ExtractMode::VideoOnly;
            QCOMPARE(outputExtension(s), extension);
        }
    }

    // Paths in the table are relative to a fresh folder, written as T/...; "files" exist on disk,
    // "links" are name=target symbolic links.
    void names_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("dir"); // empty: each input's own folder
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("same folder, other container")
            << QStringList{"v/clip.mkv"} << QStringList{} << QStringList{"T/v/clip.mkv"} << ""
            << "mp4" << QStringList{"T/v/clip.mp4"};
        // The plain name would be the input itself, and writing there would destroy the source
        // while it is read; "_enc" marks this case.
        QTest::newRow("same folder, same container")
            << QStringList{"v/clip.mkv"} << QStringList{} << QStringList{"T/v/clip.mkv"} << ""
            << "mkv" << QStringList{"T/v/clip_enc.mkv"};
        QTest::newRow("only the last suffix")
            << QStringList{"v/a.b.mov"} << QStringList{} << QStringList{"T/v/a.b.mov"} << "T/out"
            << "mp4" << QStringList{"T/out/a.b.mp4"};
        // T/link/clip.mkv and the input are one file, so "_enc" is needed although the paths
        // differ. The result keeps the folder as it was given, link and all.
        QTest::newRow("output folder through a link")
            << QStringList{"v/clip.mkv"} << QStringList{"link=v"} << QStringList{"T/v/clip.mkv"}
            << "T/link"
            << "mkv" << QStringList{"T/link/clip_enc.mkv"};
        // "." is resolved against the last argument of take(), here the input's own folder. That
        // makes ./clip.mkv the input, while the returned path stays relative.
        QTest::newRow("relative output folder")
            << QStringList{"v/clip.mkv"} << QStringList{} << QStringList{"T/v/clip.mkv"} << "."
            << "mkv" << QStringList{"./clip_enc.mkv"};
        QTest::newRow("two inputs, one name")
            << QStringList{"v/a.mkv", "v/a.mov", "w/a.avi"} << QStringList{}
            << QStringList{"T/v/a.mkv", "T/v/a.mov", "T/w/a.avi"} << "T/out"
            << "mp4" << QStringList{"T/out/a.mp4", "T/out/a_2.mp4", "T/out/a_3.mp4"};
        // The third input is the first one reached through a link, so it gets the first one's
        // a.mp4 again and uses up no number.
        QTest::newRow("queued twice")
            << QStringList{"v/a.mkv", "v/a.mov"} << QStringList{"link=v"}
            << QStringList{"T/v/a.mkv", "T/v/a.mov", "T/link/a.mkv"} << "T/out"
            << "mp4" << QStringList{"T/out/a.mp4", "T/out/a_2.mp4", "T/out/a.mp4"};
        // notes.txt is not an input; it is there so that the folder w exists before the link is
        // made in it.
        QTest::newRow("queued twice through a file link")
            << QStringList{"v/a.mkv", "w/notes.txt"} << QStringList{"w/a.mkv=v/a.mkv"}
            << QStringList{"T/v/a.mkv", "T/w/a.mkv"} << "T/out"
            << "mp4" << QStringList{"T/out/a.mp4", "T/out/a.mp4"};
        QTest::newRow("queued twice, same container")
            << QStringList{"v/a.mkv"} << QStringList{} << QStringList{"T/v/a.mkv", "T/v/a.mkv"}
            << ""
            << "mkv" << QStringList{"T/v/a_enc.mkv", "T/v/a_enc.mkv"};
        // The two marks differ: a.mkv wants a.mp4, which is a different input, and gets a number,
        // while a.mp4 wants its own name and gets "_enc".
        QTest::newRow("another input's name")
            << QStringList{"v/a.mp4", "v/a.mkv"} << QStringList{}
            << QStringList{"T/v/a.mkv", "T/v/a.mp4"} << ""
            << "mp4" << QStringList{"T/v/a_2.mp4", "T/v/a_enc.mp4"};
        // a.mkv takes a.avi. For a.mov that name is gone and a_2.avi is an input, so it gets
        // a_3.avi. The last input would write onto itself and becomes a_2_enc.avi.
        QTest::newRow("numbered name is an input")
            << QStringList{"v/a.mkv", "v/a.mov", "v/a_2.avi"} << QStringList{}
            << QStringList{"T/v/a.mkv", "T/v/a.mov", "T/v/a_2.avi"} << "T/v"
            << "avi" << QStringList{"T/v/a.avi", "T/v/a_3.avi", "T/v/a_2_enc.avi"};
        QTest::newRow("existing output is a link to an input")
            << QStringList{"v/a.mkv", "out/b.mp4"} << QStringList{"out/a.mp4=v/a.mkv"}
            << QStringList{"T/v/a.mkv"} << "T/out"
            << "mp4" << QStringList{"T/out/a_enc.mp4"};
        // The namer keeps clear of inputs and of names it has given out, not of other files on
        // disk; those are handled by the ExistingOutputs choice in planOutputs().
        QTest::newRow("existing file that is not an input is overwritten")
            << QStringList{"v/a.mkv", "out/a.mp4"} << QStringList{} << QStringList{"T/v/a.mkv"}
            << "T/out"
            << "mp4" << QStringList{"T/out/a.mp4"};
        // Inputs are recognised by path even with nothing on disk: the first would write onto
        // itself and gets "_enc", the second would write onto the first and gets a number.
        QTest::newRow("files that do not exist")
            << QStringList{} << QStringList{} << QStringList{"T/v/clip.mkv", "T/w/clip.mkv"}
            << "T/v"
            << "mkv" << QStringList{"T/v/clip_enc.mkv", "T/v/clip_2.mkv"};
        // v.mkv and v_2.mkv go to d1 and d2, and v_3.mkv, being an input, becomes v_3_enc.mkv. d3
        // then finds v, v_2 and v_3 unusable and takes v_4, d2 comes round again and keeps v_2,
        // and d4 takes v_5.
        QTest::newRow("numbering goes on past taken numbers")
            << QStringList{"d1/v.mkv", "d2/v.mkv", "out/v_3.mkv", "d3/v.mkv", "d4/v.mkv"}
            << QStringList{} << QStringList{"T/d1/v.mkv", "T/d2/v.mkv", "T/out/v_3.mkv",
                                            "T/d3/v.mkv", "T/d2/v.mkv", "T/d4/v.mkv"}
            << "T/out"
            << "mkv" << QStringList{"T/out/v.mkv",   "T/out/v_2.mkv", "T/out/v_3_enc.mkv",
                                    "T/out/v_4.mkv", "T/out/v_2.mkv", "T/out/v_5.mkv"};
        // Names are cut, after a whole character, to the 255 bytes a name may have here; "한"
        // takes 3 bytes.
        const auto han = [](int n) { return QString(n, QChar(0xD55C)); };
        // "_enc.mp4" takes 8 bytes and leaves 247 for the stem. 82 characters are 246 bytes and
        // fit; 83 would be 249.
        QTest::newRow("long name beside itself")
            << QStringList{"v/" + han(83) + ".mp4"} << QStringList{}
            << QStringList{"T/v/" + han(83) + ".mp4"} << ""
            << "mp4" << QStringList{"T/v/" + han(82) + "_enc.mp4"};
        // Both stems lose their last character, the only one that differs, and end up equal. The
        // second then needs "_enc_2.mp4", 10 bytes, which leaves 245: 81 characters, or 243 bytes.
        // The stem has to be cut anew for the longer ending, since 82 would make 256.
        QTest::newRow("long names cut alike stay apart")
            << QStringList{"v/" + han(82) + "가.mp4", "v/" + han(82) + "나.mp4"} << QStringList{}
            << QStringList{"T/v/" + han(82) + "가.mp4", "T/v/" + han(82) + "나.mp4"} << ""
            << "mp4" << QStringList{"T/v/" + han(82) + "_enc.mp4", "T/v/" + han(81) + "_enc_2.mp4"};
        // 251 letters and ".mp4" are exactly 255 bytes; ".webm" is one byte longer, so one letter
        // goes.
        QTest::newRow("longest name, longer extension")
            << QStringList{"v/" + QString(251, 'a') + ".mp4"} << QStringList{}
            << QStringList{"T/v/" + QString(251, 'a') + ".mp4"} << "T/out"
            << "webm" << QStringList{"T/out/" + QString(250, 'a') + ".webm"};
    }
    void names()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, links);
        QFETCH(QStringList, inputs);
        QFETCH(QString, dir);
        QFETCH(QString, ext);
        QFETCH(QStringList, outputs);
        QTemporaryDir tmp;
        // Takes its argument by value, so replace() changes a copy and the table's strings stay as
        // they are. "." contains no T/ and remains relative.
        const auto resolve = [&](QString p) { return p.replace("T/", tmp.path() + "/"); };
        for (const QString &f : files) {
            QVERIFY(QDir(tmp.path()).mkpath(QFileInfo(f).path()));
            QVERIFY(test::writeFileOfSize(tmp.filePath(f), 0));
        }
        // Links come after the files because their folders are made in the loop above. The part
        // after "=" is the target and the part before it the link's name, the order QFile::link
        // expects.
        for (const QString &l : links)
            QVERIFY(
                QFile::link(tmp.filePath(l.section('=', 1)), tmp.filePath(l.section('=', 0, 0))));
        QStringList in;
        for (const QString &i : inputs)
            in << resolve(i);
        // The namer is given the whole list before the first take(), so an early input can already
        // avoid the name of a later one.
        OutputNamer namer(in);
        QStringList got;
        for (const QString &input : in) {
            const QString folder = dir.isEmpty() ? QFileInfo(input).absolutePath() : resolve(dir);
            got << namer.take(input, folder, ext, QFileInfo(input).absolutePath());
        }
        QStringList expected;
        for (const QString &o : outputs)
            expected << resolve(o);
        QCOMPARE(got, expected);
    }

    // Outputs already on disk, as each choice handles them: every output folder is read once, and
    // a link there counts by what it names.
    void existingOutputs_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("marks"); // s: skipped, r: replaces a file, -: neither
        // The third input gets a_3.mp4, where only a dangling link lies, so nothing is replaced;
        // b.mp4 is a link to a real file and counts as replaced.
        QTest::newRow("overwrite") << int(ExistingOutputs::Overwrite)
                                   << QStringList{"a.mp4", "a_2.mp4", "a_3.mp4", "b.mp4"}
                                   << QStringList{"r", "r", "-", "r"};
        QTest::newRow("skip") << int(ExistingOutputs::Skip)
                              << QStringList{"a.mp4", "a_2.mp4", "a_3.mp4", "b.mp4"}
                              << QStringList{"s", "s", "-", "s"};
        // a.mp4 and a_2.mp4 are on disk, so numbering starts at a_3.mp4, which is free because its
        // link dangles; b.mp4 is taken and gives b_2.mp4.
        QTest::newRow("rename") << int(ExistingOutputs::Rename)
                                << QStringList{"a_3.mp4", "a_4.mp4", "a_5.mp4", "b_2.mp4"}
                                << QStringList{"-", "-", "-", "-"};
    }
    void existingOutputs()
    {
        QFETCH(int, existing);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, marks);
        QTemporaryDir tmp;
        for (const char *file : {"d1/a.mkv", "d2/a.mkv", "d3/a.mkv", "d4/b.mkv", "out/a.mp4",
                                 "out/a_2.mp4", "elsewhere/x"}) {
            QVERIFY(QDir().mkpath(QFileInfo(tmp.filePath(file)).path()));
            QVERIFY(test::writeFileOfSize(tmp.filePath(file), 0));
        }
        // A link to a file counts as a file; a dangling one as nothing there.
        QVERIFY(QFile::link(tmp.filePath("elsewhere/x"), tmp.filePath("out/b.mp4")));
        QVERIFY(QFile::link(tmp.filePath("elsewhere/gone"), tmp.filePath("out/a_3.mp4")));
        QList<QueueItem> items;
        for (const char *input : {"d1/a.mkv", "d2/a.mkv", "d3/a.mkv", "d4/b.mkv"}) {
            QueueItem item;
            item.id = quint64(items.size() + 1);
            item.path = tmp.filePath(input);
            items << item;
        }
        OutputOptions options;
        options.folder = tmp.filePath("out");
        // The expected names end in .mp4 because that is what default settings write.
        const QList<PlannedFile> planned =
            planOutputs(items, ConversionSettings(), options, ExistingOutputs(existing));
        QStringList got;
        QStringList gotMarks;
        for (const PlannedFile &file : planned) {
            got << QFileInfo(file.output).fileName();
            gotMarks << (file.skip ? "s" : file.replaceExisting ? "r" : "-");
        }
        QCOMPARE(got, outputs);
        QCOMPARE(gotMarks, marks);
        QStringList found;
        // The qualifier is needed: inside the class the plain name finds this test slot, which
        // hides the function of the same name.
        for (const QString &path : tovana::existingOutputs(planned))
            found << QFileInfo(path).fileName();
        // Lists the planned outputs that are already there, whether they would be skipped or
        // replaced; with Rename no planned name exists yet. The parentheses keep the macro from
        // splitting its arguments at the commas inside the braces.
        QCOMPARE(found, existing == int(ExistingOutputs::Rename)
                            ? QStringList{}
                            : (QStringList{"a.mp4", "a_2.mp4", "b.mp4"}));
    }

    // The limit counts UTF-8 bytes of the whole name. Only the stem is shortened, and the tail is
    // kept whole even when it alone is over the limit.
    void fittedName_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("name");
        // With limit 9 and a 4-byte tail, 5 bytes remain: one Korean character of 3, as two need
        // 6. An "e" with its accent is 3 bytes, so of the 4 left in that row one byte stays unused
        // instead of holding a bare "e". The emoji and its modifier are 4 bytes each; 12 bytes
        // would hold a second thumb without its skin tone, so only the first pair stays.
        const struct {
            const char *row, *stem, *tail;
            int limit;
            const char *name;
        } rows[] = {
            {"fits", "abc", ".mp4", 255, "abc.mp4"},
            {"fits exactly", "abcd", ".mp4", 8, "abcd.mp4"},
            {"cut", "abcdef", ".mp4", 8, "abcd.mp4"},
            {"three-byte characters", "한국어", ".mp4", 10, "한국.mp4"},
            {"no half character", "한국어", ".mp4", 9, "한.mp4"},
            {"letter with its combining mark", "e\u0301e\u0301", ".x", 6, "e\u0301.x"},
            {"emoji with its modifier", "👍🏽👍🏽", ".x", 14, "👍🏽.x"},
            {"tail alone too long", "abc", ".mp4", 3, ".mp4"},
        };
        for (const auto &r : rows) {
            QTest::newRow(r.row) << QString::fromUtf8(r.stem) << QString::fromUtf8(r.tail)
                                 << r.limit << QString::fromUtf8(r.name);
        }
    }
    void fittedName()
    {
        QFETCH(QString, stem);
        QFETCH(QString, tail);
        QFETCH(int, limit);
        QFETCH(QString, name);
        QCOMPARE(fittedFileName(stem, tail, limit), name);
    }

    // The partial file beside a long output, and the numbered name an output takes when a file
    // appeared under its name while it was made, fit the folder too; the file can be written.
    void longOutputsFitTheFolder()
    {
        QTemporaryDir tmp;
        QCOMPARE(fileNameLimit(tmp.path()), 255);
        // A folder that does not exist yet must give an answer too, since names are planned before
        // it is made.
        QCOMPARE(fileNameLimit(tmp.filePath("not/yet/made")), 255);
        // The input is never created and could not be, as its name is too long; only its text is
        // used. 255 less 4 for ".mp4" leaves 251 letters.
        const QString input = tmp.filePath(QString(300, 'a') + ".mkv");
        const QString output = plainOutputPath(input, tmp.path(), "mp4");
        QCOMPARE(QFileInfo(output).fileName(), QString(251, 'a') + ".mp4");
        const PartialOutput made = createPartialOutput(output);
        const QString partial = made.path;
        // The partial has the output's own name inside its private folder, so an output at the
        // full 255 bytes needs no room for a prefix.
        QCOMPARE(QFileInfo(partial).fileName(), QFileInfo(output).fileName());
        QVERIFY(test::writeFileOfSize(partial, 10));
        // Puts a file under the output's name after the partial was made. The commit may not
        // replace it and must add "_2", and "_2.mp4" is 6 bytes, so the stem shrinks to 249.
        QVERIFY(test::writeFileOfSize(output, 0));
        const CommittedOutput committed = commitPartialOutput(partial, output, false);
        QCOMPARE(committed.error, QString());
        QCOMPARE(QFileInfo(committed.path).fileName(), QString(249, 'a') + "_2.mp4");
        // The file in the way is empty, so a size of 10 shows that the partial's content arrived.
        QCOMPARE(QFileInfo(committed.path).size(), 10);
    }

    void identity()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath("v"));
        QVERIFY(test::writeFileOfSize(tmp.filePath("v/a.mkv"), 0));
        QVERIFY(QFile::link(tmp.filePath("v"), tmp.filePath("l")));
        QCOMPARE(fileIdentity(tmp.filePath("l/a.mkv")), fileIdentity(tmp.filePath("v/a.mkv")));
        // new.mp4 does not exist, yet the link in its folder must still be followed, or an output
        // not written yet could not be matched with an input.
        QCOMPARE(fileIdentity(tmp.filePath("l/new.mp4")), fileIdentity(tmp.filePath("v/new.mp4")));
        // The second argument is the folder a relative path starts from.
        QCOMPARE(fileIdentity("a.mkv", tmp.filePath("v")), fileIdentity(tmp.filePath("v/a.mkv")));
        // Nothing of this path exists here, so what remains is to clean up its text.
        QCOMPARE(fileIdentity("/none/x/../y.mp4"), QString("/none/y.mp4"));
    }
};

TOVANA_CORE_TEST_MAIN(OutputNamesTest)
#include "tst_outputnames.moc"
