#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Geometry of the progress dialog's preview area: where each pane sits and where a frame lands in
// it.
namespace tovana {

inline constexpr int previewWidth = 520;
inline constexpr int previewHeight = 292;

// previewMode values of the progress dialog.
enum PreviewMode { PreviewBoth = 0, PreviewSourceOnly = 1, PreviewEncodedOnly = 2 };

struct PreviewPane {
    QRect rect;
    QString tag;  // "원본" or "인코딩"
    bool encoded; // shows the encoded-side frame
};

// The panes of one layout, in drawing order. Both: two 259-wide panes with a 2-pixel gap at x 260.
QList<PreviewPane> previewPanes(int mode);

// A frame of `frame` size scaled to fit `pane` with its aspect ratio kept, centred (integer
// halves).
QRect fittedFrameRect(const QSize &frame, const QRect &pane);

// The tag box in a pane's top-left corner.
QRect paneTagRect(const QRect &pane);

// "속도 %1  ·  남은 시간 %2", either part left out when empty.
QString progressInfoText(const QString &speed, const QString &eta);

} // namespace tovana
