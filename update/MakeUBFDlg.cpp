/*
 * Turns each listed input file into a UBF file in the same directory. The click on Make UBF runs
 * makeOne() over the list from top to bottom, and its Outcome decides whether the run counts the
 * file, passes over it or stops. makeOne() reads the input whole into memory, has ubf_make_file()
 * build the result in a second buffer, settles any overwrite question and only then writes. The
 * status label shows just the latest message, and the last added path is kept in the settings for
 * the next file selection.
 */
#include "MakeUBFDlg.h"
#include "ui_MakeUBFDlg.h"

#include "WholeFileWriter.h"
#include "dialog_hooks.h"
#include "regular_file.h"
#include "ubf_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <new>

namespace {

const QString lastPathKey = QStringLiteral("MakeUBF/LastPath");
// The largest input the maker takes.
const qint64 maxInput = 8 << 20;

} // namespace

MakeUBFDlg::MakeUBFDlg(QWidget *parent) : QDialog(parent), ui(new Ui::MakeUBFDlg)
{
    ui->setupUi(this);
    setWindowTitle(tr("Make UBF"));
    lastPath = QSettings().value(lastPathKey).toString();
}

MakeUBFDlg::~MakeUBFDlg()
{
    delete ui;
}

void MakeUBFDlg::log(QString s)
{
    ui->labelStatus->setText(s);
}

void MakeUBFDlg::on_pushButtonAdd_clicked()
{
    const QStringList files = dialog_hooks::openFileNames(
        this, tr("Select Files"), lastPath,
        QStringLiteral("BIN Files, GNS Files(*.bin *gns);;All Files(*.*)"));
    if (files.isEmpty())
        return;
    ui->listWidgetFiles->addItems(files);
    // The path of a file, not of its directory, is what the next selection starts from.
    lastPath = files.last();
    QSettings().setValue(lastPathKey, lastPath);
}

void MakeUBFDlg::on_pushButtonExit_clicked()
{
    close();
}

void MakeUBFDlg::on_pushButtonRemove_clicked()
{
    // selectedItems() returns a list of its own, so the loop stays valid while deleting an item
    // also takes it out of the widget.
    const QList<QListWidgetItem *> selected = ui->listWidgetFiles->selectedItems();
    for (QListWidgetItem *item : selected) {
        qDebug().noquote() << "Remove Selected Item" << item->text();
        delete item;
    }
}

void MakeUBFDlg::on_pushButtonMakeUBF_clicked()
{
    log(QString());
    int made = 0;
    // Lives for one run: "Yes to All" holds for the files that follow, and the next click asks
    // again.
    bool overwriteAll = false;
    for (int i = 0; i < ui->listWidgetFiles->count(); ++i) {
        switch (makeOne(ui->listWidgetFiles->item(i)->text(), overwriteAll)) {
        case Outcome::Made:
            ++made;
            break;
        case Outcome::Skipped:
            break;
        case Outcome::Stopped:
            // Returns without the summary, so that the message makeOne() left on the status line
            // stays readable.
            return;
        }
    }
    log(QStringLiteral("%1 ubf(s) made.").arg(made));
}

MakeUBFDlg::Outcome MakeUBFDlg::makeOne(const QString &path, bool &overwriteAll)
{
    const QFileInfo info(path);
    const QString name = info.completeBaseName();
    log(QStringLiteral("Makeing UBF with: ") + name);
    // Turns an oversized file away before it is opened; exactly 8388608 bytes still pass.
    if (info.size() > maxInput) {
        log(QStringLiteral("Size of %1 is too large.").arg(name));
        return Outcome::Stopped;
    }

    QFile in(path);
    QByteArray input;
    // Only a regular file: a pipe would hold the dialog before any byte came.
    const bool opened = open_regular_file(in);
    // A read that fails half-way must not be wrapped as if it were the file.
    const bool read = opened && read_bounded(in, maxInput, input);
    in.close();
    if (!read) {
        log(QStringLiteral("Open %1 failed.").arg(name));
        return Outcome::Stopped;
    }
    // Judges the bytes that were really read, since the file may have grown after its size was
    // taken. It also keeps the length well inside the 32 bits it is cast to below.
    if (input.size() > maxInput) {
        log(QStringLiteral("Size of %1 is too large.").arg(name));
        return Outcome::Stopped;
    }

    const auto length = uint32_t(input.size());
    // The nothrow form makes a failed allocation a null pointer, which the next test reports. The
    // buffer is the input plus 264 bytes, for the header and the two trailing words.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size_t(ubf_file_size(length))]);
    if (!out) {
        log(QStringLiteral("Malloc buffer failed."));
        return Outcome::Stopped;
    }
    const QByteArray sourceName = name.toLocal8Bit();
    const QByteArray fileTime =
        info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLocal8Bit();
    const int written = ubf_make_file(reinterpret_cast<const uint8_t *>(input.constData()), length,
                                      sourceName.constData(), fileTime.constData(), out.get());
    // Negative results are the UBF_TOO_SHORT, UBF_NO_END_MARK and UBF_BAD_DESCRIPTOR codes, shown
    // as plain numbers.
    if (written < 0) {
        log(QStringLiteral("Make ubf with %1 failed. error code=%2.").arg(name).arg(written));
        return Outcome::Stopped;
    }

    // baseName() stops at the first dot, completeBaseName() at the last: "fw.1.2.bin" becomes
    // "fw.ubf" but carries "fw.1.2" as its source name.
    const QString outPath =
        info.absolutePath() + QLatin1Char('/') + info.baseName() + QStringLiteral(".ubf");
    if (!overwriteAll && QFileInfo::exists(outPath)) {
        switch (dialog_hooks::messageBox(
            this, QMessageBox::Warning, tr("Overwrite Warning"),
            tr("Overwrite %1?").arg(QFileInfo(outPath).completeBaseName()),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            break;
        case QMessageBox::YesToAll:
            overwriteAll = true;
            break;
        case QMessageBox::No:
            return Outcome::Skipped;
        default: // Cancel, or the box closed without an answer
            log(QStringLiteral("Canceled."));
            return Outcome::Stopped;
        }
    }

    // Whole or not at all: an earlier file stays as it was when the write
    // fails (a full disk).
    if (!WholeFileWriter::writeFile(
            outPath, QByteArray::fromRawData(reinterpret_cast<const char *>(out.get()), written))) {
        log(QStringLiteral("Write to %1 failed.").arg(outPath));
        return Outcome::Stopped;
    }
    // fromRawData() borrowed this memory without copying it, so the buffer may go only after
    // writeFile() has returned.
    out.reset();
    log(QStringLiteral("Make ubf with %1 succeed.").arg(name));
    return Outcome::Made;
}
