#include "GNAView.h"

#include "EndFollower.h"
#include "GNAFigure.h"
#include "GnaCsvDecoder.h"
#include "dialog_hooks.h"
#include "pane_room.h"
#include "ui_GNAView.h"
#include "view_scroll.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTimerEvent>

namespace {

// The first items of the combo, at most HistoryItems, leaving out folders
// that no longer exist when onlyFolders is set.
QStringList historyOf(const QComboBox *combo, bool onlyFolders)
{
    QStringList items;
    for (int i = 0; i < combo->count() && items.size() < GNAView::HistoryItems; ++i) {
        const QString text = combo->itemText(i);
        if (!onlyFolders || QFileInfo(text).isDir())
            items << text;
    }
    return items;
}

} // namespace

GNAView::GNAView(QWidget *parent)
    : QWidget(parent), ui(new Ui::GNAView), m_process(new QProcess(this))
{
    ui->setupUi(this);
    // Sized to its longest item, a deep folder in a history would widen the
    // tabs past the view, and the buttons beside it would open behind a
    // scroll bar; the whole text stays in the list and the edit.
    for (QComboBox *combo : {ui->comboBoxPlotDir, ui->comboBoxOutputDir, ui->comboBoxLLA}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(ComboChars);
    }
    scroll_view_content(this);
    setWindowTitle(tr("GNA View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/analyze.png")));
    ui->plainTextEditStdout->setMaximumBlockCount(OutputParagraphs);
    new EndFollower(ui->plainTextEditStdout);

    ui->lineEditExtProgram->setText(m_settings.value(QStringLiteral("GNAView/ExePath")).toString());
    ui->comboBoxLLA->setCurrentText(m_settings.value(QStringLiteral("GNAView/LLA")).toString());
    ui->comboBoxLLA->addItems(
        m_settings.value(QStringLiteral("GNAView/LLAHistory")).toStringList());
    ui->listWidgetInputFiles->addItems(
        m_settings.value(QStringLiteral("GNAView/InputFiles")).toStringList());
    ui->comboBoxOutputDir->addItems(
        m_settings.value(QStringLiteral("GNAView/OutputDirHistory")).toStringList());
    ui->comboBoxOutputDir->setCurrentText(
        m_settings.value(QStringLiteral("GNAView/OutputDir")).toString());
    ui->comboBoxPlotDir->addItems(
        m_settings.value(QStringLiteral("GNAView/PlotDirHistory")).toStringList());
    ui->comboBoxPlotDir->setCurrentIndex(
        m_settings.value(QStringLiteral("GNAView/PlotDirIndex"), 0).toInt());

    connect(m_process, &QProcess::started, this, &GNAView::onProcStarted);
    connect(m_process, &QProcess::finished, this, &GNAView::onProcFinished);
    connect(m_process, &QProcess::readyReadStandardError, this,
            &GNAView::onProcReadyReadStandardError);
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            &GNAView::onProcReadyReadStandardOutput);
    connect(m_process, &QProcess::errorOccurred, this, &GNAView::onProcErrorOccurred);
    // One program at a time: a second start on a running process would fail
    // without a word.
    connect(m_process, &QProcess::stateChanged, this, [this](QProcess::ProcessState state) {
        ui->pushButtonExecute->setEnabled(state == QProcess::NotRunning);
    });

    auto *plots = new QHBoxLayout(ui->widgetPlots);
    for (int i = 0; i < Figures; ++i) {
        m_figures[i] = new GNAFigure(this);
        plots->addWidget(m_figures[i]);
        m_figures[i]->hide();
    }
    m_timerId = startTimer(100, Qt::CoarseTimer);
    showExpandState();
}

GNAView::~GNAView()
{
    // The program ends with the view; its last signals find no view.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    delete ui;
}

QSize GNAView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void GNAView::pushComboHistory(QComboBox *combo, const QString &text)
{
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemText(i) == text)
            combo->removeItem(i);
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
}

void GNAView::appendStdout(const QString &text)
{
    // A chatty program fills the pane; room made at once costs no layout of
    // the lines that go.
    pane_make_room(ui->plainTextEditStdout, int(text.count(QLatin1Char('\n'))) + 1);
    ui->plainTextEditStdout->appendPlainText(text);
}

