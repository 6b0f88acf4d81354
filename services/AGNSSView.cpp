#include "AGNSSView.h"

#include "EndFollower.h"
#include "LinkNotTakingNote.h"
#include "agnss_lines.h"
#include "agnss_request.h"
#include "aid_slices.h"
#include "app_files.h"
#include "dialog_hooks.h"
#include "regular_file.h"
#include "ui_AGNSSView.h"
#include "view_scroll.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <limits>

const QString AGNSSView::defaultServer = QStringLiteral("127.0.0.1");

namespace {

const QString agnssGroup = QStringLiteral("AGnss/");

QString agnssKey(const char *name)
{
    return agnssGroup + QLatin1String(name);
}

void selectText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(std::max(0, combo->findText(text)));
}

// The receiver takes long-term data between these two empty AID frames.
QByteArray openingFrame()
{
    return keobin_make_frame(0x0B, 0x06, QByteArray());
}

QByteArray closingFrame()
{
    return keobin_make_frame(0x0B, 0x09, QByteArray());
}

} // namespace

AGNSSView::AGNSSView(QWidget *parent) : QWidget(parent), ui(new Ui::AGNSSView)
{
    ui->setupUi(this);
    scroll_view_content(this);
    keobin_reader_clear(m_reader);
    setWindowTitle(tr("AGNSS View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/clouddownload.png")));
    ui->plainTextEdit->setMaximumBlockCount(LogLines);
    // The listing's long lines bring a horizontal scroll bar that takes a
    // few of the pane's rows.
    new EndFollower(ui->plainTextEdit);

    m_socket = std::make_unique<QTcpSocket>();
    m_socket->setReadBufferSize(ReadBound);
    connect(m_socket.get(), &QTcpSocket::connected, this, &AGNSSView::onClientConnected);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &AGNSSView::onClientReadyRead);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &AGNSSView::onClientError);

    connect(ui->lineEditUsername, &QLineEdit::textChanged, this,
            &AGNSSView::onAgnssSettingsChanged);
    connect(ui->lineEditPassword, &QLineEdit::textChanged, this,
            &AGNSSView::onAgnssSettingsChanged);
    connect(ui->doubleSpinBoxLat, &QDoubleSpinBox::textChanged, this,
            &AGNSSView::onAgnssSettingsChanged);
    connect(ui->doubleSpinBoxLon, &QDoubleSpinBox::textChanged, this,
            &AGNSSView::onAgnssSettingsChanged);
    connect(ui->comboBoxDatatype, &QComboBox::currentTextChanged, this,
            &AGNSSView::onAgnssSettingsChanged);
    connect(ui->comboBoxConstell, &QComboBox::currentTextChanged, this,
            &AGNSSView::onAgnssSettingsChanged);
    connect(ui->comboBoxDays, &QComboBox::currentTextChanged, this,
            &AGNSSView::onAgnssSettingsChanged);

    m_listTimer.setSingleShot(true);
    connect(&m_listTimer, &QTimer::timeout, this, &AGNSSView::listStep);
    connect(&m_save, &BackgroundFileWrite::finished, this, &AGNSSView::endSaving);
    m_sendTimer.setSingleShot(true);
    connect(&m_sendTimer, &QTimer::timeout, this, [this] {
        if (m_draining)
            checkDrained();
        else
            sendStep();
    });

    // A frame that found no link leaves the stepping nothing to wait for:
    // the frames after it would be dropped alike.
    connect(&m_sender, &KeobinSender::sendMessage, this, [this](const QByteArray &frame) {
        if (!toReceiver(frame))
            m_sender.stop();
    });
    connect(&m_sender, &KeobinSender::reportProgress, this, &AGNSSView::onAGNSSSendProgress);
    connect(this, &AGNSSView::onKeobinAckAck, &m_sender, &KeobinSender::onRecvAckAck);
    connect(this, &AGNSSView::onKeobinAckNAck, &m_sender, &KeobinSender::onRecvAckNAck);

    connect(&m_parser, &KeobinParser::broadcastAidLtoData, this, &AGNSSView::onAidLtoData);
    connect(&m_parser, &KeobinParser::broadcastMsgGpsUtc, this, &AGNSSView::onMsgGpsUtc);
    connect(&m_parser, &KeobinParser::broadcastMsgBdsUtc, this, &AGNSSView::onMsgBdsUtc);
    connect(&m_parser, &KeobinParser::broadcastMsgGpsIon, this, &AGNSSView::onMsgGpsIon);
    connect(&m_parser, &KeobinParser::broadcastMsgBdsIon, this, &AGNSSView::onMsgBdsIon);
    connect(&m_parser, &KeobinParser::broadcastMsgGpsEph, this, &AGNSSView::onMsgGpsEph);
    connect(&m_parser, &KeobinParser::broadcastMsgBdsEph, this, &AGNSSView::onMsgBdsEph);
    connect(&m_parser, &KeobinParser::broadcastAidIni, this, &AGNSSView::onAidIni);

    loadAgnssSettings();
    // Filled by the field signals above, unless every field already held
    // its stored value.
    onAgnssSettingsChanged(QString());

    ui->pushButtonClear->setStatusTip(tr("Clear textbox's contains"));
    ui->pushButtonRestoreToDefault->setStatusTip(tr("Restore default AGNSS settings"));
    ui->pushButtonAGNSS->setStatusTip(tr("Download AGNSS data and send to receiver"));
    ui->lineEditSaveName->setToolTip(tr("Aid files named without a folder are kept in %1")
                                         .arg(QDir::toNativeSeparators(app_data_place(QString()))));
}

