// Raw recording and paced replay of the main window.
#include "MainWindow.h"

#include <QDropEvent>

void MainWindow::updateReplaySpeed() {}
void MainWindow::onReplaySpeedSelected(QAction *) {}
void MainWindow::onSaveToolButtonClicked(bool) {}
void MainWindow::onReplayToolButtonClicked(bool) {}
void MainWindow::onReplaySlider(int) {}
void MainWindow::onReplaySliderAction(int) {}
void MainWindow::onPauseToolButtonClicked(bool) {}
void MainWindow::seekReplay() {}
void MainWindow::replay() {}
void MainWindow::onShowSavefile() {}

void MainWindow::dropEvent(QDropEvent *event)
{
    QMainWindow::dropEvent(event);
}
