/*
 * Restarts a receiver again and again and times how long it takes to get a fix. A 33 ms timer
 * drives the loop: a tick adds the elapsed time to the current task, and once the task has timed
 * out or held long enough after its fix, startANewTask overwrites it, appends a table row and
 * sends the next reboot command. Between ticks the message slots advance the same task:
 * onNmeaMessage marks the restart as seen, and only then do the position slots record fixes. The
 * Test button's checked state is the running flag that ticks and slots consult.
 */
#include "RebootTestView.h"
#include "ui_RebootTestView.h"

#include "RebootTestClock.h"
#include "RebootTestOptionDialog.h"
#include "dialog_hooks.h"
#include "view_scroll.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QTableWidgetItem>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

RebootTestView::RebootTestView(QWidget *parent)
    : QWidget(parent), ui(new Ui::RebootTestView), m_clock(new RebootTestClock),
      m_spareItem(new QTableWidgetItem)
{
    // setupUi also connects the on_<object>_<signal> slots by name, so renaming a button or its
    // slot breaks the link without a compile error.
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowTitle(tr("Reboot Test View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/reboottest.png")));
    reboot_test_load(m_settings, m_option, m_userCommand);

    ui->pushButtonTest->setStatusTip(tr("Start/Stop test"));
    ui->pushButtonCopy->setStatusTip(tr("Copy table contains as CSV format to clipboard"));
    ui->pushButtonOption->setStatusTip(tr("Setup test options"));
    ui->pushButtonTest->setCheckable(true);

    // The message slots dereference m_task without a check, so it has to exist before any signal
    // or tick can arrive.
    m_task = std::make_unique<reboot_test_task>();
    m_timerId = startTimer(33, Qt::PreciseTimer);
    m_lastTick = m_clock->msecs();
    setupResultTable();
    const QTime now = QTime::currentTime();
    m_random.seed(now.isValid() ? unsigned(now.msecsSinceStartOfDay()) : 0u);
    ui->labelRebootIcon->hide();
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// forward-declares some of them.
RebootTestView::~RebootTestView() = default;

void RebootTestView::setClock(std::unique_ptr<RebootTestClock> clock)
{
    m_clock = std::move(clock);
    // Two clocks need not count from the same origin, so the tick base is taken again; otherwise
    // the next tick would subtract one clock's reading from the other's.
    m_lastTick = m_clock->msecs();
}

void RebootTestView::setupResultTable()
{
    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(8);
    table->setAlternatingRowColors(true);
    table->setHorizontalHeaderLabels({tr("Reboot"), tr("Runtime(s)"), tr("Fix time"),
                                      tr("Fix cost(s)"), tr("FF error(m)"), tr("Acc fix time"),
                                      tr("Acc fix cost(s)"), tr("Fix error(m)")});
    // Fitted once to the headers and to the widest cell text, a time of
    // day: fitting to the cells themselves would scan every row.
    table->resizeColumnsToContents();
    const int cellWidth = table->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 16;
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, std::max(table->columnWidth(column), cellWidth));
}

QString RebootTestView::criterionText(bool isTestAcc, int typeAcc, double fixError)
{
    QString text = QStringLiteral("TTFF");
    if (!isTestAcc)
        return text;
    // %g drops trailing zeros, so a limit of 10.0 reads "10" and 2.5 stays "2.5".
    const QString error = QString::asprintf("%g", fixError);
    switch (typeAcc) {
    case 1:
        return text + QStringLiteral("[2D] ") + error;
    case 2:
        return text + QStringLiteral("[3D] ") + error;
    case 3:
        return text + QStringLiteral("[ALT] ") + error;
    default:
        return text + QStringLiteral("[??]");
    }
}