AGNSSView::~AGNSSView()
{
    // The socket goes first: nothing it emits while closing may reach a
    // form that is gone.
    m_socket.reset();
    delete ui;
}

bool AGNSSView::takesLine()
{
    if (m_listed >= ListedFrames) {
        ++m_unlisted;
        return false;
    }
    ++m_listed;
    return true;
}

void AGNSSView::log(const QString &line)
{
    if (m_batch)
        m_batch->append(line);
    else
        ui->plainTextEdit->appendPlainText(line);
}

// --- Settings -------------------------------------------------------------------

void AGNSSView::loadAgnssSettings()
{
    ui->lineEditServer->setText(m_settings.value(agnssKey("Server"), defaultServer).toString());
    ui->spinBoxPort->setValue(m_settings.value(agnssKey("Port"), 2621).toInt());
    ui->lineEditUsername->setText(
        m_settings.value(agnssKey("Username"), QStringLiteral("freetrial")).toString());
    ui->lineEditPassword->setText(
        m_settings.value(agnssKey("Password"), QStringLiteral("908172")).toString());
    selectText(ui->comboBoxDatatype,
               m_settings.value(agnssKey("Datatype"), QStringLiteral("full")).toString());
    selectText(ui->comboBoxConstell,
               m_settings.value(agnssKey("Constell"), QStringLiteral("gps+bd")).toString());
    ui->doubleSpinBoxLat->setValue(m_settings.value(agnssKey("Lat"), 30.5).toDouble());
    ui->doubleSpinBoxLon->setValue(m_settings.value(agnssKey("Lon"), 120.5).toDouble());
    selectText(ui->comboBoxDays,
               m_settings.value(agnssKey("Days"), QStringLiteral("3")).toString());
    ui->lineEditSaveName->setText(m_settings.value(agnssKey("SavedName")).toString());
}

void AGNSSView::saveAgnssSettings()
{
    m_settings.setValue(agnssKey("Server"), ui->lineEditServer->text());
    m_settings.setValue(agnssKey("Port"), ui->spinBoxPort->value());
    m_settings.setValue(agnssKey("Username"), ui->lineEditUsername->text());
    m_settings.setValue(agnssKey("Password"), ui->lineEditPassword->text());
    m_settings.setValue(agnssKey("Datatype"), ui->comboBoxDatatype->currentText());
    m_settings.setValue(agnssKey("Constell"), ui->comboBoxConstell->currentText());
    m_settings.setValue(agnssKey("Lat"), ui->doubleSpinBoxLat->value());
    m_settings.setValue(agnssKey("Lon"), ui->doubleSpinBoxLon->value());
    m_settings.setValue(agnssKey("Days"), ui->comboBoxDays->currentText());
    m_settings.setValue(agnssKey("SavedName"), ui->lineEditSaveName->text());
}

void AGNSSView::closeEvent(QCloseEvent *e)
{
    saveAgnssSettings();
    QWidget::closeEvent(e);
}

