#include "DebugView.h"
#include "ui_DebugView.h"

#include "ConsoleLines.h"
#include "FlushPacer.h"
#include "dialog_hooks.h"
#include "view_scroll.h"

#include <QCloseEvent>
#include <QIcon>
#include <QScrollBar>
#include <QtDebug>

#include <array>
#include <cstring>

namespace {

constexpr int DebugPaneLines = 1000000;

bool shownAsItself(uchar b)
{
    return (b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\r';
}

// What a byte becomes in the raw pane: itself, an escape, or a line break.
enum ByteClass : uint8_t
{
    Shown,
    Escaped,
    CarriageReturn,
    LineFeed
};

const std::array<uint8_t, 256> &byteClasses()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = b == '\r'                 ? CarriageReturn
                           : b == '\n'               ? LineFeed
                           : shownAsItself(uchar(b)) ? Shown
                                                     : Escaped;
        return t;
    }();
    return table;
}

// Each byte's text: itself, or "\\x" and its two upper-case hexadecimal
// digits; four bytes a value, of which the first `length` count.
struct EscapeTable
{
    std::array<std::array<char, 4>, 256> text;
    std::array<uint8_t, 256> length;

    EscapeTable()
    {
        static const char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            if (shownAsItself(uchar(b))) {
                text[size_t(b)] = {char(b), 0, 0, 0};
                length[size_t(b)] = 1;
            } else {
                text[size_t(b)] = {'\\', 'x', digits[b >> 4], digits[b & 0x0F]};
                length[size_t(b)] = 4;
            }
        }
    }
};

// Appends the bytes' text: written in place, without a branch per byte, into
// room made first for the worst case.
void appendEscaped(QByteArray &out, const char *p, const char *end)
{
    static const EscapeTable table;
    const qsizetype at = out.size();
    out.resize(at + 4 * (end - p));
    char *w = out.data() + at;
    for (; p < end; ++p) {
        const uchar b = uchar(*p);
        std::memcpy(w, table.text[b].data(), 4);
        w += table.length[b];
    }
    out.resize(w - out.constData());
}

// Adds bytes to a pane's lines, breaking them where a text editor would: at
// a line feed, a carriage return, or the two together; the newest line goes
// on. Each line counts its characters, four for an escaped byte. With
// `held`, a carriage return at the end waits for the next call, which may
// start with its line feed.
void appendLines(ConsoleLines *lines, const char *p, const char *end, bool *held)
{
    const auto &classes = byteClasses();
    if (held && *held && p < end) {
        *held = false;
        if (*p == '\n')
            ++p;
        lines->append(QByteArray(), 0);
    }
    while (p < end) {
        // The line's bytes up to its break.
        const char *stop = p;
        qint64 escaped = 0;
        uint8_t kind = Shown;
        for (; stop < end; ++stop) {
            kind = classes[uchar(*stop)];
            if (kind >= CarriageReturn)
                break;
            escaped += kind;
        }
        if (stop > p)
            lines->extendLast(p, int(stop - p), (stop - p) + 3 * escaped);
        if (stop == end)
            break;
        if (kind == CarriageReturn) {
            if (stop + 1 == end && held) {
                *held = true;
                break;
            }
            if (stop + 1 < end && stop[1] == '\n')
                ++stop;
        }
        lines->append(QByteArray(), 0);
        p = stop + 1;
    }
}

// The visual pane's lines are escaped text already.
QString latin1Line(const QByteArray &bytes, quint64, int)
{
    return QString::fromLatin1(bytes);
}

// A line of the raw pane is kept as the bytes that came; its text escapes
// every byte that is not shown as itself.
QString escapedLine(const QByteArray &bytes, quint64, int)
{
    QByteArray text;
    appendEscaped(text, bytes.constData(), bytes.constData() + bytes.size());
    return QString::fromLatin1(text);
}

QPalette twoRolePalette(const QColor &base, const QColor &text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
}

} // namespace

