/*
 * Keeps two tables of sixteen hexadecimal words, whose cell texts are the only store of the
 * values. The open tab decides which table, sub id and file name the buttons work with, while
 * replies go to the table of their own block whichever tab is open. Query and Setup build complete
 * frames and emit them; import and export carry the same words as "row,value" lines. A repeating
 * timer tidies and colours the cells, so code that writes a cell need not check its text. Paths,
 * history and the auto-setup choice are read on construction and stored on close.
 */
#include "CfgRfView.h"
#include "ui_CfgRfView.h"

#include "WholeFileWriter.h"
#include "dialog_hooks.h"
#include "view_scroll.h"
#include "regular_file.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QTimerEvent>
#include <QtEndian>

namespace {

constexpr int Rows = 16;
// Setup's frame size rests on this count: 14 words of 4 bytes are its 56 payload bytes.
constexpr int WrittenRows = 14;
// A register file is sixteen short lines; one of many thousand lines is not
// one, and reading it would hold the window.
constexpr qint64 kMaxFileSize = 1 << 20;

QTableWidgetItem *valueItem(QTableWidget *table, int row)
{
    // Non-null only once initTable has given the row its item.
    return table->item(row, 0);
}

// A cell's text as the word Setup sends: unsigned hexadecimal of at most
// 32 bits, else 0.
quint32 cellWord(QTableWidget *table, int row)
{
    bool ok = false;
    const qulonglong value = valueItem(table, row)->text().toULongLong(&ok, 16);
    return ok && value <= 0xFFFFFFFFull ? quint32(value) : 0;
}

QString baseName(const QString &path)
{
    // Cuts at the first dot, so "cfg.old.txt" shows as "cfg".
    return QFileInfo(path).baseName();
}

} // namespace

CfgRfView::CfgRfView(QWidget *parent) : QWidget(parent), ui(new Ui::CfgRfView)
{
    // Must come first, as the lines below use its widgets. It also connects the on_..._clicked
    // slots by name, so renaming one of them or its button silently cuts the link.
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowIcon(QIcon(QStringLiteral(":/gfx/cfgrf.png")));
    setWindowTitle(tr("CFG-RF view"));
    initTable(ui->tableWidgetRF);
    initTable(ui->tableWidgetANA);
    ui->tabWidget->setTabText(0, QString::asprintf("CFG-RF[%02X,%02X]", 0x06, 0xF0));
    ui->tabWidget->setTabText(1, QString::asprintf("CFG-ANA[%02X,%02X]", 0x06, 0xF1));
    cfgPath = settings.value(QStringLiteral("RfCfgView/CfgPath"), QStringLiteral("./")).toString();
    history = settings.value(QStringLiteral("RfCfgView/ImportHistory")).toStringList();
    actionSelectFile =
        importMenu.addAction(QIcon(QStringLiteral(":/gfx/import.png")), tr("Select CFG File"), this,
                             &CfgRfView::onImportCfgFile);
    actionAutoSetup = importMenu.addAction(tr("Auto Setup When Import"));
    actionAutoSetup->setCheckable(true);
    actionAutoSetup->setChecked(
        settings.value(QStringLiteral("RfCfgView/AutoSetup"), true).toBool());
    actionClearHistory =
        importMenu.addAction(QIcon(QStringLiteral(":/gfx/remove.png")), tr("Clear History"), this,
                             &CfgRfView::onClearHistory);
    ui->pushButtonImport->setMenu(&importMenu);
    connect(&importMenu, &QMenu::aboutToShow, this, &CfgRfView::onImportMenuAboutToShow);
    timerId = startTimer(200);
}

CfgRfView::~CfgRfView()
{
    // The import button holds the menu; it goes before the menu member does.
    ui->pushButtonImport->setMenu(nullptr);
    // Frees only the struct of pointers; the widgets are children of this view and go with it.
    delete ui;
}

void CfgRfView::initTable(QTableWidget *table)
{
    table->setFont(font());
    table->setRowCount(Rows);
    table->setColumnCount(2);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setColumnWidth(0, 120);
    table->setColumnWidth(1, 60);
    table->setHorizontalHeaderLabels({tr("Value"), tr("Attr")});
    QStringList rows;
    for (int row = 0; row < Rows; ++row)
        rows << QString::asprintf("%d", row);
    table->setVerticalHeaderLabels(rows);
    // Every cell gets its item here, which lets the rest of the code use items without a null
    // check.
    for (int row = 0; row < Rows; ++row) {
        auto *value = new QTableWidgetItem;
        if (row >= WrittenRows)
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, 0, value);
        auto *attr =
            new QTableWidgetItem(row < WrittenRows ? QStringLiteral("R/W") : QStringLiteral("RO"));
        attr->setFlags(attr->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, 1, attr);
    }
}