void AGNSSView::onAgnssSettingsChanged(const QString &)
{
    agnss_request_fields f;
    f.user = ui->lineEditUsername->text();
    // The field shows the request with the password masked; it goes back in
    // only when the request is written to the service.
    f.password = agnss_password_mask;
    f.datatype = ui->comboBoxDatatype->currentText();
    f.constell = ui->comboBoxConstell->currentText();
    f.lat = ui->doubleSpinBoxLat->value();
    f.lon = ui->doubleSpinBoxLon->value();
    f.days = ui->comboBoxDays->currentText();
    ui->lineEditMessage->setText(agnss_request_text(f));
}

// --- Controls -------------------------------------------------------------------

void AGNSSView::on_pushButtonRestoreToDefault_clicked()
{
    ui->lineEditServer->setText(defaultServer);
    ui->spinBoxPort->setValue(2621);
    ui->lineEditUsername->setText(QStringLiteral("freetrial"));
    ui->lineEditPassword->setText(QStringLiteral("908172"));
    selectText(ui->comboBoxDatatype, QStringLiteral("full"));
    selectText(ui->comboBoxConstell, QStringLiteral("gps+bd"));
    ui->doubleSpinBoxLat->setValue(30.5);
    ui->doubleSpinBoxLon->setValue(120.5);
    selectText(ui->comboBoxDays, QStringLiteral("3"));
}

void AGNSSView::on_pushButtonClear_clicked()
{
    ui->plainTextEdit->clear();
}

void AGNSSView::on_pushButtonOpenSavedFolder_clicked()
{
    app_data_folder(); // the folder of names without one, made on first use
    dialog_hooks::openUrl(QUrl::fromLocalFile(QFileInfo(savedFileName()).absolutePath()));
}

QString AGNSSView::savedFileName() const
{
    // A name without a folder (the default "aid_data" among them) is kept in
    // the program's data folder, not in whatever folder it was started from.
    const QString name =
        agnss_saved_file_name(ui->lineEditSaveName->text(), ui->comboBoxDatatype->currentText());
    return QDir::cleanPath(QDir(app_data_place(QString())).absoluteFilePath(name));
}

// --- Download ---------------------------------------------------------------------

void AGNSSView::on_pushButtonAGNSS_clicked()
{
    m_reply.clear();
    m_assembly.reset();
    m_requested = false;
    // A save or listing still running belongs to the download before; its
    // file is dropped unfinished, so the earlier aid file stays.
    m_save.cancel();
    m_listTimer.stop();
    m_listData.clear();
    m_listPos = 0;
    stopSending();
    ui->plainTextEdit->clear();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->disconnectFromHost();
    // A ";" or "=" in the account would add or change request fields.
    if (!agnss_account_ok(ui->lineEditUsername->text()) ||
        !agnss_account_ok(ui->lineEditPassword->text())) {
        log(QStringLiteral("Invalid user name or password."));
        return;
    }
    // A connection still closing gracefully is given up for the new one.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_socket->connectToHost(ui->lineEditServer->text(), quint16(ui->spinBoxPort->value()),
                            QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    log(QStringLiteral("Try to connect server: %1:%2.")
            .arg(ui->lineEditServer->text())
            .arg(ui->spinBoxPort->value()));
}

void AGNSSView::onClientConnected()
{
    // The account may have changed while the connection was being made.
    const QString password = ui->lineEditPassword->text();
    if (!agnss_account_ok(ui->lineEditUsername->text()) || !agnss_account_ok(password)) {
        log(QStringLiteral("Invalid user name or password."));
        m_socket->abort();
        return;
    }
    m_socket->write(agnss_request_unmasked(ui->lineEditMessage->text(), password).toLocal8Bit());
    m_requested = true;
    log(QStringLiteral("Server connected."));
}

void AGNSSView::onClientReadyRead()
{
    const QByteArray chunk = m_socket->readAll();
    // Whatever comes after the reply was complete or rejected is not read.
    if (m_assembly.state() != AgnssReply::Waiting)
        return;
    log(agnss_chunk_line(chunk));
    qDebug() << "Received" << chunk.size() << "bytes";

    const AgnssReply::State state = m_assembly.take(chunk);
    if (state == AgnssReply::Rejected) {
        log(QStringLiteral("Reply rejected: %1").arg(m_assembly.rejection()));
        m_socket->abort();
        return;
    }
    if (m_assembly.announced() < 0)
        return;
    qDebug() << "Total Size=" << m_assembly.announced() << "Current Size"
             << m_assembly.buffer().size() << "Extra Size" << m_assembly.headerEnd();
    if (state != AgnssReply::Complete)
        return;

    log(QStringLiteral("All data(%1 bytes) received.").arg(m_assembly.buffer().size()));
    log(QStringLiteral("AGnss message header:"));
    log(QStringLiteral("{"));
    log(QString::fromUtf8(m_assembly.header()));
    log(QStringLiteral("}"));
    m_socket->disconnectFromHost();
    m_reply = m_assembly.takeDataPart();
    if (m_reply.isEmpty())
        return;
    takeDataPart();
}

