#include "GnssUpdateDialog.h"
#include "ui_GnssUpdateDialog.h"

#include <QEvent>
#include <QIcon>
#include <QMovie>
#include <QPainter>
#include <QTimerEvent>

GnssUpdateDialog::GnssUpdateDialog(QWidget *parent) : QDialog(parent), ui(new Ui::GnssUpdateDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Update gnss code"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/upgrade.png")));
    movie = new QMovie(QStringLiteral(":/gfx/updating.gif"), QByteArray(), this);
    // Twelve small frames: decoded once, not on every turn.
    movie->setCacheMode(QMovie::CacheAll);
    movie->start();
    timer = startTimer(100, Qt::CoarseTimer);
    ui->labelStatus->installEventFilter(this);
}

GnssUpdateDialog::~GnssUpdateDialog()
{
    delete ui;
}

namespace {
const int redrawMs = 40;
}

void GnssUpdateDialog::onProgress(int n)
{
    progress = n;
    barChanged = true;
    showStatusLine();
}

void GnssUpdateDialog::onStatus(QString t)
{
    statusText = t;
    statusChanged = true;
    showStatusLine();
}

void GnssUpdateDialog::showStatusLine()
{
    if (redraw.isActive())
        return;
    if (!statusChanged && !barChanged)
        return;
    if (statusChanged)
        ui->labelStatus->setText(statusText);
    else
        ui->labelStatus->update();
    statusChanged = barChanged = false;
    redraw.start(redrawMs, Qt::PreciseTimer, this);
}

void GnssUpdateDialog::onSection(QString t)
{
    ui->labelSection->setText(t);
}

void GnssUpdateDialog::onError(QString err)
{
    ui->labelError->setText(err);
}

void GnssUpdateDialog::onUpdateFinished(bool succeed)
{
    state = succeed ? Succeeded : Failed;
}

void GnssUpdateDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == redraw.timerId()) {
        redraw.stop();
        showStatusLine();
        return;
    }
    if (event->timerId() != timer)
        return;
    if (state == shownState)
        return;
    switch (state) {
    case Running:
        ui->pushButtonAbort->setText(tr("Abort"));
        ui->labelIcon->setMovie(movie);
        break;
    case Failed:
        ui->pushButtonAbort->setText(tr("Retry"));
        ui->labelIcon->setPixmap(QPixmap(QStringLiteral(":/gfx/cross.png")));
        break;
    case Succeeded:
        ui->pushButtonAbort->setText(tr("Exit"));
        ui->labelIcon->setPixmap(QPixmap(QStringLiteral(":/gfx/tick.png")));
        break;
    default:
        return;
    }
    shownState = state;
}

void GnssUpdateDialog::on_pushButtonAbort_clicked()
{
    if (state == Failed) {
        Q_EMIT retry();
        progress = 0;
        state = Running;
        barChanged = true;
        showStatusLine();
        return;
    }
    close();
}

bool GnssUpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->labelStatus && event->type() == QEvent::Paint)
        paintBar();
    return QDialog::eventFilter(watched, event);
}

void GnssUpdateDialog::paintBar()
{
    QLabel *label = ui->labelStatus;
    const int w = label->width();
    const int h = label->height();
    QPainter painter(label);
    // A one-pixel outline of drawRect(x, y, a, b) covers x to x + a: the
    // frame runs from (0, 0) to (w - 2, h - 2), both corners drawn.
    painter.drawRect(0, 0, w - 2, h - 2);
    if (progress > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x34, 0x98, 0xdb));
        const int right = (w - 2) * progress / 100;
        painter.drawRect(QRect(QPoint(1, 1), QPoint(right, h - 2)));
    }
}