DebugView::DebugView(QWidget *parent)
    : QWidget(parent), ui(new Ui::DebugView), rawLines(new ConsoleLines(DebugPaneLines, escapedLine)),
      visualLines(new ConsoleLines(DebugPaneLines, latin1Line)),
      pacer(new FlushPacer([this] { flush(); }, this))
{
    ui->setupUi(this);
    scroll_view_content(this);
    // A pane without text still holds one empty line, which text continues.
    rawLines->append(QByteArray(), 0);
    visualLines->append(QByteArray(), 0);
    ui->plainTextEditRaw->setLines(rawLines);
    ui->plainTextEdit->setLines(visualLines);
    setWindowTitle(tr("Debug View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/pigeon.png")));
    lightPalette = twoRolePalette(QColor(0xFD, 0xF6, 0xE3), QColor(0x00, 0x2B, 0x36));
    darkPalette = twoRolePalette(QColor(0x00, 0x2B, 0x36), QColor(0x93, 0xA1, 0xA1));
    ui->pushButtonEye->setChecked(
        settings.value(QStringLiteral("DebugView/EyeMode"), true).toBool());
    ui->lineEditEyeMode->setText(
        settings.value(QStringLiteral("DebugView/EndlineToken"), QStringLiteral("ZDA")).toString());
    theme = settings.value(QStringLiteral("DebugView/Theme"), 1).toInt();
    setUpPane(ui->plainTextEdit);
    setUpPane(ui->plainTextEditRaw);
    on_pushButtonEye_toggled(ui->pushButtonEye->isChecked());
    ui->pushButtonEye->setStatusTip(tr("Enable/Disable visual mode"));
    ui->lineEditEyeMode->setStatusTip(tr("Special token in end line of navigation data"));
    ui->pushButtonClear->setStatusTip(tr("Clear all text."));
    ui->pushButtonScrollDown->setStatusTip(tr("Scroll to bottom."));
    ui->pushButtonFont->setIcon(QIcon(QStringLiteral(":/gfx/font.png")));
    ui->pushButtonFont->setStatusTip(tr("Set textbox's font"));
    ui->pushButtonTheme->setStatusTip(tr("Switch light/dark theme"));
    ui->pushButtonTheme->setChecked(theme == 1);
    ui->comboBoxTabSpace->setCurrentIndex(
        settings.value(QStringLiteral("DebugView/TabSpace"), 1).toInt());
    applyTabSpace(ui->comboBoxTabSpace->currentIndex());
    firstShow = true;
    ui->pushButtonFont->hide();
}

DebugView::~DebugView()
{
    delete ui;
    delete rawLines;
    delete visualLines;
}

void DebugView::setUpPane(ConsolePane *pane)
{
    pane->setAttribute(Qt::WA_TranslucentBackground);
    pane->setTabStopDistance(80);
    pane->setPalette(theme == 1 ? darkPalette : lightPalette);
}

void DebugView::onData(QByteArray data)
{
    // A carriage return that ended the last chunk is held for this one.
    bool crHeld = lastByte == '\r';
    if (!data.isEmpty())
        lastByte = data.back();
    const char *p = data.constData();
    const char *const end = p + data.size();
    // Line by line: the visual block takes each line, escaped, and is
    // published at a line feed once it holds the token.
    while (p < end) {
        const auto *feed = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = feed ? feed + 1 : end;
        if (skippingLine) {
            if (feed)
                skippingLine = false;
            p = stop;
            continue;
        }
        appendEscaped(visualBlock, p, stop);
        p = stop;
        if (feed && blockHasToken())
            publishVisualBlock();
    }
    boundVisualBlock();
    appendLines(rawLines, data.constData(), data.constData() + data.size(), &crHeld);
    pacer->request();

    qDebug() << "DebugView" << rawLines->characterCount() << rawLines->count();
}

bool DebugView::blockHasToken()
{
    const QString text = ui->lineEditEyeMode->text();
    int from = qMax(visualFrom, searchedUpTo - int(token.size()) + 1);
    if (text != tokenText) {
        tokenText = text;
        token = text.toLocal8Bit();
        from = visualFrom;
    }
    searchedUpTo = int(visualBlock.size());
    if (token.isEmpty())
        return true;
    // The token's first byte is rare in the stream: look for it alone, then
    // compare the rest.
    const int starts = searchedUpTo - int(token.size()) + 1; // where it can start
    const char *const data = visualBlock.constData();
    while (from < starts) {
        const auto *at =
            static_cast<const char *>(std::memchr(data + from, token[0], size_t(starts - from)));
        if (!at)
            return false;
        if (std::memcmp(at, token.constData(), size_t(token.size())) == 0)
            return true;
        from = int(at - data) + 1;
    }
    return false;
}

void DebugView::publishVisualBlock()
{
    waitingVisual = visualBlock.mid(visualFrom);
    visualWaiting = true;
    visualBlock.resize(0);
    visualFrom = 0;
    searchedUpTo = 0;
}