void AGNSSView::onClientError(QAbstractSocket::SocketError)
{
    log(QStringLiteral("Socket error: ") + m_socket->errorString());
    // Bytes still unread belong to the reply, then the close ends it.
    if (m_socket->bytesAvailable() > 0)
        onClientReadyRead();
    if (!m_requested || m_assembly.state() != AgnssReply::Waiting)
        return;
    m_requested = false;
    m_assembly.finish();
    log(QStringLiteral("Reply rejected: %1").arg(m_assembly.rejection()));
}

// --- Aid data ---------------------------------------------------------------------

void AGNSSView::takeDataPart()
{
    // Whole or not at all, and said only once it is so: a full disk leaves
    // an earlier aid file as it was. A reply of many megabytes can take the
    // disk longer than the window may stand still (under pressure from other
    // writers a single write blocks for a good part of a second), so it is
    // written off the window's thread; the listing follows once it is done.
    app_data_folder();
    m_save.start(savedFileName(), m_reply);
}

void AGNSSView::endSaving(const QString &name, const QString &error)
{
    if (!error.isEmpty()) {
        log(QStringLiteral("Can not save aid data to file: \"%1\": %2").arg(name, error));
    } else {
        keep_app_data_file_private(name);
        log(QStringLiteral("Save aid data to file: \"%1\"").arg(name));
    }

    // The data goes to the receiver after the listing, which starts on a
    // turn of its own: this one may already hold a slice of other work.
    beginListing(m_reply);
    m_listTimer.start(0);
}

void AGNSSView::listStep()
{
    if (!listSlice(ListSliceMs)) {
        m_listTimer.start(0);
        return;
    }
    endListing();
    sendDataPart();
}

void AGNSSView::sendDataPart()
{
    if (!ui->checkBoxAutoSend->isChecked())
        return;
    log(QStringLiteral("Send aid data to receiver."));
    m_drops.rearm();
    m_sendLost = false;
    if (ui->comboBoxDatatype->currentText() == QLatin1String("lte")) {
        sendWrapped(m_reply);
        return;
    }
    // Megabytes handed to the port at once would hold the window while it
    // takes them in: they go a slice at a time as the port drains.
    m_sendData = m_reply;
    m_sendPos = 0;
    m_sendTotal = m_sendData.size();
    m_sliceEnds.clear();
    sendStep();
}

void AGNSSView::watchLink(QIODevice *link, std::function<qint64()> backlog,
                          std::function<qint64()> rate)
{
    m_link = link;
    m_backlog = std::move(backlog);
    m_rate = std::move(rate);
    if (link)
        connect(link, &QIODevice::bytesWritten, this, [this] {
            if (m_draining)
                checkDrained();
            else if (!m_sendData.isEmpty() && linkBacklog() < backlogBound())
                sendStep();
        });
}

qint64 AGNSSView::linkBacklog() const
{
    if (m_backlog)
        return m_backlog();
    return m_link && m_link->isOpen() ? m_link->bytesToWrite() : 0;
}

qint64 AGNSSView::linkRate() const
{
    return m_rate ? m_rate() : 0;
}

qint64 AGNSSView::backlogBound() const
{
    const qint64 rate = linkRate();
    return rate > 0 ? std::min(LinkBacklogBound, std::max<qint64>(1, rate * AidAheadMs / 1000))
                    : LinkBacklogBound;
}

void AGNSSView::sendStep()
{
    m_sendTimer.stop();
    QElapsedTimer clock;
    clock.start();
    while (m_sendPos < m_sendData.size()) {
        if (linkBacklog() >= backlogBound()) {
            m_sendTimer.start(LinkPollMs);
            return;
        }
        if (clock.elapsed() >= ListSliceMs) {
            m_sendTimer.start(0);
            return;
        }
        // Whole frames only, about a second's worth at the link's rate.
        const qint64 most = std::min<qint64>(SendSlice, backlogBound());
        const qsizetype end = aid_slice_end(m_sendData, m_sendPos, most);
        const QByteArray slice = m_sendData.mid(m_sendPos, end - m_sendPos);
        m_sendPos = end;
        if (!toReceiver(slice)) {
            stopSending();
            return; // the rest would be dropped alike
        }
        if (m_roadTaken)
            m_sliceEnds.push_back({m_roadTaken(), end});
    }
    stopSending();
    beginDraining();
}

