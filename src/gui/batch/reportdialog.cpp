/*
 * Shows what a batch did to file sizes as a summary line, a bar chart and a table, and can save
 * the same rows as CSV. The dialog and its chart each keep their own copy of the rows, so nothing
 * here changes after construction. The chart keeps the rows in their given order and draws them
 * through a separate list of indexes, while the table and the CSV use the given order directly.
 * Choosing a CSV name ends in saveCsv, whose returned text decides whether a warning appears.
 */
#include "gui/batch/reportdialog.h"

#include "core/common/dialogfolders.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tovana {

namespace {

// The locale is fixed, so the text does not follow the system's. SI units count in thousands:
// 1,500,000 bytes reads as 1.5 MB.
QString bytesText(qint64 bytes)
{
    return QLocale(QLocale::Korean).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Each arg() call fills the lowest markers still open, so the calls must stay in the order of the
// numbers; the percent sign after %6 is literal.
QString summaryText(const QList<ReportRow> &rows)
{
    const ReportTotals t = reportTotals(rows);
    // A batch with no source bytes shows 0.0 instead of dividing by zero. With 200 MB of source
    // and 50 MB saved the share is 25.0.
    const double share = t.sourceBytes > 0 ? 100.0 * t.savedBytes() / t.sourceBytes : 0.0;
    return QStringLiteral("%1개 파일 중 %2개 변환 · 원본 %3 → 결과 %4 · %5 절약 (%6%)")
        .arg(rows.size())
        .arg(t.converted)
        .arg(bytesText(t.sourceBytes), bytesText(t.outputBytes),
             bytesText(std::max<qint64>(0, t.savedBytes())))
        .arg(QString::number(share, 'f', 1));
}

// Pixels at full size: a group is two bars, the gap between them and the space after, 2 * 14 + 4 +
// 14 = 46. sizeHint and paintEvent both build on this sum and must agree.
constexpr int barWidth = 14;
constexpr int barGap = 4;
constexpr int groupGap = 14;
constexpr int margin = 12;
constexpr int legendHeight = 22;

} // namespace

// The bars are indexes into rows, not copies of them, so rows must keep its order and length for
// as long as the chart lives.
SizeChart::SizeChart(const QList<ReportRow> &rows, QWidget *parent)
    : QWidget(parent), rows(rows), bars(bySaving(rows))
{
    setObjectName(QStringLiteral("sizeChart"));
    setAccessibleName(QStringLiteral("파일별 원본과 결과 크기"));
    setMinimumHeight(160);
}

// Ten files ask for 2 * 12 + 10 * 46 = 484 pixels; up to six files stay at the minimum of 320.
QSize SizeChart::sizeHint() const
{
    const int groups = int(bars.size());
    return {std::max(320, 2 * margin + groups * (2 * barWidth + barGap + groupGap)), 220};
}

void SizeChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor sourceColour = palette().color(QPalette::Mid);
    const QColor outputColour = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::WindowText);
    painter.setPen(text);
    // The legend, then the bars under it.
    const QRect legend(margin, 0, width() - 2 * margin, legendHeight);
    // Each label starts 14 pixels after its 10 pixel square: 0 and 14 for the source, 60 and 74
    // for the result.
    painter.fillRect(QRect(legend.left(), 6, 10, 10), sourceColour);
    painter.drawText(legend.adjusted(14, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("원본"));
    painter.fillRect(QRect(legend.left() + 60, 6, 10, 10), outputColour);
    painter.drawText(legend.adjusted(74, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("결과"));
    if (bars.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("변환한 파일이 없습니다."));
        return;
    }
    // Starting at 1 keeps the scale below from dividing by zero when the sizes are all 0.
    qint64 largest = 1;
    for (int i : std::as_const(bars))
        largest = std::max({largest, rows.at(i).sourceBytes, rows.at(i).outputBytes});
    const int top = legendHeight + 4;
    const int bottom = height() - margin;
    // Both bars of every file share one scale, so heights compare across files. At a height of 220
    // the bars have 208 - 26 = 182 pixels, and a file half as big as the largest gets about 91.
    const double scale = double(bottom - top) / double(largest);
    // Many files share the width: the groups narrow to fit.
    const int group = 2 * barWidth + barGap + groupGap;
    // Never above 1, so few files do not stretch. Twenty files need 920 pixels; in a widget 484
    // wide there are 460, so fit is 0.5, a bar is 7 wide and the step 23.
    const double fit = std::min(1.0, double(width() - 2 * margin) /
                                         double(std::max<int>(1, int(bars.size())) * group));
    int x = margin;
    for (int i : std::as_const(bars)) {
        const ReportRow &row = rows.at(i);
        // Rounding down could make a bar vanish among very many files, so it keeps at least one
        // pixel, and the step below at least two.
        const int w = std::max(1, int(barWidth * fit));
        const int sourceHeight = int(row.sourceBytes * scale);
        const int outputHeight = int(row.outputBytes * scale);
        painter.fillRect(QRect(x, bottom - sourceHeight, w, sourceHeight), sourceColour);
        painter.fillRect(QRect(x + w + int(barGap * fit), bottom - outputHeight, w, outputHeight),
                         outputColour);
        x += std::max(2, int(group * fit));
    }
}