void RebootTestView::updateHud()
{
    QString mode;
    QString command;
    switch (m_option.RebootMode) {
    case 0:
        mode = tr("Hot");
        // These literals are for display only. What is sent comes from reboot_command_bytes, so a
        // change there has to be repeated here.
        command = QStringLiteral("$PKEO10,0*0C");
        break;
    case 1:
        mode = tr("Cold");
        command = QStringLiteral("$PKEO10,2*0E");
        break;
    case 2:
        mode = tr("User");
        command = QString::fromUtf8(m_userCommand);
        break;
    default:
        break;
    }
    // The two-argument arg() fills both places in one pass, so a "%1" inside a user command is
    // shown as typed and not replaced.
    QString hud = tr("%1 (%2).").arg(mode, command.trimmed());
    hud += tr("%1").arg(criterionText(m_option.IsTestAcc, m_option.TypeAcc, m_option.FixError));
    hud += QLatin1Char('.');
    if (m_option.AGNSS)
        hud += QStringLiteral("AGNSS.");
    if (m_option.AutoCfg > 0)
        hud += QStringLiteral("AUTOCFG.");
    ui->labelHUD->setText(hud);

    // The picture only changes with the mode; the tick stays cheap.
    if (m_hudIconMode == m_option.RebootMode)
        return;
    // The member starts at -2, which is none of the modes 0 to 2, so the first tick loads a
    // picture for whichever of them is set.
    m_hudIconMode = m_option.RebootMode;
    static const char *const icons[] = {":/gfx/hotreboot.png", ":/gfx/coldreboot.png",
                                        ":/gfx/userdefined.png"};
    if (m_option.RebootMode >= 0 && m_option.RebootMode <= 2)
        ui->labelRebootIcon->setPixmap(QPixmap(QLatin1String(icons[m_option.RebootMode])));
    else
        ui->labelRebootIcon->setPixmap(QPixmap());
}

QString RebootTestView::clockText() const
{
    return m_clock->timeOfDay().toString(QStringLiteral("hh:mm:ss"));
}

QString RebootTestView::costText(int32_t ms) const
{
    return QString::asprintf("%.1f", ms / 1000.0);
}

// Before the first row currentRow() is -1, the table has no such item and the text goes to the
// spare one. Columns 3 and 6 also feed the statistics, which therefore see the rounded text: 12345
// ms counts as "12.3".
void RebootTestView::setCell(int column, const QString &text)
{
    const int row = currentRow();
    QTableWidgetItem *item = ui->tableWidget->item(row, column);
    if (!item) {
        m_spareItem->setText(text);
        return;
    }
    item->setText(text);
    if (column == 3)
        m_fixStats.setLast(text);
    else if (column == 6)
        m_accStats.setLast(text);
}

void RebootTestView::on_pushButtonTest_clicked(bool checked)
{
    if (checked) {
        ui->tableWidget->clearContents();
        // With the count at zero startANewTask skips the result line and begins at row 0; its
        // setRowCount(1) then drops the rows left from the previous run, which clearContents only
        // emptied.
        m_rowCount = 0;
        m_fixStats.clear();
        m_accStats.clear();
        startANewTask();
    } else {
        Q_EMIT sendStatusMessage(tr("User abort test loop."), 3000);
    }
}

void RebootTestView::startANewTask()
{
    if (m_rowCount > 0)
        displayTestResult();
    // The count is of rows already begun: with TestCount 3 the fourth call ends the loop. A count
    // of 0 ends it at once, without a row.
    if (m_rowCount >= m_option.TestCount) {
        // setChecked does not emit clicked, so the abort message of on_pushButtonTest_clicked does
        // not follow.
        ui->pushButtonTest->setChecked(false);
        Q_EMIT sendStatusMessage(tr("Test loop finished."), 3000);
        return;
    }
    *m_task = reboot_test_make_task(m_option, m_random);

    QTableWidget *table = ui->tableWidget;
    m_fixStats.beginRow();
    m_accStats.beginRow();
    // From here on currentRow() is the new row. Its items must be in place before sendRebootCmd,
    // which writes the reboot time through setCell; without them the time would land in the spare
    // item.
    const int row = m_rowCount++;
    table->setRowCount(m_rowCount);
    table->setRowHeight(row, 20);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column = 0; column < 8; ++column) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, column, item);
    }
    table->scrollToBottom();

    // Both signals go out ahead of the command, so that what they clear dates from before the
    // reboot and not from after it.
    Q_EMIT discardSerialportInput();
    Q_EMIT resetReaders();
    sendRebootCmd();
}

// A drop reported through onSendDropped while sendMessage is being emitted reaches m_sendWatch,
// which is how run() can tell whether the command went.
void RebootTestView::sendRebootCmd()
{
    const QByteArray command = reboot_command_bytes(m_option.RebootMode, m_userCommand);
    const bool went = m_sendWatch.run([&] { Q_EMIT sendMessage(command); });
    // Over a connection still being made nothing is known of the link yet.
    if (m_sendWatch.tell(went))
        Q_EMIT sendStatusMessage(m_sendWatch.why() == LinkDown::ServerConnecting
                                     ? tr("Connecting to the receiver server: reboot command "
                                          "not sent.")
                                     : tr("Port closed: reboot command not sent."),
                                 3000);
    // The time is written even when the command was not sent, so the row still shows when the
    // attempt was made.
    setCell(0, clockText());
}

