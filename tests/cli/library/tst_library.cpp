/*
 * Runs the command-line converter on folders of small clips and compares what is left on disk with
 * what its output and reports say. Each test takes its own work folder, fills it with clips,
 * starts runCli there and then reads the results through readCsv, the JSON lines or the output
 * files themselves. The clip folder object is the one member the tests share, and since they use
 * different work names, no test needs another to have run. Qt Test runs initTestCase first and
 * skips the tests if it fails.
 */
#include "support/cli/clirun.h"
#include "support/core/clipfolder.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

using namespace tovana;
using test::runCli;

namespace {

// Reads the report back as a spreadsheet program does: fields split on commas outside quotes.
QList<QStringList> readCsv(const QString &path)
{
    QFile f(path);
    // A report that cannot be opened gives no rows, so the caller's row count check is what fails.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // The byte order mark is optional here: a report with or without it gives the same rows.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the single one, or the first of a pair
            // would end the quoted part. The extra step of i consumes the second quote, so "쉼표,
            // ""따옴표"".mp4" inside the file comes back as 쉼표, "따옴표".mp4, with its comma kept in the
            // field.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            // The exchange hands over the field and leaves an empty one for the next column, so
            // two commas in a row still count as an empty column.
            row << std::exchange(field, {});
        } else if (c == QLatin1Char('\n')) {
            // A row is stored only when its newline arrives. Text after the last newline is
            // dropped, so a report whose totals line is not ended comes back one row short.
            // Carriage returns outside quotes are ignored, which makes both line ending styles
            // read alike.
            row << std::exchange(field, {});
            rows << std::exchange(row, {});
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    return rows;
}

} // namespace

class LibraryTest : public QObject {
    Q_OBJECT
    test::ClipFolder dir;

