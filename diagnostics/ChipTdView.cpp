/*
 * Collects chip tester log paths in a list widget and turns each into a PDF through ChipTdReport.
 * The add buttons feed paths through addfile, which drops repeats; the make button walks the list,
 * calls makepdf for one path at a time and shows the outcome on the item. makepdf hands its
 * details back through m_failure and m_columnsLeftOut, so the caller must read them before the
 * next call. The last chosen path and the auto-open box are restored in the constructor and stored
 * when the view closes.
 */
#include "ChipTdView.h"
#include "ui_ChipTdView.h"

#include "ChipTdReport.h"
#include "dialog_hooks.h"
#include "view_scroll.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {
const QString logPathKey = QStringLiteral("ChipTDView/LogFilePath");
const QString autoOpenKey = QStringLiteral("ChipTDView/AutoOpen");
} // namespace

ChipTdView::ChipTdView(QWidget *parent) : QWidget(parent), ui(new Ui::ChipTdView)
{
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowTitle(tr("ChipTDView"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/histogram.png")));
    m_logPath = m_settings.value(logPathKey, QString()).toString();
    ui->checkBoxAutoOpen->setChecked(m_settings.value(autoOpenKey, false).toBool());
}

// Defaulted here, where ui_ChipTdView.h is included: the unique_ptr needs the complete Ui class to
// delete it, and the header just declares it.
ChipTdView::~ChipTdView() = default;

void ChipTdView::closeEvent(QCloseEvent *e)
{
    m_settings.setValue(logPathKey, m_logPath);
    m_settings.setValue(autoOpenKey, ui->checkBoxAutoOpen->isChecked());
    e->accept();
}

void ChipTdView::addfile(QString path)
{
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        if (ui->listWidget->item(i)->text() == path)
            return;
    }
    ui->listWidget->addItem(new QListWidgetItem(QIcon(QStringLiteral(":/gfx/empty.png")), path));
}

bool ChipTdView::makepdf(QString xlspath)
{
    ChipTdReport report;
    // Both result members are cleared before reading, so an early false cannot leave the previous
    // log's notes for the caller. A log that cannot be read, or has no data column, returns false
    // with m_failure empty, since that is filled by write alone.
    m_columnsLeftOut = 0;
    m_failure.clear();
    if (!report.read(xlspath))
        return false;
    m_columnsLeftOut = report.columnsLeftOut();
    if (!report.hasDataColumn())
        return false;
    const QString pdfpath = ChipTdReport::pdfPathFor(xlspath);
    if (!report.write(pdfpath, QFileInfo(xlspath).completeBaseName(), &m_failure))
        return false;
    if (ui->checkBoxAutoOpen->isChecked())
        dialog_hooks::openUrl(QUrl::fromLocalFile(pdfpath));
    return true;
}

void ChipTdView::setInputEnabled(bool enabled)
{
    ui->listWidget->setEnabled(enabled);
    for (QPushButton *b : {ui->pushButtonMake, ui->pushButtonAddFile, ui->pushButtonAddDir,
                           ui->pushButtonRemoveFile, ui->pushButtonRemoveAll})
        b->setEnabled(enabled);
}

void ChipTdView::on_pushButtonMake_clicked()
{
    // Events are processed between files: nothing may change the list under
    // the pass, and the view may even be closed meanwhile.
    setInputEnabled(false);
    QPointer<ChipTdView> alive(this);
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        QListWidgetItem *item = ui->listWidget->item(i);
        const bool made = makepdf(item->text());
        item->setIcon(
            QIcon(made ? QStringLiteral(":/gfx/tick.png") : QStringLiteral(":/gfx/cross.png")));
        // A report that could not be written says why on the item, and one
        // that could not hold every measured column says how many it left out.
        QStringList notes;
        if (!m_failure.isEmpty())
            notes.append(m_failure);
        if (m_columnsLeftOut != 0)
            notes.append(tr("%1 measured columns after column %2 are left out of the report.")
                             .arg(m_columnsLeftOut)
                             .arg(int(CHIPTD_COLUMNS)));
        // Set even when notes is empty, which clears the tooltip of an earlier pass.
        item->setToolTip(notes.join(QLatin1Char('\n')));
        ui->listWidget->repaint();
        QCoreApplication::processEvents();
        // Once the view is gone, ui and the buttons are gone too, so the pass leaves without
        // enabling them.
        if (!alive)
            return;
    }
    setInputEnabled(true);
}

void ChipTdView::on_pushButtonAddFile_clicked()
{
    const QString path =
        dialog_hooks::openFileName(this, tr("Select GNSS Chip Test Data log"), m_logPath,
                                   QStringLiteral("XLS(*.xls);;All Files(*.*)"));
    if (path.isEmpty())
        return;
    m_logPath = path;
    addfile(path);
}

void ChipTdView::on_pushButtonAddDir_clicked()
{
    const QString dir =
        dialog_hooks::existingDirectory(this, tr("Select GNSS Chip test data dir"), m_logPath);
    if (dir.isEmpty())
        return;
    m_logPath = dir;
    // Looks in this folder alone, not below it; QDir matches the filter without regard to case, so
    // LOG.XLS is taken too.
    const QFileInfoList files =
        QDir(dir).entryInfoList({QStringLiteral("*.xls")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo &file : files)
        addfile(file.absoluteFilePath());
}

void ChipTdView::on_pushButtonRemoveFile_clicked()
{
    // Deleting an item also takes it out of its list; with no current item this deletes null,
    // which does nothing.
    delete ui->listWidget->currentItem();
}

void ChipTdView::on_pushButtonRemoveAll_clicked()
{
    ui->listWidget->clear();
}
