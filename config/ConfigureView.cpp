#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include "app_files.h"

#include "LinkNotTakingNote.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "stored_keys.h"
#include "view_scroll.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QStyle>
#include <QTimerEvent>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

struct TreeEntry
{
    const char *name;    // column 0, translated
    const char *command; // column 1, as the receiver spells it
};

// The children of "NMEA" (page ids 1 to 11) and of "KEOBIN" (13 to 25).
const TreeEntry kNmeaItems[] = {
    {QT_TRANSLATE_NOOP("ConfigureView", "Baudrate"), "PKEO01"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Update rate"), "PKEO02"},
    {QT_TRANSLATE_NOOP("ConfigureView", "NMEA Sentences"), "PKEO03"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Constellation"), "PKEO04"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Version"), "PKEO05"},
    {QT_TRANSLATE_NOOP("ConfigureView", "DevInfo"), "PKEO06"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Reboot"), "PKEO10"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Dynamic model"), "PKEO11"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Standby"), "PKEO12"},
    {QT_TRANSLATE_NOOP("ConfigureView", "SIR"), "CCSIR"},
    {QT_TRANSLATE_NOOP("ConfigureView", "RMO"), "CCRMO"},
};

const TreeEntry kKeobinItems[] = {
    {QT_TRANSLATE_NOOP("ConfigureView", "UART"), "CFG-PRT"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Messages"), "CFG-MSG"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Reset"), "CFG-RST"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Time pulse"), "CFG-TP"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Time mode"), "CFG-TMODE"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Nav engine"), "CFG-NAVX"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Advance reboot"), "CFG-RESTART"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Time pulse X"), "CFG-TPX"},
    {QT_TRANSLATE_NOOP("ConfigureView", "SV system"), "CFG-SYS"},
    {QT_TRANSLATE_NOOP("ConfigureView", "WN roll over"), "CFG-WNREF"},
    {QT_TRANSLATE_NOOP("ConfigureView", "Limits"), "CFG-NAVLMT"},
    {QT_TRANSLATE_NOOP("ConfigureView", "HW delay"), "CFG-TPGRP"},
    {QT_TRANSLATE_NOOP("ConfigureView", "SV attr"), "CFG-SAT"},
};

constexpr int kPageIdRole = Qt::UserRole;
const QLatin1String kGroup("ConfigureView/");

QString key(const char *name)
{
    return kGroup + QLatin1String(name);
}

QByteArray query(const char *letter)
{
    return nmea_make_sentence(QByteArray("PKEO06,") + letter);
}

QByteArray cfgPoll(int subId)
{
    return keobin_make_frame(0x06, subId, QByteArray());
}

} // namespace

QString ConfigureView::hexText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes)
        text += QString::asprintf("%02X ", uint8_t(c));
    return text;
}

ConfigureView::ConfigureView(QWidget *parent)
    : QWidget(parent), ui(new Ui::ConfigureView), cfgSatSignalGroup(new QButtonGroup(this)),
      cfgSatUseGroup(new QButtonGroup(this))
{
    ui->setupUi(this);
    scroll_view_content(this);
    initTreeWidget();
    initNmeaPages();
    initBinaryPages();
    initCustomPages();

    setWindowTitle(tr("Configuration View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/cog.png")));

    ui->pushButtonSave->setStatusTip(tr("Save configuration to flash"));
    ui->pushButtonSend->setStatusTip(tr("Send configuration to receiver"));
    ui->pushButtonPoll->setStatusTip(tr("Poll configuration of receiver"));
    // The list is kept in the program's data folder, not the working folder.
    ui->pushButtonAutoSaveChipID->setToolTip(
        tr("Auto save chip ID to file \"%1\".")
            .arg(QDir::toNativeSeparators(app_data_place(QStringLiteral("chipids.txt")))));
    // Polls go out from the tree only.
    ui->pushButtonPoll->hide();
    ui->lineEditSend->setStatusTip(tr("Display the last message send to receiver"));
    // When nothing went, the line says why in its place: wide enough for the
    // longest of those words, beside the frame and margins it takes (as its
    // own size hint counts them).
    const QFontMetrics sendMetrics = ui->lineEditSend->fontMetrics();
    int widest = 0;
    for (LinkDown why : everyLinkDown)
        widest = std::max({widest, sendMetrics.horizontalAdvance(nothingSentText(why)),
                           sendMetrics.horizontalAdvance(notAcknowledgedText(why))});
    ui->lineEditSend->setMinimumWidth(widest + ui->lineEditSend->sizeHint().width() -
                                      sendMetrics.horizontalAdvance(QLatin1Char('x')) * 17);

    initCfgMsgWidget();
    std::memset(cfgSatRecords, 0, sizeof cfgSatRecords);
    initCfgSatPage();
    loadSettings();

    m_ackTick.start(this);
    m_ackClock.restart();

    // The select-all box and the reserved bit of the navigation page are not
    // for the user.
    ui->checkBoxCfgNavXAllOn->hide();
    ui->checkBoxCfgNavXReserved->hide();
}