    QString work(const QString &name) { return dir.work(name); }
    // A clip of a kind the library rules tell apart.
    void clip(const QString &path, const QString &kind = QStringLiteral("plain"))
    {
        // "plain", like a kind not listed here, adds no encoder options.
        QStringList extra;
        if (kind == QLatin1String("right"))
            extra = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
        else if (kind == QLatin1String("grows")) // squeezed hard: any encode is bigger
            extra = {"-c:v", "libx264", "-crf", "51", "-c:a", "aac", "-b:a", "8k", "-ac", "1"};
        else if (kind == QLatin1String("shrinks")) // raw: any encode is smaller
            extra = {"-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le"};
        QVERIFY(dir.copyClip(path, 1.0, extra));
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // A tree in, the same tree out: nested folders with Korean names and repeated file names, a
    // loop link that is entered once, a hidden folder left out, a side-car burned beside its
    // video; and the report says what happened to each file.
    void treeKeptWithItsReport()
    {
        const QString w = work("tree");
        clip(w + "/드라마/a.mp4");
        clip(w + "/드라마/시즌 1/1화.mkv");
        QVERIFY(test::writeSrt(w + "/드라마/시즌 1/1화.srt"));
        clip(w + "/드라마/시즌 1/디스크 2/a.mp4");
        clip(w + "/드라마/.숨김/비밀.mp4");
        clip(w + "/드라마/쉼표, \"따옴표\".mp4"); // a name the CSV must quote
        // The link leads back to the folder that contains it. A walk that did not remember the
        // folders it had visited would list the same clips again below 처음으로.
        QVERIFY(QFile::link(w + "/드라마", w + "/드라마/시즌 1/처음으로"));

        const auto r =
            runCli({"-r", "--keep-tree", "-o", "out", "--report", "보고서.csv", "드라마"}, w);
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        // The paths start below 드라마, not with it. Both a.mp4 files survive because their folders
        // keep them apart, the .srt gives no output of its own, and the .mkv source turns into
        // .mp4.
        QCOMPARE(test::filesBelow(w + "/out"),
                 (QStringList{"a.mp4", "쉼표, \"따옴표\".mp4", "시즌 1/1화.mp4",
                              "시즌 1/디스크 2/a.mp4"}));
        QCOMPARE(test::probedCodecs(w + "/out/시즌 1/디스크 2/a.mp4"),
                 (QStringList{"h264", "aac"}));

        const QList<QStringList> rows = readCsv(w + "/보고서.csv");
        QCOMPARE(rows.size(), 1 + 4 + 1); // header, files, totals
        QCOMPARE(rows.first().mid(0, 4),
                 (QStringList{"원본", "출력", "상태", "원본 크기(바이트)"}));
        qint64 sources = 0, outputs = 0;
        // Takes rows 1 to 4, leaving out the header and the totals. Columns 0 and 1 hold the
        // source and output paths, so each reported size can be held against the file on disk; the
        // sums are kept for the totals row.
        for (const QStringList &row : rows.mid(1, 4)) {
            QCOMPARE(row.size(), 8);
            QCOMPARE(row.at(2), QStringLiteral("완료"));
            QCOMPARE(row.at(3).toLongLong(), QFileInfo(row.at(0)).size());
            QCOMPARE(row.at(4).toLongLong(), QFileInfo(row.at(1)).size());
            QVERIFY(row.at(1).startsWith(w + "/out/"));
            // Column 5 is output size divided by source size. The cast forces a floating point
            // division, as whole numbers would give 0 for a smaller output. The tolerance allows
            // for three printed decimals: 500 of 1500 bytes is 0.3333, so 0.333 passes and 0.33
            // does not.
            QVERIFY(qAbs(row.at(5).toDouble() - double(QFileInfo(row.at(1)).size()) /
                                                    QFileInfo(row.at(0)).size()) < 0.001);
            QVERIFY(row.at(6).toDouble() > 0 && row.at(7).toDouble() > 0);
            sources += row.at(3).toLongLong();
            outputs += row.at(4).toLongLong();
        }
        // Files lying directly in the given folder are reported before those in its subfolders.
        // The second name matches only if its comma and quotes survive the trip through the CSV.
        QCOMPARE(rows.at(1).at(0), w + "/드라마/a.mp4");
        QCOMPARE(rows.at(2).at(0), w + "/드라마/쉼표, \"따옴표\".mp4");
        QCOMPARE(rows.last().size(), 8);
        QCOMPARE(rows.last().at(0), QStringLiteral("합계"));
        // Only the start of this cell is fixed; what follows the comma is not compared.
        QVERIFY(rows.last().at(2).startsWith(QStringLiteral("4개 변환, ")));
        QCOMPARE(rows.last().at(3).toLongLong(), sources);
        QCOMPARE(rows.last().at(4).toLongLong(), outputs);

        // Without -r the folder's own files alone, flat.
        const auto flat = runCli({"-o", "flat", "드라마"}, w);
        QVERIFY2(flat.ended && flat.exitCode == 0, qPrintable(flat.errText()));
        QCOMPARE(test::filesBelow(w + "/flat"), (QStringList{"a.mp4", "쉼표, \"따옴표\".mp4"}));
    }

    // Files already right are left alone, outputs that grow are removed, and the sources of
    // kept ones go to the desktop's trash (never deleted).
    void skipKeepAndTrash()
    {
        const QString w = work("keep");
        clip(w + "/이미.mp4", "right");
        clip(w + "/커짐.mkv", "grows");
        clip(w + "/작아짐.mkv", "shrinks");
        // Taken before the run, to show later that the source was not touched and that the encode
        // really grew.
        const qint64 grownSize = QFileInfo(w + "/커짐.mkv").size();
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        // An older entry of the same name could satisfy the checks below by itself, or make the
        // new one take another name. The folder is deleted for good, so the data location must be
        // one this test may empty.
        QDir(trash).removeRecursively();

        const auto r =
            runCli({"--skip-if-target", "--keep-if-smaller", "--trash-source", "--json", "--report",
                    "r.json", "-o", "out", "이미.mp4", "커짐.mkv", "작아짐.mkv"},
                   w);
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        // Keyed by bare file name, which works because the three names differ. A file without a
        // finished event yields an empty object, so its result compares as an empty string and the
        // check fails.
        QHash<QString, QJsonObject> ended;
        for (const QJsonObject &o : test::jsonLines(r.out)) {
            if (o.value("event").toString() == QLatin1String("finished"))
                ended.insert(QFileInfo(o.value("input").toString()).fileName(), o);
        }
        QCOMPARE(ended.value("이미.mp4").value("result").toString(), QStringLiteral("skipped"));
        QCOMPARE(ended.value("이미.mp4").value("reason").toString(),
                 QStringLiteral("이미 목표 형식"));
        QCOMPARE(ended.value("커짐.mkv").value("result").toString(), QStringLiteral("skipped"));
        QCOMPARE(ended.value("커짐.mkv").value("reason").toString(),
                 QStringLiteral("원본이 더 작음"));
        QCOMPARE(ended.value("작아짐.mkv").value("result").toString(), QStringLiteral("converted"));

        QCOMPARE(test::filesBelow(w + "/out"), QStringList{"작아짐.mp4"});
        QVERIFY(QFileInfo::exists(w + "/이미.mp4"));
        QCOMPARE(QFileInfo(w + "/커짐.mkv").size(), grownSize);
        QVERIFY(!QFileInfo::exists(w + "/작아짐.mkv"));
        QVERIFY(QFileInfo::exists(trash + "/files/작아짐.mkv"));
        QFile info(trash + "/info/작아짐.mkv.trashinfo");
        QVERIFY(info.open(QIODevice::ReadOnly));
        QVERIFY(info.readAll().contains("[Trash Info]"));

        QFile report(w + "/r.json");
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(report.readAll()).object();
        QCOMPARE(json.value("files").toArray().size(), 3);
        // Entry 1 is 커짐.mkv, the second input on the command line: skipped files keep their place
        // in the list.
        QCOMPARE(json.value("files").toArray().at(1).toObject().value("status").toString(),
                 QStringLiteral("건너뜀 (원본이 더 작음)"));
        QCOMPARE(json.value("totals").toObject().value("converted").toInt(), 1);
        QVERIFY(json.value("totals").toObject().value("savedBytes").toDouble() > 0);

        // An output thrown away never replaced the one it was to overwrite.
        QVERIFY(QDir().mkpath(w + "/out3"));
        {
            // The inner block closes the file at its end, so the bytes are on disk before the
            // converter looks at the folder.
            QFile earlier(w + "/out3/커짐.mp4");
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier output");
        }
        const auto overwrite =
            runCli({"--keep-if-smaller", "--if-exists", "overwrite", "-o", "out3", "커짐.mkv"}, w);
        QVERIFY2(overwrite.ended && overwrite.exitCode == 0, qPrintable(overwrite.errText()));
        QFile earlier(w + "/out3/커짐.mp4");
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier output"));
        // A single entry also shows that the rejected encode left no temporary file beside the old
        // output.
        QCOMPARE(test::filesBelow(w + "/out3"), QStringList{"커짐.mp4"});

        // Without --keep-if-smaller the grown output stays and nothing goes to the trash.
        const auto plain = runCli({"-o", "out2", "커짐.mkv"}, w);
        QVERIFY2(plain.ended && plain.exitCode == 0, qPrintable(plain.errText()));
        // Confirms that the clip does grow when encoded, which the skipped results above depend
        // on.
        QVERIFY(QFileInfo(w + "/out2/커짐.mp4").size() > grownSize);
        QVERIFY(QFileInfo::exists(w + "/커짐.mkv"));
    }

    // Every output of a target size is at most the target and at least 85 % of it, on clips of
    // different content and length, sound and container; a target too small is refused before
    // anything is encoded.
    void targetSizes()
    {
        const QString w = work("target");
        struct Clip {
            const char *name;
            const char *video;
            const char *audio; // empty: none
            double seconds;
        };
        const Clip clips[] = {
            {"패턴.mp4", "testsrc2=size=320x240:rate=25", "sine=frequency=440", 12},
            {"만델브로.mkv", "mandelbrot=size=320x240:rate=25", "anoisesrc=a=0.3", 16},
            {"잡음.mp4", "nullsrc=size=256x192:rate=25,geq=random(1)*255:128:128", "", 11},
            {"생명.mov", "life=size=320x240:rate=25:mold=10:ratio=0.3:seed=7", "sine=frequency=220",
             14},
            {"세포.mkv", "cellauto=size=320x240:rate=25:rule=110:seed=7", "", 25},
            {"시계.avi", "testsrc=size=320x240:rate=30", "anoisesrc=c=pink", 20},
        };
        QStringList names;
        for (const Clip &c : clips) {
            QStringList args{"-f", "lavfi", "-i", QString::fromUtf8(c.video)};
            if (*c.audio)
                args << "-f"
                     << "lavfi"
                     << "-i" << QString::fromUtf8(c.audio);
            // These generated sources have no end of their own, so -t is what stops ffmpeg. Placed
            // after the inputs, it limits the output file, picture and sound together.
            args << "-t" << QString::number(c.seconds) << "-pix_fmt"
                 << "yuv420p";
            // The AVI clip uses other codecs, so the inputs are not all H.264.
            args << (QFileInfo(QString::fromUtf8(c.name)).suffix() == QLatin1String("avi")
                         ? QStringList{"-c:v", "mpeg4", "-q:v", "2", "-c:a", "mp3"}
                         : QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-crf", "15"});
            args << w + "/" + QString::fromUtf8(c.name);
            QVERIFY(test::runFfmpeg(args));
            names << QString::fromUtf8(c.name);
        }
        // Two targets and two containers: megabytes into MP4, mebibytes into MKV.
        const struct {
            const char *size;
            qint64 bytes;
            QStringList extra;
        } runs[] = {{"1M", 1000000, {}}, {"700KiB", 700 * 1024, {"--set", "container=1"}}};
        // Each run writes to a folder named after its target, so the file count of one cannot be
        // met by files of the other.
        for (const auto &run : runs) {
            const QString out = QStringLiteral("out-%1").arg(QLatin1String(run.size));
            QStringList args{"--target-size", run.size, "-j", "3", "-o", out};
            args << run.extra << names;
            const auto r = runCli(args, w, QProcessEnvironment::systemEnvironment(), 280000);
            QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
            const QStringList written = test::filesBelow(w + "/" + out);
            // Checked before the loop, which would pass without testing anything if the folder
            // were empty.
            QCOMPARE(written.size(), names.size());
            for (const QString &name : written) {
                const qint64 size = QFileInfo(w + "/" + out + "/" + name).size();
                // For 1M the accepted range is 850000 to 1000000 bytes; for 700KiB, which is
                // 716800 bytes, it starts at 609280.
                QVERIFY2(
                    size <= run.bytes && size >= 0.85 * run.bytes,
                    qPrintable(QStringLiteral("%1: %2 of %3").arg(name).arg(size).arg(run.bytes)));
            }
        }

        // About 20 kB spread over this 12 second clip leaves only some 13 kbit/s for picture and
        // sound together.
        const auto refused = runCli({"--target-size", "20K", "-o", "small", "패턴.mp4"}, w);
        QVERIFY(refused.ended);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.outText().contains(QStringLiteral("목표 크기가 너무 작습니다")),
                 qPrintable(refused.outText()));
        QVERIFY(test::filesBelow(w + "/small").isEmpty());
    }
};

TOVANA_CORE_TEST_MAIN(LibraryTest)
#include "tst_library.moc"