QTableWidget *CfgRfView::currentTable() const
{
    return ui->tabWidget->currentIndex() == 0 ? ui->tableWidgetRF : ui->tableWidgetANA;
}

int CfgRfView::currentSubId() const
{
    return ui->tabWidget->currentIndex() == 0 ? 0xF0 : 0xF1;
}

QString CfgRfView::blockWord() const
{
    return currentSubId() == 0xF0 ? QStringLiteral("RF") : QStringLiteral("ANA");
}

// A folder of "/data" with the RF tab open gives "/data/cfg_rf.txt".
QString CfgRfView::defaultFileName() const
{
    return cfgPath + QStringLiteral("/cfg_") + blockWord().toLower() + QStringLiteral(".txt");
}

bool CfgRfView::isValidRegisterText(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    // The length is tested as well as the value, so nine digits such as "000000001" are refused
    // although the number would fit.
    return !text.isEmpty() && text.size() <= 8 && ok && value <= 0xFFFFFFFFull;
}

void CfgRfView::on_pushButtonQuery_clicked()
{
    const int sub = currentSubId();
    // Sync bytes, a two-byte length, class, sub id and a four-byte checksum. The length stays zero
    // because a query has no payload.
    QByteArray frame(10, '\0');
    frame[0] = char(0xBA);
    frame[1] = char(0xCE);
    frame[4] = 0x06;
    frame[5] = char(sub);
    // With no length and no words to add, the checksum is just the ids: 0xF0060000 for RF, sent as
    // 00 00 06 F0.
    qToLittleEndian<quint32>(quint32(sub) << 24 | 0x06u << 16, frame.data() + 6);
    Q_EMIT sendSerialData(frame);
}

void CfgRfView::on_pushButtonSetup_clicked()
{
    QTableWidget *table = currentTable();
    const int sub = currentSubId();
    // 6 header bytes, 56 of payload and 4 of checksum.
    QByteArray frame(66, '\0');
    frame[0] = char(0xBA);
    frame[1] = char(0xCE);
    qToLittleEndian<quint16>(56, frame.data() + 2);
    frame[4] = 0x06;
    frame[5] = char(sub);
    // The checksum starts from ids and length, 0xF0060038 for RF, then adds each word sent. It is
    // unsigned, so it wraps at 32 bits.
    quint32 sum = (quint32(sub) << 24) + (0x06u << 16) + 56;
    for (int row = 0; row < WrittenRows; ++row) {
        const quint32 word = cellWord(table, row);
        // Row 0 lands at byte 6 and row 13 at bytes 58 to 61, right before the checksum at 62.
        qToLittleEndian<quint32>(word, frame.data() + 6 + 4 * row);
        sum += word;
    }
    qToLittleEndian<quint32>(sum, frame.data() + 62);
    Q_EMIT sendSerialData(frame);
}

void CfgRfView::fillFromReply(QTableWidget *table, const cfg_rf &msg, int words_count)
{
    // A reply shorter than the written rows fills only the rows it carries:
    // the rest of its record is its checksum and zeros, which a later Setup
    // would write back to the receiver.
    const int n = words_count == Rows          ? Rows
                  : words_count >= WrittenRows ? WrittenRows
                                               : qMax(0, words_count);
    // Rows past n keep the text they had. 15 words fill 14 rows, 16 fill all of them.
    for (int row = 0; row < n; ++row)
        valueItem(table, row)->setText(QString::asprintf("%08X", unsigned(msg.words[row])));
}

void CfgRfView::onCfgRf(const cfg_rf &msg, int words_count)
{
    fillFromReply(ui->tableWidgetRF, msg, words_count);
}

void CfgRfView::onCfgAna(const cfg_rf &msg, int words_count)
{
    fillFromReply(ui->tableWidgetANA, msg, words_count);
}

void CfgRfView::checkCells(QTableWidget *table)
{
    // Taken from the palette on each pass, so a changed colour scheme is followed at the next
    // tick.
    const QBrush normal(palette().color(QPalette::Text));
    const QBrush invalid(QColor(255, 50, 50));
    for (int row = 0; row < Rows; ++row) {
        QTableWidgetItem *item = valueItem(table, row);
        const QString text = item->text().toUpper();
        item->setForeground(isValidRegisterText(text) ? normal : invalid);
        item->setText(text);
    }
}

void CfgRfView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId) {
        QWidget::timerEvent(event);
        return;
    }
    checkCells(ui->tableWidgetRF);
    checkCells(ui->tableWidgetANA);
    // No signal of the tab widget is used: after a switch the captions follow at the next tick,
    // within about 200 ms.
    ui->pushButtonQuery->setText(tr("Query") + blockWord());
    ui->pushButtonSetup->setText(tr("Setup") + blockWord());
}

