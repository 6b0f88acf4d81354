#include "HexView.h"
#include "ui_HexView.h"

#include "FlushPacer.h"
#include "pane_room.h"

#include <QIcon>
#include <QScrollBar>
#include <QTime>

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int PaneLines = 1000000;

// printf into a byte string; the labelled lines are short and bounded.
QByteArray formatted(const char *format, ...)
{
    char line[96];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return QByteArray(line, qBound(0, n, int(sizeof line) - 1));
}

void appendHex(QByteArray &out, uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
    out += ' ';
}

// Bytes [from, to) of the frame, a line feed plus indent after every n-th
// byte that is not the last one.
void appendRun(QByteArray &out, const uint8_t *bytes, int from, int to, int n,
               const char *lineBreak)
{
    for (int i = from; i < to; ++i) {
        appendHex(out, bytes[i]);
        const int number = i - from + 1;
        if (number % n == 0 && i + 1 < to)
            out += lineBreak;
    }
}

} // namespace

HexView::HexView(QWidget *parent)
    : QWidget(parent), ui(new Ui::HexView), pacer(new FlushPacer([this] { flush(); }, this))
{
    ui->setupUi(this);
    setWindowTitle(tr("Hex View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/hexview.png")));
    ui->pushButtonClear->setStatusTip(tr("Clear all binary text"));
    ui->pushButtonTimeStamp->setCheckable(true);
    ui->pushButtonTimeStamp->setStatusTip(tr("Turn on/off timestamp"));
    ui->pushButtonDetail->setCheckable(true);
    ui->pushButtonDetail->setStatusTip(tr("Switch detail/raw mode"));
    ui->plainTextEdit->setMaximumBlockCount(PaneLines);
    ui->plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui->pushButtonTimeStamp->setChecked(true);
    ui->pushButtonDetail->setChecked(true);
    ui->comboBoxColumnCount->setCurrentIndex(2);
    ui->pushButtonScrollBottom->setStatusTip(tr("Scroll to bottom."));
}

HexView::~HexView()
{
    delete ui;
}

void HexView::onKeobinMessage(const keobin_reader &reader)
{
    const int n = ui->comboBoxColumnCount->currentText().toInt();
    const int count = qBound(0, int(reader.count), int(sizeof reader.buf));
    if (n <= 0 || count < 10)
        return;
    const uint8_t *b = reader.buf;
    QByteArray dump;
    dump.reserve(count * 3 + count / n * 13 + 96);
    if (ui->pushButtonDetail->isChecked()) {
        const int length = b[2] | (b[3] << 8);
        // A complete frame holds length + 10 bytes; never read past it.
        const int payloadEnd = qMin(6 + length, count - 4);
        dump += formatted("Header  --> %02X %02X\n", b[0], b[1]);
        dump += formatted("Length  --> %02X %02X (%u)\n", b[2], b[3], unsigned(length));
        dump += formatted("ClsId   --> %02X\n", b[4]);
        dump += formatted("SubId   --> %02X\n", b[5]);
        dump += "Payload --> ";
        appendRun(dump, b, 6, payloadEnd, n, "\n            ");
        dump += '\n';
        dump += formatted("Chksum  --> %02X %02X %02X %02X", b[payloadEnd], b[payloadEnd + 1],
                          b[payloadEnd + 2], b[payloadEnd + 3]);
    } else {
        appendRun(dump, b, 0, count, n, "\n");
    }

    QString text;
    if (ui->pushButtonTimeStamp->isChecked()) {
        text = QTime::currentTime().toString(QStringLiteral("[hh:mm:ss]"));
        for (const QByteArray &line : dump.split('\n')) {
            if (line.isEmpty())
                continue;
            text += QLatin1Char('\t');
            text += QLatin1String(line);
            text += QLatin1Char('\n');
        }
    } else {
        text = QLatin1String(dump);
        text += QLatin1Char('\n');
    }
    waiting.append(text);
    // Each frame is at least one line of the pane: more frames than its
    // limit would be dropped the moment they were written.
    if (waiting.size() > PaneLines)
        waiting.remove(0, waiting.size() - PaneLines);
    pacer->request();
}

void HexView::on_pushButtonClear_clicked()
{
    waiting.clear();
    ui->plainTextEdit->clear();
}

void HexView::on_pushButtonScrollBottom_clicked(bool checked)
{
    if (!checked)
        return;
    QScrollBar *bar = ui->plainTextEdit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void HexView::flush()
{
    if (waiting.isEmpty())
        return;
    QScrollBar *bar = ui->plainTextEdit->verticalScrollBar();
    const int value = bar->value();
    // One paragraph per frame, as separate appends would make them.
    const QString text = waiting.join(QLatin1Char('\n'));
    pane_make_room(ui->plainTextEdit, int(text.count(QLatin1Char('\n'))) + 1);
    ui->plainTextEdit->appendPlainText(text);
    waiting.clear();
    if (!ui->pushButtonScrollBottom->isChecked())
        bar->setValue(value);
}
