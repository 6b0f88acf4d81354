#include "WNRollOverView.h"

#include "KeobinParser.h"
#include "LinkNotTakingNote.h"
#include "ShellWindow.h"
#include "keobin_reader.h"
#include "ui_WNRollOverView.h"
#include "view_scroll.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QTimerEvent>
#include <QtEndian>
#include <utility>

namespace {

constexpr int tickMs = 30;
constexpr int setupWaitMs = 1000;
constexpr int testTimeoutMs = 2000;

// CFG-NAVX with only the roll-over reference marked valid (mask bit 9).
QByteArray rollOverSetupPayload()
{
    QByteArray payload(44, '\0');
    qToLittleEndian<quint32>(0x200, payload.data());
    qToLittleEndian<quint16>(WNRollOverView::RollOverReference, payload.data() + 14);
    return payload;
}

} // namespace

WNRollOverView::WNRollOverView(QWidget *parent) : QWidget(parent), ui(new Ui::WNRollOverView)
{
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowTitle(tr("WN Roll Over Test View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/wnrollover.png")));
    m_test.init(1000);
    m_tickClock.restart();
    m_timerId = startTimer(tickMs, Qt::CoarseTimer);
    ui->labelNotice->setText(tr("2. Current WNRollOver is %1, need change at %2.")
                                 .arg(RollOverReference)
                                 .arg(QStringLiteral("2021-07-01")));
}

// The outcomes come after the view opened, at the width its empty labels
// gave it: room for the widest of them is kept from the start, in the font
// the application's style gives them, or it would be cut at the view's edge.
bool WNRollOverView::event(QEvent *event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) {
        reserveWidth(ui->labelTestStatus, notSentTexts() + QStringList{tr("Timeout."),
                                                                       tr("WNRollOver=%1")
                                                                           .arg(uint(0xFFFF))});
        reserveWidth(ui->label, notSentTexts());
        for (QLabel *mark : {ui->labelSetup, ui->labelTestResult}) {
            mark->ensurePolished();
            const QPixmap shown = mark->pixmap();
            mark->setPixmap(QPixmap(QStringLiteral(":/gfx/right.png")));
            mark->setMinimumSize(mark->minimumSizeHint());
            mark->setPixmap(shown);
        }
    }
    return QWidget::event(event);
}

void WNRollOverView::reserveWidth(QLabel *label, const QStringList &texts)
{
    label->ensurePolished();
    const QString shown = label->text();
    int width = 0;
    for (const QString &text : texts) {
        label->setText(text);
        width = qMax(width, label->minimumSizeHint().width());
    }
    label->setText(shown);
    label->setMinimumWidth(width);
}

WNRollOverView::~WNRollOverView()
{
    delete ui;
}

QSize WNRollOverView::minimumSizeHint() const
{
    return QSize(0, 0);
}

WNRollOverView *WNRollOverView::openIn(ShellWindow *main, KeobinParser *keobin)
{
    auto *area = qobject_cast<QMdiArea *>(main->centralWidget());
    if (!area)
        area = main->findChild<QMdiArea *>();
    if (!area)
        return nullptr;
    const auto subs = area->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        if (auto *open = qobject_cast<WNRollOverView *>(sub->widget())) {
            area->setActiveSubWindow(sub);
            return open;
        }
    }
    auto *view = new WNRollOverView(nullptr);
    connect(view, &WNRollOverView::sendMessage, main, &ShellWindow::onSendSerialData);
    connect(main, &ShellWindow::broadcastSendDropped, view, &WNRollOverView::onSendDropped);
    connect(main, &ShellWindow::broadcastLinkDown, view, &WNRollOverView::onLinkDown);
    connect(main, &ShellWindow::broadcastLinkNotTaking, view, &WNRollOverView::onLinkNotTaking);
    connect(main, &ShellWindow::broadcastSerialportClosed, view,
            &WNRollOverView::onSerialportClosed);
    connect(main, &ShellWindow::broadcastServerAttemptEnded, view,
            &WNRollOverView::onServerAttemptEnded);
    view->watchRoad([main] { return main->roadBlocksTaken(); },
                    [main] { return main->roadBlocksGone(); },
                    [main] { return main->roadBlocksLeft(); });
    connect(keobin, &KeobinParser::broadcastCfgNavX, view, &WNRollOverView::onCfgNavX);
    QMdiSubWindow *sub = area->addSubWindow(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(view->windowIcon());
    sub->show();
    // A scroll area asks for no more than a few dozen lines of room, less
    // than this view's content: opened so, its outcomes would lie past the
    // edge. It opens whole where the area has the room.
    if (auto *scroll = view->findChild<QScrollArea *>()) {
        view->ensurePolished();
        const QWidget *content = scroll->widget();
        QSize want = content->minimumSizeHint();
        if (content->hasHeightForWidth())
            want.setHeight(qMax(want.height(), content->heightForWidth(want.width())));
        // The title bar and borders, from the hints: neither is laid out
        // while the window is hidden.
        const QSize frame = sub->sizeHint() - view->sizeHint();
        QSize size = sub->size().expandedTo(want + frame);
        if (area->isVisible())
            size = size.boundedTo(area->viewport()->size());
        sub->resize(size);
    }
    return view;
}