ConfigureView::~ConfigureView()
{
    delete m_reservedField;
    delete m_historyMenu;
    delete ui;
}

void ConfigureView::initTreeWidget()
{
    QTreeWidget *tree = ui->treeWidget;
    tree->setMaximumWidth(235);
    tree->setFont(font());
    tree->setHeaderHidden(true);
    tree->setColumnCount(2);
    tree->setColumnWidth(0, 120);
    tree->setColumnWidth(1, 70);

    const QSize rowHint(0, 16);
    auto addTop = [&](const char *name, int id) {
        auto *item = new QTreeWidgetItem(tree, QStringList(tr(name)));
        item->setData(0, kPageIdRole, id);
        item->setSizeHint(0, rowHint);
        return item;
    };
    auto addChildren = [&](QTreeWidgetItem *parent, const TreeEntry *entries, int n, int firstId,
                           int hintColumn) {
        for (int i = 0; i < n; ++i) {
            auto *item = new QTreeWidgetItem(
                parent, QStringList{tr(entries[i].name), QString::fromLatin1(entries[i].command)});
            item->setData(0, kPageIdRole, firstId + i);
            item->setSizeHint(hintColumn, rowHint);
        }
    };

    QTreeWidgetItem *nmea = addTop(QT_TR_NOOP("NMEA"), PageNmea);
    addChildren(nmea, kNmeaItems, int(std::size(kNmeaItems)), PageBaudrate, 1);
    QTreeWidgetItem *keobin = addTop(QT_TR_NOOP("KEOBIN"), PageKeobin);
    addChildren(keobin, kKeobinItems, int(std::size(kKeobinItems)), PageUart, 0);
    addTop(QT_TR_NOOP("Custom message"), PageCustom);
    addTop(QT_TR_NOOP("Send file"), PageSendFile);

    fitTreeColumns();

    connect(tree, &QTreeWidget::currentItemChanged, this, &ConfigureView::onTreeItemChanged);
    tree->setCurrentItem(nmea);
    tree->expandAll();
}

// 120 and 70 pixels hold the names in the usual fonts; a wider font (or a
// longer translation) widens the columns and the tree rather than eliding the
// names of the commands.
void ConfigureView::fitTreeColumns()
{
    QTreeWidget *tree = ui->treeWidget;
    const QFontMetrics fm(tree->font());
    const int margin =
        2 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 8;
    int name = 0;
    int command = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The root's branch marks take one indentation, each level one more.
        const int indent = ((*it)->parent() ? 2 : 1) * tree->indentation();
        name = qMax(name, indent + fm.horizontalAdvance((*it)->text(0)) + margin);
        command = qMax(command, fm.horizontalAdvance((*it)->text(1)) + margin);
    }
    name = qMax(120, name);
    command = qMax(70, command);
    tree->setColumnWidth(0, name);
    tree->setColumnWidth(1, command);
    const int chrome = 2 * tree->frameWidth() +
                       tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    tree->setMaximumWidth(qMax(235, name + command + chrome));
    tree->setMinimumWidth(qMin(tree->maximumWidth(), name + command + chrome));
}

void ConfigureView::onTreeItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (!current)
        return;
    if (QTreeWidgetItem *parent = current->parent())
        ui->labelBanner->setText(QStringLiteral("%1 > %2").arg(parent->text(0), current->text(0)));
    else
        ui->labelBanner->setText(current->text(0));

    const int id = current->data(0, kPageIdRole).toInt();
    if (id < 0 || id >= PageCount)
        return;
    ui->stackedWidget->setCurrentIndex(id);
    if (id == PageDevInfo) {
        // The chip id stays: it names the chip the captures belong to.
        ui->labelGnssCodeVersion->clear();
        ui->labelBootloaderVersion->clear();
        ui->labelHardwareType->clear();
    }
    if (ui->pushButtonQueryOnSelect->isChecked())
        pollMessage(id);
}

