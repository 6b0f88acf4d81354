// Tool launches of the main window.
#include "MainWindow.h"

#include "NMEAtoKMLDialog.h"
#include "WNRollOverView.h"
#include "dialog_hooks.h"

void MainWindow::onNmeaToKml()
{
    auto *dialog = new NMEAtoKMLDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_hooks::execDialog(dialog);
}

void MainWindow::onUpdateGnssCode() {}
void MainWindow::onUpdateKorva() {}
void MainWindow::onRinex() {}
void MainWindow::onMakeUBF() {}

// The roll-over test has no view id: it opens from the Tools menu, once.
void MainWindow::onWNRollOver()
{
    WNRollOverView::openIn(this, keobinParser);
}
