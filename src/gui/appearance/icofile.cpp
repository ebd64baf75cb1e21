/*
 * Packs PNG images into an ICO container and writes the application icon as one. `exportIcon` has
 * the sizes rendered in memory, lays them out as one byte array and then writes that over the
 * target. Numbers are stored little-endian, as the format demands, whatever the host's byte order.
 */
#include "gui/appearance/icofile.h"

#include "gui/appearance/icons.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace tovana {

namespace {

void appendLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

QByteArray icoFileBytes(const QList<IcoImage> &images)
{
    // Also where the first PNG starts: five images give 6 + 16 * 5 = 86, and the second starts at
    // 86 plus the first one's length.
    const int headerSize = 6 + 16 * int(images.size());
    QByteArray out;
    appendLe16(out, 0); // reserved
    appendLe16(out, 1); // icon
    appendLe16(out, quint16(images.size()));
    quint32 offset = quint32(headerSize);
    for (const IcoImage &image : images) {
        const char side = char(image.size >= 256 ? 0 : image.size);
        out.append(side);
        out.append(side);
        out.append(char(0)); // colour count
        out.append(char(0)); // reserved
        appendLe16(out, 1);  // colour planes
        appendLe16(out, 32); // bits per pixel
        appendLe32(out, quint32(image.png.size()));
        appendLe32(out, offset);
        offset += quint32(image.png.size());
    }
    // Must keep the directory's order, since the offsets were summed in it.
    for (const IcoImage &image : images)
        out.append(image.png);
    return out;
}

QList<IcoImage> appIconImages()
{
    QList<IcoImage> images;
    for (int size : {16, 24, 32, 48, 256}) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        renderAppIcon(size).save(&buffer, "PNG");
        images.append({size, png});
    }
    return images;
}

int exportIcon(const QString &path)
{
    const QByteArray bytes = icoFileBytes(appIconImages());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    file.write(bytes);
    return 0;
}

} // namespace tovana