void AGNSSView::beginDraining()
{
    // Bytes that found no link were said as such already.
    if (m_sendLost)
        return;
    m_draining = true;
    m_drainOnPort = m_link && m_link->isOpen();
    checkDrained();
}

void AGNSSView::checkDrained()
{
    m_sendTimer.stop();
    if (!m_draining)
        return;
    if (m_drainOnPort && !(m_link && m_link->isOpen())) {
        m_draining = false;
        log(notSentText(LinkDown::PortClosed));
        return;
    }
    if (linkBacklog() > 0 || roadHolds()) {
        m_sendTimer.start(LinkPollMs);
        return;
    }
    m_draining = false;
    m_sliceEnds.clear();
    // Over a receiver server, gone out is what its end acknowledged and,
    // where its window shows it, read.
    if (m_drainOnPort)
        log(QStringLiteral("All aid data has gone out to the receiver."));
    else
        log(tr("All aid data acknowledged by the receiver server."));
}

void AGNSSView::stopSending()
{
    m_sendTimer.stop();
    m_sendData.clear();
    m_sendPos = 0;
    m_draining = false;
}

bool AGNSSView::toReceiver(const QByteArray &bytes)
{
    const bool went = m_drops.run([&] { Q_EMIT sendMessage(bytes); });
    m_sendLost = m_sendLost || !went;
    if (m_drops.tell(went))
        log(notSentText(m_drops.why()));
    return went;
}

QString AGNSSView::notSentText(LinkDown why)
{
    switch (why) {
    case LinkDown::ServerClosed:
        return tr("Connection to the receiver server closed: aid data not sent.");
    case LinkDown::ServerLost:
        return tr("Connection to the receiver server lost: aid data not sent.");
    case LinkDown::ServerRefused:
        return tr("The receiver server refused the connection: aid data not sent.");
    case LinkDown::ServerNotFound:
        return tr("The receiver server's address was not found: aid data not sent.");
    case LinkDown::ServerUnreachable:
        return tr("The receiver server could not be reached: aid data not sent.");
    case LinkDown::ServerConnecting:
        return tr("Connecting to the receiver server: aid data not sent.");
    case LinkDown::PortClosed:
        break;
    }
    return tr("Port closed: aid data not sent.");
}

void AGNSSView::onSendDropped(const QByteArray &, LinkDown why)
{
    m_drops.onDropped(why);
}

void AGNSSView::watchRoad(std::function<quint64()> taken, std::function<quint64()> left)
{
    m_roadTaken = std::move(taken);
    m_roadLeft = std::move(left);
}

bool AGNSSView::roadHolds() const
{
    return !m_sliceEnds.empty() && m_roadLeft && m_roadLeft() < m_sliceEnds.back().number;
}

qsizetype AGNSSView::bytesAcknowledged() const
{
    const quint64 left = m_roadLeft ? m_roadLeft() : 0;
    qsizetype acknowledged = 0;
    for (const SliceEnd &slice : m_sliceEnds) {
        if (slice.number > left)
            break;
        acknowledged = slice.end;
    }
    return acknowledged;
}

