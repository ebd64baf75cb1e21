/*
 * Measures the contrast of a window's text against what is really painted behind it. renderedTexts
 * renders the window into a TextlessDevice, whose engine passes shapes and images on to a QImage
 * but keeps each text as an outline with its colour. Each outline is then filled into a mask, and
 * the lowest contrast among the masked pixels becomes that text's result. The ratio follows the
 * WCAG formula.
 */
#include "support/gui/textcontrast.h"

#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <QWidget>
#include <cmath>

namespace tovana::test {

namespace {

// Turns an 8-bit sRGB channel into linear light. Near black the curve is a straight line: 10
// (0.0392) still takes the division, 11 (0.0431) already the power.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is not looked at.
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

struct TextItem {
    QString text;
    QPainterPath glyphs; // in device pixels, clipped
    QColor colour;
};

// Paints everything into an image through a QPainter of its own, except text: each text item is
// kept as the outline of its glyphs, so what stands behind the text stays visible in the image.
class TextlessEngine : public QPaintEngine {
public:
    // With AllFeatures QPainter emulates nothing and hands transforms, clips and opacity over as
    // state, so updateState has to pass them on.
    explicit TextlessEngine(QImage *image) : QPaintEngine(AllFeatures), image(image) {}

    QList<TextItem> items;

    // The device handed in is ignored; painting goes to the image given at construction.
    bool begin(QPaintDevice *) override { return target.begin(image); }
    bool end() override { return target.end(); }
    Type type() const override { return User; }

    // Copies only what is flagged as changed. The transform goes first, because the target painter
    // reads a clip in the coordinates that hold when it is set.
    void updateState(const QPaintEngineState &s) override
    {
        const DirtyFlags f = s.state();
        if (f & DirtyTransform)
            target.setTransform(s.transform());
        if (f & DirtyPen)
            target.setPen(s.pen());
        if (f & DirtyBrush)
            target.setBrush(s.brush());
        if (f & DirtyBrushOrigin)
            target.setBrushOrigin(s.brushOrigin());
        if (f & DirtyFont)
            target.setFont(s.font());
        if (f & DirtyBackground)
            target.setBackground(s.backgroundBrush());
        if (f & DirtyBackgroundMode)
            target.setBackgroundMode(s.backgroundMode());
        if (f & DirtyHints)
            target.setRenderHints(s.renderHints(), true);
        if (f & DirtyCompositionMode)
            target.setCompositionMode(s.compositionMode());
        if (f & DirtyOpacity)
            target.setOpacity(s.opacity());
        if (f & DirtyClipRegion)
            target.setClipRegion(s.clipRegion(), s.clipOperation());
        if (f & DirtyClipPath)
            target.setClipPath(s.clipPath(), s.clipOperation());
        if (f & DirtyClipEnabled)
            target.setClipping(s.isClipEnabled());
    }

    void drawRects(const QRect *rects, int count) override { target.drawRects(rects, count); }
    void drawRects(const QRectF *rects, int count) override { target.drawRects(rects, count); }
    void drawLines(const QLine *lines, int count) override { target.drawLines(lines, count); }
    void drawLines(const QLineF *lines, int count) override { target.drawLines(lines, count); }
    void drawEllipse(const QRectF &r) override { target.drawEllipse(r); }
    void drawEllipse(const QRect &r) override { target.drawEllipse(r); }
    void drawPath(const QPainterPath &path) override { target.drawPath(path); }
    void drawPoints(const QPointF *points, int count) override { target.drawPoints(points, count); }
    void drawPoints(const QPoint *points, int count) override { target.drawPoints(points, count); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // A polyline stays open and unfilled; the other modes are closed shapes that differ in
        // their fill rule.
        if (mode == PolylineMode)
            target.drawPolyline(points, count);
        else
            target.drawPolygon(points, count,
                               mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        // Goes through the floating-point overload, so the modes are handled in one place.
        drawPolygon(polygon.constData(), count, mode);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        target.drawPixmap(r, pm, sr);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &s) override
    {
        target.drawTiledPixmap(r, pixmap, s);
    }
    void drawImage(const QRectF &r, const QImage &pm, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override
    {
        target.drawImage(r, pm, sr, flags);
    }

    // Draws nothing. The outline starts at baseline point `p` and is mapped to device pixels:
    // under a translation by (10, 20), text at (5, 12) is kept at (15, 32). The clip path is in
    // logical coordinates as well, so it is mapped the same way before the two are intersected.
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        QPainterPath path;
        path.addText(p, textItem.font(), textItem.text());
        path = target.transform().map(path);
        if (target.hasClipping())
            path = path.intersected(target.transform().map(target.clipPath()));
        QColor colour = target.pen().color();
        // Opacity is folded into the alpha, as the item has no field for it: a pen of alpha 0.5 at
        // opacity 0.5 is kept as 0.25.
        colour.setAlphaF(colour.alphaF() * target.opacity());
        items.append({textItem.text(), path, colour});
    }

private:
    QImage *image;
    QPainter target;
};

class TextlessDevice : public QPaintDevice {
public:
    explicit TextlessDevice(const QSize &size)
        : image(size, QImage::Format_ARGB32_Premultiplied), engine(&image)
    {
        // Spots that no widget paints count as white.
        image.fill(Qt::white);
    }

