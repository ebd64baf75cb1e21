#include "gui/appearance/icons.h"
#include "support/gui/guitest.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

using namespace tovana;

// The scalable icon that desktops show must look like the painted one the program uses.
class ScalableIconTest : public QObject {
    Q_OBJECT

    static QImage svgAt(int size)
    {
        QSvgRenderer svg(QStringLiteral(TOVANA_PACKAGING_DIR "/tovana.svg"));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (!svg.isValid())
            return {};
        QPainter p(&image);
        svg.render(&p);
        return image;
    }

private slots:
    void matchesThePaintedIcon_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("256") << 256;
        QTest::newRow("64") << 64;
    }
    void matchesThePaintedIcon()
    {
        QFETCH(int, size);
        const QImage svg = svgAt(size);
        QVERIFY(!svg.isNull());
        const QImage painted =
            renderAppIcon(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        double total = 0;
        int far = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = svg.pixel(x, y), b = painted.pixel(x, y);
                const int d =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                total += d;
                far += d > 96 ? 1 : 0;
            }
        }
        const double mean = total / (size * size);
        const double farShare = double(far) / (size * size);
        // Only antialiased edges may differ, and only slightly (a missing eye moves the mean
        // past 1 and leaves hundreds of pixels far off).
        QVERIFY2(mean < 1.0 && farShare < 0.001,
                 qPrintable(QStringLiteral("mean %1, far %2").arg(mean).arg(farShare)));
    }
};

TOVANA_TEST_MAIN(ScalableIconTest)
#include "tst_scalableicon.moc"
