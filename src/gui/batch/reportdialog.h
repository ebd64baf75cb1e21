#pragma once

#include "core/engine/batchreport.h"

#include <QDialog>
#include <QList>
#include <QWidget>

// The summary of a finished batch ("결과 보기"): per file the sizes, ratio, time and speed, the
// totals, and a chart of source against output size per file, the largest saving first.
namespace tovana {

// Two bars per converted file, drawn with the widget's palette.
class SizeChart : public QWidget {
    Q_OBJECT

public:
    explicit SizeChart(const QList<ReportRow> &rows, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The files in the order their bars stand.
    const QList<int> &order() const { return bars; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ReportRow> rows;
    QList<int> bars;
};

class ReportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReportDialog(const QList<ReportRow> &rows, QWidget *parent = nullptr);

    // "CSV로 저장" without its dialog; empty when written, else why not.
    QString saveCsv(const QString &fileName) const;

private:
    void chooseCsvFile();

    QList<ReportRow> rows;
};

} // namespace tovana
