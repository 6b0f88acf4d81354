#include "K2RnxDlg.h"
#include "ui_K2RnxDlg.h"

#include "EndFollower.h"
#include "dialog_hooks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextCursor>

#include <cstring>

namespace {

const char k_default_program[] = "tools/k2rnx.exe";

// What the tool tip keeps of the converter's printed text: its end, where a
// converter says why it stopped.
const int k_output_tail = 8192;

// The last line of text that is not blank, without its line end.
QByteArray lastLine(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray trimmed = line->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QByteArray();
}

// The signal that ended a crashed converter, by number and name; where the
// platform gives no signals, its exit code.
QString crashCause(int exitCode)
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 32)
    if (const char *name = sigabbrev_np(exitCode))
        return QStringLiteral("%1 (SIG%2)").arg(exitCode).arg(QLatin1String(name));
#endif
    return QString::number(exitCode);
}

} // namespace

K2RnxDlg::K2RnxDlg(QWidget *parent)
    : QDialog(parent), ui(new Ui::K2RnxDlg), programMenu(new QMenu(this)),
      process(new QProcess(this))
{
    ui->setupUi(this);
    setWindowTitle(tr("Create RINEX"));
    follower = new EndFollower(ui->plainTextEditOutput);

    QSettings settings;
    ui->lineEditProgram->setText(
        settings.value(QStringLiteral("k2rnx/Program"), defaultProgram()).toString());
    ui->lineEditInput->setText(settings.value(QStringLiteral("k2rnx/Input")).toString());
    ui->lineEditOutput->setText(settings.value(QStringLiteral("k2rnx/Output")).toString());
    ui->lineEditRunby->setText(settings.value(QStringLiteral("k2rnx/Runby")).toString());
    ui->lineEditAgency->setText(settings.value(QStringLiteral("k2rnx/Agency")).toString());
    ui->lineEditObserver->setText(settings.value(QStringLiteral("k2rnx/Observer")).toString());
    ui->spinBoxInterval->setValue(settings.value(QStringLiteral("k2rnx/Interval"), 1).toInt());

    programMenu->addAction(tr("Select Program"), this, &K2RnxDlg::onSelectProgram);
    programMenu->addAction(tr("Restore Default"), this, &K2RnxDlg::onRestoreDefaultProgram);
    ui->pushButtonBrowseProgram->setMenu(programMenu);

    connect(process, &QProcess::readyReadStandardOutput, this, &K2RnxDlg::takeOutput);
    connect(process, &QProcess::readyReadStandardError, this, &K2RnxDlg::takeOutput);
    connect(process, &QProcess::finished, this, &K2RnxDlg::onProcFinished);
    connect(process, &QProcess::errorOccurred, this, &K2RnxDlg::onProcError);
}

K2RnxDlg::~K2RnxDlg()
{
    // Going, the process ends a converter that still runs and reports its
    // end: not to a dialog whose form is already gone.
    disconnect(process, nullptr, this, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
    delete process;
    delete ui;
}

QString K2RnxDlg::defaultProgram()
{
    return QString::fromLatin1(k_default_program);
}

QString K2RnxDlg::resolvedProgram(const QString &program)
{
    if (program.isEmpty() || !QDir::isRelativePath(program))
        return program;
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(program));
}

QString K2RnxDlg::derivedOutput(const QString &input)
{
    const int dot = input.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? input.left(dot) : input) + QStringLiteral(".rnx");
}

// Close and Escape reject the dialog, and closing it from the frame rejects
// it too, so every way out passes here.
void K2RnxDlg::done(int result)
{
    writeSettings();
    QDialog::done(result);
}

void K2RnxDlg::writeSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("k2rnx/Program"), ui->lineEditProgram->text());
    settings.setValue(QStringLiteral("k2rnx/Input"), ui->lineEditInput->text());
    settings.setValue(QStringLiteral("k2rnx/Output"), ui->lineEditOutput->text());
    settings.setValue(QStringLiteral("k2rnx/Runby"), ui->lineEditRunby->text());
    settings.setValue(QStringLiteral("k2rnx/Agency"), ui->lineEditAgency->text());
    settings.setValue(QStringLiteral("k2rnx/Observer"), ui->lineEditObserver->text());
    settings.setValue(QStringLiteral("k2rnx/Interval"), ui->spinBoxInterval->value());
}

void K2RnxDlg::on_pushButtonBrowseInput_clicked()
{
    const QString fileName =
        dialog_hooks::openFileName(this, QStringLiteral("Select KEOBIN"), ui->lineEditInput->text(),
                                   QStringLiteral("Log file(*.txt *.bin *.log);;All files(*)"));
    if (fileName.isEmpty())
        return;
    ui->lineEditInput->setText(fileName);
    ui->lineEditOutput->setText(derivedOutput(fileName));
}

void K2RnxDlg::on_pushButtonCreate_clicked()
{
    if (!execOptCheck(ui->lineEditInput, QStringLiteral("Input")) ||
        !execOptCheck(ui->lineEditOutput, QStringLiteral("Output")) ||
        !execOptCheck(ui->lineEditRunby, QStringLiteral("Runby")) ||
        !execOptCheck(ui->lineEditAgency, QStringLiteral("Agency")) ||
        !execOptCheck(ui->lineEditObserver, QStringLiteral("Observer")))
        return;
    setConsole(QStringLiteral("Run Program..."));
    // One converter at a time: the running one reports when it ends.
    if (process->state() != QProcess::NotRunning)
        return;

    const QString program = resolvedProgram(ui->lineEditProgram->text());
    QStringList args;
    args << QStringLiteral("-n") << QString::number(ui->spinBoxInterval->value())
         << QStringLiteral("-r") << ui->lineEditRunby->text() << QStringLiteral("-a")
         << ui->lineEditAgency->text() << QStringLiteral("-b") << ui->lineEditObserver->text()
         << QStringLiteral("-o") << ui->lineEditOutput->text() << ui->lineEditInput->text();
    ui->labelConsole->setToolTip(QString());
    ui->plainTextEditOutput->clear();
    paneDecoder.resetState();
    output.clear();
    outputCut = false;
    errorTail.clear();
    // Kept apart, so a failure's reason can be told from the converter's
    // other talk; both still make up the tool tip, as they come.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, args, QIODevice::ReadWrite);
    process->waitForStarted(30000);
    qDebug() << "Run" << program << args;
}

