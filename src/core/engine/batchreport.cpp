/*
 * Collects what became of each file in a batch and writes it as a CSV or JSON report.
 * BatchRecorder listens to the session and its runner: planned() makes a row for each file, the
 * runner's signals fill in status, output, size and time, and rows() returns them in planned
 * order. The free functions work on such rows alone, and both formats share the same ratio, speed
 * and totals. A row has to be planned before its file starts, since rows() lists only planned ids.
 */
#include "core/engine/batchreport.h"

#include "core/engine/batchsession.h"
#include "core/engine/progress.h"
#include "core/queue/queue.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace tovana {

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b", c becomes "a ""b"", c".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// QString::number() writes a point whatever the system's locale, so a decimal comma cannot split a
// CSV field.
QString decimal(double value, int places)
{
    return QString::number(value, 'f', places);
}

} // namespace

// Output over source: 400 bytes from 1000 give 0.4. A 0 means there is nothing to compare, as for
// a failed file.
double sizeRatio(const ReportRow &row)
{
    return row.sourceBytes > 0 && row.outputBytes > 0 ? double(row.outputBytes) / row.sourceBytes
                                                      : 0.0;
}

// Seconds of media per second of work: 120 seconds encoded in 30 give 4. It is 0 when either is
// unknown, which also avoids a division by 0.
double encodeSpeed(const ReportRow &row)
{
    return row.seconds > 0 && row.mediaSeconds > 0 ? row.mediaSeconds / row.seconds : 0.0;
}

ReportTotals reportTotals(const QList<ReportRow> &rows)
{
    ReportTotals totals;
    for (const ReportRow &row : rows) {
        // Time counts for failed files too, while the sizes below cover converted files only; a
        // source without an output would otherwise look like a huge saving.
        totals.seconds += row.seconds;
        if (!row.converted)
            continue;
        ++totals.converted;
        totals.sourceBytes += row.sourceBytes;
        totals.outputBytes += row.outputBytes;
    }
    return totals;
}

// Returns indexes into rows, largest saving first, and leaves the rows where they are. Savings of
// 5, -2 and 9 give the order 2, 0, 1, so files that grew come last. Equal savings keep the order
// of the rows.
QList<int> bySaving(const QList<ReportRow> &rows)
{
    QList<int> indexes;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).converted)
            indexes << i;
    }
    std::stable_sort(indexes.begin(), indexes.end(), [&rows](int a, int b) {
        return rows.at(a).sourceBytes - rows.at(a).outputBytes >
               rows.at(b).sourceBytes - rows.at(b).outputBytes;
    });
    return indexes;
}

QByteArray reportCsv(const QList<ReportRow> &rows)
{
    QStringList lines;
    lines << QStringLiteral(
        "원본,출력,상태,원본 크기(바이트),출력 크기(바이트),비율,시간(초),속도(배)");
    for (const ReportRow &row : rows) {
        lines << QStringList{csvField(QDir::toNativeSeparators(row.input)),
                             csvField(QDir::toNativeSeparators(row.output)),
                             csvField(row.status),
                             QString::number(row.sourceBytes),
                             QString::number(row.outputBytes),
                             decimal(sizeRatio(row), 3),
                             decimal(row.seconds, 1),
                             decimal(encodeSpeed(row), 2)}
                     .join(QLatin1Char(','));
    }
    const ReportTotals totals = reportTotals(rows);
    // Has the same eight columns as the header line, with output and speed left empty, so the sums
    // stand under their own columns.
    lines << QStringList{QStringLiteral("합계"),
                         QString(),
                         csvField(QStringLiteral("%1개 변환, %2바이트 절약")
                                      .arg(totals.converted)
                                      .arg(totals.savedBytes())),
                         QString::number(totals.sourceBytes),
                         QString::number(totals.outputBytes),
                         decimal(totals.sourceBytes > 0
                                     ? double(totals.outputBytes) / totals.sourceBytes
                                     : 0.0,
                                 3),
                         decimal(totals.seconds, 1),
                         QString()}
                 .join(QLatin1Char(','));
    // The UTF-8 byte order mark at the front lets spreadsheet programs recognise the encoding of
    // the Korean text. Lines end in CRLF, the last one included.
    return "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QByteArray reportJson(const QList<ReportRow> &rows)
{
    QJsonArray files;
    for (const ReportRow &row : rows) {
        // Paths stay as the rows hold them, without the native separators the CSV uses. Sizes
        // become doubles, which are exact for whole numbers up to 2 to the power of 53.
        files.append(QJsonObject{{"input", row.input},
                                 {"output", row.output},
                                 {"status", row.status},
                                 {"converted", row.converted},
                                 {"sourceBytes", double(row.sourceBytes)},
                                 {"outputBytes", double(row.outputBytes)},
                                 {"ratio", sizeRatio(row)},
                                 {"seconds", row.seconds},
                                 {"speed", encodeSpeed(row)}});
    }
    const ReportTotals totals = reportTotals(rows);
    const QJsonObject total{{"converted", totals.converted},
                            {"sourceBytes", double(totals.sourceBytes)},
                            {"outputBytes", double(totals.outputBytes)},
                            {"savedBytes", double(totals.savedBytes())},
                            {"seconds", totals.seconds}};
    return QJsonDocument(QJsonObject{{"files", files}, {"totals", total}}).toJson();
}

QString writeReport(const QString &fileName, const QList<ReportRow> &rows)
{
    // Any suffix other than json, in upper or lower case, gives CSV.
    const bool json =
        QFileInfo(fileName).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier report untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(json ? reportJson(rows) : reportCsv(rows)) < 0 || !file.commit())
        return QStringLiteral("보고서를 쓸 수 없습니다: %1 (%2)")
            .arg(QDir::toNativeSeparators(fileName), file.errorString());
    return {};
}