void RebootTestView::displayTestResult()
{
    const reboot_cost_stats &stats = m_option.IsTestAcc ? m_accStats : m_fixStats;
    ui->labelResult->setText(stats.line(m_rowCount));
}

void RebootTestView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    updateHud();
    const bool running = ui->pushButtonTest->isChecked();
    ui->pushButtonTest->setText(running ? tr("Stop") : tr("Test"));
    // The options stay locked during a run, but onRebootModeChanged can still alter the mode,
    // which the next reboot command then uses.
    ui->pushButtonOption->setEnabled(!running);

    const qint64 now = m_clock->msecs();
    if (running) {
        reboot_test_task &t = *m_task;
        // The measured time is added, not the nominal 33 ms, so late or skipped ticks do not
        // shorten the costs.
        const int32_t elapsed = int32_t(now - m_lastTick);
        // Zero means no fix yet. In an accuracy test the first fix does not count here: RunTime
        // goes on until AccFixTime is set.
        const bool fixed = t.IsTestAcc ? t.AccFixTime != 0 : t.FixTime != 0;
        bool ended = false;
        if (fixed) {
            t.HoldTime += elapsed;
            ended = t.HoldTime >= t.Holding;
        } else {
            t.RunTime += elapsed;
            // Until the restart is recognised the task gets only 3000 ms; after that the limit is
            // the task's own TestTimeout.
            ended = t.RunTime >= (t.Restarted ? t.TestTimeout : 3000);
        }
        if (ended)
            startANewTask();

        // startANewTask assigns into the same object, so after a change of task t is already the
        // new one, and the cell below belongs to the new row. Zeroing AutoCfg makes the request go
        // out once per task.
        if (t.AutoCfg != 0 && t.RunTime >= t.AutoCfg) {
            Q_EMIT sendAutoConfig();
            t.AutoCfg = 0;
            qDebug() << "Time to send AUTOCFG";
        }
        setCell(1, QString::asprintf("%.1f", (t.RunTime + t.HoldTime) / 1000.0));

        // The answer comes back within the emission: the connection is direct.
        m_serialportIsOpen = false;
        // The flag was cleared just before, so a poll that nobody answers counts as a closed port
        // and stops the test.
        Q_EMIT pollSerialportIsOpen();
        if (!m_serialportIsOpen) {
            ui->pushButtonTest->setChecked(false);
            Q_EMIT sendStatusMessage(tr("Can not test while serialport is closed."), 3000);
        }
    }
    // Kept up to date while idle too, so a new run is not charged the time since the last one.
    m_lastTick = now;
}

