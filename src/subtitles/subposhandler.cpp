/*
 * Defines a main window member function whose empty body does nothing when called.
 */
#include "app/mainwindow.h"

void tovana::MainWindow::openSubPosDialog() {}