void DebugView::boundVisualBlock()
{
    const int size = int(visualBlock.size());
    if (size - visualFrom <= VisualBlockLimit)
        return;
    const int cut = int(visualBlock.indexOf('\n', size - VisualBlockLimit));
    if (cut < 0) {
        // One line longer than the limit: none of it can be shown whole.
        visualBlock.clear();
        visualFrom = 0;
        searchedUpTo = 0;
        skippingLine = true;
        return;
    }
    visualFrom = cut + 1;
    searchedUpTo = qMax(searchedUpTo, visualFrom);
    // The lines that went are moved out once they fill the limit again, not
    // at every chunk: a block that never meets its token would otherwise
    // move a megabyte for every few kilobytes that come.
    if (visualFrom >= VisualBlockLimit) {
        visualBlock.remove(0, visualFrom);
        searchedUpTo -= visualFrom;
        visualFrom = 0;
    }
}

void DebugView::flush()
{
    if (visualWaiting) {
        // The whole block replaces what the pane showed.
        visualWaiting = false;
        visualLines->clear();
        visualLines->append(QByteArray(), 0);
        appendLines(visualLines, waitingVisual.constData(),
                    waitingVisual.constData() + waitingVisual.size(), nullptr);
        waitingVisual.clear();
        ui->plainTextEdit->linesChanged(true);
    }
    ui->plainTextEditRaw->linesChanged(ui->pushButtonScrollDown->isChecked());
}

void DebugView::on_pushButtonFont_clicked()
{
    bool ok = false;
    const QFont font = dialog_hooks::font(&ok, ui->plainTextEdit->font(), this);
    if (!ok)
        return;
    ui->plainTextEdit->setFont(font);
    ui->plainTextEditRaw->setFont(font);
}

void DebugView::on_pushButtonTheme_clicked(bool checked)
{
    theme = checked ? 1 : 0;
    ui->pushButtonTheme->setIcon(QIcon(checked ? QStringLiteral(":/gfx/darktheme.png")
                                               : QStringLiteral(":/gfx/lighttheme.png")));
    const QPalette &palette = checked ? darkPalette : lightPalette;
    for (ConsolePane *pane : {ui->plainTextEdit, ui->plainTextEditRaw}) {
        pane->setPalette(palette);
        pane->viewport()->setPalette(palette);
    }
}

void DebugView::on_pushButtonEye_toggled(bool checked)
{
    ui->pushButtonEye->setIcon(
        QIcon(checked ? QStringLiteral(":/gfx/greeneye.png") : QStringLiteral(":/gfx/redeye.png")));
    ui->lineEditEyeMode->setEnabled(checked);
    ui->plainTextEdit->setVisible(checked);
    ui->plainTextEditRaw->setVisible(!checked);
}

void DebugView::on_pushButtonClear_clicked()
{
    if (ui->pushButtonEye->isChecked()) {
        visualWaiting = false;
        waitingVisual.clear();
        visualLines->clear();
        visualLines->append(QByteArray(), 0);
        ui->plainTextEdit->linesChanged(false);
    } else {
        // A held carriage return stays held: it belongs to the stream.
        rawLines->clear();
        rawLines->append(QByteArray(), 0);
        ui->plainTextEditRaw->linesChanged(false);
    }
}

void DebugView::on_comboBoxTabSpace_currentIndexChanged(int index)
{
    applyTabSpace(index);
}

void DebugView::applyTabSpace(int index)
{
    const int spaces = index == 1 ? 4 : index == 2 ? 8 : 2;
    ui->plainTextEdit->setTabStopDistance(
        spaces * ui->plainTextEdit->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    ui->plainTextEditRaw->setTabStopDistance(
        spaces * ui->plainTextEditRaw->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

void DebugView::on_pushButtonScrollDown_clicked(bool checked)
{
    if (!checked)
        return;
    QScrollBar *bar = ui->plainTextEditRaw->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void DebugView::showEvent(QShowEvent *event)
{
    if (firstShow) {
        firstShow = false;
        on_pushButtonTheme_clicked(theme == 1);
    }
    QWidget::showEvent(event);
}

void DebugView::closeEvent(QCloseEvent *event)
{
    settings.setValue(QStringLiteral("DebugView/EyeMode"), ui->pushButtonEye->isChecked());
    settings.setValue(QStringLiteral("DebugView/EndlineToken"), ui->lineEditEyeMode->text());
    settings.setValue(QStringLiteral("DebugView/FontFamily"), ui->plainTextEdit->font().family());
    settings.setValue(QStringLiteral("DebugView/FontSize"), ui->plainTextEdit->font().pointSize());
    settings.setValue(QStringLiteral("DebugView/Theme"), theme);
    settings.setValue(QStringLiteral("DebugView/TabSpace"), ui->comboBoxTabSpace->currentIndex());
    QWidget::closeEvent(event);
}
