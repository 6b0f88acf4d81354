#include "NtripView.h"

#include "EndFollower.h"
#include "LinkNotTakingNote.h"
#include "dialog_hooks.h"
#include "gnss_format.h"
#include "ntrip_gga.h"
#include "ntrip_request.h"
#include "ntrip_save_name.h"
#include "pane_room.h"
#include "rtcm3_header.h"
#include "rtcm_pipe_path.h"
#include "stored_keys.h"
#include "ui_NtripView.h"
#include "view_scroll.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString ntripGroup = QStringLiteral("NtripView/");
const char endMarker[] = "ENDSOURCETABLE";

QString ntripKey(const char *name)
{
    return ntripGroup + QLatin1String(name);
}

QString profileKey(int index)
{
    return ntripGroup + QStringLiteral("Profile%1").arg(index);
}

} // namespace

const QString NtripView::PipeName = QStringLiteral("Orbalyx3-RTCM-Provider");

QString NtripView::pipePath(QString *why)
{
    return rtcm_pipe_path(PipeName, why);
}

NtripView::NtripView(QWidget *parent)
    : QWidget(parent), ui(new Ui::NtripView), m_caster(new QTcpSocket),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_steadyBase.start();
    m_steady = [this] { return m_steadyBase.elapsed(); };
    ui->setupUi(this);
    m_content = scroll_view_content(this)->widget();
    setWindowTitle(tr("NTRIP View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/ntrip.png")));
    ui->plainTextEdit->setMaximumBlockCount(LogLines);
    ui->labelDelivery->hide();
    // The note under the log takes some of its height when it comes.
    new EndFollower(ui->plainTextEdit);

    ui->pushButtonProfiles->setMenu(&m_profileMenu);
    connect(&m_profileMenu, &QMenu::aboutToShow, this, &NtripView::onProfileMenuShow);
    connect(&m_profileMenu, &QMenu::triggered, this, &NtripView::onProfileMenuTriggered);

    loadSettings();
    m_timerId = startTimer(TickMs);
    m_logFlushed.start();
    m_logSlice.setSingleShot(true);
    m_logSlice.setInterval(0);
    connect(&m_logSlice, &QTimer::timeout, this, &NtripView::writeLogSlice);

    m_caster->setReadBufferSize(CasterReadBound);
    connect(m_caster.get(), &QTcpSocket::connected, this, &NtripView::onRTCMConnected);
    connect(m_caster.get(), &QTcpSocket::readyRead, this, &NtripView::onRTCMReadyRead);
    connect(m_caster.get(), &QTcpSocket::errorOccurred, this, &NtripView::onCasterError);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &NtripView::connectToRtcmServer);
    m_sourceTableTimer.setSingleShot(true);
    connect(&m_sourceTableTimer, &QTimer::timeout, this, [this] {
        log(QStringLiteral("Source table request timed out: no data for %1 s.")
                .arg(m_sourceTableTimeoutMs / 1000.0));
        endSourceTable(m_sourceTableSocket);
    });

    // Only this user's instances may take the corrections.
    m_provider.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_provider, &QLocalServer::newConnection, this, &NtripView::onProviderNewConnection);
    connect(&m_consumer, &QLocalSocket::connected, this, &NtripView::onConsumerConnected);
    connect(&m_consumer, &QLocalSocket::readyRead, this, &NtripView::onConsumerReadyRead);
    tick();

    ui->lineEditSaveFile->installEventFilter(this);
}

NtripView::~NtripView()
{
    // The socket goes first: nothing it emits while closing may reach a
    // form that is gone.
    m_caster.reset();
    if (QTcpSocket *socket = m_sourceTableSocket) {
        // Its closing must not reach this view's handlers.
        socket->disconnect(this);
        m_sourceTableSocket = nullptr;
        delete socket;
    }
    m_consumer.disconnect(this);
    m_provider.disconnect(this);
    m_consumer.abort();
    closeProvider();
    delete ui;
}

QSize NtripView::sizeHint() const
{
    return m_content ? m_content->sizeHint().expandedTo(m_content->minimumSizeHint())
                     : QWidget::sizeHint();
}

void NtripView::log(const QString &line)
{
    if (m_pendingLog.isEmpty()) {
        ui->plainTextEdit->appendPlainText(line);
        return;
    }
    // Behind the stream's lines still on their way to the pane, and with
    // them, slice by slice.
    pendLog(line, 1);
    if (m_flushLeft == 0)
        m_logFlushed.start();
    m_flushLeft = m_pendingLines;
    if (!m_logSlice.isActive())
        writeLogSlice();
}

void NtripView::flushLog()
{
    m_logFlushed.start();
    if (m_pendingLog.isEmpty() || m_flushLeft > 0)
        return;
    m_flushLeft = m_pendingLines;
    writeLogSlice();
}