ReportDialog::ReportDialog(const QList<ReportRow> &rows, QWidget *parent)
    : QDialog(parent), rows(rows)
{
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(QStringLiteral("변환 결과"));
    auto *column = new QVBoxLayout(this);
    auto *summary = new QLabel(summaryText(rows));
    summary->setObjectName(QStringLiteral("reportSummary"));
    summary->setWordWrap(true);
    column->addWidget(summary);
    column->addWidget(new SizeChart(rows, this));

    // The seven columns, the labels and the cells list below go by position: a new column has to
    // be added to all three in the same place.
    auto *table = new QTableWidget(int(rows.size()), 7, this);
    table->setObjectName(QStringLiteral("reportTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("파일"), QStringLiteral("원본 크기"),
                                      QStringLiteral("결과 크기"), QStringLiteral("비율"),
                                      QStringLiteral("시간"), QStringLiteral("속도"),
                                      QStringLiteral("상태")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r) {
        const ReportRow &row = rows.at(r);
        // A ratio, time or speed that is not above zero shows as a dash. A ratio of 0.42 reads
        // 42.0%, a speed of 1.5 reads 1.50x.
        const double ratio = sizeRatio(row);
        const double speed = encodeSpeed(row);
        const QStringList cells{
            QFileInfo(row.input).fileName(),
            bytesText(row.sourceBytes),
            row.converted ? bytesText(row.outputBytes) : QStringLiteral("-"),
            ratio > 0 ? QStringLiteral("%1%").arg(QString::number(100 * ratio, 'f', 1))
                      : QStringLiteral("-"),
            row.seconds > 0 ? QStringLiteral("%1초").arg(QString::number(row.seconds, 'f', 1))
                            : QStringLiteral("-"),
            speed > 0 ? QStringLiteral("%1x").arg(QString::number(speed, 'f', 2))
                      : QStringLiteral("-"),
            row.status};
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        // The cell shows only the file name, so the tooltip tells apart files of the same name in
        // different folders. The item exists only after the loop above.
        table->item(r, 0)->setToolTip(QDir::toNativeSeparators(row.input));
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    column->addWidget(table, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role leaves the dialog open after saving; only the Close button emits rejected.
    QPushButton *save =
        buttons->addButton(QStringLiteral("CSV로 저장"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("saveCsv"));
    connect(save, &QPushButton::clicked, this, &ReportDialog::chooseCsvFile);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(720, 520);
}

// Passes the rows in the order the dialog received them, which is the table's order and not the
// chart's.
QString ReportDialog::saveCsv(const QString &fileName) const
{
    return writeReport(fileName, rows);
}

void ReportDialog::chooseCsvFile()
{
    const QString start =
        dialogStartFolder(DialogPurpose::OutputFolder) + QStringLiteral("/변환 결과.csv");
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("CSV로 저장"), start,
                                                QStringLiteral("CSV 파일 (*.csv)"));
    // An empty name means the file dialog was cancelled.
    if (name.isEmpty())
        return;
    // "result" becomes "result.csv" here and passes the next check unchanged; "result.json"
    // becomes "result.json.csv" there, and "result.CSV" stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");
    // A name chosen as .json is still written as the CSV the button promised.
    if (QFileInfo(name).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        name += QStringLiteral(".csv");
    if (const QString problem = saveCsv(name); !problem.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Tovana"), problem);
}

} // namespace tovana