void ConfigureView::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (item)
        pollMessage(item->data(0, kPageIdRole).toInt());
}

QList<QByteArray> ConfigureView::pollMessages(int pageId)
{
    switch (pageId) {
    case PageBaudrate:
        return {query("A")};
    case PageUpdateRate:
        return {query("F")};
    case PageSentences:
        return {query("S")};
    case PageConstellation:
        return {query("2"), query("4")};
    case PageVersion:
        return {query("N")};
    case PageDevInfo:
        return {query("0"), query("1"), query("5")};
    case PageDynamicModel:
        return {query("D")};
    case PageUart:
        return {cfgPoll(0x00)};
    case PageCfgTp:
        return {cfgPoll(0x03)};
    case PageCfgTMode:
        return {cfgPoll(0x06)};
    case PageCfgNavX:
        return {cfgPoll(0x07)};
    case PageCfgRestart:
        return {cfgPoll(0x11)};
    case PageCfgTpx:
        return {cfgPoll(0x12)};
    case PageCfgSys:
        return {cfgPoll(0x13)};
    case PageCfgWnRef:
        return {cfgPoll(0x14)};
    case PageCfgNavLmt:
        return {cfgPoll(0x15)};
    case PageCfgTpGrp:
        return {cfgPoll(0x20)};
    case PageCfgSat:
        return {cfgPoll(0x21)};
    default:
        return {};
    }
}

void ConfigureView::pollMessage(int widgetId)
{
    // The window answers at once, so the page shows the port's rate before
    // the receiver is asked for its own.
    if (widgetId == PageBaudrate)
        Q_EMIT pollSerialportBaudrate();
    const QList<QByteArray> messages = pollMessages(widgetId);
    for (const QByteArray &message : messages)
        sendCommand(message, false, false, m_baudDelay.isActive());
}

QByteArray ConfigureView::pageMessage(int pageId)
{
    if (pageId >= PageBaudrate && pageId <= PageCCRMO)
        return nmeaPageMessage(pageId);
    if (pageId == PageCfgMsg)
        return cfgMsgMessage();
    if (pageId == PageCustom)
        return buildCustomMessage();
    if (pageId >= PageUart && pageId <= PageCfgTMode)
        return binaryPageMessage(pageId);
    if (pageId == PageCfgNavX)
        return cfgNavXMessage();
    if (pageId >= PageCfgRestart && pageId <= PageCfgTpGrp)
        return binaryMorePageMessage(pageId);
    if (pageId == PageCfgSat)
        return cfgSatMessage();
    return QByteArray();
}

void ConfigureView::on_pushButtonSend_clicked()
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item) {
        qDebug() << "Treewidget no current item";
        return;
    }
    const int id = item->data(0, kPageIdRole).toInt();
    qDebug() << "Current widget id=" << id;
    if (id == PageSendFile) {
        sendFile();
        return;
    }
    m_baudChangeHeld = false;
    // A baud-rate change arms the retune as it is built; it goes itself
    // unless an earlier retune was under way.
    const bool retuning = m_baudDelay.isActive();
    const QByteArray message = pageMessage(id);
    qDebug() << "Send playload" << message;
    if (message.isEmpty()) {
        m_baudChangeHeld = false;
        return;
    }
    if (id == PageCustom)
        addCustomHistory(message);

    const bool hex = (id >= PageKeobin && id <= PageCfgSat) ||
                     (id == PageCustom && ui->pushButtonTextOrHex->isChecked());
    sendCommand(message, hex, true, retuning);
    // The window holds what every other sender hands it from here until
    // the port follows the receiver.
    if (!retuning && m_baudDelay.isActive() && m_retuneStarted)
        m_retuneStarted();
}

