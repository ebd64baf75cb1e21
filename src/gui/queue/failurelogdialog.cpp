/*
 * Shows a log as read-only text with a hint above it and a close button below. Scrolling to the
 * end takes two steps, one during construction and one from the event loop.
 */
#include "gui/queue/failurelogdialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tovana {

FailureLogDialog::FailureLogDialog(const QString &fileName, const QString &log, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("실패 원인 — ") + fileName);
    resize(760, 440);
    auto *layout = new QVBoxLayout(this);
    auto *hint =
        new QLabel(QStringLiteral("ffmpeg 로그입니다. 아래쪽에 원인이 적혀 있는 경우가 많습니다."));
    hint->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(hint);
    auto *text = new QPlainTextEdit(log.isEmpty() ? QStringLiteral("(로그 없음)") : log);
    text->setReadOnly(true);
    text->setStyleSheet(QStringLiteral("font-family:Consolas,monospace;font-size:12px;"));
    // Only places the cursor at the end; the delayed call below scrolls to wherever the cursor
    // stands, so it depends on this line.
    text->moveCursor(QTextCursor::End);
    layout->addWidget(text, 1);
    // The view has its final size only once shown: bring the last lines into view then.
    QTimer::singleShot(0, text, &QPlainTextEdit::ensureCursorVisible);
    auto *close = new QPushButton(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

} // namespace tovana