void NtripView::writeLogSlice()
{
    if (m_pendingLog.isEmpty())
        return;
    QString text;
    int lines = 0;
    while (!m_pendingLog.isEmpty() && lines < LogSliceLines) {
        QString &first = m_pendingLog.first();
        const int want = LogSliceLines - lines;
        // The entry's lines beyond what this slice takes stay for the next.
        qsizetype cut = -1;
        for (int n = 0; n < want; ++n) {
            cut = first.indexOf(QLatin1Char('\n'), cut + 1);
            if (cut < 0)
                break;
        }
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        if (cut < 0) {
            lines += int(first.count(QLatin1Char('\n'))) + 1;
            text += first;
            m_pendingLog.removeFirst();
        } else {
            lines += want;
            text += QStringView(first).left(cut);
            first.remove(0, cut + 1);
        }
    }
    m_pendingLines -= lines;
    m_flushLeft = m_pendingLog.isEmpty() ? 0 : qMax(0, qMin(m_flushLeft - lines, m_pendingLines));
    // A flood replaces the whole pane in a few slices; the pane's own limit
    // would lay out every line it drops, far beyond the window's 100 ms.
    pane_make_room(ui->plainTextEdit, lines);
    ui->plainTextEdit->appendPlainText(text);
    if (m_flushLeft > 0)
        m_logSlice.start();
}

// --- Source table -----------------------------------------------------------

bool NtripView::requestTargetOk(bool withMount)
{
    const QString host = ui->lineEditServer->text().trimmed();
    if (!host.isEmpty() && ntrip_request_field_ok(host) &&
        (!withMount || ntrip_request_field_ok(mountPoint())))
        return true;
    log(QStringLiteral("Invalid server or mount point."));
    return false;
}

void NtripView::on_pushButtonMountPoint_clicked()
{
    // One request at a time: a caster is not asked again while it answers.
    if (m_sourceTableSocket) {
        log(QStringLiteral("Source table request already running."));
        return;
    }
    if (!requestTargetOk(false))
        return;
    auto *socket = new QTcpSocket;
    m_sourceTableSocket = socket;
    connect(socket, &QTcpSocket::connected, this, &NtripView::onMountPointConnected);
    connect(socket, &QTcpSocket::readyRead, this, &NtripView::onMountPointReadyRead);
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket] { onSourceTableClosed(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket] { onSourceTableError(socket); });
    socket->connectToHost(ui->lineEditServer->text().trimmed(), quint16(ui->spinBoxPort->value()),
                          QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    m_sourceTable.clear();
    m_sourceTableBytes = 0;
    m_sourceTableDecoder.resetState();
    m_sourceTableTimer.start(m_sourceTableTimeoutMs);
}

