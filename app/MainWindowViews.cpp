// View factory and MDI sub-windows of the main window.
#include "MainWindow.h"

void MainWindow::onSubwndToolbtnClicked(int) {}
void MainWindow::onTileSubwindowToolButtonClicked(bool) {}
void MainWindow::onOpenAGNSS() {}
void MainWindow::onCloseAllViews() {}
