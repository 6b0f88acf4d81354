#include "GnssUpdateDialog.h"
#include "ui_GnssUpdateDialog.h"

#include "dialog_hooks.h"

#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QMovie>
#include <QPainter>
#include <QScreen>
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
    tick.start(this);
    ui->labelStatus->installEventFilter(this);
    // The lines take the width the dialog has instead of asking for the
    // width of their text.
    for (QLabel *label : {ui->labelSection, ui->labelStatus, ui->labelError}) {
        QSizePolicy policy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        // All the room the icons and the button leave.
        policy.setHorizontalStretch(1);
        label->setSizePolicy(policy);
    }
    ui->labelSection->installEventFilter(this);
    ui->labelError->installEventFilter(this);
}

GnssUpdateDialog::~GnssUpdateDialog()
{
    delete ui;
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
    redraw.start(this);
}

void GnssUpdateDialog::onSection(QString t)
{
    sectionText = t;
    showElided(ui->labelSection, sectionText);
}

void GnssUpdateDialog::onError(QString err)
{
    errorText = err;
    showElided(ui->labelError, errorText);
}

void GnssUpdateDialog::showElided(QLabel *label, const QString &text)
{
    const QString shown =
        laidOut ? label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->contentsRect().width())
                : text;
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void GnssUpdateDialog::onUpdateFinished(bool succeed)
{
    state = succeed ? Succeeded : Failed;
    // The abort question no longer applies: the dialog's own line and
    // button say how the update ended.
    for (QMessageBox *question : findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly))
        question->done(QMessageBox::No);
}

void GnssUpdateDialog::onWriting(bool on)
{
    writing = on;
}

void GnssUpdateDialog::reject()
{
    // Half a firmware is worse than an old one: the user decides, and a key
    // pressed out of habit keeps the update running.
    if (state == Running && writing) {
        const QMessageBox::StandardButton answer = dialog_hooks::messageBox(
            this, QMessageBox::Warning, tr("Abort update"),
            tr("The receiver's firmware will be incomplete, and the receiver may not start "
               "until an update runs to its end. Abort the update?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // An update that ended while the question was open has nothing
        // left to abort; closing now would hide how it ended.
        if (answer != QMessageBox::Yes || state != Running)
            return;
    }
    QDialog::reject();
}

void GnssUpdateDialog::showEvent(QShowEvent *event)
{
    // However the lines change, the dialog stays on its screen.
    if (const QScreen *on = screen())
        setMaximumSize(on->availableGeometry().size());
    QDialog::showEvent(event);
    laidOut = true;
    showElided(ui->labelSection, sectionText);
    showElided(ui->labelError, errorText);
}

void GnssUpdateDialog::timerEvent(QTimerEvent *event)
{
    if (redraw.owns(event->timerId())) {
        if (redraw.fired(this))
            showStatusLine();
        return;
    }
    if (!tick.owns(event->timerId()) || !tick.fired(this))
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
    else if (event->type() == QEvent::Resize && watched == ui->labelSection)
        showElided(ui->labelSection, sectionText);
    else if (event->type() == QEvent::Resize && watched == ui->labelError)
        showElided(ui->labelError, errorText);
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