void NtripView::endSourceTable(QTcpSocket *socket)
{
    m_sourceTableTimer.stop();
    if (!socket)
        return;
    if (socket == m_sourceTableSocket)
        m_sourceTableSocket = nullptr;
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
    else
        socket->abort();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void NtripView::onSourceTableError(QTcpSocket *socket)
{
    // A close by the caster is told when the socket has disconnected, after
    // the last bytes were read.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    log(QStringLiteral("Source table request failed: %1.").arg(socket->errorString()));
    endSourceTable(socket);
}

void NtripView::onSourceTableClosed(QTcpSocket *socket)
{
    if (socket->bytesAvailable() > 0) {
        onMountPointReadyRead();
        if (socket != m_sourceTableSocket)
            return; // the table was complete
    }
    log(QStringLiteral("Source table ended without \"%1\": the mount points stay as they were.")
            .arg(QLatin1String(endMarker)));
    endSourceTable(socket);
}

void NtripView::onMountPointConnected()
{
    QTcpSocket *socket = m_sourceTableSocket;
    if (!socket)
        return;
    // The server field may have changed while connecting.
    if (!requestTargetOk(false)) {
        endSourceTable(socket);
        return;
    }
    const QString host = ui->lineEditServer->text().trimmed();
    const QString request = ntrip_source_table_request(host);
    log(QStringLiteral("Connected To Server: %1:%2").arg(host).arg(ui->spinBoxPort->value()));
    socket->write(request.toLocal8Bit());
    log(QStringLiteral("Req Sourcetable:\"%1\"").arg(request));
    saveCurrentProfile();
}

void NtripView::onMountPointReadyRead()
{
    QTcpSocket *socket = m_sourceTableSocket;
    if (!socket)
        return;
    const QByteArray bytes = socket->readAll();
    m_sourceTableTimer.start(m_sourceTableTimeoutMs);
    if (m_sourceTableBytes + bytes.size() > SourceTableBound) {
        log(QStringLiteral("Source table too long."));
        m_sourceTable.clear();
        m_sourceTableBytes = 0;
        endSourceTable(socket);
        return;
    }
    // The marker may straddle two chunks; what came before was searched.
    const qsizetype from =
        std::max<qsizetype>(0, m_sourceTable.size() - qsizetype(sizeof endMarker));
    m_sourceTableBytes += bytes.size();
    m_sourceTable += m_sourceTableDecoder.decode(bytes);
    if (m_sourceTable.indexOf(QLatin1String(endMarker), from) < 0) {
        log(QStringLiteral("Wait \"%1\"").arg(QLatin1String(endMarker)));
        return;
    }
    endSourceTable(socket);
    // A line of a megabyte would hold the window while the pane lays it out.
    log(ntrip_lines_cut(m_sourceTable, SourceTableLineShown));
    log(QStringLiteral("Disconnected From Server"));
    parseSourceTable(m_sourceTable);
}

void NtripView::parseSourceTable(const QString &table)
{
    ui->comboBoxMountPoints->clear();
    addMountPoints(ntrip_source_table_mounts(table));
}

void NtripView::addMountPoints(const QStringList &mounts)
{
    // A mount point of a megabyte would hold the window each time the list
    // lays out its text: it is shown cut and kept whole beside.
    for (const QString &mount : mounts) {
        if (mount.size() <= SourceTableLineShown)
            ui->comboBoxMountPoints->addItem(mount);
        else
            ui->comboBoxMountPoints->addItem(
                mount.left(SourceTableLineShown) + QStringLiteral("..."), mount);
    }
}

QString NtripView::mountPoint() const
{
    const QVariant whole = ui->comboBoxMountPoints->currentData();
    return whole.isValid() ? whole.toString() : ui->comboBoxMountPoints->currentText();
}

// --- Correction stream --------------------------------------------------------

void NtripView::on_pushButtonGetRTCM_clicked(bool checked)
{
    stopRetrying();
    if (checked) {
        connectToRtcmServer();
        return;
    }
    m_userDisconnect = true;
    if (m_caster->state() == QAbstractSocket::ConnectedState)
        m_caster->disconnectFromHost();
    else
        m_caster->abort();
    log(QStringLiteral("Disconnect from RTCM Server."));
    letStreamGo();
}

void NtripView::connectToRtcmServer()
{
    if (!requestTargetOk(true)) {
        // Asking again would not mend it.
        m_userDisconnect = true;
        stopRetrying();
        return;
    }
    m_reply.reset();
    m_userDisconnect = false;
    m_wasConnected = false;
    log(QStringLiteral("Connecting to RTCM Server."));
    // The button shows unchecked while a connection is still being made; a
    // second press starts over.
    if (m_caster->state() != QAbstractSocket::UnconnectedState)
        m_caster->abort();
    m_caster->connectToHost(ui->lineEditServer->text().trimmed(), quint16(ui->spinBoxPort->value()),
                            QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void NtripView::onRTCMConnected()
{
    m_lastDataMs = m_steady();
    if (!requestTargetOk(true)) {
        m_userDisconnect = true;
        m_caster->disconnectFromHost();
        return;
    }
    const QString mount = mountPoint();
    const QString host = ui->lineEditServer->text().trimmed();
    const QString user = ui->lineEditUser->text().trimmed();
    const QString password = ui->lineEditPassword->text().trimmed();
    m_mockedGgaSent = false;
    m_lastSendMs = 0;
    m_lastSentPos = gnss_latlong{0, 0, 0};
    m_latestGga.clear();
    m_wasConnected = true;
    log(QStringLiteral("Connected To Server: %1:%2").arg(host).arg(ui->spinBoxPort->value()));
    m_caster->write(ntrip_stream_request(mount, host, user, password).toLocal8Bit());
    log(QStringLiteral("Req RTCM:\"%1\"")
            .arg(ntrip_stream_request(mount, host, user, password, true)));
    saveCurrentProfile();
}

void NtripView::onCasterError()
{
    const bool lost = m_wasConnected;
    log(QStringLiteral("%1: %2.").arg(lost ? QStringLiteral("RTCM Server connection lost")
                                           : QStringLiteral("RTCM Server connection failed"),
                                      m_caster->errorString()));
}

void NtripView::scheduleRetry()
{
    m_retryDelayS = m_retryDelayS == 0 ? RetryFirstS : std::min(2 * m_retryDelayS, RetryLastS);
    log(QStringLiteral("Keep Connection: next attempt in %1 s.").arg(m_retryDelayS));
    m_retry.start(m_retryDelayS * m_retrySecondMs);
}

void NtripView::stopRetrying()
{
    m_retry.stop();
    m_retryDelayS = 0;
}

void NtripView::onRTCMReadyRead()
{
    const QByteArray bytes = m_caster->readAll();
    if (!bytes.isEmpty())
        m_lastDataMs = m_steady();
    takeChunk(bytes);
}

void NtripView::takeChunk(const QByteArray &bytes)
{
    const NtripReplyReader::Status before = m_reply.status();
    const QByteArray chunk = m_reply.take(bytes);
    if (m_reply.status() == NtripReplyReader::Refused) {
        if (before != NtripReplyReader::Refused) {
            log(QStringLiteral("Caster refused: %1").arg(m_reply.statusLine()));
            // A refusal is final: Keep Connection must not ask again.
            m_userDisconnect = true;
            stopRetrying();
            m_caster->disconnectFromHost();
        }
        return;
    }
    if (before == NtripReplyReader::Waiting && m_reply.status() == NtripReplyReader::Accepted) {
        log(QStringLiteral("Caster accepted: %1").arg(m_reply.statusLine()));
    }
    if (m_reply.status() != NtripReplyReader::Accepted)
        return;

    // The caster accepted: the first bytes passed on carry the fixed position
    // back when that is the policy.
    if (!m_mockedGgaSent && ui->comboBoxLocationPloy->currentIndex() == 0) {
        const double lat = ui->lineEditMockLat->text().trimmed().toDouble();
        const double lon = ui->lineEditMockLong->text().trimmed().toDouble();
        log(QStringLiteral("Using Mocked GGA."));
        sendGga(QString::fromLatin1(ntrip_mock_gga(lat, lon, m_clock())));
        m_mockedGgaSent = true;
    }
    // The reply's header lines are no correction data.
    if (chunk.isEmpty())
        return;

    // The first data byte after a reconnection: the stream is back.
    if (m_retryDelayS != 0) {
        log(QStringLiteral("Keep Connection: stream resumed."));
        m_retryDelayS = 0;
    }
    QString headers;
    QList<QByteArray> pieces;
    if (const int found = m_reply.scan(chunk, headers, pieces))
        pendLog(headers, found);
    if (m_saveFile.isOpen() && m_saveFile.write(chunk) != chunk.size()) {
        // A full disk or a vanished drive: stop saving at once and say so,
        // rather than pretend to keep the stream.
        log(QStringLiteral("Save data stopped, can not write %1: %2")
                .arg(QDir::toNativeSeparators(m_saveFile.fileName()), m_saveFile.errorString()));
        m_saveFile.close();
        ui->pushButtonAutoSave->setChecked(false);
    }
    if (m_provider.isListening())
        forwardToConsumers(chunk);
    // What a closing stream still brings after the user let it go is not
    // wanted at the receiver.
    if (!m_userDisconnect)
        deliver(pieces);
}

void NtripView::deliver(const QList<QByteArray> &pieces)
{
    // Frames go whole, so another sender's bytes meet them only between
    // two frames.
    if (pieces.isEmpty())
        return;
    bool went = true;
    m_slowDropsNow = 0;
    m_delivering = true;
    for (const QByteArray &piece : pieces)
        went = m_drops.run([&] { Q_EMIT sendMessage(piece); }) && went;
    m_delivering = false;
    // A connection being made, then refused or not reached, is told anew
    // within the spell: its outcome follows what was said while it was tried.
    if (!went)
        m_undeliveredWhy = m_drops.why();
    const QString undelivered = went ? QString() : undeliveredText(m_undeliveredWhy);
    if (m_drops.tell(went) || (!went && undelivered != m_undeliveredTold))
        log(undelivered);
    m_undeliveredTold = undelivered;
    m_portClosed = !went;
    // No link took them: whatever overload there was went with it.
    if (!went)
        endSlowSpell();
    // A steady overload drops now and then, not with every chunk: the spell
    // lasts until the drops have stayed away for a while, and its count
    // grows over all of it.
    if (m_slowDropsNow > 0)
        noteSlowDrops();
    m_quietSinceMs = -1;
    endQuietSpell();
    showDelivery();
}

void NtripView::endQuietSpell()
{
    if (!m_slowTold && m_slowFrames == 0)
        return;
    if (m_slowUnpaced || m_steady() - m_lastSlowDropMs < SlowQuietMs)
        return;
    endSlowSpell();
}

void NtripView::endSlowSpell()
{
    m_slowFrames = 0;
    m_slowTold = false;
    m_slowUnpaced = false;
    m_slowServerHolds = false;
}

void NtripView::onCorrectionDropped(const QByteArray &block)
{
    ++m_slowDropsNow;
    m_slowUnpaced = !m_linkPaced();
    m_slowServerHolds = m_slowServerHolds || (m_slowUnpaced && m_serverHoldsUnread());
    if (block.size() >= 3 && rtcm3_header_at(reinterpret_cast<const uchar *>(block.constData())))
        ++m_slowFrames;
    if (m_delivering || m_laterDropsQueued)
        return;
    m_laterDropsQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_laterDropsQueued = false;
            noteSlowDrops();
            showDelivery();
        },
        Qt::QueuedConnection);
}

void NtripView::noteSlowDrops()
{
    m_lastSlowDropMs = m_steady();
    if (!m_slowTold) {
        m_slowTold = true;
        log(slowText());
    }
}

void NtripView::letStreamGo()
{
    Q_EMIT dropQueuedCorrections();
    m_portClosed = false;
    m_quietSinceMs = -1;
    endSlowSpell();
    showDelivery();
}

void NtripView::showDelivery()
{
    QString state;
    if (m_portClosed)
        state = undeliveredText(m_undeliveredWhy);
    else if (m_quietSinceMs >= 0)
        state = tr("No data from the caster for %1 s: no corrections.")
                    .arg((m_steady() - m_quietSinceMs) / 1000);
    else if (m_slowFrames > 0)
        state = slowText();
    // A closed link says why nothing goes; a full one only that it waits.
    state = LinkNotTakingNote::shown(state, m_linkNotTaking && !m_portClosed);
    if (ui->labelDelivery->text() != state)
        ui->labelDelivery->setText(state);
    ui->labelDelivery->setVisible(!state.isEmpty());
}

// A receiver server's link has no port: what is too slow there may be the
// server or the network to it. The frames not dropped were acknowledged by
// the server, which may hold them unread: said where its window shows it.
QString NtripView::slowText() const
{
    if (m_slowUnpaced && m_slowServerHolds)
        return tr("Link to the receiver server too slow for the corrections: %1 frames dropped "
                  "before the server acknowledged them. The receiver server holds corrections "
                  "it has not read.")
            .arg(m_slowFrames);
    if (m_slowUnpaced)
        return tr("Link to the receiver server too slow for the corrections: %1 frames dropped "
                  "before the server acknowledged them.")
            .arg(m_slowFrames);
    return tr("Port too slow for the corrections: %1 frames dropped.").arg(m_slowFrames);
}

QString NtripView::undeliveredText(LinkDown why)
{
    switch (why) {
    case LinkDown::ServerClosed:
        return tr("Connection to the receiver server closed: corrections not delivered.");
    case LinkDown::ServerLost:
        return tr("Connection to the receiver server lost: corrections not delivered.");
    case LinkDown::ServerRefused:
        return tr("The receiver server refused the connection: corrections not delivered.");
    case LinkDown::ServerNotFound:
        return tr("The receiver server's address was not found: corrections not delivered.");
    case LinkDown::ServerUnreachable:
        return tr("The receiver server could not be reached: corrections not delivered.");
    case LinkDown::ServerConnecting:
        // Neither a port closed nor a server gone: nothing is known of the
        // link until the attempt ends.
        return tr("Connecting to the receiver server: corrections not delivered.");
    case LinkDown::PortClosed:
        break;
    }
    return tr("Port closed: corrections not delivered.");
}

void NtripView::onLinkNotTaking(bool notTaking)
{
    m_linkNotTaking = notTaking;
    showDelivery();
}

void NtripView::onServerAttemptEnded(bool made, LinkDown why)
{
    if (!m_portClosed || m_undeliveredWhy != LinkDown::ServerConnecting)
        return;
    // Made, the next corrections go; failed, they would find no link for
    // that.
    if (made)
        m_portClosed = false;
    else
        m_undeliveredWhy = why;
    showDelivery();
}

void NtripView::onSendDropped(const QByteArray &, LinkDown why)
{
    m_drops.onDropped(why);
}

void NtripView::pendLog(const QString &lines, int count)
{
    m_pendingLog.append(lines);
    m_pendingLines += count;
    // Lines the pane would drop at once need not wait for it.
    while (m_pendingLog.size() > 1) {
        const int oldest = int(m_pendingLog.first().count(QLatin1Char('\n'))) + 1;
        if (m_pendingLines - oldest < LogLines)
            break;
        m_pendingLines -= oldest;
        m_pendingLog.removeFirst();
    }
}

// --- Position upload ------------------------------------------------------------

void NtripView::sendGga(const QString &gga)
{
    if (m_caster->state() != QAbstractSocket::ConnectedState)
        return;
    log(QStringLiteral("Send GGA: %1").arg(gga));
    m_caster->write(gga.toLocal8Bit());
    m_lastSendMs = m_clock();
}

void NtripView::onRecvNmeaMessage(QByteArray sen)
{
    if (m_caster->state() != QAbstractSocket::ConnectedState)
        return;
    if (!sen.startsWith('$') || sen.mid(3, 3) != "GGA")
        return;
    if (ui->comboBoxLocationPloy->currentIndex() == 1) {
        // 70 ms early still counts, so a receiver's 1 s output is not
        // missed by jitter every other second.
        const qint64 elapsed = qAbs(m_clock() - m_lastSendMs + 70) / 1000;
        if (elapsed >= ui->spinBoxInterval->value()) {
            log(QStringLiteral("Location time out."));
            sendGga(QString::fromUtf8(sen));
        }
    }
    m_latestGga = sen;
}

void NtripView::onRecvGnssLatlong(gnss_latlong ll)
{
    if (ui->comboBoxLocationPloy->currentIndex() != 2 ||
        m_caster->state() != QAbstractSocket::ConnectedState)
        return;
    const bool moved =
        ll.valid != 0 && gnss_distance_m(ll.lat, ll.lon, m_lastSentPos.lat, m_lastSentPos.lon) >=
                             ui->spinBoxLocationRange->value();
    if (m_latestGga.isEmpty())
        return;
    if (m_lastSendMs != 0 && !moved)
        return;
    log(QStringLiteral("Location beyond range."));
    sendGga(QString::fromUtf8(m_latestGga));
    m_lastSentPos = ll;
}

// --- RTCM pipe between instances ------------------------------------------------

void NtripView::on_pushButtonProvider_clicked(bool checked)
{
    if (!checked) {
        closeProvider();
        log(QStringLiteral("Shutdown RTCM Provider."));
        return;
    }
    m_consumers.clear();
    log(QStringLiteral("Start RTCM Provider: %1").arg(PipeName));
    if (m_provider.isListening())
        return;
    // A provider of this user's that runs is not pushed aside; the place of
    // one that ended without closing goes, as it would block every later
    // provider there.
    const QString running = pipePath();
    if (!running.isEmpty()) {
        QLocalSocket probe;
        probe.connectToServer(running);
        const bool answered = probe.waitForConnected(1000);
        probe.abort();
        if (answered) {
            log(QStringLiteral("Can not start Provider: %1.")
                    .arg(QStringLiteral("Address in use")));
            return;
        }
        rtcm_pipe_give_up(running);
    }
    QString why;
    const QString path = rtcm_pipe_new_place(PipeName, &why);
    if (path.isEmpty()) {
        log(QStringLiteral("Can not start Provider: %1.").arg(why));
        return;
    }
    if (!m_provider.listen(path)) {
        log(QStringLiteral("Can not start Provider: %1.").arg(m_provider.errorString()));
        rtcm_pipe_give_up(path);
        return;
    }
    // Consumers find it by the note alone where its folder is one of its own.
    if (!rtcm_pipe_note(path, &why)) {
        m_provider.close();
        rtcm_pipe_give_up(path);
        log(QStringLiteral("Can not start Provider: %1.").arg(why));
        return;
    }
    m_providerPath = path;
}

void NtripView::closeProvider()
{
    m_provider.close();
    if (!m_providerPath.isEmpty())
        rtcm_pipe_give_up(m_providerPath);
    m_providerPath.clear();
}

void NtripView::onProviderNewConnection()
{
    auto *server = qobject_cast<QLocalServer *>(sender());
    if (!server || !server->hasPendingConnections())
        return;
    QLocalSocket *socket = server->nextPendingConnection();
    // Gone consumers are not kept until the view ends.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    log(QStringLiteral("A new Consumer connected."));
    m_consumers.append(socket);
}

void NtripView::forwardToConsumers(const QByteArray &chunk)
{
    for (qsizetype i = m_consumers.size() - 1; i >= 0; --i) {
        QLocalSocket *socket = m_consumers.at(i);
        if (!socket || socket->state() != QLocalSocket::ConnectedState) {
            m_consumers.removeAt(i);
            continue;
        }
        // A consumer that stopped reading is let go before what waits for
        // it fills the memory.
        if (socket->bytesToWrite() + chunk.size() > ConsumerBacklogBound) {
            log(QStringLiteral("Consumer dropped: %1 bytes were waiting for it.")
                    .arg(socket->bytesToWrite()));
            m_consumers.removeAt(i);
            socket->abort();
            continue;
        }
        socket->write(chunk);
    }
    pendLog(QStringLiteral("Forwarding RTCM to %1 client(s).").arg(m_consumers.size()), 1);
}

void NtripView::on_pushButtonConsumer_clicked(bool checked)
{
    if (!checked) {
        m_consumer.disconnectFromServer();
        log(QStringLiteral("Disconnect from RTCM Provider."));
        letStreamGo();
        return;
    }
    log(QStringLiteral("Connecting to RTCM Provider."));
    QString why;
    const QString path = pipePath(&why);
    if (path.isEmpty()) {
        // Without a place, no provider of this user's runs.
        if (!why.isEmpty())
            log(QStringLiteral("Can not reach Provider: %1.").arg(why));
        return;
    }
#ifdef Q_OS_UNIX
    // What arrives goes to the receiver: only a provider of this user's may
    // send it.
    const QFileInfo socketFile(path);
    if (socketFile.exists() && socketFile.ownerId() != ::getuid()) {
        log(QStringLiteral("Provider not owned by this user."));
        return;
    }
#endif
    m_consumer.abort();
    m_pipeFrames.reset();
    m_consumer.connectToServer(path, QIODevice::ReadWrite);
}

void NtripView::onConsumerConnected()
{
    log(QStringLiteral("Connected to Provider: %1.").arg(m_consumer.fullServerName()));
}

void NtripView::onConsumerReadyRead()
{
    const QByteArray bytes = m_consumer.readAll();
    log(QStringLiteral("Consumer receive RTCM: %1bytes.").arg(bytes.size()));
    QString unlogged;
    QList<QByteArray> pieces;
    m_pipeFrames.scan(bytes, unlogged, pieces);
    deliver(pieces);
}

void NtripView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_timerId) {
        QWidget::timerEvent(e);
        return;
    }
    if (!m_pendingLog.isEmpty() && m_logFlushed.elapsed() >= LogFlushMs)
        flushLog();
    tick();
}

