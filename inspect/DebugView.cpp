#include "DebugView.h"
#include "ui_DebugView.h"

#include "FlushPacer.h"
#include "dialog_hooks.h"
#include "pane_room.h"

#include <QCloseEvent>
#include <QIcon>
#include <QScrollBar>
#include <QTextCursor>
#include <QtDebug>

namespace {

constexpr int PaneLines = 1000000;

QPalette twoRolePalette(const QColor &base, const QColor &text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
}

} // namespace

DebugView::DebugView(QWidget *parent)
    : QWidget(parent), ui(new Ui::DebugView), pacer(new FlushPacer([this] { flush(); }, this))
{
    ui->setupUi(this);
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
    applyTabSpace(ui->plainTextEdit, ui->comboBoxTabSpace->currentIndex());
    applyTabSpace(ui->plainTextEditRaw, ui->comboBoxTabSpace->currentIndex());
    firstShow = true;
    ui->pushButtonFont->hide();
}

DebugView::~DebugView()
{
    delete ui;
}

void DebugView::setUpPane(QPlainTextEdit *pane)
{
    pane->setMaximumBlockCount(PaneLines);
    pane->setAttribute(Qt::WA_TranslucentBackground);
    pane->setReadOnly(true);
    pane->setTabStopDistance(80);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setPalette(theme == 1 ? darkPalette : lightPalette);
}

void DebugView::onData(QByteArray data)
{
    QByteArray out;
    out.reserve(data.size() + 16);
    if (lastByte == '\r')
        out += '\r';
    for (char c : data) {
        lastByte = c;
        const uchar b = uchar(c);
        if ((b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\r') {
            out += c;
            if (b == '\n' && skippingLine) {
                skippingLine = false;
                continue;
            }
            if (skippingLine)
                continue;
            visualBlock += c;
            if (b == '\n' && blockHasToken()) {
                waitingVisual = visualBlock;
                visualWaiting = true;
                visualBlock.clear();
                searchedUpTo = 0;
            }
        } else {
            static const char digits[] = "0123456789ABCDEF";
            const char escape[4] = {'\\', 'x', digits[b >> 4], digits[b & 0x0F]};
            out.append(escape, 4);
            if (!skippingLine)
                visualBlock.append(escape, 4);
        }
    }
    boundVisualBlock();

    // A carriage return at the end is held back until the next chunk, so a
    // CR LF split between two reads makes one line break, not two.
    if (lastByte == '\r')
        out.chop(1);
    waitingRaw += QString::fromUtf8(out);
    pacer->request();

    const QTextDocument *doc = ui->plainTextEditRaw->document();
    qDebug() << "DebugView" << doc->characterCount() - 1 << doc->blockCount();
}

bool DebugView::blockHasToken()
{
    const QString text = ui->lineEditEyeMode->text();
    int from = qMax(0, searchedUpTo - int(token.size()) + 1);
    if (text != tokenText) {
        tokenText = text;
        token = text.toLocal8Bit();
        from = 0;
    }
    searchedUpTo = int(visualBlock.size());
    return token.isEmpty() || visualBlock.indexOf(token, from) >= 0;
}

void DebugView::boundVisualBlock()
{
    if (visualBlock.size() <= VisualBlockLimit)
        return;
    const int cut = int(visualBlock.indexOf('\n', visualBlock.size() - VisualBlockLimit));
    if (cut < 0) {
        // One line longer than the limit: none of it can be shown whole.
        visualBlock.clear();
        searchedUpTo = 0;
        skippingLine = true;
        return;
    }
    visualBlock.remove(0, cut + 1);
    searchedUpTo = qMax(0, searchedUpTo - (cut + 1));
}

void DebugView::flush()
{
    if (visualWaiting) {
        visualWaiting = false;
        ui->plainTextEdit->clear();
        ui->plainTextEdit->appendPlainText(QString::fromUtf8(waitingVisual));
        waitingVisual.clear();
    }
    if (waitingRaw.isEmpty())
        return;
    QScrollBar *bar = ui->plainTextEditRaw->verticalScrollBar();
    const int value = bar->value();
    const int maximum = bar->maximum();
    // Line feeds only: a lone carriage return (inside a frame) breaks a line
    // too, and the limit drops those few paragraphs itself.
    pane_make_room(ui->plainTextEditRaw, int(waitingRaw.count(QLatin1Char('\n'))));
    QTextCursor cursor(ui->plainTextEditRaw->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(waitingRaw);
    waitingRaw.clear();
    if (value >= maximum && ui->pushButtonScrollDown->isChecked())
        bar->setValue(bar->maximum());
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
    for (QPlainTextEdit *pane : {ui->plainTextEdit, ui->plainTextEditRaw}) {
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
        ui->plainTextEdit->clear();
    } else {
        waitingRaw.clear();
        ui->plainTextEditRaw->clear();
    }
}

void DebugView::on_comboBoxTabSpace_currentIndexChanged(int index)
{
    applyTabSpace(ui->plainTextEdit, index);
    applyTabSpace(ui->plainTextEditRaw, index);
}

void DebugView::applyTabSpace(QPlainTextEdit *pane, int index)
{
    const int spaces = index == 1 ? 4 : index == 2 ? 8 : 2;
    pane->setTabStopDistance(spaces * pane->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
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
