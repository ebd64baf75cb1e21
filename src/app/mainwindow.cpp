/*
 * Sets the window title; the drag and drop handlers leave their events untouched.
 */
#include "app/mainwindow.h"

namespace tovana {

MainWindow::MainWindow() { setWindowTitle(QStringLiteral("Tovana")); }

MainWindow::~MainWindow() = default;

void MainWindow::dragEnterEvent(QDragEnterEvent *) {}

void MainWindow::dropEvent(QDropEvent *) {}

} // namespace tovana
