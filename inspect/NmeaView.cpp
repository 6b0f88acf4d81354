#include "NmeaView.h"
#include "ui_NmeaView.h"

#include "FlushPacer.h"
#include "pane_room.h"

#include <QIcon>
#include <QScrollBar>
#include <QTime>

namespace {

constexpr int ConsoleLines = 57600;
constexpr int ErrorLines = 10000;

// Keeps at most limit lines waiting: more would be dropped by the pane's
// block limit the moment they were written.
void keepNewest(QStringList &lines, int limit)
{
    if (lines.size() > limit)
        lines.remove(0, lines.size() - limit);
}

} // namespace

NmeaView::NmeaView(QWidget *parent)
    : QWidget(parent), ui(new Ui::NmeaView), pacer(new FlushPacer([this] { flush(); }, this))
{
    ui->setupUi(this);
    setWindowTitle(tr("Nmea View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/nmeaview.png")));
    ui->pushButtonFilter->setIcon(QIcon(QStringLiteral(":/gfx/filter.png")));
    ui->pushButtonFilter->setCheckable(true);
    ui->pushButtonFilter->setStatusTip(tr("En/Disable filter"));
    ui->lineEditFilter->setStatusTip(tr("Filter expression, e.g: GGA|GSA|GSV."));
    connect(ui->pushButtonFilter, &QPushButton::clicked, ui->lineEditFilter,
            &QLineEdit::setEnabled);
    connect(ui->lineEditFilter, &QLineEdit::textChanged, this,
            [this](const QString &text) { filter.setPattern(text); });
    ui->pushButtonTimestamp->setCheckable(true);
    ui->pushButtonTimestamp->setStatusTip(tr("Turn on/off timestamp."));
    ui->pushButtonClear->setStatusTip(tr("Clear all NMEA text."));
    ui->plainTextEditConsole->setMaximumBlockCount(ConsoleLines);
    ui->plainTextEditErrors->setMaximumBlockCount(ErrorLines);
    ui->pushButtonTimestamp->setChecked(true);
    ui->pushButtonMsgLength->setChecked(true);
    ui->pushButtonFilter->setChecked(true);
    ui->pushButtonScrollBottom->setStatusTip(tr("Scroll to bottom."));
}

NmeaView::~NmeaView()
{
    delete ui;
}

void NmeaView::onNmeaMessage(QByteArray msg)
{
    const QString sentence = QString::fromUtf8(msg);
    // An expression that does not compile matches nothing.
    if (ui->pushButtonFilter->isChecked() && !filter.match(sentence).hasMatch())
        return;
    QString line;
    if (ui->pushButtonTimestamp->isChecked())
        line = QTime::currentTime().toString(QStringLiteral("[hh:mm:ss] "));
    if (ui->pushButtonMsgLength->isChecked())
        line += QString::asprintf("(%4dB) ", int(msg.size()));
    line += sentence;
    queueLine(line.trimmed());
}

void NmeaView::onKeobinMessage(const keobin_reader &reader)
{
    if (!ui->pushButtonShowKeobin->isChecked())
        return;
    QString line;
    if (ui->pushButtonTimestamp->isChecked())
        line = QTime::currentTime().toString(QStringLiteral("[hh:mm:ss] "));
    const int count = qBound(0, int(reader.count), int(sizeof reader.buf));
    if (ui->pushButtonMsgLength->isChecked())
        line += QString::asprintf("(%4dB) ", int(reader.count));
    static const char digits[] = "0123456789ABCDEF";
    QByteArray hex(count * 3, ' ');
    for (int i = 0; i < count; ++i) {
        hex[3 * i] = digits[reader.buf[i] >> 4];
        hex[3 * i + 1] = digits[reader.buf[i] & 0x0F];
    }
    line += QLatin1String(hex);
    queueLine(line.trimmed());
}

void NmeaView::onNmeaChecksumError(QByteArray errbuf)
{
    int printable = 0;
    for (char c : errbuf)
        if (uchar(c) >= 0x20 && uchar(c) <= 0x7E)
            ++printable;
    // Single-precision quotient as the receiver tools have always compared
    // it: exactly four fifths printable lies above 0.8 and is shown; an
    // empty buffer gives NaN and is not.
    const float share = float(printable) / float(errbuf.size());
    if (!(double(share) > 0.8))
        return;
    waitingErrors.append(QStringLiteral("[NMEA]:%1").arg(QString::fromUtf8(errbuf).trimmed()));
    keepNewest(waitingErrors, ErrorLines);
    pacer->request();
}

void NmeaView::on_pushButtonClear_clicked()
{
    waitingLines.clear();
    ui->plainTextEditConsole->clear();
}

void NmeaView::on_pushButtonClearErrors_clicked()
{
    waitingErrors.clear();
    ui->plainTextEditErrors->clear();
}

void NmeaView::on_pushButtonScrollButtom2_clicked()
{
    QScrollBar *bar = ui->plainTextEditErrors->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void NmeaView::addNewText(QString s)
{
    QScrollBar *bar = ui->plainTextEditConsole->verticalScrollBar();
    const int value = bar->value();
    pane_make_room(ui->plainTextEditConsole, int(s.count(QLatin1Char('\n'))) + 1);
    ui->plainTextEditConsole->appendPlainText(s);
    if (!ui->pushButtonScrollBottom->isChecked())
        bar->setValue(value);
}

void NmeaView::on_pushButtonScrollBottom_clicked(bool checked)
{
    if (!checked)
        return;
    QScrollBar *bar = ui->plainTextEditConsole->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void NmeaView::queueLine(QString line)
{
    waitingLines.append(std::move(line));
    keepNewest(waitingLines, ConsoleLines);
    pacer->request();
}

void NmeaView::flush()
{
    // One insertion for everything that waits: its line feeds make one
    // paragraph per line, as line-by-line appending would.
    if (!waitingLines.isEmpty()) {
        addNewText(waitingLines.join(QLatin1Char('\n')));
        waitingLines.clear();
    }
    if (!waitingErrors.isEmpty()) {
        const QString text = waitingErrors.join(QLatin1Char('\n'));
        pane_make_room(ui->plainTextEditErrors, int(text.count(QLatin1Char('\n'))) + 1);
        ui->plainTextEditErrors->appendPlainText(text);
        waitingErrors.clear();
    }
}
