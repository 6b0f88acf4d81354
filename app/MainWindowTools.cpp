// Tool launches of the main window.
#include "MainWindow.h"

void MainWindow::onNmeaToKml() {}
void MainWindow::onUpdateGnssCode() {}
void MainWindow::onUpdateKorva() {}
void MainWindow::onRinex() {}
void MainWindow::onMakeUBF() {}