void CfgRfView::onImportMenuAboutToShow()
{
    // A copy of the list, so removing actions from the menu does not disturb the loop.
    const auto actions = importMenu.actions();
    for (QAction *action : actions) {
        if (action == actionSelectFile || action == actionAutoSetup || action == actionClearHistory)
            continue;
        importMenu.removeAction(action);
        // removeAction only detaches the action; without this the old entries would pile up at
        // each opening.
        action->deleteLater();
    }
    if (history.isEmpty())
        return;
    // The heading is an action too, so the loop above removes it the next time.
    importMenu.addSection(QStringLiteral("History"));
    for (const QString &path : std::as_const(history)) {
        QAction *action =
            importMenu.addAction(baseName(path), this, &CfgRfView::onHistoryActionTriggered);
        // The label is only the base name; the full path travels here, which keeps files of equal
        // name in different folders apart.
        action->setData(path);
    }
}

void CfgRfView::onClearHistory()
{
    // The menu follows at its next opening, the stored list when the view closes.
    history.clear();
}

void CfgRfView::onImportCfgFile()
{
    const QString path = dialog_hooks::openFileName(
        this, QStringLiteral("Import %1 file").arg(blockWord()), defaultFileName(),
        QStringLiteral("TXT File(*.txt);;All Files(*.*)"));
    if (!path.isEmpty())
        importFile(currentTable(), path);
}

void CfgRfView::onHistoryActionTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action)
        importFile(currentTable(), action->data().toString());
}

void CfgRfView::importFile(QTableWidget *table, const QString &path)
{
    // Only a regular file of a size a register file can have: a pipe or a
    // device would hold the window, a huge file fill its memory.
    QFile file(path);
    QByteArray bytes;
    const bool read = open_regular_file(file) && read_bounded(file, kMaxFileSize, bytes);
    file.close();
    if (!read || bytes.size() > kMaxFileSize)
        return;
    cfgPath = QFileInfo(path).absolutePath();
    QBuffer lines(&bytes);
    lines.open(QIODevice::ReadOnly);
    while (!lines.atEnd()) {
        // A line "3, 1a2b" puts "1a2b" in row 3, and the next tick makes it "1A2B". Further fields
        // are ignored, and a line over the limit is read on as if a new one began there.
        const QList<QByteArray> fields = lines.readLine(1024).split(',');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const int row = fields[0].toInt(&ok, 10);
        // Headings and unknown rows are skipped. Rows the file does not name keep their values,
        // and of a repeated row the last one counts.
        if (!ok || row < 0 || row >= Rows)
            continue;
        valueItem(table, row)->setText(QString::fromUtf8(fields[1].trimmed()));
    }
    if (!history.contains(path))
        history << path;
    // Setup sends the open tab's table, not the one passed in, so callers must pass
    // currentTable(). It has to follow the loop, or old words would go out.
    if (actionAutoSetup->isChecked())
        on_pushButtonSetup_clicked();
    ui->labelCfgName->setText(baseName(path));
}

void CfgRfView::on_pushButtonExport_clicked()
{
    const QString path = dialog_hooks::saveFileName(
        this, QStringLiteral("Export %1 file").arg(blockWord()), defaultFileName(),
        QStringLiteral("TXT File(*.txt);;All Files(*.*)"));
    if (!path.isEmpty())
        exportFile(currentTable(), path);
}

void CfgRfView::exportFile(QTableWidget *table, const QString &path)
{
    // All sixteen rows are written, as their cells stand. The read-only ones come back on import
    // but are not sent by Setup.
    QByteArray text;
    for (int row = 0; row < Rows; ++row)
        text +=
            QStringLiteral("%1,%2\r\n").arg(row).arg(valueItem(table, row)->text()).toLocal8Bit();
    // Whole or not at all: a failed export leaves an earlier file as it was.
    QString failure;
    if (WholeFileWriter::writeFile(path, text, &failure))
        cfgPath = QFileInfo(path).absolutePath();
    else
        dialog_hooks::messageBox(this, QMessageBox::Warning, tr("Export"), failure);
}

void CfgRfView::closeEvent(QCloseEvent *event)
{
    // The settings are stored nowhere else, so a view destroyed without a close event loses its
    // changes.
    settings.setValue(QStringLiteral("RfCfgView/CfgPath"), cfgPath);
    settings.setValue(QStringLiteral("RfCfgView/AutoSetup"), actionAutoSetup->isChecked());
    settings.setValue(QStringLiteral("RfCfgView/ImportHistory"), history);
    QWidget::closeEvent(event);
}