void NtripView::tick()
{
    // The buttons show what is, so a press whose action failed falls back.
    const bool consumer = m_consumer.state() == QLocalSocket::ConnectedState;
    const bool keep = ui->checkBoxKeepConnection->isChecked();
    if (!keep && m_retryDelayS != 0) {
        stopRetrying();
        log(QStringLiteral("Keep Connection off: no further attempt."));
    }
    // A caster whose source went away, or a link dropped without a word,
    // leaves the connection open and sends nothing: the stream is given up
    // as a closed one would be, and kept up by the same attempts.
    if (m_caster->state() == QAbstractSocket::ConnectedState &&
        m_steady() - m_lastDataMs >= DataTimeoutMs) {
        log(QStringLiteral("No data from the caster for %1 s.").arg(DataTimeoutMs / 1000));
        // The log soon scrolls past it with the attempts that follow.
        if (m_quietSinceMs < 0)
            m_quietSinceMs = m_lastDataMs;
        if (!keep) {
            m_userDisconnect = true;
            log(QStringLiteral("Disconnect from RTCM Server."));
        }
        m_caster->abort();
    }
    // Kept up, the stream is asked for again until the user stops it; the
    // pause grows with every attempt that fails.
    if (keep && !m_userDisconnect && m_caster->state() == QAbstractSocket::UnconnectedState &&
        !m_retry.isActive())
        scheduleRetry();
    m_wasConnected = m_caster->state() == QAbstractSocket::ConnectedState;

    // While the stream is kept the button stays down, so that a press stops
    // the attempts.
    ui->pushButtonGetRTCM->setEnabled(!consumer);
    ui->pushButtonGetRTCM->setChecked(m_wasConnected ||
                                      (keep && !m_userDisconnect && m_retryDelayS != 0));

    const int policy = ui->comboBoxLocationPloy->currentIndex();
    ui->widgetMockLatlong->setVisible(policy == 0);
    ui->spinBoxInterval->setVisible(policy == 1);
    ui->spinBoxLocationRange->setVisible(policy == 2);

    ui->pushButtonConsumer->setEnabled(!m_provider.isListening() &&
                                       m_caster->state() != QAbstractSocket::ConnectedState);
    ui->pushButtonConsumer->setChecked(consumer);
    ui->pushButtonProvider->setEnabled(!consumer);
    ui->pushButtonProvider->setChecked(m_provider.isListening());
    ui->pushButtonAutoSave->setChecked(m_saveFile.isOpen());
    // A stream that stopped still ends its spell.
    endQuietSpell();
    showDelivery();
}