void WNRollOverView::onSendDropped(const QByteArray &, LinkDown why)
{
    m_sendWatch.onDropped(why);
}

void WNRollOverView::watchRoad(std::function<quint64()> taken, std::function<quint64()> gone,
                               std::function<quint64()> left)
{
    m_roadTaken = std::move(taken);
    m_roadGone = std::move(gone);
    m_roadLeft = std::move(left);
}

bool WNRollOverView::setupArrived() const
{
    return m_setupNumber == 0 || !m_roadLeft || m_roadLeft() >= m_setupNumber;
}

void WNRollOverView::settleSetup()
{
    if (!m_setupPending || !m_setupWaited || !setupArrived())
        return;
    m_setupPending = false;
    ui->labelSetup->setPixmap(QPixmap(QStringLiteral(":/gfx/right.png")));
}

void WNRollOverView::failSetup(LinkDown why)
{
    m_setupPending = false;
    ui->labelSetup->setPixmap(QPixmap(QStringLiteral(":/gfx/wrong.png")));
    ui->label->setText(notSentText(why));
}

void WNRollOverView::onLinkNotTaking(bool notTaking)
{
    m_linkNotTaking = notTaking;
    ui->label->setText(LinkNotTakingNote::shown(ui->label->text(), notTaking));
}

// A receiver server's end that had not acknowledged the messages when the
// connection ended may never have had them: the mark does not say they
// went.
void WNRollOverView::onLinkDown(LinkDown why)
{
    onLinkNotTaking(false);
    if (why == LinkDown::PortClosed || !m_setupPending)
        return;
    if (setupArrived())
        m_setupNumber = 0;
    else
        failSetup(why);
}

// A port the user closed lets its driver drain what it holds to the
// receiver; a device gone takes what is still on its line along.
void WNRollOverView::onSerialportClosed(bool deviceGone)
{
    if (!m_setupPending)
        return;
    const bool arrived = deviceGone ? setupArrived()
                                    : m_setupNumber == 0 || !m_roadGone ||
                                          m_roadGone() >= m_setupNumber;
    if (arrived)
        m_setupNumber = 0;
    else
        failSetup(LinkDown::PortClosed);
}

// The marks said a command found no link: once the connection is made
// that is no longer so, and the lines clear for the next press; a failed
// attempt says why.
void WNRollOverView::onServerAttemptEnded(bool made, LinkDown why)
{
    if (std::exchange(m_setupAwaitsAttempt, false)) {
        if (made)
            ui->labelSetup->setPixmap(QPixmap());
        ui->label->setText(
            LinkNotTakingNote::shown(made ? QString() : notSentText(why), m_linkNotTaking));
    }
    if (std::exchange(m_testAwaitsAttempt, false)) {
        if (made)
            ui->labelTestResult->setPixmap(QPixmap());
        ui->labelTestStatus->setText(made ? QString() : notSentText(why));
    }
}

QString WNRollOverView::notSentText(LinkDown why)
{
    switch (why) {
    case LinkDown::ServerClosed:
        return tr("Server closed: command not sent.");
    case LinkDown::ServerLost:
        return tr("Server lost: command not sent.");
    case LinkDown::ServerRefused:
        return tr("Server refused: command not sent.");
    case LinkDown::ServerNotFound:
        return tr("Server not found: command not sent.");
    case LinkDown::ServerUnreachable:
        return tr("Server unreachable: command not sent.");
    case LinkDown::ServerConnecting:
        return tr("Connecting to server: command not sent.");
    case LinkDown::PortClosed:
        break;
    }
    return tr("Port closed: command not sent.");
}

