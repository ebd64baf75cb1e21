#include "gui/window/mainwindow.h"
#include "gui/app/startarguments.h"
#include "gui/appearance/icofile.h"
#include "gui/appearance/icons.h"
#include "gui/appearance/theme.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tovana"));
    QApplication::setWindowIcon(tovana::appIcon());
    tovana::applyTheme(app);

    const tovana::StartRequest request = tovana::parseStartArguments(QCoreApplication::arguments());
    if (request.exportIcon)
        return tovana::exportIcon(request.iconPath);

    tovana::MainWindow window;
    window.show();
    window.addPaths(request.paths);
    return app.exec();
}