// --- Save file ------------------------------------------------------------------

void NtripView::on_pushButtonAutoSave_clicked(bool checked)
{
    if (m_saveFile.isOpen())
        m_saveFile.close();
    if (!checked)
        return;

    // The last folder used, or the home folder; never the working folder,
    // which is wherever the program happened to start.
    const QString current = m_saveFile.fileName();
    QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString suggested =
        folder + QLatin1Char('/') +
        ntrip_save_name(ui->lineEditServer->text(), mountPoint(), QDateTime::currentDateTime());
    const QString name = dialog_hooks::saveFileName(this, tr("Select RTCM save file."), suggested,
                                                    tr("All files(*.*)"));
    if (name.isEmpty())
        return;
    m_saveFile.setFileName(name);
    ui->lineEditSaveFile->setText(name);
    // Unbuffered: what was received is on disk, whatever happens next.
    if (!m_saveFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        log(QStringLiteral("Can not open save file %1: %2")
                .arg(QDir::toNativeSeparators(name), m_saveFile.errorString()));
    ui->pushButtonAutoSave->setChecked(m_saveFile.isOpen());
}

bool NtripView::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == ui->lineEditSaveFile && e->type() == QEvent::ContextMenu) {
        QMenu *menu = ui->lineEditSaveFile->createStandardContextMenu();
        menu->addSeparator();
        menu->addAction(tr("Open Save Folder"), this, &NtripView::onOpenSaveFolder);
        menu->addAction(tr("Open Save File"), this, &NtripView::onOpenSaveFile);
        menu->exec(static_cast<QContextMenuEvent *>(e)->globalPos());
        delete menu;
        return true;
    }
    return QWidget::eventFilter(obj, e);
}