    // Declared before the engine, so it outlives the engine's painter, which draws on it.
    QImage image;
    TextlessEngine engine;

    QPaintEngine *paintEngine() const override { return const_cast<TextlessEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return image.width();
        case PdmHeight:
            return image.height();
        case PdmWidthMM:
            // 25.4 mm per inch at 96 dots per inch, in whole numbers: 960 pixels give 254 mm.
            return image.width() * 254 / 960;
        case PdmHeightMM:
            return image.height() * 254 / 960;
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 96; // the dots per inch
        }
    }
};

// Gives "QLabel#title" for a named widget and "QLabel" for one without a name.
QString describe(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) +
           (w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName());
}

// A placeholder is the hint of an empty field, shown in a paler colour on purpose.
bool isPlaceholder(const QWidget *w, const QString &text)
{
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    // Tests for containment, so a piece of the hint drawn on its own is recognised too.
    return edit && edit->text().isEmpty() && edit->placeholderText().contains(text);
}

} // namespace

// Runs from 1 for equal colours to 21 for black on white (1.05 / 0.05), whichever comes first.
// Alpha is ignored, so blend translucent colours beforehand.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Lists texts in the order they were drawn, leaving out blank ones, placeholders and those of
// disabled widgets.
QList<RenderedText> renderedTexts(QWidget *window)
{
    // One image pixel stands for one window coordinate, which lets the text areas be used with
    // childAt below.
    TextlessDevice device(window->size());
    window->render(&device);
    const QImage &image = device.image;
    QList<RenderedText> out;
    for (const TextItem &item : std::as_const(device.engine.items)) {
        // Rounds outwards to keep partly covered pixels, then cuts to the image so that the pixel
        // reads below stay in bounds.
        const QRect area = item.glyphs.boundingRect().toAlignedRect().intersected(image.rect());
        if (area.isEmpty() || item.text.trimmed().isEmpty())
            continue;
        // The widget under the middle of the text is taken as its owner; childAt gives null where
        // only the window itself lies.
        const QWidget *w = window->childAt(area.center());
        if (!w)
            w = window;
        if (!w->isEnabled() || isPlaceholder(w, item.text.trimmed()))
            continue;
        // The glyphs' own pixels, from their outline drawn without smoothing.
        QImage mask(area.size(), QImage::Format_Alpha8);
        // A new QImage holds undefined data, which would otherwise count as glyph pixels.
        mask.fill(0);
        QPainter m(&mask);
        // Moves the outline to the mask's origin, so mask pixel (x, y) matches image pixel
        // (area.left() + x, area.top() + y).
        m.translate(-area.topLeft());
        m.fillPath(item.glyphs, Qt::black);
        m.end();
        // The highest ratio there is, so the first glyph pixel can only keep or lower it.
        double lowest = 21;
        int pixels = 0;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                if (qAlpha(mask.pixel(x, y)) == 0)
                    continue;
                const QColor behind = QColor::fromRgb(image.pixel(area.left() + x, area.top() + y));
                // A translucent pen shows as its blend with what is behind it.
                const double a = item.colour.alphaF();
                const QColor shown =
                    QColor::fromRgbF(float(item.colour.redF() * a + behind.redF() * (1 - a)),
                                     float(item.colour.greenF() * a + behind.greenF() * (1 - a)),
                                     float(item.colour.blueF() * a + behind.blueF() * (1 - a)));
                // The worst pixel decides, so text across a light and a dark patch is judged where
                // it is hardest to read. Black at alpha 0.5 on white is compared as mid grey,
                // about 4 instead of 21.
                lowest = std::min(lowest, contrastRatio(shown, behind));
                ++pixels;
            }
        }
        if (pixels == 0)
            continue; // clipped away: nothing of it shows
        out.append({item.text, area, item.colour, lowest, describe(w)});
    }
    return out;
}

} // namespace tovana::test
