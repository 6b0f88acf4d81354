// Page 26: the custom message composer, its history and Copy as C code.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include "dialog_hooks.h"
#include "regular_file.h"
#include "keobin_reader.h"
#include "nmea_reader.h"

#include <QAction>
#include <QClipboard>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QRegularExpression>

namespace {

// Composes a message from typed hex or text, previews it, exports it, and replays earlier messages
// from a history menu. The mode button selects hexMessage or textMessage and the checksum box
// selects plain or completed output; preview and export share buildCustomMessage, so they agree. A
// history entry is one mode letter followed by the message bytes, which lets a replay restore the
// mode and send the bytes unchanged. Copy as C code works on the send line instead of the
// composer.
const char kTextModeIcon[] = ":/gfx/textmode.png";
const char kHexModeIcon[] = ":/gfx/hexmode.png";
constexpr char kTextEntry = 'T';
constexpr char kHexEntry = 'H';
constexpr int kMenuHexBytes = 16;

// A tab is not a separator: tab-joined tokens fail to convert and drop
// together, as the receiver's tools have always read them.
const QRegularExpression &tokenSeparator()
{
    static const QRegularExpression re(QStringLiteral("[ \r\n]"));
    return re;
}

QByteArray hexMessage(const QString &text, bool framed)
{
    QByteArray bytes;
    const QStringList tokens = text.split(tokenSeparator(), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        bool ok = false;
        const int value = token.toInt(&ok, 16);
        // Only the low byte is kept, so the token 1B5 adds 0xB5. A token that is not a hex number
        // is skipped without notice.
        if (ok)
            bytes.append(char(value & 0xFF));
    }
    if (!framed)
        return bytes;
    // The payload after class and sub id is a whole number of words.
    while (bytes.size() % 4 != 2)
        bytes.append('\0');
    // The padding guarantees that both at() calls have a byte to read: empty text becomes two zero
    // bytes and an empty payload. Three typed bytes grow to six, giving a payload of four.
    return keobin_make_frame(uint8_t(bytes.at(0)), uint8_t(bytes.at(1)), bytes.mid(2));
}

QByteArray textMessage(const QString &text, bool withChecksum)
{
    QString lines;
    // Empty lines are dropped and each remaining line ends in CR LF, whatever the input had:
    // "A\n\nB" becomes "A\r\nB\r\n".
    const QStringList pieces = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        lines += piece.trimmed() + QLatin1String("\r\n");
    const QByteArray plain = lines.toLocal8Bit();
    qDebug() << "Custom message=" << plain;
    if (!withChecksum)
        return plain;

    QByteArray sentences;
    const QStringList bodies =
        QString::fromUtf8(plain).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each line becomes a sentence of its own. Trimming first removes the CR left by the split, so
    // it is not passed on as part of the body.
    for (const QString &body : bodies)
        sentences += nmea_make_sentence(body.trimmed().toLocal8Bit());
    qDebug() << "Custom message with checksum = " << sentences;
    return sentences;
}

} // namespace

void ConfigureView::initCustomPages()
{
    // The menu has no parent and setMenu does not take ownership, so the button will not delete
    // it.
    m_historyMenu = new QMenu;
    ui->pushButtonHistory->setMenu(m_historyMenu);
    connect(m_historyMenu, &QMenu::aboutToShow, this, &ConfigureView::onShowHistoryMenu);
    connect(m_historyMenu, &QMenu::triggered, this, &ConfigureView::onHistoryMenuTriggered);

    ui->pageSendFile->setAcceptDrops(true);
    // Drag and drop events for the page arrive at the page widget; the filter lets this view
    // handle them without subclassing it.
    ui->pageSendFile->installEventFilter(this);
}

QByteArray ConfigureView::buildCustomMessage() const
{
    const QString text = ui->plainTextEditCustom->toPlainText();
    const bool checksum = ui->checkBoxAutoChecksum->isChecked();
    if (ui->pushButtonTextOrHex->isChecked())
        return hexMessage(text, checksum);
    return textMessage(text, checksum);
}

bool ConfigureView::isHexDisplayText(const QString &text)
{
    // Only the first three characters decide: "B5 62" counts as hex, while "B5" without a
    // following space does not.
    static const QRegularExpression re(QStringLiteral("^[\\da-fA-F]{2} "));
    return re.match(text).hasMatch();
}

void ConfigureView::addCustomHistory(const QByteArray &message)
{
    const QByteArray entry =
        (ui->pushButtonTextOrHex->isChecked() ? kHexEntry : kTextEntry) + message;
    // The mode letter is part of the comparison, so the same bytes sent as text and as hex are two
    // entries. A repeated message keeps its old place.
    if (m_history.contains(entry))
        return;
    m_history.append(entry);
    // New entries go to the end, so the first is the oldest. One is added per call, so removing
    // one is enough.
    if (m_history.size() > kHistoryLimit)
        m_history.removeFirst();
}

void ConfigureView::onShowHistoryMenu()
{
    m_historyMenu->clear();
    for (const QByteArray &entry : qAsConst(m_history)) {
        const QByteArray message = entry.mid(1);
        QAction *act;
        if (entry.at(0) == kTextEntry) {
            act = m_historyMenu->addAction(QIcon(QLatin1String(kTextModeIcon)),
                                           QString::fromUtf8(message));
        } else {
            // A message of 20 bytes shows its first 16 and then dots.
            QString text = hexText(message.left(kMenuHexBytes));
            if (message.size() > kMenuHexBytes)
                text += QLatin1String("...");
            act = m_historyMenu->addAction(QIcon(QLatin1String(kHexModeIcon)), text);
        }
        // The action carries the complete entry, so what is sent does not depend on the shortened
        // label.
        act->setData(entry);
    }
    m_historyMenu->addSeparator();
    // The settings follow at close, as for every other change of the list.
    m_historyMenu->addAction(tr("Remove all history"), this, [this] { m_history.clear(); });
}

