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
    movie->start();
    timer = startTimer(100, Qt::CoarseTimer);
    ui->labelStatus->installEventFilter(this);
}

GnssUpdateDialog::~GnssUpdateDialog()
{
    delete ui;
}

void GnssUpdateDialog::onProgress(int n)
{
    progress = n;
    ui->labelStatus->update();
}

void GnssUpdateDialog::onStatus(QString t)
{
    ui->labelStatus->setText(t);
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
        ui->labelStatus->update();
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