void NtripView::onOpenSaveFolder()
{
    dialog_hooks::openUrl(
        QUrl::fromLocalFile(QFileInfo(ui->lineEditSaveFile->text()).absolutePath()));
}

void NtripView::onOpenSaveFile()
{
    dialog_hooks::openUrl(QUrl::fromLocalFile(ui->lineEditSaveFile->text()));
}

// --- Profiles -------------------------------------------------------------------

ntrip_profile NtripView::makeProfile() const
{
    return ntrip_profile_make(ui->lineEditServer->text().trimmed(), ui->spinBoxPort->value(),
                              ui->lineEditUser->text().trimmed(),
                              ui->lineEditPassword->text().trimmed());
}

void NtripView::applyProfile(const ntrip_profile &p)
{
    ui->lineEditServer->setText(ntrip_profile_server(p));
    ui->lineEditUser->setText(ntrip_profile_user(p));
    ui->lineEditPassword->setText(ntrip_profile_password(p));
    ui->spinBoxPort->setValue(ntrip_profile_port(p));
}

void NtripView::saveCurrentProfile()
{
    const ntrip_profile p = makeProfile();
    if (p.server[0] == 0)
        return;
    for (ntrip_profile &stored : m_profiles) {
        if (ntrip_profile_same(stored, p)) {
            stored = p;
            return;
        }
    }
    m_profiles.append(p);
}