void K2RnxDlg::on_pushButtonBrowseOutput_clicked()
{
    const QString fileName =
        dialog_hooks::saveFileName(this, QStringLiteral("Save RINEX"), ui->lineEditOutput->text(),
                                   QStringLiteral("RINEX(*.rnx);;All files(*)"));
    if (!fileName.isEmpty())
        ui->lineEditOutput->setText(fileName);
}

bool K2RnxDlg::execOptCheck(QLineEdit *w, QString name)
{
    // Unicode white space throughout, the no-break space and next line too.
    if (!w->text().trimmed().isEmpty())
        return true;
    w->setFocus();
    setConsole(QStringLiteral("%1 can't be empty.").arg(name));
    return false;
}

void K2RnxDlg::onSelectProgram()
{
    const QString fileName = dialog_hooks::openFileName(
        this, tr("Select Program"), resolvedProgram(ui->lineEditProgram->text()));
    if (!fileName.isEmpty())
        ui->lineEditProgram->setText(fileName);
}

void K2RnxDlg::onRestoreDefaultProgram()
{
    ui->lineEditProgram->setText(defaultProgram());
}

void K2RnxDlg::onProcFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    takeOutput();
    QString result = QStringLiteral("Convert finished. ExitCode=%1, ExitStatus=%2")
                         .arg(exitCode)
                         .arg(int(exitStatus));
    // The exit code of a crash is the signal's, not a code the converter
    // chose: said in words, or it reads as an ordinary failure.
    if (exitStatus == QProcess::CrashExit)
        result +=
            QLatin1Char('\n') + tr("The converter crashed: signal %1.").arg(crashCause(exitCode));
    // A failure's reason where it is seen, not only in the tool tip: the
    // last line the converter wrote to its standard error.
    if (exitCode != 0 || exitStatus == QProcess::CrashExit) {
        const QByteArray reason = lastLine(errorTail);
        if (!reason.isEmpty())
            result += QLatin1Char('\n') + QString::fromUtf8(reason);
    }
    setConsole(result);
    QByteArray shown = output;
    if (outputCut || shown.size() > k_output_tail) {
        shown = shown.right(k_output_tail);
        const int lineStart = shown.indexOf('\n');
        if (lineStart >= 0)
            shown.remove(0, lineStart + 1);
    }
    while (shown.endsWith('\n') || shown.endsWith('\r'))
        shown.chop(1);
    ui->labelConsole->setToolTip(QString::fromUtf8(shown));
}

// Read as it comes, so a talkative converter costs no more than the tail
// the tool tip shows.
void K2RnxDlg::takeOutput()
{
    const QByteArray said = process->readAllStandardError();
    const QByteArray told = process->readAllStandardOutput();
    output += told;
    output += said;
    errorTail += said;
    if (errorTail.size() > 2 * k_output_tail)
        errorTail.remove(0, errorTail.size() - k_output_tail);
    if (output.size() > 2 * k_output_tail) {
        output.remove(0, output.size() - k_output_tail);
        outputCut = true;
    }
    showOutput(told + said);
}

// The pane follows the converter's text while it is scrolled to its end;
// it keeps a few times the tool tip's tail, however much is printed.
void K2RnxDlg::showOutput(const QByteArray &said)
{
    if (said.isEmpty())
        return;
    QPlainTextEdit *pane = ui->plainTextEditOutput;
    const bool atEnd = follower->following();
    const QString text = paneDecoder.decode(said);
    if (pane->document()->characterCount() + text.size() > 4 * k_output_tail) {
        QString kept = pane->toPlainText() + text;
        kept.remove(0, kept.size() - k_output_tail);
        const int lineStart = kept.indexOf(QLatin1Char('\n'));
        if (lineStart >= 0)
            kept.remove(0, lineStart + 1);
        pane->setPlainText(kept);
    } else {
        QTextCursor end(pane->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    }
    // Text set anew starts at its top.
    if (atEnd)
        pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void K2RnxDlg::onProcError(QProcess::ProcessError error)
{
    // A crash is told by the finished signal that follows it.
    if (error == QProcess::Crashed)
        return;
    const QString program = resolvedProgram(ui->lineEditProgram->text());
    if (error == QProcess::FailedToStart)
        setConsole(tr("Can not start %1: %2").arg(program, process->errorString()));
    else
        setConsole(tr("Converter error: %1").arg(process->errorString()));
}

void K2RnxDlg::setConsole(const QString &text)
{
    ui->labelConsole->setText(text);
    fitConsole();
}

// A label that wraps does not make its window taller by itself: a long
// reason would run past the bottom edge, under the fields above it. The
// dialog grows to the height its layout needs at its width, as far as the
// screen allows; the output pane gives up its room first.
void K2RnxDlg::fitConsole()
{
    QLayout *grid = layout();
    grid->activate();
    int needed = grid->minimumHeightForWidth(width());
    if (const QScreen *screen = this->screen()) {
        const int frame = frameGeometry().height() - height();
        needed = qMin(needed, screen->availableGeometry().height() - qMax(frame, 0));
    }
    if (needed <= height())
        return;
    resize(width(), needed);
}