void RebootTestView::onNmeaMessage(const QByteArray &msg)
{
    reboot_test_task &t = *m_task;
    if (!ui->pushButtonTest->isChecked() || t.Restarted)
        return;
    switch (t.TimePloy) {
    case 0:
        // RunTime is not reset here, so the fix costs include the protection time. With a
        // protection time of 2, the first message after 2000 ms marks the restart.
        if (t.RunTime > t.RebootProtectionTime * 1000)
            t.Restarted = true;
        break;
    case 1: {
        const QString line = QString::fromUtf8(msg);
        // The length is bounded by the array, so a keyword list that fills it without a
        // terminating null is not read past its end.
        const QStringList keywords =
            QString::fromUtf8(t.Keywords, int(qstrnlen(t.Keywords, sizeof t.Keywords)))
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &keyword : keywords) {
            if (line.contains(keyword.trimmed(), Qt::CaseSensitive)) {
                // With keywords the costs count from the message that matched, not from the reboot
                // command.
                t.RunTime = 0;
                t.Restarted = true;
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

void RebootTestView::recordFix(const QString &cost)
{
    setCell(2, clockText());
    setCell(3, cost);
}

void RebootTestView::onGnssLatlong(const gnss_latlong &latlong)
{
    reboot_test_task &t = *m_task;
    if (!ui->pushButtonTest->isChecked() || !t.Restarted)
        return;
    // Sent on the first position report after the restart, whether or not that report is valid.
    if (t.AgnssPending) {
        Q_EMIT requestAGNSS();
        t.AgnssPending = false;
        qDebug() << "Request agnss";
    }
    if (latlong.valid != 0 && !t.IsTestAcc && t.FixTime == 0) {
        t.FixTime = t.RunTime;
        recordFix(costText(t.FixTime));
        displayTestResult();
    }
}

void RebootTestView::onGnssLocation(const gnss_latlong &latlong, const gnss_altitude &alt)
{
    reboot_test_task &t = *m_task;
    if (!ui->pushButtonTest->isChecked() || latlong.valid == 0 || alt.valid == 0 || !t.IsTestAcc ||
        !t.Restarted || t.AccFixTime != 0)
        return;
    // Column 4 keeps the error of the first fix, while column 7 follows each report until the
    // limit is met and then keeps that error.
    const double error = reboot_fix_error(t, latlong.lat, latlong.lon, alt.altitude);
    const QString errorText = QString::asprintf("%.3f", error);
    if (t.FixTime == 0) {
        t.FixTime = t.RunTime;
        recordFix(costText(t.FixTime));
        setCell(4, errorText);
    }
    setCell(7, errorText);
    // The size of the error is compared, strictly: with a limit of 2.5, an error of -1.2 passes
    // and 2.5 does not. The cells keep the sign.
    if (t.FixError > std::fabs(error)) {
        t.AccFixTime = t.RunTime;
        setCell(5, clockText());
        setCell(6, costText(t.AccFixTime));
        displayTestResult();
    }
}

void RebootTestView::onSerialportIsOpen(bool isOpen)
{
    m_serialportIsOpen = isOpen;
}

void RebootTestView::onSendDropped(const QByteArray &, LinkDown why)
{
    m_sendWatch.onDropped(why);
}

void RebootTestView::onRebootModeChanged(int mode)
{
    // Not saved at once: the settings are written when the options are accepted, when the view
    // closes or on a call to saveRebootTestSettings.
    m_option.RebootMode = mode;
}

void RebootTestView::on_pushButtonCopy_clicked()
{
    static const QStringList modeNames = {QStringLiteral("Hot"), QStringLiteral("Cold"),
                                          QStringLiteral("UserDefined")};
    const int mode = m_option.RebootMode;
    const bool acc = m_option.IsTestAcc;
    const QString name =
        mode >= 0 && mode < modeNames.size() ? modeNames.at(mode) : QStringLiteral("Undefined");
    const QString command =
        mode == 2 ? QStringLiteral("(%1)").arg(QString::fromUtf8(m_userCommand)) : QString();
    QString text = QStringLiteral("TTFF:%1%2\t").arg(name, command);
    text += QStringLiteral("Mode:") + criterionText(acc, m_option.TypeAcc, m_option.FixError);
    if (acc)
        text += QString::asprintf("\tlat:%.8f\tlon:%.8f\talt:%.2fm", m_option.Latitude,
                                  m_option.Longitude, m_option.Altitude);
    text += QStringLiteral("\nReboot\tRuntime(s)\tFix time\tFix cost(s)");
    if (acc)
        text += QStringLiteral(
            "\tFirst fix error(m)\tAccurate Fix Time\tAccurate Fix Cost(s)\tFix Error(m)");
    text += QLatin1Char('\n');

    const QTableWidget *table = ui->tableWidget;
    // Has to match the headings above: the first four columns, or all of them for an accuracy
    // test.
    const int columns = acc ? table->columnCount() : 4;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < columns; ++column) {
            if (const QTableWidgetItem *item = table->item(row, column))
                text += item->text();
            // The separator is written even where a cell has no item, so later columns stay under
            // their headings.
            text += QLatin1Char(column + 1 < columns ? '\t' : '\n');
        }
    }
    QGuiApplication::clipboard()->setText(text);
}

void RebootTestView::on_pushButtonOption_clicked()
{
    auto *dialog = new RebootTestOptionDialog(this);
    const reboot_test_option option = m_option;
    const QByteArray command = m_userCommand;
    dialog->fillOptionDialog(option, command);
    if (dialog_hooks::execDialog(dialog) == QDialog::Accepted) {
        // Accepting replaces the whole option set, the reboot mode included; any other result
        // leaves options and command as they were.
        m_option = dialog->readOptionDialog();
        m_userCommand = dialog->userCommand();
        qDebug() << "Test Timeout=" << m_option.TestTimeout;
        saveRebootTestSettings();
    }
    dialog->deleteLater();
}

void RebootTestView::saveRebootTestSettings()
{
    reboot_test_save(m_settings, m_option, m_userCommand);
}

void RebootTestView::closeEvent(QCloseEvent *event)
{
    saveRebootTestSettings();
    QWidget::closeEvent(event);
}
