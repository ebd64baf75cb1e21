/*
 * Checks the icon drawing and the icon file built from it. One test exports a real .ico and walks
 * through its bytes, following each directory entry to its image. Another feeds icoFileBytes short
 * fake images, so that each offset can be worked out by hand. The remaining tests look at painted
 * pixels, at the sizes the application icon offers and at the tool-bar pictures.
 */
#include "gui/appearance/icofile.h"
#include "gui/appearance/icons.h"
#include "support/gui/guitest.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

using namespace tovana;

class IconTest : public QObject {
    Q_OBJECT

    static quint16 le16(const QByteArray &b, int at)
    {
        return qFromLittleEndian<quint16>(b.constData() + at);
    }
    static quint32 le32(const QByteArray &b, int at)
    {
        return qFromLittleEndian<quint32>(b.constData() + at);
    }

private slots:
    void icoFileLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("icon.ico");
        QCOMPARE(exportIcon(path), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();

        // Two reserved zero bytes, then type 1 for an icon, then the count 5, each as a
        // little-endian 16-bit number.
        QCOMPARE(bytes.left(6), QByteArray::fromHex("000001000500"));
        const int sizes[] = {16, 24, 32, 48, 256};
        // The first image follows directly after the header and the directory: 6 + 5 * 16 = 86.
        quint32 expectedOffset = 86;
        quint64 total = 86;
        for (int i = 0; i < 5; ++i) {
            // Start of entry i; for i = 2 it is 6 + 32 = 38.
            const int e = 6 + 16 * i;
            // Width and height have one byte each, so 256 does not fit and is written as 0.
            const int stored = sizes[i] == 256 ? 0 : sizes[i];
            QCOMPARE(int(quint8(bytes[e])), stored);
            QCOMPARE(int(quint8(bytes[e + 1])), stored);
            QCOMPARE(int(quint8(bytes[e + 2])), 0);
            QCOMPARE(int(quint8(bytes[e + 3])), 0);
            // One colour plane and 32 bits per pixel, which leaves room for an alpha channel.
            QCOMPARE(le16(bytes, e + 4), quint16(1));
            QCOMPARE(le16(bytes, e + 6), quint16(32));
            const quint32 size = le32(bytes, e + 8);
            const quint32 offset = le32(bytes, e + 12);
            // The images lie back to back in directory order, so each offset is the previous one
            // plus the previous size.
            QCOMPARE(offset, expectedOffset);
            expectedOffset += size;
            total += size;

            const QByteArray png = bytes.mid(int(offset), int(size));
            QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
            QImage image;
            QVERIFY(image.loadFromData(png, "PNG"));
            QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // transparent corner
        }
        // Header, directory and images account for the whole file, with no bytes left over at the
        // end.
        QCOMPARE(total, quint64(bytes.size()));
    }

    void icoBytesFromPlainImages()
    {
        // The contents need not be pictures, since the function just places them. Two entries put
        // the data at 6 + 2 * 16 = 38, and 3 + 5 bytes of data give 46 in all.
        const QByteArray ico = icoFileBytes({{16, "abc"}, {256, "defgh"}});
        QCOMPARE(ico.size(), 6 + 32 + 8);
        QCOMPARE(le16(ico, 4), quint16(2));
        QCOMPARE(le32(ico, 6 + 8), quint32(3));
        QCOMPARE(le32(ico, 6 + 12), quint32(38));
        // The second entry starts at 6 + 16 = 22, and its width of 256 is stored as 0.
        QCOMPARE(int(quint8(ico[6 + 16])), 0);
        // The second image follows the three bytes of the first: 38 + 3 = 41.
        QCOMPARE(le32(ico, 6 + 16 + 12), quint32(41));
        QCOMPARE(ico.mid(38), QByteArray("abcdefgh"));
    }

    void renderedIcon_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("96") << 96;
        QTest::newRow("256") << 256;
    }
    void renderedIcon()
    {
        QFETCH(int, size);
        const QImage image = renderAppIcon(size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
        // The body's centre is opaque yellow-or-dark paint.
        QCOMPARE(qAlpha(image.pixel(size / 2, size * 160 / 256)), 255);
        // Antialiased edges leave partly transparent pixels.
        bool partial = false;
        for (int y = 0; y < size && !partial; ++y)
            for (int x = 0; x < size && !partial; ++x)
                partial = qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
        QVERIFY(partial);
    }

    void appIconSizes()
    {
        const QList<QSize> sizes = appIcon().availableSizes();
        // Further sizes are allowed; just a missing one fails.
        for (int s : {16, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(s, s)), qPrintable(QString::number(s)));
    }

    void toolBarIconsLoad()
    {
        for (const char *name :
             {"file-plus", "folder-plus", "chevron-up", "chevron-down", "trash", "settings"}) {
            const QString path = iconPath(QLatin1String(name));
            // Checked apart because QIcon reports no error for a missing file and simply gives an
            // empty pixmap.
            QVERIFY(QFile::exists(path));
            const QImage image = QIcon(path).pixmap(24, 24).toImage();
            QVERIFY2(!image.isNull(), name);
            // A picture can load and still draw nothing, so at least one pixel must not be fully
            // transparent.
            bool painted = false;
            for (int y = 0; y < image.height() && !painted; ++y)
                for (int x = 0; x < image.width() && !painted; ++x)
                    painted = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(painted, name);
        }
    }
};

TOVANA_TEST_MAIN(IconTest)
#include "tst_icon.moc"