void ConfigureView::onHistoryMenuTriggered(QAction *act)
{
    qDebug() << "On History Menu" << act->text();
    const QByteArray entry = act->data().toByteArray();
    // The menu's triggered signal also fires for "Remove all history", which has no data; its
    // empty entry ends here.
    if (entry.size() <= 1)
        return;
    const bool hex = entry.at(0) == kHexEntry;
    // Mode and checksum are set before the text, because changing the text rebuilds the preview
    // from both. Setting a button from code does not emit clicked, so the icon slot is called
    // directly.
    ui->pushButtonTextOrHex->setChecked(hex);
    on_pushButtonTextOrHex_clicked(hex);
    // The stored bytes already carry any checksum.
    ui->checkBoxAutoChecksum->setChecked(false);
    ui->plainTextEditCustom->setPlainText(act->text());
    sendCommand(entry.mid(1), false, false, m_baudDelay.isActive());
}

void ConfigureView::on_pushButtonTextOrHex_clicked(bool checked)
{
    ui->pushButtonTextOrHex->setIcon(QIcon(QLatin1String(checked ? kHexModeIcon : kTextModeIcon)));
}

void ConfigureView::on_plainTextEditCustom_textChanged()
{
    const QByteArray message = buildCustomMessage();
    QString preview;
    if (ui->pushButtonTextOrHex->isChecked()) {
        preview = hexText(message);
    } else {
        // One line: the line ends show as escapes.
        preview.reserve(message.size());
        // Each byte becomes one character. The uchar cast keeps bytes from 0x80 up positive where
        // char is signed, so 0xE9 shows as U+00E9.
        for (const char c : message) {
            if (c == '\r')
                preview += QLatin1String("\\r");
            else if (c == '\n')
                preview += QLatin1String("\\n");
            else
                preview += QChar(uchar(c));
        }
    }
    ui->plainTextEditPreview->setPlainText(preview);
}

// The overload taking a bool only swaps the icon; this one refreshes the preview, since the same
// text now gives different bytes.
void ConfigureView::on_pushButtonTextOrHex_clicked()
{
    on_plainTextEditCustom_textChanged();
}

void ConfigureView::on_checkBoxAutoChecksum_clicked()
{
    on_plainTextEditCustom_textChanged();
}

void ConfigureView::on_pushButtonCopyAsCCode_clicked()
{
    const QString text = ui->lineEditSend->text();
    QString code;
    if (isHexDisplayText(text)) {
        const QStringList pieces = text.trimmed().split(QLatin1Char(' '));
        code = QStringLiteral("char cmdbuf[] = {\n\t");
        for (int i = 0; i < pieces.size(); ++i) {
            code += QLatin1String("0x") + pieces.at(i);
            if (i + 1 < pieces.size())
                code += QLatin1String(", ");
            // Eight bytes go on a row.
            if ((i + 1) % 8 == 0)
                code += QLatin1String("\n\t");
        }
        // Closes a partly filled last row: 10 bytes need this break, while 16 already got one
        // after the last byte.
        if (pieces.size() % 8 != 0)
            code += QLatin1String("\n\t");
        code += QLatin1String("};\t/* BIN command, write(fd, cmdbuf, sizeof(cmdbuf)); */\n");
    } else {
        // A C string literal: quotes and backslashes of the message would
        // otherwise end it early or start escapes of their own.
        QString literal = text;
        // Backslashes must be doubled first; done later, this would also double those that the
        // next two replacements insert.
        literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        literal.replace(QLatin1Char('"'), QLatin1String("\\\""));
        literal.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
        code =
            QString::fromLocal8Bit(QByteArray("char cmdbuf[] = \"") + literal.toLocal8Bit() +
                                   "\";\t/* NMEA command, write(fd, cmdbuf, strlen(cmdbuf)); */\n");
    }
    QGuiApplication::clipboard()->setText(code, QClipboard::Clipboard);
}

void ConfigureView::on_pushButtonBrowseExportTo_clicked()
{
    const QString name =
        dialog_hooks::saveFileName(this, tr("Export Custom Message"), ui->lineEditExportTo->text(),
                                   QStringLiteral("TXT File (*.txt);;All Files (*.*)"));
    // An empty name means the dialog was cancelled, so the earlier path stays.
    if (!name.isEmpty())
        ui->lineEditExportTo->setText(name);
}

void ConfigureView::on_pushButtonExportTo_clicked()
{
    ui->labelExportResult->setText(QStringLiteral("Exporting..."));
    QFile file(ui->lineEditExportTo->text());
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly |
        (ui->checkBoxAppendMode->isChecked() ? QIODevice::Append : QIODevice::Truncate);
    if (!open_regular_file(file, mode)) {
        ui->labelExportResult->setText(QStringLiteral("Export failed."));
        return;
    }
    const QByteArray message = buildCustomMessage();
    // QFile buffers its writes, so a full count alone does not show that the data reached the
    // system; the flush brings out a late error such as a full disk.
    if (file.write(message) != message.size() || !file.flush()) {
        ui->labelExportResult->setText(QStringLiteral("Export failed."));
        return;
    }
    file.close();
    ui->labelExportResult->setText(QStringLiteral("Export succeed."));
}
