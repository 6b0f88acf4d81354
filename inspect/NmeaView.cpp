#include "NmeaView.h"
#include "ui_NmeaView.h"

#include "ConsoleLines.h"
#include "EndFollower.h"
#include "FlushPacer.h"
#include "console_clock.h"
#include "pane_room.h"
#include "view_scroll.h"

#include <QIcon>
#include <QScrollBar>

namespace {

constexpr int ConsoleLimit = 57600;
constexpr int ErrorLines = 10000;

// Keeps at most limit lines waiting: more would be dropped by the pane's
// block limit the moment they were written.
void keepNewest(QStringList &lines, int limit)
{
    if (lines.size() > limit)
        lines.remove(0, lines.size() - limit);
}

// What a console line is made with, fixed when it arrives: its second of the
// day, the timestamp and length switches, sentence or frame, and the length
// the line gives.
struct LineTag
{
    int second;
    bool stamp;
    bool length;
    bool frame;
    int bytes;

    quint64 pack() const
    {
        return quint64(second) | quint64(stamp) << 17 | quint64(length) << 18 |
               quint64(frame) << 19 | quint64(quint32(bytes)) << 32;
    }
    static LineTag unpack(quint64 tag)
    {
        return {int(tag & 0x1FFFF), bool(tag >> 17 & 1), bool(tag >> 18 & 1), bool(tag >> 19 & 1),
                int(quint32(tag >> 32))};
    }
};

// A sentence as it came, or a frame in hexadecimal, after the stamp and the
// length it was given; trimmed.
QString consoleLine(const QByteArray &bytes, quint64 packed, int)
{
    const LineTag tag = LineTag::unpack(packed);
    QString line;
    if (tag.stamp) {
        line = console_stamp(tag.second);
        line += QLatin1Char(' ');
    }
    if (tag.length)
        line += QString::asprintf("(%4dB) ", tag.bytes);
    if (!tag.frame) {
        line += QString::fromUtf8(bytes);
        return line.trimmed();
    }
    static const char digits[] = "0123456789ABCDEF";
    const int at = int(line.size());
    line.resize(at + 3 * int(bytes.size()));
    QChar *out = line.data() + at;
    for (char c : bytes) {
        *out++ = QLatin1Char(digits[uchar(c) >> 4]);
        *out++ = QLatin1Char(digits[uchar(c) & 0x0F]);
        *out++ = QLatin1Char(' ');
    }
    return line.trimmed();
}

} // namespace

NmeaView::NmeaView(QWidget *parent)
    : QWidget(parent), ui(new Ui::NmeaView), lines(new ConsoleLines(ConsoleLimit, consoleLine)),
      pacer(new FlushPacer([this] { flush(); }, this))
{
    ui->setupUi(this);
    scroll_view_content(this);
    ui->plainTextEditConsole->setLines(lines);
    setWindowTitle(tr("Nmea View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/nmeaview.png")));
    ui->pushButtonFilter->setIcon(QIcon(QStringLiteral(":/gfx/filter.png")));
    ui->pushButtonFilter->setCheckable(true);
    ui->pushButtonFilter->setStatusTip(tr("En/Disable filter"));
    ui->lineEditFilter->setStatusTip(tr("Filter expression, e.g: GGA|GSA|GSV."));
    connect(ui->pushButtonFilter, &QPushButton::clicked, ui->lineEditFilter,
            &QLineEdit::setEnabled);
    connect(ui->lineEditFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        filter.setPattern(text);
        filterEmpty = text.isEmpty();
    });
    ui->pushButtonTimestamp->setCheckable(true);
    ui->pushButtonTimestamp->setStatusTip(tr("Turn on/off timestamp."));
    ui->pushButtonClear->setStatusTip(tr("Clear all NMEA text."));
    ui->plainTextEditErrors->setMaximumBlockCount(ErrorLines);
    new EndFollower(ui->plainTextEditErrors);
    ui->pushButtonTimestamp->setChecked(true);
    ui->pushButtonMsgLength->setChecked(true);
    ui->pushButtonFilter->setChecked(true);
    ui->pushButtonScrollBottom->setStatusTip(tr("Scroll to bottom."));
}

NmeaView::~NmeaView()
{
    delete ui;
    delete lines;
}

void NmeaView::onNmeaMessage(QByteArray msg)
{
    // An expression that does not compile matches nothing; an empty one
    // matches every sentence, so the sentence is not decoded for it.
    if (ui->pushButtonFilter->isChecked() && !filterEmpty &&
        !filter.match(QString::fromUtf8(msg)).hasMatch())
        return;
    addNewText(msg, false, int(msg.size()));
}

void NmeaView::onKeobinMessage(const keobin_reader &reader)
{
    if (!ui->pushButtonShowKeobin->isChecked())
        return;
    const int count = qBound(0, int(reader.count), int(sizeof reader.buf));
    addNewText(QByteArray::fromRawData(reinterpret_cast<const char *>(reader.buf), count), true,
               int(reader.count));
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
    lines->clear();
    ui->plainTextEditConsole->linesChanged(false);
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

void NmeaView::on_pushButtonScrollBottom_clicked(bool checked)
{
    if (!checked)
        return;
    QScrollBar *bar = ui->plainTextEditConsole->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void NmeaView::addNewText(const QByteArray &bytes, bool frame, int length)
{
    const bool stamp = ui->pushButtonTimestamp->isChecked();
    const LineTag tag{stamp ? console_second_of_day() : 0, stamp,
                      ui->pushButtonMsgLength->isChecked(), frame, length};
    // A pane without text takes an empty line as no line at all.
    if (lines->isEmpty() && consoleLine(bytes, tag.pack(), 0).isEmpty())
        return;
    lines->append(bytes, tag.pack());
    pacer->request();
}

void NmeaView::flush()
{
    ui->plainTextEditConsole->linesChanged(ui->pushButtonScrollBottom->isChecked());
    if (!waitingErrors.isEmpty()) {
        const QString text = waitingErrors.join(QLatin1Char('\n'));
        pane_make_room(ui->plainTextEditErrors, int(text.count(QLatin1Char('\n'))) + 1);
        ui->plainTextEditErrors->appendPlainText(text);
        waitingErrors.clear();
    }
}
