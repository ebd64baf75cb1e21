/*
 * Supplies the application icon, painted in code on a 256 by 256 canvas, and the tool icons, which
 * are SVG resources recoloured for the light or dark look. Both are handed out as a `QIcon` around
 * `DrawnIconEngine`, which calls a draw function the first time an extent is needed and keeps the
 * result. The paint helpers share the canvas coordinates and build the picture from back to front.
 */
#include "gui/appearance/icons.h"

#include "gui/appearance/theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSet>
#include <functional>

namespace tovana {

namespace {

const QColor outlineColor(45, 32, 8);
const QColor yellowColor(255, 195, 11);
const QColor wingFill(199, 228, 255, 205);
const QColor wingOutline(120, 160, 205, 170);
const QColor boardFill(46, 38, 10);
const QColor stripeColor(252, 250, 242);

QPen solidPen(const QColor &color, qreal width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(QBrush(color), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

void fillOnly(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

void paintWings(QPainter &p)
{
    const struct {
        QPointF at;
        qreal angle;
    } wings[] = {{{82, 78}, -30}, {{174, 78}, 30}};
    // Each ellipse is centred on the origin, so it turns about its own middle after the move. The
    // two centres lie 46 units either side of x = 128, with opposite angles.
    for (const auto &wing : wings) {
        p.save();
        p.translate(wing.at);
        p.rotate(wing.angle);
        p.setPen(solidPen(wingOutline, 5));
        p.setBrush(wingFill);
        p.drawEllipse(QRectF(-44, -30, 88, 60));
        p.restore();
    }
}

void paintHead(QPainter &p)
{
    // These lines come before the body, which then covers their lower ends.
    p.setPen(solidPen(outlineColor, 7, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(106, 88), QPointF(90, 54));
    p.drawLine(QPointF(150, 88), QPointF(166, 54));

    fillOnly(p, outlineColor);
    p.drawEllipse(QPointF(90, 52), 8, 8);
    p.drawEllipse(QPointF(166, 52), 8, 8);

    p.setPen(solidPen(outlineColor, 10));
    p.setBrush(yellowColor);
    p.drawEllipse(QRectF(48, 82, 160, 148));

    p.save();
    // The clip is the body ellipse shrunk by 5 on each side, half of its 10-wide outline, so the
    // two bands, drawn wider than the body, stop at the outline's inner edge.
    QPainterPath inside;
    inside.addEllipse(QRectF(53, 87, 150, 138));
    p.setClipPath(inside, Qt::ReplaceClip);
    fillOnly(p, outlineColor);
    p.drawRect(QRectF(40, 146, 176, 26));
    p.drawRect(QRectF(40, 192, 176, 26));
    p.restore();

    fillOnly(p, outlineColor);
    p.drawEllipse(QPointF(104, 118), 9.5, 11.5);
    p.drawEllipse(QPointF(152, 118), 9.5, 11.5);
    fillOnly(p, Qt::white);
    p.drawEllipse(QPointF(107, 113.5), 3.4, 3.4);
    p.drawEllipse(QPointF(155, 113.5), 3.4, 3.4);

    p.setPen(solidPen(outlineColor, 6, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise: from 3200 / 16 = 200 over 2240 / 16
    // = 140 degrees, which is the lower side of the ellipse.
    p.drawArc(QRectF(115, 122, 26, 16), 3200, 2240);
}

// Works in the clapperboard's moved and tilted coordinates, so the caller must not restore its
// painter first. The bar's own 12 degrees add to the board's 6.
void paintClapperBar(QPainter &p)
{
    p.save();
    p.translate(-44, -22);
    p.rotate(-12);
    const QRectF bar(0, -14, 90, 18);
    p.setPen(solidPen(outlineColor, 5));
    p.setBrush(boardFill);
    p.drawRoundedRect(bar, 3, 3, Qt::AbsoluteSize);
    p.setClipRect(bar, Qt::ReplaceClip);
    fillOnly(p, stripeColor);
    // Stripes start at -18, 6, 30, 54 and 78, each slanting 12 to the right on its way down. The
    // first and last reach past the bar's ends, where the clip cuts them.
    for (qreal x = -18; x < 90; x += 24) {
        const QPointF stripe[] = {{x, -14}, {x + 10, -14}, {x + 22, 4}, {x + 12, 4}};
        p.drawPolygon(stripe, 4);
    }
    p.restore();
}

void paintClapperboard(QPainter &p)
{
    p.save();
    p.translate(128, 188);
    p.rotate(-6);

    // Drawn before the board, which hides the inner part of both circles.
    p.setPen(solidPen(outlineColor, 6));
    p.setBrush(yellowColor);
    p.drawEllipse(QPointF(-48, 6), 9.5, 9.5);
    p.drawEllipse(QPointF(48, 0), 9.5, 9.5);

    p.setBrush(boardFill);
    p.drawRoundedRect(QRectF(-44, -18, 88, 50), 5, 5, Qt::AbsoluteSize);

    fillOnly(p, yellowColor);
    const QPointF play[] = {{-8, -4}, {14, 7}, {-8, 18}};
    p.drawPolygon(play, 3);

    paintClapperBar(p);
    p.restore();
}

// An icon drawn at the sizes asked for, when asked: making one costs nothing, so the window's
// icons add nothing to the start, and a size never shown is never drawn. Disabled and selected
// looks come from Qt's own icon over the drawn pixmaps.
class DrawnIconEngine : public QIconEngine {
public:
    using Draw = std::function<QPixmap(int extent)>;
    // `extents` must be ascending and not empty: `pixmap` takes the first one that is large enough
    // and falls back to the last.
    DrawnIconEngine(Draw draw, QList<int> extents) : draw(std::move(draw)), extents(extents) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The longer side decides. With 16, 20, 24, 32, 40 and 48, a wish for 22 draws 24, and one
        // for 60 draws 48.
        const int wanted = std::max(size.width(), size.height());
        int extent = extents.last();
        for (int e : std::as_const(extents)) {
            if (e >= wanted) {
                extent = e;
                break;
            }
        }
        // Noted as drawn even when the function returns a null pixmap, so a failed draw is not
        // repeated.
        if (!drawn.contains(extent)) {
            drawn.insert(extent);
            made.addPixmap(draw(extent));
        }
        return made.pixmap(size, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // `rect` is in logical units: at a ratio of 2, a 20 by 20 place asks for 40 by 40 pixels,
        // and the ratio set on the result brings it back to 20.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, shown);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int e : std::as_const(extents))
            sizes << QSize(e, e);
        return sizes;
    }
    // The copy takes the finished pixmaps along with the set that records them; one without the
    // other would leave extents missing or draw them twice.
    QIconEngine *clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("tovana-drawn"); }

private:
    Draw draw;
    QList<int> extents; // ascending
    QIcon made;
    QSet<int> drawn; // the extents in `made`
};

} // namespace

QString iconPath(const QString &name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QColor toolIconColour(bool dark)
{
    return dark ? QColor(0xE8, 0xDC, 0xBB) : QColor(0x4A, 0x3B, 0x10);
}

QIcon toolIcon(const QString &name)
{
    const QIcon drawn(iconPath(name));
    // Captured by value when the icon is made, so a later change of look needs a new icon.
    const QColor colour = toolIconColour(darkLookApplied());
    return QIcon(new DrawnIconEngine(
        [drawn, colour](int extent) {
            QPixmap pixmap = drawn.pixmap(extent, extent);
            // A painter cannot work on a null pixmap.
            if (pixmap.isNull())
                return pixmap;
            QPainter p(&pixmap);
            // Keeps the drawing's alpha and replaces its colour, so the fill shows only where the
            // shape is.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pixmap.rect(), colour);
            p.end();
            return pixmap;
        },
        {16, 20, 24, 32, 40, 48}));
}

QPixmap renderAppIcon(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.scale(size / 256.0, size / 256.0);
    paintAppIcon(painter);
    painter.end();
    return pixmap;
}

void paintAppIcon(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The order matters: wings lie behind the body, and the clapperboard covers its lower part.
    paintWings(painter);
    paintHead(painter);
    paintClapperboard(painter);
    painter.restore();
}

QIcon appIcon()
{
    return QIcon(new DrawnIconEngine(renderAppIcon, {16, 24, 32, 48, 64, 128, 256}));
}

} // namespace tovana