// The session is the QObject parent and deletes the recorder with itself. The queue is only
// borrowed and must stay alive as long as signals can arrive.
BatchRecorder::BatchRecorder(BatchSession *session, const Queue *queue)
    : QObject(session), session(session), queue(queue)
{
    BatchRunner *runner = session->batchRunner();
    connect(session, &BatchSession::aboutToRun, this, &BatchRecorder::planned);
    connect(runner, &BatchRunner::fileStarted, this, [this](quint64 id) {
        clocks[id].start();
        byId[id].status.clear();
    });
    connect(runner, &BatchRunner::fileFinished, this, [this](quint64 id, bool ok, const QString &) {
        ended(id);
        ReportRow &row = byId[id];
        row.converted = ok;
        row.status = ok ? QStringLiteral("완료") : QStringLiteral("실패");
        // A numbered name, when the planned one appeared meanwhile.
        row.output = ok ? this->session->batchRunner()->writtenOutput(id) : QString();
        // Read from disk once the encode is over; a failed file gets 0, which makes its ratio 0 as
        // well.
        row.outputBytes = ok ? QFileInfo(row.output).size() : 0;
    });
    connect(runner, &BatchRunner::fileSkipped, this, [this](quint64 id, const QString &note) {
        ended(id);
        ReportRow &row = byId[id];
        row.status = QStringLiteral("건너뜀 (%1)").arg(note);
        row.output.clear();
    });
}

void BatchRecorder::planned(const QList<PlannedFile> &files)
{
    for (const PlannedFile &file : files) {
        // The place continues from the files already planned, so a second list goes on where the
        // first ended. ended() uses it as an index into session->files(), so files have to be
        // announced in the order the session holds them.
        places.insert(file.id, int(order.size()));
        order << file.id;
        ReportRow row;
        row.input = file.input;
        row.output = file.output;
        // The size the queue read when it took the file: a look at each of 100,000 sources
        // here would hold up the start.
        const QueueItem *item = queue->find(file.id);
        row.sourceBytes = item ? item->size : QFileInfo(file.input).size();
        row.status =
            file.skip ? (file.skipNote.isEmpty() ? QStringLiteral("건너뜀")
                                                 : QStringLiteral("건너뜀 (%1)").arg(file.skipNote))
                      : QStringLiteral("대기");
        if (file.skip)
            row.output.clear();
        byId.insert(file.id, row);
    }
}

void BatchRecorder::ended(quint64 id)
{
    // Called first for finished and skipped files alike. A file that never started has no clock
    // and gets 0 seconds; 2500 ms become 2.5.
    ReportRow &row = byId[id];
    row.seconds = clocks.contains(id) ? clocks.value(id).elapsed() / 1000.0 : 0.0;
    const QueueItem *item = queue->find(id);
    // The length is known only while the file is still in the queue and probed. Otherwise
    // mediaSeconds is left alone.
    if (!item || item->probe != ProbeState::Probed || !places.contains(id))
        return;
    const ConversionSettings &s = session->files().at(places.value(id)).settings;
    // With trimming only the segment was encoded, so the speed must not count the whole source.
    row.mediaSeconds = s.trim == TrimMode::Segment
                           ? segmentDuration(item->media.duration, s.trimStart, s.trimEnd)
                           : item->media.duration;
}

QList<ReportRow> BatchRecorder::rows() const
{
    QList<ReportRow> rows;
    rows.reserve(order.size());
    // Follows the planned order, whatever order the files ended in.
    for (quint64 id : order)
        rows << byId.value(id);
    return rows;
}

} // namespace tovana
