// View factory and MDI sub-windows of the main window.
#include "MainWindow.h"

#include "ViewFactory.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

void MainWindow::onSubwndToolbtnClicked(int id)
{
    if (id < 0 || id >= ViewCount)
        return;
    QElapsedTimer cost;
    cost.start();
    QAbstractButton *button = viewButtons->button(id);

    if (QMdiSubWindow *sub = subWindows[id]) {
        const QRect area(0, 0, mdiArea->width(), mdiArea->height());
        const QRect inter = sub->frameGeometry().intersected(area);
        qDebug() << "SubWnd" << sub->frameGeometry();
        qDebug() << "MdiArea" << area;
        qDebug() << "StatusBar" << statusBar()->geometry();
        qDebug() << "Inter Rect" << inter;
        // Too little of it is inside the area to grab: bring it back.
        if (inter.width() < 40 || inter.height() < 30)
            sub->move(0, 0);
        mdiArea->setActiveSubWindow(sub);
    } else {
        const view_row *row = ViewFactory::row(id);
        if (!row) {
            // No view of this id is built: its button must not look open.
            if (button)
                button->setChecked(false);
            return;
        }
        QWidget *view = ViewFactory::create(*row, {this, nmeaParser, keobinParser});
        QMdiSubWindow *added = mdiArea->addSubWindow(view);
        added->setAttribute(Qt::WA_DeleteOnClose);
        subWindows[id] = added;
        added->setWindowIcon(view->windowIcon());
        added->installEventFilter(this);
        added->show();
        added->restoreGeometry(
            settings.value(QStringLiteral("SubWindow%1/Geometry").arg(id)).toByteArray());
    }
    if (button)
        button->setChecked(true);
    qDebug() << "Subwnd open cost:" << cost.elapsed();
}

void MainWindow::forgetClosingSubWindow(QObject *watched)
{
    for (int i = 0; i < ViewCount; ++i) {
        if (subWindows[i] != watched)
            continue;
        qDebug().noquote() << QString::asprintf("Subwnd[%d] closed", i);
        settings.setValue(QStringLiteral("SubWindow%1/Geometry").arg(i),
                          subWindows[i]->saveGeometry());
        subWindows[i] = nullptr;
        if (QAbstractButton *button = viewButtons->button(i))
            button->setChecked(false);
        return;
    }
}

void MainWindow::onTileSubwindowToolButtonClicked(bool checked)
{
    if (checked)
        mdiArea->tileSubWindows();
    else
        mdiArea->cascadeSubWindows();
}

void MainWindow::onOpenAGNSS()
{
    onSubwndToolbtnClicked(9);
}

void MainWindow::onCloseAllViews()
{
    const auto subs = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : subs)
        sub->close();
}