void AGNSSView::onLinkNotTaking(bool notTaking)
{
    QPlainTextEdit *edit = ui->plainTextEdit;
    const QTextBlock last = edit->document()->lastBlock();
    const bool said = last.text() == LinkNotTakingNote::text();
    if (notTaking && !said) {
        log(LinkNotTakingNote::text());
    } else if (!notTaking && said) {
        // Only the note's own line goes; what was logged after it stays.
        QTextCursor cursor(last);
        cursor.select(QTextCursor::BlockUnderCursor);
        if (last.blockNumber() == 0)
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void AGNSSView::onLinkDown(LinkDown why)
{
    onLinkNotTaking(false);
    // What the link still held went with it: not all of the data arrived.
    // A receiver server's connection says how much its end acknowledged,
    // while the data still goes out as while it drains.
    const bool sending = !m_sendData.isEmpty();
    if (!m_draining && !(sending && why != LinkDown::PortClosed))
        return;
    if (why != LinkDown::PortClosed && !m_sliceEnds.empty()) {
        const char *text =
            why == LinkDown::ServerClosed
                ? QT_TR_NOOP("Connection to the receiver server closed: %1 of %2 bytes of aid "
                             "data acknowledged by the server.")
                : QT_TR_NOOP("Connection to the receiver server lost: %1 of %2 bytes of aid "
                             "data acknowledged by the server.");
        log(tr(text).arg(bytesAcknowledged()).arg(m_sendTotal));
    } else {
        log(notSentText(why));
    }
    stopSending();
    m_sliceEnds.clear();
}

void AGNSSView::listFrames(const QByteArray &data)
{
    beginListing(data);
    while (!listSlice(std::numeric_limits<int>::max())) {
    }
    endListing();
}

void AGNSSView::beginListing(const QByteArray &data)
{
    m_listTimer.stop();
    log(QStringLiteral("---- Try display by packages. ----"));
    keobin_reader_clear(m_reader);
    m_listed = 0;
    m_unlisted = 0;
    m_listData = data;
    m_listPos = 0;
}

bool AGNSSView::listSlice(int budgetMs)
{
    QStringList lines;
    m_batch = &lines;
    QElapsedTimer clock;
    clock.start();
    const qsizetype size = m_listData.size();
    const auto *bytes = reinterpret_cast<const uchar *>(m_listData.constData());
    const qsizetype from = m_listPos;
    const qsizetype last = std::min<qsizetype>(size, from + ListSliceBytes);
    while (m_listPos < last) {
        const qsizetype end = std::min<qsizetype>(last, m_listPos + 64 * 1024);
        for (; m_listPos < end; ++m_listPos)
            m_parser.parseByte(m_reader, bytes[m_listPos]);
        if (clock.elapsed() >= budgetMs)
            break;
    }
    m_bytesListed += m_listPos - from;
    m_batch = nullptr;
    if (!lines.isEmpty())
        ui->plainTextEdit->appendPlainText(lines.join(QLatin1Char('\n')));
    return m_listPos >= size;
}

void AGNSSView::endListing()
{
    if (m_unlisted > 0)
        log(QStringLiteral("... and %1 more frames, not listed.").arg(m_unlisted));
    log(QStringLiteral("---- Display by packages end. ----"));
    m_listData.clear();
    m_listPos = 0;
}

void AGNSSView::sendWrapped(const QByteArray &data)
{
    stopSending();
    m_drops.rearm();
    m_sendLost = false;
    m_sliceEnds.clear();
    m_reply = openingFrame() + data + closingFrame();
    m_sender.start(m_reply);
    m_sender.sendNextPackage();
}

void AGNSSView::on_pushButtonSendLTO_clicked()
{
    const QString name = dialog_hooks::openFileName(this, tr("Select LTE file"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!open_regular_file(file))
        return;
    sendWrapped(file.readAll());
}

void AGNSSView::onAGNSSSendProgress(int pos, int total)
{
    // The data found no link, which was said: none of it is on its way.
    if (m_sendLost)
        return;
    log(QString::asprintf("Send AGNSS data to receiver: %d/%d.", pos, total));
    if (pos >= total) {
        log(QStringLiteral("Send AGNSS data finished."));
        beginDraining();
    }
}

// --- Aid message lines ------------------------------------------------------------

void AGNSSView::onAidLtoData(const aid_ltodata &m)
{
    if (takesLine())
        log(agnss_lto_line(m));
}

void AGNSSView::onMsgGpsEph(const MsgGpsEph &m)
{
    if (takesLine())
        log(agnss_gps_eph_line(m));
}

void AGNSSView::onMsgGpsUtc(const MsgGnssUtc &m)
{
    if (takesLine())
        log(agnss_gps_utc_line(m));
}

void AGNSSView::onMsgGpsIon(const MsgGnssIon &)
{
    if (takesLine())
        log(QStringLiteral("GPS-ION"));
}

void AGNSSView::onMsgBdsEph(const MsgBdsEph &m)
{
    if (takesLine())
        log(agnss_bds_eph_line(m));
}

void AGNSSView::onMsgBdsUtc(const MsgGnssUtc &m)
{
    if (takesLine())
        log(agnss_bds_utc_line(m));
}

void AGNSSView::onMsgBdsIon(const MsgGnssIon &)
{
    if (takesLine())
        log(QStringLiteral("BDS-ION"));
}

void AGNSSView::onAidIni(const AidIni &m)
{
    if (takesLine())
        log(agnss_aid_ini_line(m));
}
