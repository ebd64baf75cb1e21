/*
 * Checks how queue rows become the stored JSON text, how that text is read back, and what a new
 * start makes of the rows. storedFile writes one row, storedQueueText joins the row texts into one
 * object, readStoredQueue returns rows or an error, and restoreQueue then decides which rows stay
 * and which partial outputs to report. Stored texts are built in memory and lambdas stand for the
 * file system, so paths such as /v/a.mp4 need not exist. Tests with a _data twin run once per row
 * it adds. They share only constant data, so their order does not matter.
 */
#include "core/queue/queue.h"
#include "core/queue/queuestore.h"
#include "core/queue/storedqueue.h"
#include "core/settings/snapshot.h"
#include "support/core/sandbox.h"
#include "support/core/statusnames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tovana;

// Test data columns are kept as QVariant, so SubtitleState has to be known to the meta-type system
// before it can be used in addColumn and QFETCH. The macro belongs outside any namespace, hence
// the qualified name.
Q_DECLARE_METATYPE(tovana::SubtitleState)

namespace {

// Gives a row with only path, name and status set; the other fields keep their defaults. The name
// is derived from the path, "/v/a b.mp4" giving "a b.mp4", which is also the name roundTrip
// expects after reading.
QueueItem item(const QString &path, QueueStatus status)
{
    QueueItem i;
    i.path = path;
    i.name = QFileInfo(path).fileName();
    i.status = status;
    return i;
}

// Goes through the same two steps as a real write: one text per row, then the join. The order of
// the list is the order in the text.
QByteArray stored(const QList<QueueItem> &items)
{
    QList<QByteArray> files;
    for (const QueueItem &i : items)
        files.append(storedFile(i));
    return storedQueueText(files);
}

// One edit to a row, with the answer to whether that edit has to reach the stored text.
struct RowChange {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever an edit needs
    // has to be in the row it is given.
    void (*apply)(QueueItem &);
    // True when the edit must alter the text of storedFile, false when it concerns only the
    // running program, such as progress or probe results.
    bool stored;
};

// Used by storedAlike, which applies one entry at a time to a waiting row that has own settings
// and no partial. The "own settings" entry dereferences ownSettings, so it relies on that starting
// row. The last entry is not stored because an output counts only together with a partial. A new
// stored field needs an entry here, or nothing checks that comparing and writing agree on it.
const RowChange rowChanges[] = {
    {"path", [](QueueItem &i) { i.path = "/v/b.mp4"; }, true},
    {"status", [](QueueItem &i) { i.status = QueueStatus::Failed; }, true},
    {"subtitle path", [](QueueItem &i) { i.subtitle.path = "/v/a.srt"; }, true},
    {"subtitle track", [](QueueItem &i) { i.subtitle.track = 1; }, true},
    {"subtitle off", [](QueueItem &i) { i.subtitle.off = true; }, true},
    {"side-cars found", [](QueueItem &i) { i.subtitle.found = {"SRT"}; }, true},
    {"subtitle language", [](QueueItem &i) { i.subtitle.language = "kor"; }, true},
    {"side-car chosen", [](QueueItem &i) { i.subtitle.sideCarChosen = true; }, true},
    {"chosen while off", [](QueueItem &i) { i.subtitle.chosenAfterOff = true; }, true},
    {"own settings", [](QueueItem &i) { i.ownSettings->crf = 30; }, true},
    {"no own settings", [](QueueItem &i) { i.ownSettings.reset(); }, true},
    {"log", [](QueueItem &i) { i.failureLog = "ffmpeg ended with 1"; }, true},
    {"partial", [](QueueItem &i) { i.partial = "/o/.tovana-part-x/a.mkv"; }, true},
    {"subfolder", [](QueueItem &i) { i.subfolder = "season 2"; }, true},
    {"watched folder", [](QueueItem &i) { i.watchFolder = "/w"; }, true},
    {"watched folder's output folder", [](QueueItem &i) { i.outputFolder = "/w/out"; }, true},
    {"progress", [](QueueItem &i) { i.percent = 40, i.speed = "2x", i.eta = "00:10"; }, false},
    {"stalled", [](QueueItem &i) { i.stalled = true; }, false},
    {"probe", [](QueueItem &i) { i.probe = ProbeState::Probed, i.media.duration = 3; }, false},
    {"probe error", [](QueueItem &i) { i.probeError = "no streams"; }, false},
    {"output without its partial", [](QueueItem &i) { i.output = "/o/a.mkv"; }, false},
};

} // namespace

