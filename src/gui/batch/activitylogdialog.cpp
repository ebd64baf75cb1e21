/*
 * Lists encoded files on the left and shows the chosen one's full text on the right. Row numbers
 * tie the two together: row n of the list is shown[n], and each change of the current row goes
 * through showEntry to fill the text. Callers fill the dialog with setEntries first, since
 * showFile searches only what that call stored.
 */
#include "gui/batch/activitylogdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tovana {

ActivityLogDialog::ActivityLogDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("작업 기록"));
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal);
    list = new QListWidget;
    list->setObjectName(QStringLiteral("activityList"));
    list->setAccessibleName(QStringLiteral("인코딩한 파일"));
    text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("activityText"));
    text->setAccessibleName(QStringLiteral("명령과 ffmpeg 출력"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setStyleSheet(QStringLiteral("font-family:Consolas,monospace;font-size:12px;"));
    split->addWidget(list);
    split->addWidget(text);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 620});
    layout->addWidget(split, 1);
    connect(list, &QListWidget::currentRowChanged, this, &ActivityLogDialog::showEntry);

    auto *buttons = new QDialogButtonBox;
    QPushButton *copy =
        buttons->addButton(QStringLiteral("복사(&C)"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QAbstractButton::clicked, this, [this] {
        // The selection when there is one, else the whole entry.
        QString selected = text->textCursor().selectedText();
        // selectedText separates lines with U+2029 instead of a newline, which other programs may
        // not show as a line break.
        QApplication::clipboard()->setText(
            selected.isEmpty() ? text->toPlainText()
                               : selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    });
    QPushButton *close = buttons->addButton(QStringLiteral("닫기"), QDialogButtonBox::RejectRole);
    // Keeps Enter from closing the dialog through this button.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ActivityLogDialog::setEntries(const QList<ActivityEntry> &entries)
{
    // Refilled before the list is touched, because a row change calls showEntry, which reads shown
    // by index.
    shown.clear();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        shown << *it;
    list->clear();
    // All three values go into one arg call, so a file name containing "%2" is kept as it is.
    for (const ActivityEntry &e : std::as_const(shown))
        list->addItem(QStringLiteral("%1 · %2 · %3")
                          .arg(QFileInfo(e.input).fileName(), e.outcome,
                               e.ended.toLocalTime().toString(QStringLiteral("MM-dd HH:mm"))));
    if (shown.isEmpty())
        text->setPlainText(QStringLiteral("아직 인코딩한 파일이 없습니다."));
    else
        list->setCurrentRow(0);
}

bool ActivityLogDialog::showFile(const QString &input)
{
    // Searches from the top, so the first match is the newest; without one, the current row stays.
    for (int row = 0; row < shown.size(); ++row) {
        if (shown.at(row).input == input) {
            list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void ActivityLogDialog::showEntry(int row)
{
    // Clearing the list reports row -1, which leaves the text alone.
    if (row >= 0 && row < shown.size())
        text->setPlainText(activityText(shown.at(row)));
}

} // namespace tovana
