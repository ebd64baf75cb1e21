#include "app/mainwindow.h"

#include <QCloseEvent>

namespace tovana {

MainWindow::MainWindow() { setWindowTitle(QStringLiteral("Tovana")); }

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent *event) { event->accept(); }

void MainWindow::dragEnterEvent(QDragEnterEvent *) {}

void MainWindow::dropEvent(QDropEvent *) {}

} // namespace tovana
