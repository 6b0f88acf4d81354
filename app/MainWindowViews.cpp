// View factory and MDI sub-windows of the main window.
#include "MainWindow.h"

#include "ViewFactory.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDataStream>
#include <QDebug>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Puts a sub-window back where saveGeometry found it. QWidget::restoreGeometry
// treats the bytes as a top-level window's: it keeps a title bar's height
// clear of the screen's top and clamps to the screen, which moves every
// sub-window that touched the top of the area (or lay beyond the screen's
// width) away from the place the user left it. Unreadable bytes change nothing.
void restoreSubWindowGeometry(QMdiSubWindow *sub, const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    in >> magic >> major >> minor;
    if (magic != 0x1D9D0CB || major < 1 || major > 3)
        return;
    QRect frame, normal;
    qint32 screen = 0;
    quint8 maximized = 0, fullScreen = 0;
    in >> frame >> normal >> screen >> maximized >> fullScreen;
    QRect geometry = frame;
    if (major >= 2) {
        qint32 screenWidth = 0;
        in >> screenWidth;
    }
    if (major >= 3) {
        QRect plain;
        in >> plain;
        if (plain.isValid())
            geometry = plain;
    }
    if (in.status() != QDataStream::Ok || !geometry.isValid())
        return;
    sub->setGeometry(geometry);
    if (maximized)
        sub->showMaximized();
}

} // namespace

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
        restoreSubWindowGeometry(
            added, settings.value(QStringLiteral("SubWindow%1/Geometry").arg(id)).toByteArray());
        // A new view is not part of any tiling.
        tileButton->setChecked(false);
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
        // The views left no longer fill the area.
        tileButton->setChecked(false);
        return;
    }
}

void MainWindow::onTileSubwindowToolButtonClicked(bool checked)
{
    // Tiling restores a maximized view itself; that is no change of the user's.
    arrangingViews = true;
    if (checked)
        mdiArea->tileSubWindows();
    else
        mdiArea->cascadeSubWindows();
    arrangingViews = false;
}

void MainWindow::subWindowStateChanged(QObject *watched)
{
    if (arrangingViews)
        return;
    for (QMdiSubWindow *sub : subWindows)
        if (sub && sub == watched)
            tileButton->setChecked(false);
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
