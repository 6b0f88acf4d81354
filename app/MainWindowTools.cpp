// Pathline track client and the tool launches of the main window.
#include "MainWindow.h"

void MainWindow::onNmeaToKml() {}
void MainWindow::onUpdateGnssCode() {}
void MainWindow::onUpdateKorva() {}
void MainWindow::onTrackClicked(bool) {}
void MainWindow::onTrackClientReadyRead() {}
void MainWindow::onRinex() {}
void MainWindow::onSetTag() {}
void MainWindow::onMakeUBF() {}
void MainWindow::onGnssLatlong(gnss_latlong) {}
void MainWindow::onGnssTime(gnss_time) {}
