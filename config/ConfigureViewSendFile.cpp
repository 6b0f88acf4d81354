// Page 27: streaming a file to the receiver in packages.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include "LinkNotTakingNote.h"
#include "dialog_hooks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// How long one pass of the event loop may sleep while an Ack-mode wait
// watches its deadline.
constexpr int kAckWaitSliceMs = 100;

// The acknowledgement as the receiver sent it: the first character of its
// field 1, none when it had no field 1.
QString ackSentenceText(char c)
{
    return c ? QStringLiteral("$SNDFILE,%1").arg(QChar::fromLatin1(c)) : QStringLiteral("$SNDFILE");
}

} // namespace

void ConfigureView::sendFile()
{
    if (m_sendFile.isOpen()) {
        // A stop request: the running loop notices the closed handle.
        m_sendFile.close();
        ui->pushButtonSend->setText(tr("Send"));
        return;
    }
    // The button read Stop a moment ago: a click now was aimed at that, and
    // would otherwise send the whole file again.
    if (m_sendFileEnded.isValid() && m_sendFileEnded.elapsed() < kLateStopMs)
        return;

    m_sendFile.setFileName(ui->lineEditSendFile->text());
    const qint64 size = QFileInfo(m_sendFile.fileName()).size();
    const int packageSize = ui->spinBoxPackageSize->value();
    const bool ackMode = ui->comboBoxIntervalType->currentIndex() == 1;
    const int intervalMs = ui->spinBoxInterval->value();
    const bool withXor = ui->checkBoxSendFilePackageChecksum->isChecked();

    // A new attempt, started or not, replaces what the last one left.
    resetSendFileUI();
    m_sendFileTail = false;
    if (size < 1) {
        showSendFileFailure(tr("File size(%1) smaller than 0").arg(size));
        return;
    }
    if (!m_sendFile.open(QIODevice::ReadOnly)) {
        showSendFileFailure(QStringLiteral("Failed to open file."));
        return;
    }

    ui->pushButtonSend->setText(tr("Stop"));
    qint64 sent = 0;
    m_sendFileTotal = (size + packageSize - 1) / packageSize;
    m_sendFileCount.reset();
    m_sendFileCut = SendFileCut::None;
    // The road's number of the last package it took.
    quint64 lastNumber = 0;

    // The event processing below may destroy the view; from then on nothing
    // of it (file, widgets, timers) may be touched.
    const QPointer<ConfigureView> self(this);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    MonotonicTimer clock;

    while (m_sendFile.isOpen() && !m_sendFile.atEnd()) {
        QByteArray package = m_sendFile.read(packageSize);
        if (package.isEmpty()) {
            // The file shrank or cannot be read any more: without this the
            // loop would send empty packages for ever (or, in Ack mode, wait
            // for an answer to nothing).
            failSendFile(QStringLiteral("Failed to read file."));
            return;
        }
        sent += package.size();
        if (withXor) {
            char x = 0;
            for (const char c : std::as_const(package))
                x ^= c;
            package.append(x);
            qDebug() << "Add XOR checksum" << Qt::hex << uint8_t(x) << Qt::dec << package.size();
        }
        const bool went = sendToReceiver(package);
        if (!self)
            return;
        if (went) {
            lastNumber = m_roadTaken ? m_roadTaken() : 0;
            m_sendFileCount.handed(lastNumber);
            settleSendFileCount();
        }
        if (!went && m_sendFileCount.kept() == 0 && m_sendFileCut == SendFileCut::None) {
            // With no link the rest would be dropped as well.
            failSendFile(nothingSentText(m_dropWhy));
            return;
        }
        if (!went || m_sendFileCut != SendFileCut::None) {
            failSendFile(sendFileCutText());
            return;
        }

        // 100 % only once "Send finished." can be said.
        const int progress = std::min(int(sent * 100.0 / size), 99);
        if (progress != ui->progressBarSendFile->value())
            ui->progressBarSendFile->setValue(progress);

        clock.restart();
        m_sendFileAck = false;
        m_sendFileWrongAck = false;
        // Over a receiver server the receiver can answer only once the
        // package is there: its answer is waited for from when the server's
        // end acknowledged it, so what the link held ahead of it and its
        // way there never count against the receiver.
        const bool toServer = ackMode && m_roadToServer();
        bool answerDueFromNow = !toServer;
        // Since the answer was due, on the clock the system counts the
        // server's silence on.
        QElapsedTimer sinceDue;
        for (;;) {
            if (ackMode) {
                if (m_sendFileAck)
                    break;
                if (m_sendFileWrongAck) {
                    // Another answer came: the right one may still follow
                    // it, but the receiver has spoken, and without it the
                    // sending would wait for good.
                    const qint64 left = kWrongAckWaitMs - m_sendFileWrongAckClock.elapsed();
                    if (left <= 0) {
                        failSendFile(tr("Stopped: the receiver answered \"%1\" in place of \"%2\".")
                                         .arg(ackSentenceText(m_sendFileWrongAckChar),
                                              ackSentenceText('A')));
                        return;
                    }
                    wake.start(int(qMin<qint64>(left, kAckWaitSliceMs)));
                } else {
                    if (!answerDueFromNow && (!m_roadLeft || m_roadLeft() >= lastNumber)) {
                        answerDueFromNow = true;
                        clock.restart();
                    }
                    // A receiver that takes no file, or is gone, never
                    // answers: as long as for a wrong answer, and the
                    // answer's way back, then say so. A receiver server
                    // gone quiet meanwhile may have taken the answer with
                    // it: the wait goes on until the link is judged, lost
                    // (said in the link's words, with the count its server
                    // acknowledged) or heard from again (its system probes
                    // a quiet connection).
                    const qint64 left = answerDueFromNow
                                            ? kWrongAckWaitMs + m_linkRoundTripMs() - clock.elapsed()
                                            : qint64(kAckWaitSliceMs);
                    if (left <= 0 && !sinceDue.isValid())
                        sinceDue.start();
                    if (left <= 0 && !m_linkVerdictPending() &&
                        m_linkQuietMs() <= sinceDue.elapsed()) {
                        failSendFile(tr("No acknowledgement from the receiver."));
                        return;
                    }
                    wake.start(
                        int(left > 0 ? qMin<qint64>(left, kAckWaitSliceMs) : kAckWaitSliceMs));
                }
            } else {
                // The interval is the least between packages: a line slower
                // than the file's pace sets its own, so the file does not
                // pile up in the program, where a stop could no longer call
                // it back nor "Send finished." mean that it went.
                const qint64 left = intervalMs - clock.elapsed();
                const bool roadTookIt = !m_roadGone || m_roadGone() >= lastNumber;
                if (left <= 0 && roadTookIt)
                    break;
                // Sleeps in the event loop instead of spinning: the timer
                // wakes it when the interval is up, any other event sooner;
                // the road's progress comes with the port's events.
                wake.start(int(left > 0 ? left : kAckWaitSliceMs));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (!self)
                return;
            if (ackMode && m_sendFileAck)
                m_sendFileCount.acknowledged();
            if (sendFileEndedInWait(lastNumber))
                return;
        }
    }

    // Timer mode: the last package is at the receiver only once the line
    // can have carried it at its rate and its driver holds none of it, or
    // the server's end has acknowledged it. (In Ack mode the receiver has
    // said so.)
    while (!ackMode && m_roadLeft && m_roadLeft() < lastNumber) {
        wake.start(kAckWaitSliceMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!self || sendFileEndedInWait(lastNumber))
            return;
    }
    ui->progressBarSendFile->setValue(100);
    // Over a receiver server, arrived is what its end acknowledged: it may
    // hold some of it unread for a while yet.
    finishSendFile(m_roadToServer()
                       ? tr("Send finished: every package acknowledged by the receiver server.")
                       : QStringLiteral("Send finished."));
}

bool ConfigureView::sendFileEndedInWait(quint64 lastNumber)
{
    if (!m_sendFile.isOpen()) {
        // Stopped, or the view closed: what of the file still waits in the
        // road is called back (the waits let no more than the last package
        // wait there), the rest goes on.
        if (m_dropRoadBlock && lastNumber > 0 && m_dropRoadBlock(lastNumber))
            m_sendFileCount.dropped(lastNumber);
        if (m_roadToServer()) {
            // What the server's end acknowledged so far; the rest of what
            // went is watched until the link ends.
            settleSendFileCount();
            finishSendFile(tr("Send stopped: %1 of %2 packages sent, %3 acknowledged by the "
                              "receiver server so far.")
                               .arg(m_sendFileCount.kept())
                               .arg(m_sendFileTotal)
                               .arg(m_sendFileCount.count(true).packages));
        } else {
            finishSendFile(tr("Send stopped: %1 of %2 packages sent.")
                               .arg(m_sendFileCount.kept())
                               .arg(m_sendFileTotal));
        }
        return true;
    }
    if (m_sendFileCut != SendFileCut::None) {
        // No answer can come any more, nor would the rest go.
        failSendFile(sendFileCutText());
        return true;
    }
    return false;
}

void ConfigureView::settleSendFileCount()
{
    const quint64 gone = m_roadGone ? m_roadGone() : ~quint64(0);
    m_sendFileCount.settle(gone, m_roadLeft ? m_roadLeft() : gone);
}

void ConfigureView::finishSendFile(const QString &outcome)
{
    m_sendFile.close();
    m_sendFileEnded.restart();
    ui->labelSendFileLog->setText(LinkNotTakingNote::shown(outcome, m_linkNotTaking));
    startSendFileReset();
    ui->pushButtonSend->setText(tr("Send"));
    // What of the file is still on its way is watched until the link is
    // cut, which then says how much of it came.
    settleSendFileCount();
    m_sendFileTail = !m_sendFileCount.allLeft();
}

void ConfigureView::failSendFile(const QString &reason)
{
    m_sendFile.close();
    m_sendFileEnded.restart();
    m_sendFileTail = false;
    showSendFileFailure(reason);
    ui->pushButtonSend->setText(tr("Send"));
}

QString ConfigureView::sendFileCutText()
{
    settleSendFileCount();
    // The receiver server's connection ended, or a package found no link
    // with no port closed meanwhile.
    const bool server = m_sendFileCut == SendFileCut::ServerEnded ||
                        (m_sendFileCut == SendFileCut::None && m_dropWhy != LinkDown::PortClosed);
    // A device gone takes what is still on its line along, as does a
    // connection that ended what its server's end had not acknowledged.
    return sendFileCutText(
        m_sendFileCount.count(server || m_sendFileCut == SendFileCut::PortGone), server);
}

QString ConfigureView::sendFileCutText(const FileSendCount::Count &count, bool server) const
{
    // Each a whole sentence, so that it translates as one. Over a network
    // link only what the server's end acknowledged counts: it may not have
    // read it.
    struct CutText
    {
        SendFileCut cut;
        LinkDown why; // for a receiver server's end
        bool atLeast;
        const char *text;
    };
    static const CutText texts[] = {
        {SendFileCut::PortGone, LinkDown::PortClosed, true,
         QT_TR_NOOP("The port went away: at least %1 of %2 packages sent.")},
        {SendFileCut::PortGone, LinkDown::PortClosed, false,
         QT_TR_NOOP("The port went away: %1 of %2 packages sent.")},
        {SendFileCut::ServerEnded, LinkDown::ServerClosed, false,
         QT_TR_NOOP("Connection to the receiver server closed: %1 of %2 packages acknowledged "
                    "by the server.")},
        {SendFileCut::ServerEnded, LinkDown::ServerLost, false,
         QT_TR_NOOP("Connection to the receiver server lost: %1 of %2 packages acknowledged by "
                    "the server.")},
        {SendFileCut::ServerEnded, LinkDown::ServerRefused, false,
         QT_TR_NOOP("The receiver server refused the connection: %1 of %2 packages acknowledged "
                    "by the server.")},
        {SendFileCut::ServerEnded, LinkDown::ServerNotFound, false,
         QT_TR_NOOP("The receiver server's address was not found: %1 of %2 packages "
                    "acknowledged by the server.")},
        {SendFileCut::ServerEnded, LinkDown::ServerUnreachable, false,
         QT_TR_NOOP("The receiver server could not be reached: %1 of %2 packages acknowledged "
                    "by the server.")},
    };
    // A port closed lets its driver drain what it holds to the receiver:
    // what had reached the driver is there, never merely "at least".
    const char *said = QT_TR_NOOP("The port is closed: %1 of %2 packages sent.");
    for (const CutText &text : texts) {
        const bool match = server ? text.cut == SendFileCut::ServerEnded && text.why == m_dropWhy
                                  : text.cut == m_sendFileCut && text.atLeast == count.atLeast;
        if (match) {
            said = text.text;
            break;
        }
    }
    return tr(said).arg(count.packages).arg(m_sendFileTotal);
}

void ConfigureView::watchRoad(std::function<quint64()> taken, std::function<quint64()> gone,
                              std::function<quint64()> left, std::function<bool(quint64)> drop)
{
    m_roadTaken = std::move(taken);
    m_roadGone = std::move(gone);
    m_roadLeft = std::move(left);
    m_dropRoadBlock = std::move(drop);
}

void ConfigureView::onSerialportClosed(bool deviceGone)
{
    if (m_sendFile.isOpen())
        m_sendFileCut = deviceGone ? SendFileCut::PortGone : SendFileCut::PortClosed;
    else if (m_sendFileTail)
        cutSendFileTail(deviceGone ? SendFileCut::PortGone : SendFileCut::PortClosed);
}

void ConfigureView::onLinkNotTaking(bool notTaking)
{
    m_linkNotTaking = notTaking;
    ui->labelSendFileLog->setText(
        LinkNotTakingNote::shown(ui->labelSendFileLog->text(), notTaking));
}

void ConfigureView::onLinkDown(LinkDown why)
{
    onLinkNotTaking(false);
    if (why == LinkDown::PortClosed)
        return;
    // The send line shows a command as sent: the server's end never
    // acknowledged it, so it may never have come.
    if (m_shownNumber != 0 && m_roadLeft && m_roadLeft() < m_shownNumber) {
        ui->lineEditSend->clear();
        ui->lineEditSend->setPlaceholderText(notAcknowledgedText(why));
    }
    m_shownNumber = 0;
    if (m_sendFile.isOpen()) {
        m_dropWhy = why;
        m_sendFileCut = SendFileCut::ServerEnded;
    } else if (m_sendFileTail) {
        m_dropWhy = why;
        cutSendFileTail(SendFileCut::ServerEnded);
    }
}

// The link went down after the sending had ended, with some of the file
// still on its way: said only where the receiver may have less than the
// outcome shown.
//
// What was said is not taken back on a guess: after a port's end what had
// reached its driver counts (the window's own buffers went with the port),
// as the line's pace is no measure of a port that takes bytes faster; after
// a connection's end what its server's end acknowledged.
void ConfigureView::cutSendFileTail(SendFileCut cut)
{
    m_sendFileTail = false;
    m_sendFileCut = cut;
    settleSendFileCount();
    const bool server = cut == SendFileCut::ServerEnded;
    const FileSendCount::Count count = m_sendFileCount.count(server);
    if (count.packages < m_sendFileCount.kept())
        showSendFileFailure(sendFileCutText({count.packages, false}, server));
}

// A failure stays, with the progress it got to, until the next sending: a
// user who looked away would otherwise find the page as if nothing had
// been tried. A reset an earlier outcome left pending would wipe it too.
void ConfigureView::showSendFileFailure(const QString &reason)
{
    ui->labelSendFileLog->setText(LinkNotTakingNote::shown(reason, m_linkNotTaking));
    m_sendFileReset.stop(this);
}

// A finished or stopped sending clears itself after a while; a later
// outcome restarts the wait.
void ConfigureView::startSendFileReset()
{
    m_sendFileReset.start(this);
}

void ConfigureView::onSendFileAck(char p)
{
    if (p == 'A') {
        m_sendFileAck = true;
    } else if (!m_sendFileWrongAck) {
        // The first wrong answer to a package is the one the user is told.
        m_sendFileWrongAck = true;
        m_sendFileWrongAckChar = p;
        m_sendFileWrongAckClock.restart();
    }
}

void ConfigureView::resetSendFileUI()
{
    ui->labelSendFileLog->setText(LinkNotTakingNote::shown(QString(), m_linkNotTaking));
    ui->progressBarSendFile->setValue(0);
    m_sendFileReset.stop(this);
}

void ConfigureView::on_pushButtonBrowseSendFile_clicked()
{
    const QString name =
        dialog_hooks::openFileName(this, tr("Choose a file to send"), ui->lineEditSendFile->text(),
                                   QStringLiteral("All Files(*.*)"));
    if (!name.isEmpty())
        ui->lineEditSendFile->setText(name);
}

void ConfigureView::on_comboBoxIntervalType_currentIndexChanged(int index)
{
    ui->spinBoxInterval->setVisible(index == 0);
    ui->labelAckCmdText->setVisible(index != 0);
}

bool ConfigureView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->pageSendFile) {
        if (event->type() == QEvent::DragEnter) {
            qDebug() << "Drag enter on pageSendFile";
            auto *drag = static_cast<QDragEnterEvent *>(event);
            if (drag->mimeData()->hasUrls() || drag->mimeData()->hasText())
                drag->acceptProposedAction();
        } else if (event->type() == QEvent::Drop) {
            qDebug() << "Drop on pageSendFile";
            const QMimeData *data = static_cast<QDropEvent *>(event)->mimeData();
            if (data->hasUrls()) {
                const QList<QUrl> urls = data->urls();
                if (!urls.isEmpty())
                    ui->lineEditSendFile->setText(urls.first().toLocalFile());
            } else if (data->hasText()) {
                ui->lineEditSendFile->setText(data->text());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
