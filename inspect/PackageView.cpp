/*
 * Collects one record per decoded message and moves the records, once a second, to the table and
 * to the log file while one is open. Bytes given to sendToReceiver run through two parsers owned
 * by the view, whose signals call the describer slots. These end in pushRecord, which puts the
 * record in pending or, when that is full and a log is open, in logOnly; the flush timer then
 * empties both. A parser must signal a message's length before the message, since pushRecord takes
 * the length last stored. The shared state has no lock, so slots and timer must run in one thread.
 */
#include "PackageView.h"
#include "ui_PackageView.h"

#include "EndFollower.h"
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "PackageLogModel.h"
#include "dialog_hooks.h"
#include "view_scroll.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QSerialPort>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimerEvent>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace {

// The width a cell of table needs to show text whole, as its delegate lays
// it out in the table's font and style, with the grid line.
int cellWidth(const QTableView *table, const QString &text)
{
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    // Without HasDisplay the style leaves the text out of the size.
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignCenter;
    option.text = text;
    const QSize size =
        table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table);
    // A column's width includes its grid line, which would otherwise take a pixel from the text.
    return size.width() + (table->showGrid() ? 1 : 0);
}

} // namespace

PackageView::PackageView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PackageView), model(new PackageLogModel(this))
{
    // setupUi also connects the on_pushButton slots by object name, so a button and its slot must
    // be renamed together.
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowIcon(QIcon(QStringLiteral(":/gfx/traffic.png")));
    setWindowTitle(tr("Package View"));
    // The readers carry the parse state from one sendToReceiver call to the next, so they are
    // cleared before the first byte.
    nmea_reader_clear(outNmeaReader);
    keobin_reader_clear(outKeobinReader);

    outNmea = new NmeaParser(this);
    connect(outNmea, &NmeaParser::broadcastNmeaPKEO, this, &PackageView::recvNmeaPKEO);
    connect(outNmea, &NmeaParser::broadcastNmeaUnknown, this, &PackageView::recvNmeaUnknown);
    connect(outNmea, &NmeaParser::broadcastNmeaLength, this, &PackageView::onNmeaLength);

    outKeobin = new KeobinParser(this);
    connect(outKeobin, &KeobinParser::broadcastMsgBdsEph, this, &PackageView::recvMsgBdsEph);
    connect(outKeobin, &KeobinParser::broadcastMsgBdsIon, this, &PackageView::recvMsgBdsIon);
    connect(outKeobin, &KeobinParser::broadcastMsgBdsUtc, this, &PackageView::recvMsgBdsUtc);
    connect(outKeobin, &KeobinParser::broadcastMsgGpsEph, this, &PackageView::recvMsgGpsEph);
    connect(outKeobin, &KeobinParser::broadcastMsgGpsIon, this, &PackageView::recvMsgGpsIon);
    connect(outKeobin, &KeobinParser::broadcastMsgGpsUtc, this, &PackageView::recvMsgGpsUtc);
    connect(outKeobin, &KeobinParser::broadcastMsgGlnEph, this, &PackageView::recvMsgGlnEph);
    connect(outKeobin, &KeobinParser::broadcastAidIni, this, &PackageView::recvAidIni);
    connect(outKeobin, &KeobinParser::broadcastCfgPrt, this, &PackageView::recvCfgPrt);
    connect(outKeobin, &KeobinParser::broadcastCfgTp, this, &PackageView::recvCfgTp);
    connect(outKeobin, &KeobinParser::broadcastCfgMsg, this, &PackageView::recvCfgMsg);
    connect(outKeobin, &KeobinParser::broadcastCfgTMode, this, &PackageView::recvCfgTMode);
    connect(outKeobin, &KeobinParser::broadcastCfgNavX, this, &PackageView::recvCfgNavX);
    connect(outKeobin, &KeobinParser::broadcastCfgQuery, this, &PackageView::recvCfgQuery);
    connect(outKeobin, &KeobinParser::broadcastKeobinLength, this, &PackageView::onKeobinLength);

    QTableView *table = ui->tableWidget;
    table->setModel(model);
    table->setFont(font());
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The labels must be in place before the loop below, which asks the header how wide each one
    // is.
    model->setHeaderLabels(
        {tr("Time"), tr("Name"), tr("Direction"), tr("Type"), tr("Length"), tr("Detail")});
    table->horizontalHeader()->setStretchLastSection(true);
    // At least the usual widths, and never narrower than a column's header or
    // the widest text it holds in the view's font (the names widen theirs
    // as they come).
    const int widths[] = {80, 80, 80, 60, 80};
    // 65535 is the largest 16-bit length. The empty text leaves the Name column to its header and
    // the usual 80 pixels until fitNames widens it.
    const QString widest[] = {QStringLiteral("00:00:00"), QString(), QStringLiteral("->"),
                              QStringLiteral("KEOBIN"), QStringLiteral("65535")};
    // Five of the six columns: Detail is the last section and stretches over the room left.
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(
            column, std::max({widths[column], table->horizontalHeader()->sectionSizeHint(column),
                              cellWidth(table, widest[column])}));
    // Every row 20 pixels high without measuring each one.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(20);
    // Rows laid out later, or a scroll bar that comes and narrows the rows'
    // room, do not leave the end behind.
    follower = new EndFollower(table);
    ui->pushButtonClear->setStatusTip(tr("Clear all packages."));
    ui->pushButtonScrolldown->setStatusTip(tr("Scroll to bottom."));
    ui->pushButtonSave->setStatusTip(tr("Save packages."));

    std::memset(pending, 0, sizeof pending);
    pendingTotal = 0;
    nmeaLength = 0;
    keobinLength = 0;
    // A coarse timer may be off by 5 percent, so a flush covers about 950 to 1050 milliseconds,
    // not a second of the clock.
    flushTimerId = startTimer(1000, Qt::CoarseTimer);
}

