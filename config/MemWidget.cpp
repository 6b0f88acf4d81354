/*
 * Reads a memory range by sending one request per block at a steady pace and collecting the
 * replies as they come. The query slot runs the event loop between requests, so receiveBlock() can
 * already append to m_buffer while later blocks are still being asked for. Each query starts with
 * an empty buffer, which feeds the hex dump once enough bytes are in and is what the export
 * writes.
 */
#include "MemWidget.h"
#include "ui_MemWidget.h"

#include "dialog_hooks.h"
#include "regular_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

namespace {

// Keeps the event loop running for at least ms milliseconds, blocking on
// events rather than spinning; false when alive was destroyed meanwhile.
bool keepEventsFor(const QPointer<QObject> &alive, int ms)
{
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // Without this timer, WaitForMoreEvents could block long past the deadline when nothing else
    // happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive)
            return false;
    } while (!deadline.hasExpired());
    return true;
}

} // namespace

MemWidget::MemWidget(QWidget *parent) : QWidget(parent), ui(new Ui::MemWidget)
{
    ui->setupUi(this);
}

MemWidget::~MemWidget()
{
    delete ui;
}

void MemWidget::showMessage(QString msg)
{
    ui->labelMessage->setText(msg);
}

void MemWidget::on_pushButtonQuery_clicked()
{
    m_buffer.clear();
    ui->plainTextEditContents->clear();
    bool ok = false;
    const QString text = ui->lineEditAddress->text();
    // The 64-bit parse lets the range check refuse 100000000 instead of cutting it down to address
    // 0.
    const qulonglong start = text.toULongLong(&ok, 16);
    if (!ok || start > 0xFFFFFFFFull) {
        ui->labelMessage->setText(QStringLiteral("Error address: %1").arg(text));
        return;
    }
    const int blocks = ui->spinBoxSize->value();
    // Clicks are still handled during the waits below, and a second query would clear the buffer
    // under this one.
    ui->pushButtonQuery->setEnabled(false);
    const QPointer<QObject> alive(this);
    quint32 address = quint32(start);
    for (int i = 0; i < blocks; ++i) {
        ui->labelMessage->setText(QString::asprintf("Query block at: %08X", address));
        Q_EMIT memQuery(address);
        // The view may close while the loop waits: then it ends untouched.
        if (!alive || !keepEventsFor(alive, 10))
            return;
        // Unsigned arithmetic wraps at the top: two blocks from FFFFFC00 ask for FFFFFC00 and then
        // 00000000.
        address += 1024;
    }
    ui->pushButtonQuery->setEnabled(true);
}

QByteArray MemWidget::dumpText(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    const qsizetype n = bytes.size();
    // The array starts uninitialised, so its size must match the characters written exactly: 33
    // bytes give 99 characters plus one line feed, and the incomplete last row gets no line feed.
    QByteArray out(n * 3 + n / 32, Qt::Uninitialized);
    char *p = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = uchar(bytes[i]);
        *p++ = digits[b >> 4];
        *p++ = digits[b & 0x0F];
        *p++ = ' ';
        if ((i + 1) % 32 == 0)
            *p++ = '\n';
    }
    return out;
}

void MemWidget::receiveBlock(quint32 address, const QByteArray &block)
{
    qDebug().noquote() << QString::asprintf("ADDR:%08X RECV: %lld bytes", address,
                                            static_cast<long long>(block.size()));
    m_buffer += block;
    // Taken from the spin box at each reply, so changing it moves the threshold; with 2 the dump
    // appears at 2048 bytes.
    const int expected = ui->spinBoxSize->value() * 1024;
    ui->labelMessage->setText(QString::asprintf("Recv data: %lld/%dbytes",
                                                static_cast<long long>(m_buffer.size()), expected));
    if (m_buffer.size() >= expected)
        ui->plainTextEditContents->setPlainText(QString::fromLatin1(dumpText(m_buffer)));
}

void MemWidget::on_pushButtonExport_clicked()
{
    const QString name =
        dialog_hooks::saveFileName(this, tr("Select save file"), QString(),
                                   QStringLiteral("Binary file(*.bin);;All files(*.*)"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!open_regular_file(file, QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui->labelMessage->setText(QStringLiteral("Can't open file: %1").arg(name));
        return;
    }
    file.write(m_buffer);
}