// The _data twins are matched to their tests by name, so renaming one means renaming both.
class StoredQueueTest : public QObject {
    Q_OBJECT

private slots:
    // Everything a row keeps comes back as it was, in order.
    void roundTrip()
    {
        QueueItem waiting = item("/v/a b.mp4", QueueStatus::Waiting);
        // Output and partial are set together: an output without a partial is not stored and would
        // come back empty.
        waiting.output = "/out/a b.mp4";
        waiting.partial = "/out/.tovana-part-x1Y2z3/a b.mp4";
        QueueItem done = item("/v/영상.mkv", QueueStatus::Done);
        // The initializers follow the member order: path, track, off, found, language,
        // sideCarChosen, chosenAfterOff. A member inserted in the middle would shift the values in
        // each of these lists.
        done.subtitle = {"/v/영상.srt", std::nullopt, false, {"SRT"}, {}, true, false};
        QueueItem failed = item("/v/c.mov", QueueStatus::Failed);
        // The line breaks are deliberate: they must come back unchanged, yet appear in the stored
        // text only in escaped form.
        failed.failureLog = "line 1\nInvalid data found\n";
        failed.subtitle = {{}, 2, false, {}, "kor", false, false};
        QueueItem skipped = item("/v/d.ts", QueueStatus::Skipped);
        skipped.subtitle = {"/v/d.ass", std::nullopt, true, {"ASS"}, {}, false, false};
        QueueItem running = item("/v/e.webm", QueueStatus::Running);
        running.subtitle = {"/v/e.srt", std::nullopt, false, {"SRT", "ASS"}, {}, true, true};
        // Container, number and text are each changed from a new object, so the comparison below
        // covers settings of different kinds.
        ConversionSettings own;
        own.container = Container::Mkv;
        own.crf = 30;
        own.trimStart = "00:01:00";
        skipped.ownSettings = own;
        // A watched folder's file: its mark, place below the folder and output folder.
        skipped.watchFolder = "/받은 영상";
        skipped.subfolder = "2024/01";
        skipped.outputFolder = "/변환";
        const QList<QueueItem> items{waiting, done, failed, skipped, running};

        const QByteArray text = stored(items);
        QVERIFY(!text.contains('\n')); // one compact object
        // The number is written out rather than taken from storedQueueVersion, so raising the
        // version makes this line fail and calls for a look at how older stores are read.
        QCOMPARE(QJsonDocument::fromJson(text).object().value("version").toInt(), 2);
        const StoredQueue back = readStoredQueue(text);
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        // A failed QCOMPARE leaves the function, so the loop below never asks for a row that was
        // not read.
        QCOMPARE(back.items.size(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            const QueueItem &a = items.at(i);
            const QueueItem &b = back.items.at(i);
            QCOMPARE(b.path, a.path);
            QCOMPARE(b.name, a.name);
            QCOMPARE(b.status, a.status);
            QCOMPARE(b.failureLog, a.failureLog);
            QCOMPARE(b.partial, a.partial);
            QCOMPARE(b.output, a.output);
            QCOMPARE(b.subfolder, a.subfolder);
            QCOMPARE(b.watchFolder, a.watchFolder);
            QCOMPARE(b.outputFolder, a.outputFolder);
            QCOMPARE(b.subtitle.path, a.subtitle.path);
            QCOMPARE(b.subtitle.track, a.subtitle.track);
            QCOMPARE(b.subtitle.off, a.subtitle.off);
            QCOMPARE(b.subtitle.found, a.subtitle.found);
            QCOMPARE(b.subtitle.language, a.subtitle.language);
            QCOMPARE(b.subtitle.sideCarChosen, a.subtitle.sideCarChosen);
            QCOMPARE(b.subtitle.chosenAfterOff, a.subtitle.chosenAfterOff);
            // Has to come before the dereference below: if the row read back had no settings, the
            // test ends here instead of reading an empty optional.
            QCOMPARE(b.ownSettings.has_value(), a.ownSettings.has_value());
            if (a.ownSettings)
                QVERIFY(*b.ownSettings == *a.ownSettings);
        }
        // The progress is not part of the stored text and was not set on the row, so the 100 is
        // derived from the status Done while reading.
        QCOMPARE(back.items.at(1).percent, 100);
    }

    // A store written before rows kept their watched folder reads as rows of no folder.
    void olderStoreWithoutWatchedFolders()
    {
        const StoredQueue back = readStoredQueue(
            R"({"files":[{"path":"/v/a.mp4","status":"waiting","subtitle":{"path":"","off":false,)"
            R"("text":"없음","tone":"muted"}}],"version":1})");
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        QCOMPARE(back.items.size(), 1);
        QCOMPARE(back.items.first().watchFolder, QString());
        QCOMPARE(back.items.first().outputFolder, QString());
        // Writing a row of no folder leaves the keys watchFolder and outputFolder out altogether
        // instead of storing empty text. The capital F matters: the search matches both of these
        // keys, but not "subfolder".
        QVERIFY(!storedFile(back.items.first()).contains("Folder"));
    }

    // The first version kept the subtitle cell's text and colour: each reads as the choice it
    // showed.
    void subtitleOfVersion1_data()
    {
        QTest::addColumn<QByteArray>("subtitle");
        QTest::addColumn<SubtitleState>("expected");
        // The kinds found are taken out of the cell text: "SRT · ASS" becomes the list SRT, ASS.
        QTest::newRow("side-cars found")
            << QByteArray(R"({"path":"/v/a.srt","off":false,"text":"SRT · ASS","tone":"good"})")
            << SubtitleState{"/v/a.srt", std::nullopt, false, {"SRT", "ASS"}, {}, false, false};
        QTest::newRow("none found")
            << QByteArray(R"({"path":"","off":false,"text":"없음","tone":"muted"})")
            << SubtitleState{};
        // The text for "off" names no kinds, so found stays empty, while the path of the side-car
        // is kept for switching subtitles on again.
        QTest::newRow("off") << QByteArray(
                                    R"({"path":"/v/a.srt","off":true,"text":"끔","tone":"muted"})")
                             << SubtitleState{"/v/a.srt", std::nullopt, true, {}, {}, false, false};
        // The stream number comes from its own key, the language from the text after the colon:
        // "내장:kor" with track 2 gives track 2 and "kor".
        QTest::newRow("a stream")
            << QByteArray(R"({"path":"","off":false,"track":2,"text":"내장:kor","tone":"good"})")
            << SubtitleState{{}, 2, false, {}, "kor", false, false};
        // The raw string needs the delimiter x because the cell text ends in a bracket followed by
        // a quote, which would close a plain raw string early.
        QTest::newRow("the side-car picked")
            << QByteArray(R"x({"path":"/v/a.srt","off":false,"text":"SRT (입힘)","tone":"good"})x")
            << SubtitleState{"/v/a.srt", std::nullopt, false, {}, {}, true, false};
        // Differs from the row above only in the tone: "muted" instead of "good" is what turns
        // chosenAfterOff on.
        QTest::newRow("the side-car picked while off")
            << QByteArray(R"x({"path":"/v/a.srt","off":false,"text":"SRT (입힘)","tone":"muted"})x")
            << SubtitleState{"/v/a.srt", std::nullopt, false, {}, {}, true, true};
    }
    void subtitleOfVersion1()
    {
        QFETCH(QByteArray, subtitle);
        QFETCH(SubtitleState, expected);
        // Version 1 is written out here because the version decides how the subtitle object is
        // read; the rest of the row is the least a stored file needs.
        const StoredQueue back = readStoredQueue(
            R"({"version":1,"files":[{"path":"/v/a.mp4","status":"done","subtitle":)" + subtitle +
            "}]}");
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        const SubtitleState &got = back.items.first().subtitle;
        QCOMPARE(got.path, expected.path);
        QCOMPARE(got.track, expected.track);
        QCOMPARE(got.off, expected.off);
        QCOMPARE(got.found, expected.found);
        QCOMPARE(got.language, expected.language);
        QCOMPARE(got.sideCarChosen, expected.sideCarChosen);
        QCOMPARE(got.chosenAfterOff, expected.chosenAfterOff);
        QCOMPARE(back.items.first().status, QueueStatus::Done);
    }

    // Own settings are snapshot text: one stored before a setting existed reads with its default.
    void ownSettingsFromAnOlderSnapshot()
    {
        QJsonObject file =
            QJsonDocument::fromJson(storedFile(item("/v/a.mp4", QueueStatus::Waiting))).object();
        // The value is a JSON string that itself holds JSON, not a nested object. It replaces the
        // settings with a snapshot that knows crf alone.
        file.insert("settings", R"({"crf":18})");
        const StoredQueue back =
            readStoredQueue(storedQueueText({QJsonDocument(file).toJson(QJsonDocument::Compact)}));
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        // Starts from the defaults and changes only crf, so a setting absent from the snapshot has
        // to read as its default. Comparing the optional with a plain value also fails if no
        // settings were read at all.
        ConversionSettings expected;
        expected.crf = 18;
        QVERIFY(back.items.first().ownSettings == expected);
    }

    // The rows reach from text that is no JSON to a single value of the wrong type, so that one
    // bad field is enough to refuse the whole store.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray file = storedFile(item("/v/a.mp4", QueueStatus::Waiting));
        // Wraps one row text in a store object. The text goes in unchecked, which lets a row pass
        // something that is not an object, and the version can be set to an older one.
        const auto withFile = [](const QByteArray &f, int version = storedQueueVersion) {
            return R"({"version":)" + QByteArray::number(version) + R"(,"files":[)" + f + "]}";
        };
        // Starts from a valid row and changes one key, so the refusal can be traced to that key.
        // An undefined value removes the key; another value, empty text included, replaces it.
        const auto edited = [&file, &withFile](const char *key, const QJsonValue &value) {
            QJsonObject f = QJsonDocument::fromJson(file).object();
            if (value.isUndefined())
                f.remove(key);
            else
                f.insert(key, value);
            return withFile(QJsonDocument(f).toJson(QJsonDocument::Compact));
        };
        QTest::newRow("empty") << QByteArray();
        // The last three characters close the row, the list and the store object, so the text
        // breaks off inside the row.
        QTest::newRow("cut short") << withFile(file).chopped(3);
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("no version") << QByteArray(R"({"files":[]})");
        // A version has to be a number; text that looks like one is not converted.
        QTest::newRow("version as text") << QByteArray(R"({"version":"1","files":[]})");
        // One above the version that roundTrip expects. A store of a later format is refused
        // rather than read in part.
        QTest::newRow("newer version") << QByteArray(R"({"version":3,"files":[]})");
        QTest::newRow("version 0") << QByteArray(R"({"version":0,"files":[]})");
        // A store without the list is damaged, not an empty queue, which would have an empty list.
        QTest::newRow("no files") << QByteArray(R"({"version":1})");
        QTest::newRow("file not an object") << withFile("\"/v/a.mp4\"");
        QTest::newRow("no path") << edited("path", QJsonValue::Undefined);
        QTest::newRow("empty path") << edited("path", "");
        QTest::newRow("unknown status") << edited("status", "paused");
        QTest::newRow("no subtitle") << edited("subtitle", QJsonValue::Undefined);
        // Tone and cell text belong to the subtitle form of version 1, so these rows have to carry
        // that version for their defect to be looked at.
        const auto ofVersion1 = [&withFile](const QByteArray &subtitle) {
            return withFile(R"({"path":"/v/a.mp4","status":"done","subtitle":)" + subtitle + "}",
                            1);
        };
        QTest::newRow("version 1, unknown tone")
            << ofVersion1(R"({"path":"","off":false,"text":"","tone":"loud"})");
        QTest::newRow("version 1, no cell text")
            << ofVersion1(R"({"path":"","off":false,"tone":"good"})");
        QTest::newRow("kinds found not a list")
            << edited("subtitle", QJsonObject{{"path", ""}, {"off", false}, {"found", "SRT"}});
        QTest::newRow("a kind found not text") << edited(
            "subtitle", QJsonObject{{"path", ""}, {"off", false}, {"found", QJsonArray{1}}});
        QTest::newRow("pick not a flag")
            << edited("subtitle", QJsonObject{{"path", ""}, {"off", false}, {"chosen", "yes"}});
        // A stream has to be a whole number that is not negative: -1 is refused here and 1.5
        // below, not rounded or taken as "no stream".
        QTest::newRow("negative stream") << edited(
            "subtitle",
            QJsonObject{
                {"path", ""}, {"off", false}, {"text", ""}, {"tone", "good"}, {"track", -1}});
        QTest::newRow("stream 1.5") << edited(
            "subtitle",
            QJsonObject{
                {"path", ""}, {"off", false}, {"text", ""}, {"tone", "good"}, {"track", 1.5}});
        QTest::newRow("settings not text") << edited("settings", 3);
        QTest::newRow("log not text") << edited("log", QJsonArray{});
        QTest::newRow("watched folder not text") << edited("watchFolder", true);
        QTest::newRow("output folder not text") << edited("outputFolder", 1);
    }
    // A damaged store gives no rows at all, and says what is wrong.
    void damaged()
    {
        QFETCH(QByteArray, text);
        // A sound store is read first, so a reader that refused everything could not pass this
        // test.
        const QByteArray good = stored({item("/v/a.mp4", QueueStatus::Done)});
        QVERIFY(readStoredQueue(good).error.isEmpty());
        const StoredQueue back = readStoredQueue(text);
        QVERIFY(!back.error.isEmpty());
        QVERIFY(back.items.isEmpty());
    }