// The model and the parsers are child objects of the view and go with it; ui is no QObject and has
// to be deleted here.
PackageView::~PackageView()
{
    delete ui;
}

// Sends nothing itself: it decodes the outgoing bytes for the log. Each byte goes to both parsers,
// as the stream may hold either protocol.
void PackageView::sendToReceiver(QByteArray ba)
{
    for (char c : ba) {
        outNmea->parseByte(outNmeaReader, c);
        // Where char is signed, a byte such as 0xFF would be passed as -1 instead of 255.
        outKeobin->parseByte(outKeobinReader, uchar(c));
    }
}

// Kept for the pushRecord that follows. Whichever parser signals, the value lands in this one
// field and holds until the next length.
void PackageView::onNmeaLength(uint len)
{
    nmeaLength = len;
}

void PackageView::onKeobinLength(uint len)
{
    keobinLength = len;
}

// Counts as well as asks, so a describer calls it once per message: on true the message is counted
// here and the describer returns, on false pushRecord does any counting. With no log file, the
// 1025th message between two flushes is the first to get true.
bool PackageView::lineUnwanted()
{
    if (pendingTotal < PendingRecords || logFile.isOpen())
        return false;
    ++notShown;
    return true;
}

// Must be called from within the describer slot, because sender() is known only while a signal's
// slot runs.
void PackageView::pushRecord(int kind, const char *name, const char *detail)
{
    package_record spare{};
    const bool shown = pendingTotal < PendingRecords;
    if (!shown) {
        ++notShown;
        if (!logFile.isOpen())
            return;
    }
    // With pending full, spare takes the text in its place and is copied to logOnly below.
    package_record &record = shown ? pending[pendingTotal] : spare;
    record.kind = uint8_t(kind);
    const QObject *own = kind == 0 ? static_cast<QObject *>(outNmea) : outKeobin;
    // A message signalled by another object, or a slot called without a signal, counts as
    // incoming.
    record.outgoing = sender() == own ? 1 : 0;
    record.length = uint16_t(kind == 0 ? nmeaLength : keobinLength);
    // qstrncpy cuts a long text to the field and still ends it with a NUL.
    qstrncpy(record.name, name, sizeof record.name);
    qstrncpy(record.detail, detail, sizeof record.detail);
    if (shown)
        ++pendingTotal;
    else
        logOnly.push_back(record);
}

void PackageView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != flushTimerId)
        return;
    flushPending();
}

// Order matters: file and table read pending before it is wiped. If 1500 messages came while
// logging, the table gets 1024 rows and a note of 476 not shown, the file all 1500 lines.
void PackageView::flushPending()
{
    // Read once, so the file and the table show the same time: that of the flush, not of each
    // message's arrival.
    const QTime now = QTime::currentTime();
    const QString time = now.toString(QStringLiteral("hh:mm:ss"));
    const int count = int(pendingTotal);
    if (logFile.isOpen()) {
        logLines.clear();
        for (int i = 0; i < count; ++i)
            flushRecord(pending[i], time);
        // logOnly fills only after pending is full, so writing it second keeps the order of
        // arrival.
        for (const package_record &record : logOnly)
            flushRecord(record, time);
        // Flushing QFile's buffer here makes a full disk show now and not at some later write.
        if (!logLines.isEmpty()
            && (logFile.write(logLines) != logLines.size() || !logFile.flush()))
            stopLogging("write failed");
        logLines.clear();
    }
    // Done with the log closed too, since logging may have ended after these lines were stored.
    logOnly.clear();
    logOnly.shrink_to_fit();
    // One insertion for the whole second.
    model->appendRecords(pending, count, now.msecsSinceStartOfDay());
    fitNames(pending, count);
    if (notShown > 0)
        model->appendNote(QStringLiteral("..."), tr("%1 messages not shown").arg(notShown),
                          now.msecsSinceStartOfDay());
    std::memset(pending, 0, sizeof pending);
    pendingTotal = 0;
    // Has to be worked out before notShown is reset.
    const bool added = count > 0 || notShown > 0;
    notShown = 0;
    if (follower->following() && added)
        ui->tableWidget->scrollToBottom();
}

