#include "core/queue/queuestore.h"
#include "gui/app/instancegate.h"
#include "gui/app/qttranslations.h"
#include "gui/app/startarguments.h"
#include "gui/appearance/icofile.h"
#include "gui/appearance/icons.h"
#include "gui/appearance/theme.h"
#include "gui/window/mainwindow.h"

#include <QApplication>
#include <cstdio>

namespace {

QStringList rawArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    // Help, version and mistakes are answered before the application object exists, so they need
    // no display.
    const tovana::StartRequest early = tovana::parseStartArguments(rawArguments(argc, argv));
    switch (early.mode) {
    case tovana::StartRequest::Mode::Help:
        std::fputs(tovana::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case tovana::StartRequest::Mode::Version:
        std::fputs(tovana::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case tovana::StartRequest::Mode::Error:
        std::fprintf(stderr, "%s\n", early.error.toLocal8Bit().constData());
        return 2;
    case tovana::StartRequest::Mode::ExportIcon: {
#ifndef Q_OS_WIN
        // Drawing the icon needs no screen, so it works from a terminal without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        QGuiApplication app(argc, argv);
        // Qt's own list has the path as the system gave it (Unicode on Windows).
        return tovana::exportIcon(
            tovana::parseStartArguments(QCoreApplication::arguments()).iconPath);
    }
    case tovana::StartRequest::Mode::Window:
        break;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tovana"));
    QApplication::setWindowIcon(tovana::appIcon());
    tovana::applyTheme(app);
    tovana::followSystemScheme(app);

    // Read again from Qt's own list, which has the paths as the system gave them (Unicode on
    // Windows) and Qt's options taken out.
    const tovana::StartRequest request = tovana::parseStartArguments(QCoreApplication::arguments());
    tovana::InstanceGate gate(tovana::QueueStore::defaultPath());
    // Its lock is taken before the window shows; later starts are answered after its first
    // picture (they wait for that).
    const tovana::InstanceGate::Claim claim =
        gate.claim(request.paths, tovana::InstanceGate::Listen::Later);
    if (claim == tovana::InstanceGate::Claim::HandedOver)
        return 0;
    tovana::installQtTranslations(app);
    tovana::MainWindow window(tovana::Tools::located(),
                              claim == tovana::InstanceGate::Claim::Alone
                                  ? tovana::MainWindow::KeptQueue::NotKept
                                  : tovana::MainWindow::KeptQueue::Kept,
                              tovana::MainWindow::Build::FirstPictureFirst);
    QObject::connect(&gate, &tovana::InstanceGate::pathsReceived, &window,
                     &tovana::MainWindow::takeHandedOver);
    if (claim == tovana::InstanceGate::Claim::First)
        QObject::connect(&window, &tovana::MainWindow::startupDone, &gate,
                         &tovana::InstanceGate::listen);
    window.show();
    // Files given queue behind the kept ones, which therefore come in first; without files the
    // kept queue waits until the window has shown itself.
    if (!request.paths.isEmpty())
        window.addPaths(request.paths);
    return app.exec();
}
