#include "HexView.h"
#include "ui_HexView.h"

#include "ConsoleLines.h"
#include "FlushPacer.h"
#include "console_clock.h"
#include "view_scroll.h"

#include <QIcon>
#include <QScrollBar>
#include <QTime>

namespace {

constexpr int HexPaneLines = 1000000;

// What a frame's lines are made with, fixed when it arrives: its second of
// the day, whether it is stamped, detail or raw, and the bytes per line.
struct DumpTag
{
    int second;
    bool stamp;
    bool detail;
    int columns;

    quint64 pack() const
    {
        return quint64(second) | quint64(stamp) << 17 | quint64(detail) << 18 |
               quint64(columns) << 19;
    }
    static DumpTag unpack(quint64 tag)
    {
        return {int(tag & 0x1FFFF), bool(tag >> 17 & 1), bool(tag >> 18 & 1),
                int(tag >> 19 & 0xFFFF)};
    }
};

// Lines of a run of `bytes` bytes at `n` a line: a line break after every
// n-th byte that is not the last.
int runLines(int bytes, int n)
{
    return bytes <= 0 ? 1 : 1 + (bytes - 1) / n;
}

int payloadEnd(const QByteArray &frame)
{
    const auto *b = reinterpret_cast<const uint8_t *>(frame.constData());
    const int length = b[2] | (b[3] << 8);
    // A complete frame holds length + 10 bytes; never read past it.
    return qMin(6 + length, int(frame.size()) - 4);
}

// Lines of the dump alone, without the empty line that ends each frame.
int dumpLines(const QByteArray &frame, const DumpTag &t)
{
    if (t.detail)
        return 5 + runLines(payloadEnd(frame) - 6, t.columns);
    return runLines(int(frame.size()), t.columns);
}

void appendHex(QString &out, const uint8_t *bytes, int from, int to)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = from; i < to; ++i) {
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
        out += QLatin1Char(' ');
    }
}

QString hexPair(const char *label, const uint8_t *b, int count)
{
    QString out = QLatin1String(label);
    appendHex(out, b, 0, count);
    out.chop(1);
    return out;
}

// Line `line` of a frame's dump: header, length, class and sub id, the
// payload N bytes a line and the checksum on labelled lines, or the whole
// frame N bytes a line; stamped dumps start with the time and indent each
// line by a tab; an empty line ends the frame.
QString dumpLine(const QByteArray &frame, quint64 tag, int line)
{
    const DumpTag t = DumpTag::unpack(tag);
    const int lines = dumpLines(frame, t);
    if (line >= lines)
        return QString();
    const auto *b = reinterpret_cast<const uint8_t *>(frame.constData());
    QString out;
    if (t.stamp) {
        if (line == 0)
            out = console_stamp(t.second);
        out += QLatin1Char('\t');
    }
    const int n = t.columns;
    if (!t.detail) {
        appendHex(out, b, line * n, qMin((line + 1) * n, int(frame.size())));
        return out;
    }
    const int end = payloadEnd(frame);
    switch (line) {
    case 0:
        return out + hexPair("Header  --> ", b, 2);
    case 1:
        return out + hexPair("Length  --> ", b + 2, 2) +
               QStringLiteral(" (%1)").arg(unsigned(b[2] | (b[3] << 8)));
    case 2:
        return out + hexPair("ClsId   --> ", b + 4, 1);
    case 3:
        return out + hexPair("SubId   --> ", b + 5, 1);
    default:
        break;
    }
    if (line == lines - 1)
        return out + hexPair("Chksum  --> ", b + end, 4);
    const int row = line - 4;
    out += row == 0 ? QLatin1String("Payload --> ") : QLatin1String("            ");
    appendHex(out, b, 6 + row * n, qMin(6 + (row + 1) * n, end));
    return out;
}

} // namespace

HexView::HexView(QWidget *parent)
    : QWidget(parent), ui(new Ui::HexView), lines(new ConsoleLines(HexPaneLines, dumpLine)),
      pacer(new FlushPacer([this] { flush(); }, this))
{
    ui->setupUi(this);
    scroll_view_content(this);
    ui->plainTextEdit->setLines(lines);
    setWindowTitle(tr("Hex View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/hexview.png")));
    ui->pushButtonClear->setStatusTip(tr("Clear all binary text"));
    ui->pushButtonTimeStamp->setCheckable(true);
    ui->pushButtonTimeStamp->setStatusTip(tr("Turn on/off timestamp"));
    ui->pushButtonDetail->setCheckable(true);
    ui->pushButtonDetail->setStatusTip(tr("Switch detail/raw mode"));
    ui->pushButtonTimeStamp->setChecked(true);
    ui->pushButtonDetail->setChecked(true);
    connect(ui->comboBoxColumnCount, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { columns = text.toInt(); });
    ui->comboBoxColumnCount->setCurrentIndex(2);
    columns = ui->comboBoxColumnCount->currentText().toInt();
    ui->pushButtonScrollBottom->setStatusTip(tr("Scroll to bottom."));
}

HexView::~HexView()
{
    delete ui;
    delete lines;
}

void HexView::onKeobinMessage(const keobin_reader &reader)
{
    const int n = columns;
    const int count = qBound(0, int(reader.count), int(sizeof reader.buf));
    if (n <= 0 || count < 10)
        return;
    const DumpTag tag{ui->pushButtonTimeStamp->isChecked() ? console_second_of_day() : 0,
                      ui->pushButtonTimeStamp->isChecked(), ui->pushButtonDetail->isChecked(),
                      qMin(n, 0xFFFF)};
    const QByteArray frame =
        QByteArray::fromRawData(reinterpret_cast<const char *>(reader.buf), count);
    // The dump and the empty line after it.
    lines->append(frame, tag.pack(), dumpLines(frame, tag) + 1);
    pacer->request();
}

void HexView::on_pushButtonClear_clicked()
{
    lines->clear();
    ui->plainTextEdit->linesChanged(false);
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
    ui->plainTextEdit->linesChanged(ui->pushButtonScrollBottom->isChecked());
}