void NtripView::on_pushButtonSaveProfile_clicked()
{
    saveCurrentProfile();
}

void NtripView::onProfileMenuShow()
{
    m_profileMenu.clear();
    for (const ntrip_profile &p : qAsConst(m_profiles))
        m_profileMenu.addAction(ntrip_profile_menu_text(p))->setData(ntrip_profile_bytes(p));
    m_profileMenu.addSeparator();
    m_profileMenu.addAction(tr("Remove profiles"))->setData(QStringLiteral("Remove"));
}

void NtripView::onProfileMenuTriggered(QAction *action)
{
    const QByteArray data = action->data().toByteArray();
    if (data.isEmpty())
        return;
    if (data == "Remove") {
        m_profiles.clear();
        return;
    }
    ntrip_profile p;
    if (ntrip_profile_from_bytes(data, p))
        applyProfile(p);
}

// --- Settings and closing -----------------------------------------------------------

void NtripView::loadSettings()
{
    // Profile numbers are ints: a stored count past that range counts as its
    // end.
    const qint64 count = std::min<qint64>(m_settings.value(ntripKey("ProfileCount")).toLongLong(),
                                          std::numeric_limits<int>::max());
    const QList<qint64> stored = stored_numbered_keys(m_settings, QStringLiteral("NtripView"),
                                                      QStringLiteral("Profile"), count);
    for (const qint64 i : stored) {
        ntrip_profile p;
        if (ntrip_profile_from_bytes(m_settings.value(profileKey(int(i))).toByteArray(), p))
            m_profiles.append(p);
    }
    ui->lineEditServer->setText(m_settings.value(ntripKey("Server")).toString());
    ui->spinBoxPort->setValue(m_settings.value(ntripKey("Port"), 2101).toInt());
    ui->lineEditUser->setText(m_settings.value(ntripKey("User")).toString());
    ui->lineEditPassword->setText(m_settings.value(ntripKey("Password")).toString());
    ui->comboBoxLocationPloy->setCurrentIndex(
        m_settings.value(ntripKey("LocationPloy"), 0).toInt());
    ui->lineEditMockLat->setText(m_settings.value(ntripKey("MockLat")).toString());
    ui->lineEditMockLong->setText(m_settings.value(ntripKey("MockLong")).toString());
    addMountPoints(m_settings.value(ntripKey("MountPoints")).toStringList());
    ui->comboBoxMountPoints->setCurrentIndex(m_settings.value(ntripKey("MountPointIndex")).toInt());
    m_saveFile.setFileName(m_settings.value(ntripKey("SaveFile")).toString());
}