void ConfigureView::sendCommand(const QByteArray &message, bool hex, bool shown, bool retuning)
{
    const bool baudChange = std::exchange(m_baudChangeHeld, false);
    if (!retuning) {
        if (shown)
            sendShown(message, hex);
        else
            sendToReceiver(message);
        return;
    }
    // A later change replaces one still held: the port is retuned once,
    // to the last rate sent.
    if (baudChange) {
        const auto held = std::find_if(m_heldCommands.begin(), m_heldCommands.end(),
                                       [](const HeldCommand &c) { return c.baudChange; });
        if (held != m_heldCommands.end())
            m_heldCommands.erase(held);
    }
    m_heldCommands.push_back({message, hex, shown, baudChange, m_heldBaudrate});
}

bool ConfigureView::sendShown(const QByteArray &message, bool hex)
{
    if (sendToReceiver(message)) {
        ui->lineEditSend->setPlaceholderText(QString());
        ui->lineEditSend->setText(hex ? hexText(message) : QString::fromUtf8(message));
        m_shownNumber = m_roadTaken ? m_roadTaken() : 0;
        return true;
    }
    // The line shows what went out: nothing did.
    m_shownNumber = 0;
    ui->lineEditSend->clear();
    ui->lineEditSend->setPlaceholderText(nothingSentText(m_dropWhy));
    return false;
}

void ConfigureView::on_pushButtonSave_clicked()
{
    sendCommand(nmea_make_sentence(QByteArrayLiteral("PKEO00")), false, false,
                m_baudDelay.isActive());
}

QString ConfigureView::nothingSentText(LinkDown why)
{
    switch (why) {
    case LinkDown::ServerClosed:
        return tr("Connection to the receiver server closed: nothing was sent.");
    case LinkDown::ServerLost:
        return tr("Connection to the receiver server lost: nothing was sent.");
    case LinkDown::ServerRefused:
        return tr("The receiver server refused the connection: nothing was sent.");
    case LinkDown::ServerNotFound:
        return tr("The receiver server's address was not found: nothing was sent.");
    case LinkDown::ServerUnreachable:
        return tr("The receiver server could not be reached: nothing was sent.");
    case LinkDown::ServerConnecting:
        return tr("Connecting to the receiver server: nothing was sent.");
    case LinkDown::PortClosed:
        break;
    }
    return tr("The port is closed: nothing was sent.");
}

QString ConfigureView::notAcknowledgedText(LinkDown why)
{
    // Only a connection that was up ends with a command on its way.
    return why == LinkDown::ServerClosed
               ? tr("Connection to the receiver server closed before it acknowledged the "
                    "command.")
               : tr("Connection to the receiver server lost before it acknowledged the "
                    "command.");
}

bool ConfigureView::sendToReceiver(const QByteArray &message)
{
    m_sendDropped = false;
    m_sending = true;
    Q_EMIT sendMessage(message);
    m_sending = false;
    if (!m_sendDropped)
        return true;
    Q_EMIT showStatusMessage(nothingSentText(m_dropWhy), 3000);
    return false;
}

void ConfigureView::onSendDropped(const QByteArray &, LinkDown why)
{
    if (!m_sending)
        return;
    m_sendDropped = true;
    m_dropWhy = why;
}

void ConfigureView::onServerAttemptEnded(bool made, LinkDown why)
{
    // Words of an attempt under way would be false now: a link made says
    // nothing of what found none before it, a failed one says why.
    const QString connecting = nothingSentText(LinkDown::ServerConnecting);
    const QString outcome = made ? QString() : nothingSentText(why);
    if (ui->lineEditSend->text().isEmpty() && ui->lineEditSend->placeholderText() == connecting)
        ui->lineEditSend->setPlaceholderText(outcome);
    if (!m_sendFile.isOpen() &&
        LinkNotTakingNote::shown(ui->labelSendFileLog->text(), false) == connecting)
        ui->labelSendFileLog->setText(LinkNotTakingNote::shown(outcome, m_linkNotTaking));
}

void ConfigureView::startBaudChange(int baudrate)
{
    // The receiver has already left the rate the port still runs at: a
    // second change sent now would reach it garbled. It waits for the
    // retune with every other command, then goes at the new rate.
    if (m_baudDelay.isActive()) {
        m_heldBaudrate = baudrate;
        m_baudChangeHeld = true;
        return;
    }
    m_pendingBaudrate = baudrate;
    m_baudDelay.start(this);
}

void ConfigureView::setAckMark(const QString &path)
{
    ui->labelAck->setPixmap(QIcon(path).pixmap(16, 16));
    m_ackClock.restart();
}

void ConfigureView::onAckAck(const AckAck &)
{
    setAckMark(QStringLiteral(":/gfx/valid.png"));
}