QStringList WNRollOverView::notSentTexts()
{
    QStringList texts;
    for (LinkDown why : everyLinkDown)
        texts.append(notSentText(why));
    return texts;
}

void WNRollOverView::setTestResult(bool ok)
{
    ui->labelTestResult->setPixmap(
        QPixmap(ok ? QStringLiteral(":/gfx/right.png") : QStringLiteral(":/gfx/wrong.png")));
}

void WNRollOverView::onCfgNavX(cfg_navx navx)
{
    if (!m_test.running)
        return;
    m_test.rollOver = navx.wnRollOver;
    m_test.answered = true;
}

void WNRollOverView::on_pushButtonSetup_clicked()
{
    ui->labelSetup->setPixmap(QPixmap());
    ui->label->setText(LinkNotTakingNote::shown(QString(), m_linkNotTaking));
    const bool went = m_sendWatch.run([this] {
        Q_EMIT sendMessage(keobin_make_frame(0x06, 0x07, rollOverSetupPayload()));
        Q_EMIT sendMessage(QByteArrayLiteral("$PKEO00*11\r\n"));
    });
    const int press = ++m_setupPress;
    m_setupPending = false;
    m_setupAwaitsAttempt = !went && m_sendWatch.why() == LinkDown::ServerConnecting;
    if (!went) {
        // The mark says both messages went out: they did not.
        ui->labelSetup->setPixmap(QPixmap(QStringLiteral(":/gfx/wrong.png")));
        ui->label->setText(notSentText(m_sendWatch.why()));
        return;
    }
    m_setupPending = true;
    m_setupWaited = false;
    m_setupNumber = m_roadTaken ? m_roadTaken() : 0;
    // The window stays live during the wait; the view may be closed in it.
    // The timer only wakes the wait, the monotonic clock ends it.
    QPointer<WNRollOverView> self(this);
    QEventLoop wait;
    MonotonicTimer since;
    since.restart();
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &wait, [&] {
        const qint64 left = setupWaitMs + 1 - since.elapsed();
        if (left > 0)
            wake.start(int(left));
        else
            wait.quit();
    });
    wake.start(setupWaitMs + 1);
    wait.exec();
    // A later press owns the mark now.
    if (!self || press != m_setupPress)
        return;
    // The mark says both messages went out: once they have, which the
    // ticks watch for where the link is slower than the wait.
    m_setupWaited = true;
    settleSetup();
}

void WNRollOverView::on_pushButtonTest_clicked()
{
    ui->labelTestStatus->setText(QString());
    ui->labelTestResult->setPixmap(QPixmap());
    m_test.init(testTimeoutMs);
    const bool went = m_sendWatch.run(
        [this] { Q_EMIT sendMessage(keobin_make_frame(0x06, 0x07, QByteArray())); });
    m_testAwaitsAttempt = !went && m_sendWatch.why() == LinkDown::ServerConnecting;
    if (!went) {
        // No poll went out: no answer to wait for.
        ui->labelTestStatus->setText(notSentText(m_sendWatch.why()));
        setTestResult(false);
        return;
    }
    // The wait counts from the poll: the time since the last tick came
    // before it and would end the wait up to a tick early.
    m_tickClock.restart();
    m_test.start();
}

void WNRollOverView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    ui->groupBoxTest->setVisible(ui->checkBoxTest->isChecked());
    ui->groupBoxSetup->setVisible(ui->checkBoxSetup->isChecked());
    settleSetup();
    const qint64 sinceTick = m_tickClock.elapsed();
    m_tickClock.restart();
    m_test.addElapsed(int(sinceTick));
    if (!m_test.timedOut())
        return;
    if (m_test.answered) {
        ui->labelTestStatus->setText(tr("WNRollOver=%1").arg(uint(m_test.rollOver)));
        setTestResult(m_test.rollOver == RollOverReference);
        m_test.stop();
    } else {
        ui->labelTestStatus->setText(tr("Timeout."));
        setTestResult(false);
    }
}
