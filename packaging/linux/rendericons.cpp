// Build helper: renders the painted application icon as PNG files for the hicolor theme.
#include "gui/appearance/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QString root = args.at(1);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(dir) || !tovana::renderAppIcon(size).save(dir + "/tovana.png", "PNG"))
            return 1;
    }
    return 0;
}