void GNAView::on_pushButtonExtProgram_clicked()
{
    const QString path = dialog_hooks::openFileName(
        this, tr("Select Analyze Execution"), ui->lineEditExtProgram->text(),
        QStringLiteral("EXE Files(*.exe);;All Files(*)"));
    if (!path.isEmpty())
        ui->lineEditExtProgram->setText(path);
}

void GNAView::on_pushButtonAddInputFiles_clicked()
{
    const int count = ui->listWidgetInputFiles->count();
    const QString start = count ? ui->listWidgetInputFiles->item(count - 1)->text() : QString();
    const QStringList files = dialog_hooks::openFileNames(this, tr("Add Input Files"), start,
                                                          QStringLiteral("All Files(*)"));
    ui->listWidgetInputFiles->addItems(files);
}

void GNAView::on_pushButtonRemove_clicked()
{
    qDeleteAll(ui->listWidgetInputFiles->selectedItems());
}

void GNAView::on_pushButtonSelectOutDir_clicked()
{
    const QString dir = dialog_hooks::existingDirectory(this, tr("Select Output Dir"),
                                                        ui->comboBoxOutputDir->currentText());
    if (!dir.isEmpty())
        pushComboHistory(ui->comboBoxOutputDir, dir);
}

void GNAView::on_pushButtonExecute_clicked()
{
    ui->plainTextEditStdout->clear();
    const QString reference = ui->comboBoxLLA->currentText();
    const QString program = ui->lineEditExtProgram->text();
    const QString outputDir = ui->comboBoxOutputDir->currentText();
    QStringList arguments;
    m_runOutputDir = outputDir;
    if (!outputDir.isEmpty()) {
        arguments << QStringLiteral("-o") << outputDir;
        pushComboHistory(ui->comboBoxPlotDir, outputDir);
    }
    if (!reference.isEmpty()) {
        pushComboHistory(ui->comboBoxLLA, reference);
        arguments << QStringLiteral("-s") << reference;
    }
    for (int i = 0; i < ui->listWidgetInputFiles->count(); ++i)
        arguments << ui->listWidgetInputFiles->item(i)->text();

    appendStdout(QStringLiteral("Run Progam: %1").arg(program));
    if (ui->checkBoxDebug->isChecked())
        for (int i = 0; i < arguments.size(); ++i)
            appendStdout(
                QStringLiteral("Arguments%1: %2").arg(QString::number(i + 1), arguments.at(i)));

    m_stdoutText.resetState();
    m_stderrText.resetState();
    // The program and each argument go to the system as they are: no shell
    // sees them.
    ui->pushButtonExecute->setEnabled(false);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, arguments, QIODevice::ReadWrite);
    m_process->waitForStarted(30000);
    // An empty program path fails without any change of state.
    if (m_process->state() == QProcess::NotRunning)
        ui->pushButtonExecute->setEnabled(true);
}

void GNAView::onProcStarted()
{
    appendStdout(QStringLiteral("Proc Started"));
}

void GNAView::onProcFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    appendStdout(QStringLiteral("Proc Finished. ExitCode=%1 ExitStatus=%2.")
                     .arg(QString::number(exitCode), QString::number(int(exitStatus))));
    // The folder was listed when the program started, before it wrote its
    // results; list it again unless the user has moved to another folder.
    if (!m_runOutputDir.isEmpty() && ui->comboBoxPlotDir->currentText() == m_runOutputDir)
        listPlotDir(m_runOutputDir);
}

void GNAView::onProcReadyReadStandardError()
{
    appendStdout(QStringLiteral("STDERR: ") + m_stderrText(m_process->readAllStandardError()));
}

void GNAView::onProcReadyReadStandardOutput()
{
    appendStdout(QStringLiteral("STDOUT: ") + m_stdoutText(m_process->readAllStandardOutput()));
}

void GNAView::onProcErrorOccurred(QProcess::ProcessError error)
{
    appendStdout(QStringLiteral("Proc Error: %1").arg(int(error)));
    qDebug() << "Proc Error" << error;
}

