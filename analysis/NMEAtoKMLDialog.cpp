/*
 * Turns NMEA logs into KML documents from a table with one row per log. Files picked or dropped
 * become rows holding a colour, an editable tag, the log's path and a progress bar. The Create
 * button walks the rows, and convert() feeds each log through a parser whose signals drive a KML
 * writer. It all runs on the GUI thread: convert() pumps the event loop between chunks, so other
 * handlers can run in the middle of it. The open state of nmeaFile is the shared running flag:
 * closing that file is how a handler stops a run, and convert() notices after its next event pump.
 */
#include "NMEAtoKMLDialog.h"
#include "ui_NMEAtoKMLDialog.h"

#include "KmlCreator.h"
#include "NmeaParser.h"
#include "dialog_hooks.h"
#include "nmea_reader.h"
#include "regular_file.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidgetItem>
#include <QUrl>

#include <memory>

namespace {

// The order must match the header labels set in the constructor, and a new column also needs the
// column count there raised.
enum Column
{
    ColumnColor,
    ColumnTag,
    ColumnName,
    ColumnProgress
};

const int k_row_height = 22;
// Bytes parsed between two event pumps, and so also how much work passes before a click on Stop is
// seen.
const int k_chunk_size = 512;

// Logs named by the receiver's test rigs carry the user's tag after a fixed
// prefix: B<board>_<yyyyMMdd>_<hhmmss>_M<module>_<tag>.
QString tag_of(const QFileInfo &info)
{
    static const QRegularExpression rig(
        QStringLiteral("^B[0-9]{1,3}_[0-9]{8}_[0-9]{6}_M[0-9]_(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    // baseName() ends at the first dot, so B12_20240131_101500_M3_roof.txt yields the tag "roof".
    const QRegularExpressionMatch match = rig.match(info.baseName());
    if (match.hasMatch())
        return match.captured(1);
    // Other names keep inner dots and lose only the last suffix, then are cut to 16 characters:
    // survey.day1.nmea gives "survey.day1".
    return info.completeBaseName().left(16);
}

bool is_log_suffix(const QString &suffix)
{
    static const QStringList suffixes = {QStringLiteral("txt"), QStringLiteral("log"),
                                         QStringLiteral("dat"), QStringLiteral("bin"),
                                         QStringLiteral("ubx"), QStringLiteral("nmea")};
    // Expects the suffix without its dot; lowering it first lets NMEA or Txt match too.
    return suffixes.contains(suffix.toLower());
}

// The document would replace the log it is made from.
bool same_file(const QString &a, const QString &b)
{
    // Comparing absolute paths also works for a document that does not exist yet. The canonical
    // paths then catch links to the same file; they are empty for a missing file, hence the
    // exists() checks, without which two missing files would compare equal.
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

NMEAtoKMLDialog::NMEAtoKMLDialog(QWidget *parent) : QDialog(parent), ui(new Ui::NMEAtoKMLDialog)
{
    // Has to come first: it creates the widgets used below and connects the on_<object>_<signal>
    // slots by name, so renaming such a slot or its widget breaks the link without a compile
    // error.
    ui->setupUi(this);
    setWindowTitle(tr("NMEA to KML"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/googleearth16.png")));
    setAcceptDrops(true);
    // The order decides which colour a new row starts with, see addNmeaFile().
    colors = {QColor(231, 76, 60),   QColor(241, 196, 15), QColor(52, 152, 219),
              QColor(46, 204, 113),  QColor(155, 89, 182), QColor(243, 156, 18),
              QColor(127, 140, 141), QColor(236, 240, 241)};

    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({tr("Color"), tr("Tag"), tr("Name"), tr("Prog")});
    table->verticalHeader()->setDefaultSectionSize(k_row_height);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(ColumnColor, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColumnTag, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    header->setSectionResizeMode(ColumnProgress, QHeaderView::ResizeToContents);
    table->setFont(font());
    ui->pushButtonClear->setIcon(QIcon(QStringLiteral(":/gfx/remove.png")));

    decode = false;
    QSettings settings;
    ui->checkBoxAutoOpenKML->setChecked(
        settings.value(QStringLiteral("Nmea2Kml/AutoOpenKML"), true).toBool());
    const bool asciiLite = settings.value(QStringLiteral("Nmea2Kml/AsciiLite"), true).toBool();
    // One stored flag drives both radio buttons, so the pair cannot start out contradictory.
    ui->radioButtonAscii->setChecked(asciiLite);
    ui->radioButtonHtml->setChecked(!asciiLite);
    ui->checkBoxIncludeSates->setChecked(
        settings.value(QStringLiteral("Nmea2Kml/IncludeSates"), true).toBool());
    ui->checkBoxIncludeErrors->setChecked(
        settings.value(QStringLiteral("Nmea2Kml/IncludeErrors"), true).toBool());
    ui->comboBoxIconType->setCurrentIndex(
        settings.value(QStringLiteral("Nmea2Kml/IconType"), 0).toInt());
    ui->checkBoxColorAsQuality->setChecked(
        settings.value(QStringLiteral("Nmea2Kml/ColorAsQuality"), false).toBool());
    lastPath = settings.value(QStringLiteral("Nmea2Kml/FilePath"), QString()).toString();

    ui->checkBoxAutoOpenKML->setToolTip(tr("Auto open KML in GoogleEarth afterwards."));
    ui->checkBoxIncludeSates->setToolTip(
        tr("Include satellites data.\nEnable this will increase filesize of KML."));
    ui->pushButtonAddNMEA->setToolTip(tr("Add NMEA files to convert."));
    ui->pushButtonClear->setToolTip(tr("Clear NMEA files in table."));
    ui->pushButtonCreate->setToolTip(tr("Create KML from NMEA"));
}

NMEAtoKMLDialog::~NMEAtoKMLDialog()
{
    // The Ui object is a plain struct outside Qt's parent tree, so it needs deleting by hand; the
    // widgets it points to belong to the dialog.
    delete ui;
}

void NMEAtoKMLDialog::on_pushButtonAddNMEA_clicked()
{
    const QStringList files =
        dialog_hooks::openFileNames(this, QStringLiteral("Select an NMEA file"), lastPath,
                                    QStringLiteral("TXT(*.txt);;All Files(*.*)"));
    for (const QString &fn : files) {
        addNmeaFile(fn);
        // Holds the path of a file, not of its folder; after several picks the last one stays.
        lastPath = fn;
    }
}

void NMEAtoKMLDialog::addNmeaFile(QString fn)
{
    QTableWidget *table = ui->tableWidget;
    // The count before the insertion is the index of the new last row.
    const int row = table->rowCount();
    table->insertRow(row);
    table->setRowHeight(row, k_row_height);

    auto *chooser = new QComboBox;
    for (const QColor &color : std::as_const(colors)) {
        QPixmap swatch(14, 14);
        swatch.fill(Qt::transparent);
        QPainter painter(&swatch);
        painter.setBrush(QBrush(color, Qt::SolidPattern));
        // The outline pen adds one pixel to each dimension, so 13 by 13 fills the 14-pixel swatch
        // exactly.
        painter.drawRect(0, 0, 13, 13);
        // Painting must be finished before the pixmap is copied into the icon on the next line.
        painter.end();
        // The entry has no text; the colour travels as user data, which the Create handler reads
        // back through currentData().
        chooser->addItem(QIcon(swatch), QString(), color);
    }
    // Cycles through the palette: with eight colours, row 9 starts with index 1.
    chooser->setCurrentIndex(row % colors.size());
    table->setCellWidget(row, ColumnColor, chooser);

    const QFileInfo info(fn);
    table->setItem(row, ColumnTag, new QTableWidgetItem(tag_of(info)));
    auto *nameItem = new QTableWidgetItem(info.fileName());
    nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
    nameItem->setToolTip(info.absolutePath());
    // The cell shows just the file name, while the full path sits in the user role, where the
    // Create handler looks for it.
    nameItem->setData(Qt::UserRole, info.absoluteFilePath());
    table->setItem(row, ColumnName, nameItem);

    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    table->setCellWidget(row, ColumnProgress, bar);
}

void NMEAtoKMLDialog::dragEnterEvent(QDragEnterEvent *event)
{
    qDebug() << "Nmea2Kml drag enter";
    // The table stays as it is while a run reports into its rows.
    if (event->mimeData()->hasUrls() && !nmeaFile.isOpen())
        event->acceptProposedAction();
}

void NMEAtoKMLDialog::dropEvent(QDropEvent *event)
{
    // Checked again at the drop, because the answer given when the drag entered may no longer
    // hold.
    if (nmeaFile.isOpen())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        lastPath = path;
        const QFileInfo info(path);
        if (!path.isEmpty() && info.isDir()) {
            // Looks one level deep: subfolders are listed but fail the isFile() test below.
            const QFileInfoList entries = QDir(path).entryInfoList(
                QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &entry : entries) {
                if (entry.isFile() && is_log_suffix(entry.suffix()))
                    addNmeaFile(entry.absoluteFilePath());
            }
        } else if (!path.isEmpty() && info.isFile()) {
            // A file dropped by itself is taken whatever its suffix; the suffix filter applies to
            // folder contents.
            addNmeaFile(info.absoluteFilePath());
        } else {
            ui->labelConsole->setText(QStringLiteral("Drop something not dir or file."));
        }
    }
    event->acceptProposedAction();
}

void NMEAtoKMLDialog::on_pushButtonClear_clicked()
{
    ui->tableWidget->clearContents();
    ui->tableWidget->setRowCount(0);
    ui->labelConsole->clear();
}

void NMEAtoKMLDialog::on_checkBoxIncludeSates_clicked(bool checked)
{
    ui->radioButtonAscii->setEnabled(checked);
    ui->radioButtonHtml->setEnabled(checked);
}

void NMEAtoKMLDialog::setRunning(bool running)
{
    // Create stays enabled since it doubles as Stop. Clearing must be blocked because currentBar
    // points at a widget inside a row.
    ui->pushButtonAddNMEA->setEnabled(!running);
    ui->pushButtonClear->setEnabled(!running);
}

void NMEAtoKMLDialog::on_pushButtonCreate_clicked()
{
    // Reached from processEvents() inside convert() while the outer call of this handler is still
    // on the stack. Closing the log makes convert() return false, which ends the outer loop.
    if (nmeaFile.isOpen()) {
        nmeaFile.close();
        ui->pushButtonCreate->setText(tr("Create"));
        return;
    }
    ui->labelConsole->clear();
    yesToAll = false;
    QStringList written;

    QTableWidget *table = ui->tableWidget;
    setRunning(true);
    for (int i = 0; i < table->rowCount(); ++i) {
        const QString nmea_path = table->item(i, ColumnName)->data(Qt::UserRole).toString();
        const QFileInfo info(nmea_path);
        // Puts the document beside its log and replaces only the last suffix: a.b.nmea becomes
        // a.b.kml.
        const QString kml_path =
            info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + ".kml";
        const QString tag = table->item(i, ColumnTag)->text();
        const auto *chooser = qobject_cast<QComboBox *>(table->cellWidget(i, ColumnColor));
        const QColor color = chooser->currentData(Qt::UserRole).value<QColor>();
        currentBar = qobject_cast<QProgressBar *>(table->cellWidget(i, ColumnProgress));
        if (!convert(nmea_path, kml_path, tag, color)) {
            // One failed or stopped log ends the whole run, and emptying the list keeps documents
            // finished earlier from being opened; they remain on disk.
            written.clear();
            break;
        }
        written.append(kml_path);
    }
    currentBar = nullptr;
    setRunning(false);

    if (!written.isEmpty() && ui->checkBoxAutoOpenKML->isChecked()) {
        for (const QString &path : std::as_const(written))
            dialog_hooks::openUrl(QUrl::fromLocalFile(path));
        // Goes through closeEvent(), which stores the settings.
        close();
    }
    ui->pushButtonCreate->setText(tr("Create"));
}

bool NMEAtoKMLDialog::convert(QString nmea_path, QString kml_path, QString tag, QColor color)
{
    auto parser = std::make_unique<NmeaParser>();
    auto writer = std::make_unique<KmlCreator>(kml_path, ui->checkBoxIncludeSates->isChecked(),
                                               ui->radioButtonAscii->isChecked(),
                                               ui->checkBoxIncludeErrors->isChecked(), tag);
    const int iconType = ui->comboBoxIconType->currentIndex();

    if (nmeaFile.isOpen())
        nmeaFile.close();
    nmeaFile.setFileName(nmea_path);
    // From here on the dialog counts as running, so each later exit has to close the log again.
    if (!open_regular_file(nmeaFile)) {
        ui->labelConsole->setText(tr("Can't open nmea:%1").arg(nmea_path));
        return false;
    }
    // Shows the message, drops the running state by closing the log, and returns false so that
    // callers can write "return fail(...)".
    const auto fail = [this](const QString &message) {
        ui->labelConsole->setText(message);
        nmeaFile.close();
        return false;
    };
    // A log named .kml would be truncated by its own document.
    if (same_file(nmea_path, kml_path))
        return fail(tr("Can not write KML file."));

    // Yes covers this document alone, while YesToAll lasts until the next press of Create resets
    // it. Any other answer ends the run with an empty message.
    if (!yesToAll && QFile::exists(kml_path)) {
        const QMessageBox::StandardButton answer =
            dialog_hooks::messageBox(this, QMessageBox::Question, tr("Question"),
                                     tr("KML file is already exists, override it?"),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll);
        if (answer == QMessageBox::YesToAll)
            yesToAll = true;
        else if (answer != QMessageBox::Yes)
            return fail(QString());
        qDebug() << "Overwrite all?" << yesToAll;
    }

    if (!writer->begin())
        return fail(tr("Can not write KML file."));
    // Any combo index other than 0 is passed as icon type 1.
    writer->setStyle(color, iconType != 0 ? 1 : 0, ui->checkBoxColorAsQuality->isChecked());

    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    parser->set_decode(decode);

    // Must precede the first parsed byte, or signals would be lost. The connections are direct, so
    // the writer does its work inside parseByte() and writeFailed() is up to date after each
    // chunk.
    nmea_to_kml_connect(parser.get(), writer.get());

    ui->pushButtonCreate->setText(tr("Stop"));

    const qint64 total = nmeaFile.size();
    qint64 count = 0;
    char chunk[k_chunk_size];
    bool result = false;
    for (;;) {
        // An empty log arrives here at once and still counts as a success.
        if (nmeaFile.atEnd()) {
            writer->end();
            result = true;
            break;
        }
        const qint64 n = nmeaFile.read(chunk, sizeof chunk);
        if (n < 0) {
            // The rest of the log is lost to a read error: what was read
            // stays a well-formed document, but the run does not succeed.
            writer->closeDocument();
            ui->labelConsole->setText(tr("Can't open nmea:%1").arg(nmea_path));
            break;
        }
        for (qint64 k = 0; k < n; ++k)
            parser->parseByte(*reader, chunk[k]);
        count += n;
        if (currentBar && total > 0) {
            // With 1536 of 10000 bytes read this gives 15. The cap at 100 covers a log that grows
            // after its size was taken, and the total > 0 test prevents a division by zero.
            const int percent = int(std::min<qint64>(count * 100 / total, 100));
            if (percent != currentBar->value())
                currentBar->setValue(percent);
        }
        // Stop, Escape or closing the window may close nmeaFile during this call. The test has to
        // follow directly: atEnd() is true for a closed file, so the next pass would take a
        // stopped log for a finished one.
        QCoreApplication::processEvents();
        if (!nmeaFile.isOpen()) {
            writer->closeDocument();
            break;
        }
        if (writer->writeFailed())
            break;
    }
    // Repeated after the loop because end() and closeDocument() write as well; a failure there
    // overrides a result already set to true.
    if (writer->writeFailed()) {
        ui->labelConsole->setText(tr("Can not write KML file."));
        result = false;
    }

    if (nmeaFile.isOpen())
        nmeaFile.close();
    return result;
}

// Escape leaves the dialog without a close event; a run must not go on
// behind the hidden dialog and open its documents afterwards.
void NMEAtoKMLDialog::reject()
{
    // Only signals the stop; a convert() further up the stack finishes after this returns.
    if (nmeaFile.isOpen())
        nmeaFile.close();
    QDialog::reject();
}

void NMEAtoKMLDialog::closeEvent(QCloseEvent *event)
{
    // The keys must stay the same as those the constructor reads.
    QSettings settings;
    settings.setValue(QStringLiteral("Nmea2Kml/AutoOpenKML"), ui->checkBoxAutoOpenKML->isChecked());
    settings.setValue(QStringLiteral("Nmea2Kml/AsciiLite"), ui->radioButtonAscii->isChecked());
    settings.setValue(QStringLiteral("Nmea2Kml/IncludeSates"),
                      ui->checkBoxIncludeSates->isChecked());
    settings.setValue(QStringLiteral("Nmea2Kml/IncludeErrors"),
                      ui->checkBoxIncludeErrors->isChecked());
    settings.setValue(QStringLiteral("Nmea2Kml/FilePath"), lastPath);
    settings.setValue(QStringLiteral("Nmea2Kml/IconType"), ui->comboBoxIconType->currentIndex());
    settings.setValue(QStringLiteral("Nmea2Kml/ColorAsQuality"),
                      ui->checkBoxColorAsQuality->isChecked());
    if (nmeaFile.isOpen())
        nmeaFile.close();
    QDialog::closeEvent(event);
}