    void restore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sourceThere");
        // Statuses travel as int, which leaves room for -1 beside the real values.
        QTest::addColumn<int>("restoredStatus"); // -1: left out
        QTest::addColumn<bool>("partialRemoved");
        using S = QueueStatus;
        QTest::newRow("running waits again") << int(S::Running) << true << int(S::Waiting) << true;
        // A waiting row can have a partial when its encode began after the last write of the
        // store, so its partial is reported as for a running row.
        QTest::newRow("waiting in a batch") << int(S::Waiting) << true << int(S::Waiting) << true;
        // Finished rows keep their status, and their partial is not reported even though the test
        // gives them one.
        QTest::newRow("done stays") << int(S::Done) << true << int(S::Done) << false;
        QTest::newRow("failed stays") << int(S::Failed) << true << int(S::Failed) << false;
        QTest::newRow("skipped stays") << int(S::Skipped) << true << int(S::Skipped) << false;
        QTest::newRow("source gone") << int(S::Done) << false << -1 << false;
        // The row is dropped, but its partial is still reported; otherwise the half-written file
        // would stay behind with no row pointing to it.
        QTest::newRow("running, source gone") << int(S::Running) << false << -1 << true;
    }
    void restore()
    {
        QFETCH(int, status);
        QFETCH(bool, sourceThere);
        QFETCH(int, restoredStatus);
        QFETCH(bool, partialRemoved);
        QueueItem i = item("/v/a.mp4", QueueStatus(status));
        i.output = "/out/a.mp4";
        i.partial = "/out/.tovana-part-x1Y2z3/a.mp4";
        // The first row is there in each case, so first() below is valid, and it shows that
        // dropping the second row leaves its neighbour alone.
        const QList<QueueItem> items{item("/v/first.mp4", QueueStatus::Waiting), i};
        // The first lambda gives a source's size, or nothing when the source is gone; the second
        // gives the key by which two paths count as the same file.
        const RestoredQueue r = restoreQueue(
            items,
            [sourceThere](const QString &path) -> std::optional<qint64> {
                if (path == "/v/a.mp4" && !sourceThere)
                    return std::nullopt;
                return 1234;
            },
            [](const QString &path) { return path; });
        QCOMPARE(r.missing, restoredStatus < 0 ? 1 : 0);
        QCOMPARE(r.items.size(), restoredStatus < 0 ? 1 : 2);
        QCOMPARE(r.items.first().path, QString("/v/first.mp4"));
        // The size was never set on the row: 1234 comes from the lambda, so sizes are taken afresh
        // at each start.
        QCOMPARE(r.items.first().size, 1234);
        if (restoredStatus >= 0) {
            QCOMPARE(int(r.items.last().status), restoredStatus);
            QVERIFY(r.items.last().partial.isEmpty()); // this run has planned nothing yet
            QVERIFY(r.items.last().output.isEmpty());
        }
        // The restored row no longer has these paths, so this list is what tells the caller which
        // partial to remove and which output it belonged to.
        const QList<HalfWritten> halfWritten{{i.partial, i.output}};
        QCOMPARE(r.halfWritten, partialRemoved ? halfWritten : QList<HalfWritten>{});
    }

    // A file stored twice (under two spellings of one path, or a hand-edited store) is queued
    // once, in its first place with its first state.
    // A row whose output was being checked when the program went is kept as a running one:
    // going from its encode to the check writes nothing, and a new start has it wait again
    // with its half-written output removed, as an interrupted encode.
    void checkedRowIsKeptAsAnInterruptedEncode()
    {
        QueueItem running = item("/v/a.mp4", QueueStatus::Running);
        running.output = "/out/a.mp4";
        running.partial = "/out/.tovana-part-x1Y2z3/a.mp4";
        QueueItem checking = running;
        checking.status = QueueStatus::Checking;
        // Checking is written exactly as Running, so a store written during the check cannot be
        // told from one written during the encode.
        QCOMPARE(storedFile(checking), storedFile(running));
        // The namespace is needed: inside this class the plain name finds the test slot
        // storedAlike and hides the function.
        QVERIFY(tovana::storedAlike(running, checking));
        QCOMPARE(storedFile(storedPart(checking)), storedFile(checking));

        const StoredQueue back = readStoredQueue(stored({checking}));
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        const RestoredQueue r = restoreQueue(
            back.items, [](const QString &) -> std::optional<qint64> { return 1234; },
            [](const QString &path) { return path; });
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(r.items.first().status, QueueStatus::Waiting);
        QCOMPARE(r.halfWritten, (QList<HalfWritten>{{checking.partial, checking.output}}));
    }

    // Traced with the rows below: "/v/./a.mp4" has the same key as the first row and goes, so
    // a.mp4 stays Done; the second b.mp4 goes, so Waiting wins over Failed. Three rows remain, in
    // their first order.
    void restoreDropsDuplicates()
    {
        const QList<QueueItem> items{
            item("/v/a.mp4", QueueStatus::Done), item("/v/b.mp4", QueueStatus::Waiting),
            item("/v/./a.mp4", QueueStatus::Waiting), item("/v/b.mp4", QueueStatus::Failed),
            item("/v/c.mp4", QueueStatus::Waiting)};
        // cleanPath works on the text alone, so the two spellings of a.mp4 meet without a file on
        // disk.
        const RestoredQueue r = restoreQueue(
            items, [](const QString &) -> std::optional<qint64> { return 1; },
            [](const QString &path) { return QDir::cleanPath(path); });
        QStringList kept;
        for (const QueueItem &k : r.items)
            kept << k.path + ":" + test::statusName(k.status);
        QCOMPARE(kept, (QStringList{"/v/a.mp4:Done", "/v/b.mp4:Waiting", "/v/c.mp4:Waiting"}));
        // Duplicates are counted apart from missing sources, since the file itself is still in the
        // queue.
        QCOMPARE(r.duplicates, 2);
        QCOMPARE(r.missing, 0);
    }

    // The store compares rows without writing them: a change is seen exactly when the stored
    // text changes, and the part it keeps writes the same text as the row.
    void storedAlike_data()
    {
        // The column holds an index into rowChanges, as a plain int needs no meta-type
        // declaration.
        QTest::addColumn<int>("change");
        for (int c = 0; c < int(std::size(rowChanges)); ++c)
            QTest::newRow(rowChanges[c].name) << c;
    }
    void storedAlike()
    {
        QFETCH(int, change);
        const bool stored = rowChanges[change].stored;
        QueueItem before = item("/v/a.mp4", QueueStatus::Waiting);
        // The edits to own settings need a value to work on: one dereferences it, the other must
        // have something to clear.
        before.ownSettings = ConversionSettings{};
        QueueItem after = before;
        rowChanges[change].apply(after);
        // Three views have to agree for each edit: the written text, the quick comparison and the
        // reduced copy from storedPart. If the comparison missed a stored field, a change to it
        // could go unwritten.
        QCOMPARE(storedFile(before) != storedFile(after), stored);
        QCOMPARE(tovana::storedAlike(before, after), !stored);
        QCOMPARE(storedFile(storedPart(after)), storedFile(after));
        // With a partial file, its output is stored too.
        before.partial = after.partial = "/o/.tovana-part-x/a.mkv";
        // Both rows now have the same partial and differ in output. For the entries marked as not
        // stored, this is the only difference that counts, so the comparison has to look at the
        // output once a partial is set.
        after.output = "/o/a_2.mkv";
        QVERIFY(!tovana::storedAlike(before, after));
    }

    // The expected values fit ten times the last write's duration, held between 250 and 5000 ms: 3
    // gives 30 and is raised to 250, 80 gives 800, 2000 gives 20000 and is cut to 5000. Slow
    // writes thus happen less often, but a change never waits longer than the upper bound.
    void saveDelay_data()
    {
        QTest::addColumn<qint64>("lastSaveMs");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("never saved") << qint64(0) << 250;
        QTest::newRow("quick write") << qint64(3) << 250;
        QTest::newRow("long queue") << qint64(80) << 800;
        QTest::newRow("slow disk") << qint64(2000) << 5000;
    }
    void saveDelay()
    {
        QFETCH(qint64, lastSaveMs);
        QFETCH(int, delayMs);
        QCOMPARE(queueSaveDelayMs(lastSaveMs), delayMs);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included below, after the full class definition.
TOVANA_CORE_TEST_MAIN(StoredQueueTest)
#include "tst_storedqueue.moc"
