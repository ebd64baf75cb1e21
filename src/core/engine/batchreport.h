#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// What a batch did, file by file: sizes before and after, time and speed; as a table, as CSV
// and as JSON. The window's summary and tovana-cli's --report show the same.
namespace tovana {

class BatchSession;
class Queue;
struct PlannedFile;

struct ReportRow {
    QString input;
    QString output; // empty when nothing was written
    QString status; // "완료", "실패", "건너뜀 (이미 목표 형식)", ...
    bool converted = false;
    qint64 sourceBytes = 0;
    qint64 outputBytes = 0; // 0 when nothing is kept
    double seconds = 0;     // from its start to its end
    double mediaSeconds = 0;
};

// Output over source (0.4: 60 % smaller); 0 when nothing was written.
double sizeRatio(const ReportRow &row);
// Seconds of media per second of encoding (2.5: two and a half times real time); 0 unknown.
double encodeSpeed(const ReportRow &row);

struct ReportTotals {
    int converted = 0;
    qint64 sourceBytes = 0; // of the converted files
    qint64 outputBytes = 0;
    qint64 savedBytes() const { return sourceBytes - outputBytes; }
    double seconds = 0;
};
ReportTotals reportTotals(const QList<ReportRow> &rows);

// The converted rows' indexes, the largest saving first (what the chart shows).
QList<int> bySaving(const QList<ReportRow> &rows);

// One header line, a line per file, then the totals; UTF-8 with a byte order mark, so
// spreadsheet programs read the Korean texts.
QByteArray reportCsv(const QList<ReportRow> &rows);
QByteArray reportJson(const QList<ReportRow> &rows);
// By the file name's extension: ".json" writes JSON, anything else CSV. Empty when written,
// else why not.
QString writeReport(const QString &fileName, const QList<ReportRow> &rows);

// Follows one batch and keeps its report rows, in queue order.
class BatchRecorder : public QObject {
    Q_OBJECT

public:
    // Before the session starts; `queue` is the session's, for the lengths its probe found.
    BatchRecorder(BatchSession *session, const Queue *queue);

    QList<ReportRow> rows() const;

private:
    void planned(const QList<PlannedFile> &files);

    void ended(quint64 id);

    BatchSession *session;
    const Queue *queue;
    QList<quint64> order;
    QHash<quint64, int> places; // in order and in the session's files
    QHash<quint64, ReportRow> byId;
    QHash<quint64, QElapsedTimer> clocks;
};

} // namespace tovana