void ConfigureView::onAckNAck(const AckNAck &)
{
    setAckMark(QStringLiteral(":/gfx/invalid.png"));
}

void ConfigureView::sendHeldCommands()
{
    // A baud-rate change among them starts the next retune: what follows
    // it waits again.
    while (!m_heldCommands.empty() && !m_baudDelay.isActive()) {
        const HeldCommand command = m_heldCommands.front();
        m_heldCommands.pop_front();
        const bool went = command.shown ? sendShown(command.message, command.hex)
                                        : sendToReceiver(command.message);
        // Only a change that reached the receiver moves the port after it.
        if (went && command.baudChange) {
            m_pendingBaudrate = command.baudrate;
            m_baudDelay.start(this);
            if (m_retuneStarted)
                m_retuneStarted();
        }
    }
}

void ConfigureView::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (m_baudDelay.owns(id)) {
        if (m_baudDelay.fired(this)) {
            Q_EMIT baudrateChanged(m_pendingBaudrate);
            sendHeldCommands();
        }
    } else if (m_sendFileReset.owns(id)) {
        if (m_sendFileReset.fired(this))
            resetSendFileUI();
    } else if (m_ackTick.owns(id)) {
        if (m_ackTick.fired(this))
            ui->labelAck->setVisible(m_ackClock.elapsed() <= kAckShowMs);
    } else {
        QWidget::timerEvent(event);
    }
}

void ConfigureView::closeEvent(QCloseEvent *event)
{
    if (m_sendFile.isOpen())
        m_sendFile.close();
    // The receiver has left the rate the port runs at: the port follows it
    // now rather than never, and the window stops holding its road. What
    // was held for the new rate goes at it, each further rate change among
    // it followed at once in turn.
    while (m_baudDelay.isActive()) {
        m_baudDelay.stop(this);
        Q_EMIT baudrateChanged(m_pendingBaudrate);
        sendHeldCommands();
    }
    saveSettings();
    QWidget::closeEvent(event);
}

void ConfigureView::loadSettings()
{
    ui->lineEditSendFile->setText(m_settings.value(key("SendFilePath"), QString()).toString());
    ui->spinBoxPackageSize->setValue(m_settings.value(key("SendFilePkgSize"), 256).toInt());
    ui->labelAckCmdText->hide();
    ui->comboBoxIntervalType->setCurrentIndex(
        m_settings.value(key("SendFileIntervalType"), 0).toInt());
    ui->spinBoxInterval->setValue(m_settings.value(key("SendFileIntervalMs"), 4).toInt());
    ui->pushButtonAutoSaveChipID->setChecked(
        m_settings.value(key("AutoSaveChipID"), false).toBool());

    // Of the entries the store holds, the newest the history keeps.
    QList<qint64> stored =
        stored_numbered_keys(m_settings, kGroup.chopped(1), QStringLiteral("History"),
                             m_settings.value(key("HistoryLength"), 0).toLongLong());
    if (stored.size() > kHistoryLimit)
        stored.remove(0, stored.size() - kHistoryLimit);
    for (const qint64 i : qAsConst(stored)) {
        const QByteArray entry =
            m_settings.value(kGroup + QStringLiteral("History%1").arg(i)).toByteArray();
        if (!entry.isEmpty())
            m_history.append(entry);
    }
    ui->lineEditExportTo->setText(m_settings.value(key("ExportPath")).toString());
}

void ConfigureView::saveSettings()
{
    m_settings.setValue(key("SendFilePath"), ui->lineEditSendFile->text());
    m_settings.setValue(key("SendFilePkgSize"), ui->spinBoxPackageSize->value());
    m_settings.setValue(key("SendFileIntervalType"), ui->comboBoxIntervalType->currentIndex());
    m_settings.setValue(key("SendFileIntervalMs"), ui->spinBoxInterval->value());
    m_settings.setValue(key("HistoryLength"), qint64(m_history.size()));
    m_settings.setValue(key("AutoSaveChipID"), ui->pushButtonAutoSaveChipID->isChecked());
    for (int i = 0; i < m_history.size(); ++i)
        m_settings.setValue(kGroup + QStringLiteral("History%1").arg(i), m_history.at(i));
    m_settings.setValue(key("ExportPath"), ui->lineEditExportTo->text());
}