void NtripView::saveSettings()
{
    m_settings.setValue(ntripKey("ProfileCount"), qint64(m_profiles.size()));
    for (int i = 0; i < m_profiles.size(); ++i)
        m_settings.setValue(profileKey(i), ntrip_profile_bytes(m_profiles.at(i)));
    // Profiles past the count would keep their passwords in the store.
    static const QRegularExpression profileName(QStringLiteral("^Profile(\\d+)$"));
    m_settings.beginGroup(QStringLiteral("NtripView"));
    const QStringList keys = m_settings.childKeys();
    for (const QString &k : keys) {
        const QRegularExpressionMatch m = profileName.match(k);
        if (m.hasMatch() && m.captured(1).toLongLong() >= m_profiles.size())
            m_settings.remove(k);
    }
    m_settings.endGroup();

    m_settings.setValue(ntripKey("Server"), ui->lineEditServer->text().trimmed());
    m_settings.setValue(ntripKey("Port"), ui->spinBoxPort->value());
    m_settings.setValue(ntripKey("User"), ui->lineEditUser->text().trimmed());
    m_settings.setValue(ntripKey("Password"), ui->lineEditPassword->text().trimmed());
    m_settings.setValue(ntripKey("LocationPloy"), ui->comboBoxLocationPloy->currentIndex());
    m_settings.setValue(ntripKey("MockLat"), ui->lineEditMockLat->text().trimmed());
    m_settings.setValue(ntripKey("MockLong"), ui->lineEditMockLong->text().trimmed());
    QStringList mounts;
    for (int i = 0; i < ui->comboBoxMountPoints->count(); ++i) {
        const QVariant whole = ui->comboBoxMountPoints->itemData(i);
        mounts.append(whole.isValid() ? whole.toString() : ui->comboBoxMountPoints->itemText(i));
    }
    m_settings.setValue(ntripKey("MountPoints"), mounts);
    m_settings.setValue(ntripKey("MountPointIndex"), ui->comboBoxMountPoints->currentIndex());
    m_settings.setValue(ntripKey("SaveFile"), m_saveFile.fileName());
}

void NtripView::closeEvent(QCloseEvent *e)
{
    saveSettings();
    if (m_caster->state() == QAbstractSocket::ConnectedState)
        m_caster->disconnectFromHost();
    letStreamGo();
    QWidget::closeEvent(e);
}
