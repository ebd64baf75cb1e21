/*
 * Works out where the preview's panes, frames and tags go and words the speed and time line, all
 * from the arguments alone.
 */
#include "gui/batch/previewpanes.h"

#include <QStringList>

namespace tovana {

QList<PreviewPane> previewPanes(int mode)
{
    const QString source = QStringLiteral("원본");
    const QString encoded = QStringLiteral("인코딩");
    const QRect whole(0, 0, previewWidth, previewHeight);
    switch (mode) {
    case PreviewBoth:
        return {{QRect(0, 0, 259, previewHeight), source, false},
                {QRect(261, 0, 259, previewHeight), encoded, true}};
    case PreviewSourceOnly:
        return {{whole, source, false}};
    case PreviewEncodedOnly:
        return {{whole, encoded, true}};
    // An unknown mode gives no panes, so a caller looping over them draws nothing.
    default:
        return {};
    }
}

QRect fittedFrameRect(const QSize &frame, const QRect &pane)
{
    if (frame.isEmpty())
        return {};
    // A 1920x1080 frame in the left 259x292 pane becomes 259x145; half of the 147 spare rows go
    // above it, so it starts at y 73.
    QSize scaled = frame.scaled(pane.size(), Qt::KeepAspectRatio);
    scaled = scaled.expandedTo(QSize(1, 1)); // a sliver of a frame still gets one pixel
    const int left = pane.left() + (pane.width() - scaled.width()) / 2;
    const int top = pane.top() + (pane.height() - scaled.height()) / 2;
    return QRect(QPoint(left, top), scaled);
}

QRect paneTagRect(const QRect &pane)
{
    return QRect(pane.topLeft(), QSize(64, 22));
}

QString progressInfoText(const QString &speed, const QString &eta)
{
    // Joining puts the separator only between two parts; with both empty the line is empty.
    QStringList parts;
    if (!speed.isEmpty())
        parts << QStringLiteral("속도 %1").arg(speed);
    if (!eta.isEmpty())
        parts << QStringLiteral("남은 시간 %1").arg(eta);
    return parts.join(QStringLiteral("  ·  "));
}

} // namespace tovana