// Widens the Name column to the widest name come so far, so names that
// differ only at their end (NAV-GPSINFO, NAV-GLNINFO) are never cut. Each
// name is measured once.
void PackageView::fitNames(const package_record *records, int count)
{
    QTableView *table = ui->tableWidget;
    const int width = table->columnWidth(1);
    int needed = width;
    for (int i = 0; i < count; ++i) {
        // strnlen stops at the field's end even if no NUL is found there.
        const QByteArray name(records[i].name,
                              qsizetype(strnlen(records[i].name, sizeof records[i].name)));
        if (fittedNames.contains(name))
            continue;
        // Bounded: names an odd peer makes up are measured again later.
        if (fittedNames.size() >= 4096)
            fittedNames.clear();
        fittedNames.insert(name);
        needed = qMax(needed, cellWidth(table, QString::fromUtf8(name)));
    }
    // Never narrows, as needed starts at the present width. If the user drags the column narrower,
    // a name already in fittedNames does not widen it again.
    if (needed != width)
        table->setColumnWidth(1, needed);
}

namespace {

// Tabs and line breaks inside a field would split the file's line.
QString oneLine(QString text)
{
    // One space for each character, so a CR LF pair becomes two spaces.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

void PackageView::flushRecord(const package_record &record, const QString &time)
{
    const QString name =
        QString::fromUtf8(record.name, qsizetype(strnlen(record.name, sizeof record.name)));
    const QString detail =
        QString::fromUtf8(record.detail, qsizetype(strnlen(record.detail, sizeof record.detail)));
    // One arg() call with all six texts fills the places in a single pass, so a "%1" inside a name
    // or detail stays as it is; chained calls would replace it.
    logLines +=
        QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\r\n")
            .arg(time, oneLine(name), record.outgoing ? QStringLiteral("->") : QStringLiteral("<-"),
                 record.kind == 1 ? QStringLiteral("KEOBIN") : QStringLiteral("NMEA"),
                 QString::number(record.length), oneLine(detail))
            .toLocal8Bit();
}

// The message is built before close(), which resets the file's error text.
void PackageView::stopLogging(const char *why)
{
    qDebug() << "PackageView: log file" << logFile.fileName() << why << logFile.errorString();
    // Said where the user looks, as the recording does.
    Q_EMIT showStatusMessage(tr("Package log stopped, can not write %1: %2")
                                 .arg(QDir::toNativeSeparators(logFile.fileName()),
                                      logFile.errorString()),
                             3000);
    logFile.close();
    // setChecked does not emit clicked, so the save slot is not run and no dialog opens.
    ui->pushButtonSave->setChecked(false);
}

// Empties the table only: records still pending appear with the next flush, and the log file keeps
// its lines.
void PackageView::on_pushButtonClear_clicked()
{
    model->clear();
}

void PackageView::on_pushButtonScrolldown_clicked()
{
    ui->tableWidget->scrollToBottom();
}

// Starts in the folder of the last chosen file, whose name QFile keeps after closing. With COM3
// open the name begins COM3_PKG_ and ends with the present time.
QString PackageView::suggestedLogName() const
{
    QString name;
    if (!logFile.fileName().isEmpty())
        name = QFileInfo(logFile.fileName()).absolutePath() + QLatin1Char('/');
    if (serialPort && serialPort->isOpen()) {
        QString port = serialPort->portName();
        // A slash in the port's name would be taken for a folder: pts/3 becomes pts_3.
        port.replace(QLatin1Char('/'), QLatin1Char('_'))
            .replace(QLatin1Char('\\'), QLatin1Char('_'));
        name += port + QLatin1Char('_');
    }
    return name + QDateTime::currentDateTime().toString(QStringLiteral("'PKG_'yyyyMMdd_hhmmss"));
}

// Acts on the state of the file, not of the button: an open log is closed, otherwise a name is
// asked for.
void PackageView::on_pushButtonSave_clicked()
{
    if (logFile.isOpen()) {
        logFile.close();
    } else {
        const QString chosen =
            dialog_hooks::saveFileName(this, QStringLiteral("Save package log"), suggestedLogName(),
                                       QStringLiteral("CSV(*.CSV);;All files(*.*)"));
        if (!chosen.isEmpty()) {
            logFile.setFileName(chosen);
            // An existing file is emptied. Text mode is left off, so the CR LF of each line is
            // written unchanged.
            if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
                Q_EMIT showStatusMessage(tr("Can not write %1: %2")
                                             .arg(QDir::toNativeSeparators(chosen),
                                                  logFile.errorString()),
                                         3000);
        }
    }
    // A checkable button flips with the click itself; this sets it back after a cancelled dialog
    // or a failed open.
    ui->pushButtonSave->setChecked(logFile.isOpen());
}

// Closing a widget only hides it by default, and the flush timer then goes on filling the table.
void PackageView::closeEvent(QCloseEvent *event)
{
    if (logFile.isOpen())
        logFile.close();
    QWidget::closeEvent(event);
}