void GNAView::listPlotDir(const QString &folder)
{
    ui->treeWidget->clear();
    const QDir dir(folder);
    auto *top = new QTreeWidgetItem(ui->treeWidget, QStringList(dir.dirName()));
    top->setFlags(top->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    top->setCheckState(0, Qt::Checked);
    if (!folder.isEmpty()) {
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Unsorted);
        for (const QFileInfo &info : files) {
            if (info.suffix().toLower() != QLatin1String("csv"))
                continue;
            auto *item = new QTreeWidgetItem(QStringList(info.baseName()));
            item->setData(0, Qt::UserRole, info.absoluteFilePath());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            item->setCheckState(0, Qt::Checked);
            QFile file(info.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray header = file.readLine(HeaderReadLimit);
                file.close();
                for (const QByteArray &group : GnaCsvDecoder::groupNames(header)) {
                    auto *child = new QTreeWidgetItem(item, QStringList(QString::fromUtf8(group)));
                    child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
                    child->setCheckState(0, Qt::Checked);
                }
            }
            top->addChild(item);
        }
    }
    ui->treeWidget->expandAll();
}

void GNAView::on_pushButtonPlot_clicked()
{
    ui->pushButtonExpand->setChecked(false);
    for (GNAFigure *f : m_figures)
        f->hide();
    QTreeWidgetItem *top = ui->treeWidget->topLevelItem(0);
    if (!top)
        return;
    int next = 0;
    for (int i = 0; i < top->childCount(); ++i) {
        QTreeWidgetItem *file = top->child(i);
        if (file->checkState(0) == Qt::Unchecked)
            continue;
        QStringList groups;
        for (int c = 0; c < file->childCount(); ++c)
            if (file->child(c)->checkState(0) == Qt::Checked)
                groups << file->child(c)->text(0);
        const QString path = file->data(0, Qt::UserRole).toString();
        qDebug() << "Draw Figure" << path;
        m_figures[next]->plotCsvFile(path, groups);
        m_figures[next]->show();
        next = (next + 1) % Figures;
    }
}

void GNAView::on_pushButtonBrowse_clicked()
{
    const QString dir = dialog_hooks::existingDirectory(this, tr("Select Plot Dir"),
                                                        ui->comboBoxPlotDir->currentText());
    if (dir.isEmpty())
        return;
    pushComboHistory(ui->comboBoxPlotDir, dir);
    listPlotDir(dir);
    ui->pushButtonExpand->setChecked(true);
}

void GNAView::on_comboBoxPlotDir_currentTextChanged(const QString &text)
{
    listPlotDir(text);
    ui->pushButtonExpand->setChecked(true);
}

void GNAView::on_pushButtonStaticsPanel_clicked(bool checked)
{
    for (GNAFigure *f : m_figures)
        f->setStaticsVisible(checked);
}

void GNAView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        showExpandState();
}

// The tree and the plots share the tab, one at a time.
void GNAView::showExpandState()
{
    const int expand = ui->pushButtonExpand->isChecked() ? 1 : 0;
    if (expand == m_shownExpand)
        return;
    m_shownExpand = expand;
    ui->pushButtonExpand->setIcon(
        QIcon(expand ? QStringLiteral(":/gfx/expand.png") : QStringLiteral(":/gfx/collapse.png")));
    ui->treeWidget->setVisible(expand);
    ui->widgetPlots->setVisible(!expand);
}

void GNAView::closeEvent(QCloseEvent *event)
{
    m_settings.setValue(QStringLiteral("GNAView/ExePath"), ui->lineEditExtProgram->text());
    m_settings.setValue(QStringLiteral("GNAView/LLA"), ui->comboBoxLLA->currentText());
    m_settings.setValue(QStringLiteral("GNAView/LLAHistory"), historyOf(ui->comboBoxLLA, false));
    QStringList inputs;
    for (int i = 0; i < ui->listWidgetInputFiles->count(); ++i)
        inputs << ui->listWidgetInputFiles->item(i)->text();
    m_settings.setValue(QStringLiteral("GNAView/InputFiles"), inputs);
    m_settings.setValue(QStringLiteral("GNAView/OutputDir"), ui->comboBoxOutputDir->currentText());
    m_settings.setValue(QStringLiteral("GNAView/OutputDirHistory"),
                        historyOf(ui->comboBoxOutputDir, true));
    m_settings.setValue(QStringLiteral("GNAView/PlotDirHistory"),
                        historyOf(ui->comboBoxPlotDir, true));
    m_settings.setValue(QStringLiteral("GNAView/PlotDirIndex"),
                        ui->comboBoxPlotDir->currentIndex());
    event->accept();
}
