// The RINEX converter dialog driven as a user would: the fields, the file
// choices answered through the dialog hooks, and real child processes: the
// converter built beside the suites and a stand-in that records what it is
// given and ends as a test asks.
#include "suite_files.h"
#include "K2RnxDlg.h"
#include "MainWindow.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QLineEdit *edit(QWidget &w, const char *name)
{
    return named_child<QLineEdit>(w, name);
}

QLabel *console(QWidget &w)
{
    return named_child<QLabel>(w, "labelConsole");
}

// Set by the build as a string literal. initTestCase() checks that it names an executable file
// before any test starts it.
const QString standIn = QStringLiteral(K2RNX_STANDIN);



// What a converter might say of a log it cannot read: longer than the
// console is wide, several times over.
const QByteArray reason =
    "cannot read /data/receivers/roof-antenna/2023/B12_20230105_143000_M1_roof.bin: the log "
    "ends inside a RXM-MEASX frame at byte 18446744, after 3600 epochs of 38 satellites; "
    "the frame is cut short and no later epoch can be placed";

// Expected result line of a run. A status of 0 is QProcess::NormalExit and 1 is
// QProcess::CrashExit; after a crash the code is the signal number, so a child ended by signal 9
// is expected as finished(9, 1).
QString finished(int code, int status)
{
    return QStringLiteral("Convert finished. ExitCode=%1, ExitStatus=%2").arg(code).arg(status);
}

} // namespace

// Every test function and every data row runs between init() and cleanup(), so it starts with an
// empty settings store and a folder of its own. The _data functions are called before init(), when
// dir is still null, so they must not call path(). Rows that need a path in the folder carry a
// placeholder which the test body fills in.
class TestK2RnxDlg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void elevenArguments();
    void blankFields_data();
    void blankFields();
    void standInEndings_data();
    void standInEndings();
    void longReasonShowsWhole_data();
    void longReasonShowsWhole();
    void outputShownAsItComes();
    void converterBesideTheApplication_data();
    void converterBesideTheApplication();
    void sampleGivesMixedFiles();
    void missingProgram_data();
    void missingProgram();
    void secondCreateWhileRunning();
    void outputFromInput_data();
    void outputFromInput();
    void outputChoice();
    void programMenu();
    void storedInterval_data();
    void storedInterval();
    void hostileStoredTexts_data();
    void hostileStoredTexts();
    void savedOnEveryWayOut_data();
    void savedOnEveryWayOut();
    void toolsMenuOpensTheDialog();

private:
    // A shown dialog whose texts are all filled, the input naming a file
    // that holds command (what the stand-in is to do).
    std::unique_ptr<K2RnxDlg> filledDialog(const QString &program, const QByteArray &command);

    // Made anew by init() and removed with its contents by cleanup(). It is also the working
    // folder while a test runs.
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }
};

void TestK2RnxDlg::initTestCase()
{
    // A QSettings made without arguments finds its store by these two names, so they must be set
    // before init() first clears it.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // A failure here ends the whole suite, which would otherwise report the same missing program
    // once for each test that starts it.
    QVERIFY(QFileInfo(standIn).isExecutable());
}

void TestK2RnxDlg::init()
{
    // Whatever an earlier test or run stored would fill the dialog's fields. The row "absent" of
    // storedInterval, for one, needs a store without the key.
    QSettings().clear();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // Relative names now fall inside the test's folder. converterBesideTheApplication relies on
    // this to plant a tools folder in the working folder.
    QDir::setCurrent(dir->path());
}

// Also runs after a failed test. The hooks hold references to locals of the test that set them, so
// none may outlive it.
void TestK2RnxDlg::cleanup()
{
    dialog_hooks::setOpenFileHook({});
    dialog_hooks::setSaveFileHook({});
    dialog_hooks::setExecDialogHook({});
    dir.reset();
}

// Fills the dialog by way of the settings store, which it reads when it is built, so the values
// must be stored before the constructor runs. Tests that need other texts change the fields
// afterwards.
std::unique_ptr<K2RnxDlg> TestK2RnxDlg::filledDialog(const QString &program,
                                                     const QByteArray &command)
{
    QSettings settings;
    settings.setValue(QStringLiteral("k2rnx/Program"), program);
    settings.setValue(QStringLiteral("k2rnx/Input"), path(QStringLiteral("run1.bin")));
    settings.setValue(QStringLiteral("k2rnx/Output"), path(QStringLiteral("run1.rnx")));
    settings.setValue(QStringLiteral("k2rnx/Runby"), QStringLiteral("Ann"));
    settings.setValue(QStringLiteral("k2rnx/Agency"), QStringLiteral("Pemrix Lab"));
    settings.setValue(QStringLiteral("k2rnx/Observer"), QStringLiteral("Bo"));
    settings.setValue(QStringLiteral("k2rnx/Interval"), 5);
    // Null and empty differ here: a default-made QByteArray writes no input file at all, which the
    // row "no log" uses to have the converter meet a missing file.
    if (!command.isNull())
        writeFile(path(QStringLiteral("run1.bin")), command);
    auto dlg = std::make_unique<K2RnxDlg>();
    // Shown because the layout test measures visible widgets, and isVisible() holds only inside a
    // shown window.
    dlg->show();
    return dlg;
}

void TestK2RnxDlg::elevenArguments()
{
    auto dlg = filledDialog(standIn, "exit 0");
    // Texts go as typed: a leading blank stays, and what a shell would
    // expand or split arrives as it is.
    edit(*dlg, "lineEditRunby")->setText(QStringLiteral(" Ann"));
    edit(*dlg, "lineEditAgency")->setText(QStringLiteral("Lab; touch pwned"));
    edit(*dlg, "lineEditObserver")->setText(QStringLiteral("$(id) 王 \"x\""));
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QTRY_COMPARE_WITH_TIMEOUT(console(*dlg)->text(), finished(0, 0), time_limit(5000));

    const QList<QByteArray> lines = readFile(path("run1.rnx")).split('\n');
    QCOMPARE(lines.size(), 2);
    const QStringList expected = {"-n",
                                  "5",
                                  "-r",
                                  " Ann",
                                  "-a",
                                  "Lab; touch pwned",
                                  "-b",
                                  QStringLiteral("$(id) 王 \"x\""),
                                  "-o",
                                  path("run1.rnx"),
                                  path("run1.bin")};
    // Both sides are brought to lists of variants holding strings. The interval is therefore
    // expected as the text "5", not as a number.
    QCOMPARE(QJsonDocument::fromJson(lines.first()).array().toVariantList(),
             QVariant(expected).toList());
    // Had a shell read the agency text, the part after the semicolon would have run as a command
    // and left this file in the working folder.
    QVERIFY(!QFile::exists(path("pwned")));
    QCOMPARE(console(*dlg)->toolTip(), QStringLiteral("stand-in started"));
}

void TestK2RnxDlg::longReasonShowsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("en, failure") << "en"
                                 << "exit 3 " + reason;
    QTest::newRow("zh, failure") << "zh"
                                 << "exit 3 " + reason;
    QTest::newRow("zh, crash") << "zh"
                               << "segv " + reason;
}

// A long reason under the result wraps, and the dialog grows to show it
// whole at its opening width, under the fields and clear of every other
// widget, in either language.
void TestK2RnxDlg::longReasonShowsWhole()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, command);
    // The program's own appearance: its font and catalogue.
    const ScopedLanguage shown(language);
    // Built while the language is already set, and destroyed before it is restored, since locals
    // go in reverse order.
    auto dlg = filledDialog(standIn, command);
    // The width noted next is the opening width only once the window is really on screen and laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    const int width = dlg->width();
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    // Only the start is compared, because the reason follows on the next line.
    QTRY_VERIFY_WITH_TIMEOUT(console(*dlg)->text().startsWith(QLatin1String("Convert finished.")),
                             time_limit(5000));
    QVERIFY(console(*dlg)->text().endsWith(QLatin1Char('\n') + QString::fromLatin1(reason)));
    // A changed text reaches the layout through posted events. They must be delivered before any
    // geometry is read, or the checks below would measure the dialog as it was before the text
    // came.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // The room for the text has to come from the height alone, and the height must still fit the
    // screen.
    QCOMPARE(dlg->width(), width);
    QVERIFY(dlg->height() <= dlg->screen()->availableGeometry().height());
    QLabel *label = console(*dlg);
    // heightForWidth() is the height the wrapped text needs at the label's present width; a lower
    // label would cut off its last lines.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(label->height())
                            .arg(label->heightForWidth(label->width()))));
    QVERIFY(dlg->rect().contains(label->geometry()));
    // Direct children only: their geometry is in the dialog's own coordinates, like the label's,
    // so the rectangles can be compared as they are.
    for (QWidget *other : dlg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (other == label || !other->isVisible())
            continue;
        QVERIFY2(dlg->rect().contains(other->geometry()), qPrintable(other->objectName()));
        QVERIFY2(!other->geometry().intersects(label->geometry()), qPrintable(other->objectName()));
        // Guards against the label gaining its room by squeezing a neighbour below the size it
        // needs.
        QVERIFY2(other->height() >= other->minimumSizeHint().height(),
                 qPrintable(other->objectName()));
    }
}

// The converter's steps show while it runs, not only once it has ended.
void TestK2RnxDlg::outputShownAsItComes()
{
    auto dlg = filledDialog(standIn, "talk");
    auto *pane = named_child<QPlainTextEdit>(*dlg, "plainTextEditOutput");
    // Leftover text that the exact comparison below would catch, so a new run has to empty the
    // pane first.
    pane->setPlainText(QStringLiteral("from an earlier run"));
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QTRY_COMPARE_WITH_TIMEOUT(pane->toPlainText(),
                              QStringLiteral("stand-in started\nstep 1: reading\n"),
                              time_limit(5000));
    // Still running with the first step already in the pane: the text cannot have been gathered at
    // the end.
    QCOMPARE(dlg->findChild<QProcess *>()->state(), QProcess::Running);
    QCOMPARE(console(*dlg)->text(), QStringLiteral("Run Program..."));
    QVERIFY(writeFile(path("run1.bin.go"), ""));
    QTRY_COMPARE_WITH_TIMEOUT(console(*dlg)->text(), finished(0, 0), time_limit(5000));
    QCOMPARE(pane->toPlainText(),
             QStringLiteral("stand-in started\nstep 1: reading\nstep 2: written\n"));
}

void TestK2RnxDlg::blankFields_data()
{
    // A byte array, since the widget is looked up by a plain C string.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("input empty") << QByteArray("lineEditInput") << ""
                                 << "Input can't be empty.";
    QTest::newRow("output tab") << QByteArray("lineEditOutput") << "\t"
                                << "Output can't be empty.";
    // Text made only of white space counts as empty. The rows go on from ASCII blanks to the
    // no-break space, the next line character and the ideographic space.
    QTest::newRow("runby three spaces") << QByteArray("lineEditRunby") << "   "
                                        << "Runby can't be empty.";
    QTest::newRow("agency no-break space")
        << QByteArray("lineEditAgency") << QStringLiteral("\u00a0\r\n") << "Agency can't be empty.";
    QTest::newRow("observer next line and ideographic space")
        << QByteArray("lineEditObserver") << QStringLiteral("\u0085\u3000\v\f")
        << "Observer can't be empty.";
}

void TestK2RnxDlg::blankFields()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto dlg = filledDialog(standIn, "exit 0");
    // The one in front fails first.
    if (field != "lineEditObserver")
        edit(*dlg, "lineEditObserver")->clear();
    QLineEdit *blank = edit(*dlg, field.constData());
    blank->setText(text);
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QCOMPARE(console(*dlg)->text(), message);
    // The user is taken to the field to fill in.
    QCOMPARE(dlg->focusWidget(), blank);
    // The two checks cover different slips: a process that was started would be starting or
    // running here, and one that failed to start would have left an error other than UnknownError,
    // the value a fresh QProcess has.
    QCOMPARE(dlg->findChild<QProcess *>()->state(), QProcess::NotRunning);
    QCOMPARE(dlg->findChild<QProcess *>()->error(), QProcess::UnknownError);
}

void TestK2RnxDlg::standInEndings_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("console");
    QTest::addColumn<QString>("toolTip");
    // After a success the console holds the result line alone; what the converter said is left to
    // the tool tip.
    QTest::newRow("success") << QByteArray("exit 0") << finished(0, 0) << "stand-in started";
    // After a failure the tool tip shows what the converter said, on
    // standard error too.
    // After a failure the console shows the converter's last line of
    // standard error under its own.
    QTest::newRow("failure") << QByteArray("exit 3 no epochs in the log")
                             << finished(3, 0) + "\nno epochs in the log"
                             << "stand-in started\nno epochs in the log";
    // Blank lines at the end are passed over, so the reason is the last line that has text. The
    // console drops its indent, while the tool tip keeps the indent and loses only the line ends
    // after it.
    QTest::newRow("failure, several lines")
        << QByteArray("exit 4 reading run1.bin\n  no raw measurements\n\n")
        << finished(4, 0) + "\nno raw measurements"
        << "stand-in started\nreading run1.bin\n  no raw measurements";
    // The greeting goes to standard output and so is not taken for a reason: the console stays at
    // one line.
    QTest::newRow("failure, nothing said")
        << QByteArray("exit 5") << finished(5, 0) << "stand-in started";
    // A crash says so in words, with the signal, and the converter's last
    // words before it.
    QTest::newRow("killed") << QByteArray("crash")
                            << finished(9, 1) + "\nThe converter crashed: signal 9 (SIGKILL)."
                            << "stand-in started";
    // Here the console has three lines: the result, the crash in words, then the last line of
    // standard error.
    QTest::newRow("segmentation fault")
        << QByteArray("segv reading epoch 12")
        << finished(11, 1) + "\nThe converter crashed: signal 11 (SIGSEGV).\nreading epoch 12"
        << "stand-in started\nreading epoch 12";
}

void TestK2RnxDlg::standInEndings()
{
    QFETCH(QByteArray, command);
    // Hides the helper of the same name in this function, which is why the helper is called as
    // ::console below.
    QFETCH(QString, console);
    QFETCH(QString, toolTip);
    auto dlg = filledDialog(standIn, command);
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QTRY_VERIFY_WITH_TIMEOUT(::console(*dlg)->text().startsWith(QLatin1String("Convert finished.")),
                             time_limit(5000));
    QCOMPARE(::console(*dlg)->text(), console);
    QCOMPARE(::console(*dlg)->toolTip(), toolTip);
    // All the converter said is in the pane too.
    QCOMPARE(named_child<QPlainTextEdit>(*dlg, "plainTextEditOutput")->toPlainText().trimmed(),
             toolTip);
}

void TestK2RnxDlg::converterBesideTheApplication_data()
{
    // The text in "said" is looked for inside the output, not compared whole. Its %input stands
    // for the input path, which is not known yet: the test's folder is made after this function
    // has run.
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("console");
    QTest::addColumn<QString>("said");
    const QString samples = QStringLiteral(ORBALYX_SOURCE_DIR "/samples/");
    QTest::newRow("raw measurements")
        << samples + "inspection-1hz.log" << finished(0, 0) << "k2rnx: done";
    // A log of positions only: nothing to convert, and the converter says
    // why.
    QTest::newRow("no raw measurements") << samples + "simulated-1hz-3min.log" << finished(2, 0)
                                         << "k2rnx: no raw measurements (RXM-MEASX) in %input";
    // The null name leads to a null command in filledDialog(), so the input field names a file
    // that does not exist.
    QTest::newRow("no log") << QString() << finished(2, 0) << "k2rnx: cannot read";
}

void TestK2RnxDlg::converterBesideTheApplication()
{
    QFETCH(QString, log);
    QFETCH(QString, console);
    QFETCH(QString, said);
    // A converter of the same name in the working folder is not the one.
    QVERIFY(QDir().mkpath(path("tools")));
    // Were this one started, the result line would report exit code 7, which no row expects. It is
    // made executable so that a wrong choice really runs.
    QVERIFY(writeFile(path("tools/k2rnx.exe"), "#!/bin/sh\nexit 7\n"));
    QVERIFY(QFile::setPermissions(path("tools/k2rnx.exe"),
                                  QFileDevice::ExeOwner | QFileDevice::ReadOwner));

    // The program's default is relative and is looked for beside the application, so this starts
    // the real converter and not the file just planted.
    auto dlg =
        filledDialog(K2RnxDlg::defaultProgram(), log.isEmpty() ? QByteArray() : readFile(log));
    // The input path exists only now, after init() has made the folder.
    said.replace(QLatin1String("%input"), path("run1.bin"));
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QTRY_VERIFY_WITH_TIMEOUT(::console(*dlg)->text().startsWith(QLatin1String("Convert finished.")),
                             time_limit(30000));
    QVERIFY2(::console(*dlg)->toolTip().contains(said), qPrintable(::console(*dlg)->toolTip()));
    QVERIFY(named_child<QPlainTextEdit>(*dlg, "plainTextEditOutput")->toPlainText().contains(said));
    // A failure's reason under the result line.
    const QStringList shown = ::console(*dlg)->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.first(), console);
    // Two shapes are allowed: the result line alone after a success, or the result line and
    // exactly one line of reason after a failure.
    if (console == finished(0, 0))
        QCOMPARE(shown.size(), 1);
    else
        QVERIFY2(shown.size() == 2 && shown.last().contains(said), qPrintable(shown.join('|')));
    if (console != finished(0, 0)) {
        // A failed conversion may leave neither an output nor a partly written hidden file. Only
        // the input remains, or nothing when no log was written. QDir::Hidden is needed for the
        // names that begin with a dot to be listed.
        QCOMPARE(QDir(path(QString())).entryList({"run1.*", ".run1.*"}, QDir::Files | QDir::Hidden),
                 (log.isEmpty() ? QStringList() : QStringList{"run1.bin"}));
        return;
    }
    // Observations of antenna 0 on multiples of the 5 s interval, under a
    // complete header.
    const QByteArray rinex = readFile(path("run1.rnx"));
    // A RINEX header line has 60 columns of content and then its label, so the content is padded
    // to 60 before the label is added.
    QVERIFY(rinex.startsWith(
        QByteArray("     3.04           OBSERVATION DATA    M (MIXED)").leftJustified(60, ' ') +
        "RINEX VERSION / TYPE"));
    // The same 60 columns, shared as 20 for the observer and 40 for the agency. The two texts come
    // from filledDialog().
    QVERIFY(rinex.contains(QByteArray("Bo").leftJustified(20, ' ') +
                           QByteArray("Pemrix Lab").leftJustified(40, ' ') + "OBSERVER / AGENCY"));
    QVERIFY(rinex.contains("G    4 C1C L1C D1C S1C"));
    // Each epoch starts with ">" at the head of a line. The sample covers 40 seconds, and at the
    // stored interval of 5 seconds that leaves 40 / 5 = 8 epochs.
    QCOMPARE(rinex.count("\n> "), 8);
    // Each value is followed by a loss-of-lock digit and a strength digit, without a blank
    // between. The range ends with a blank and 7; the phase 111578947.368 is followed directly by
    // 1 and 7.
    QVERIFY(rinex.contains("\nG02  21200000.000 7 111578947.36817"));
}

void TestK2RnxDlg::missingProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");
    // The reasons are the system's English wordings for its error codes, so the comparison needs
    // English system messages.
    QTest::newRow("absolute") << "/nonexistent/k2rnx.exe"
                              << "No such file or directory";
    QTest::newRow("relative") << "tools/no-such-k2rnx.exe"
                              << "No such file or directory";
    // Empty marks the row for which the test writes a plain file of its own, as its folder is not
    // there yet.
    QTest::newRow("not executable") << ""
                                    << "Permission denied";
}

void TestK2RnxDlg::missingProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, reason);
    if (program.isEmpty()) {
        // The file exists but has no execute permission, so starting it fails for another reason
        // than a missing file.
        QVERIFY(writeFile(path("plain.txt"), "just text\n"));
        program = path("plain.txt");
    }
    auto dlg = filledDialog(program, "exit 0");
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    // The program and the system's reason, not an error number.
    const QString said =
        QStringLiteral("Can not start %1: ").arg(K2RnxDlg::resolvedProgram(program));
    // The expected text has the resolved path, not the one typed: for the relative row the message
    // must show where the program was really looked for.
    QTRY_VERIFY_WITH_TIMEOUT(console(*dlg)->text().startsWith(said), time_limit(5000));
    QVERIFY2(console(*dlg)->text().contains(reason), qPrintable(console(*dlg)->text()));
    QCOMPARE(dlg->findChild<QProcess *>()->state(), QProcess::NotRunning);
}

void TestK2RnxDlg::secondCreateWhileRunning()
{
    auto dlg = filledDialog(standIn, "wait");
    QPushButton *create = named_child<QPushButton>(*dlg, "pushButtonCreate");
    create->click();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path("run1.rnx")), time_limit(5000));
    auto *process = dlg->findChild<QProcess *>();
    // Kept as a number because the process object goes away with the dialog.
    const qint64 first = process->processId();
    // The click must neither start a second run nor restart the first; the unchanged process
    // number shows the latter.
    create->click();
    QCOMPARE(console(*dlg)->text(), QStringLiteral("Run Program..."));
    QCOMPARE(process->state(), QProcess::Running);
    QCOMPARE(process->processId(), first);
    // Closing ends the running converter with the dialog.
    dlg.reset();
    // A child's entry in /proc goes only once it has ended and been waited for, so a converter
    // killed but not collected would fail this too.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(first)));
}

void TestK2RnxDlg::outputFromInput_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // What follows the last dot is replaced by "rnx", and a path with no dot gets ".rnx" added.
    // Only the last suffix goes, so "run1.bin.gz" becomes "run1.bin.rnx".
    QTest::newRow("suffix") << "/data/logs/run1.bin"
                            << "/data/logs/run1.bin"
                            << "/data/logs/run1.rnx";
    QTest::newRow("drive letter") << "C:/logs/run1.bin"
                                  << "C:/logs/run1.bin"
                                  << "C:/logs/run1.rnx";
    // The last "." of the whole path counts, in a folder name too.
    QTest::newRow("dot in a folder") << "/data/logs.old/run1"
                                     << "/data/logs.old/run1"
                                     << "/data/logs.rnx";
    QTest::newRow("two suffixes") << "/data/run1.bin.gz"
                                  << "/data/run1.bin.gz"
                                  << "/data/run1.bin.rnx";
    QTest::newRow("no dot") << "run1"
                            << "run1"
                            << "run1.rnx";
    // A dot at the very start does not begin a suffix: cutting there would leave nothing of the
    // name.
    QTest::newRow("only a leading dot") << ".run1"
                                        << ".run1"
                                        << ".run1.rnx";
    // An empty answer from the file choice means cancelled, and then both fields keep what the
    // store gave them.
    QTest::newRow("cancelled") << ""
                               << "kept.bin"
                               << "kept.rnx";
}

void TestK2RnxDlg::outputFromInput()
{
    QFETCH(QString, chosen);
    QFETCH(QString, input);
    QFETCH(QString, output);
    // Stored before the dialog is made, since it takes its texts then. The values differ from
    // those of every other row, so a field that was wrongly left alone shows.
    QSettings().setValue(QStringLiteral("k2rnx/Input"), QStringLiteral("kept.bin"));
    QSettings().setValue(QStringLiteral("k2rnx/Output"), QStringLiteral("kept.rnx"));
    K2RnxDlg dlg;
    QStringList asked;
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &caption, const QString &dir, const QString &filter) {
            asked << caption << dir << filter;
            return chosen;
        });
    named_child<QPushButton>(dlg, "pushButtonBrowseInput")->click();
    // Each call adds three texts, so the comparison also proves that the user was asked exactly
    // once. The choice opens at the path now in the input field.
    QCOMPARE(asked, (QStringList{"Select KEOBIN", "kept.bin",
                                 "Log file(*.txt *.bin *.log);;All files(*)"}));
    QCOMPARE(edit(dlg, "lineEditInput")->text(), input);
    QCOMPARE(edit(dlg, "lineEditOutput")->text(), output);
}

void TestK2RnxDlg::outputChoice()
{
    QSettings().setValue(QStringLiteral("k2rnx/Output"), QStringLiteral("/data/a.rnx"));
    K2RnxDlg dlg;
    QStringList asked;
    QString answer = QStringLiteral("/data/b.rnx");
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &caption, const QString &dir, const QString &filter) {
            asked << caption << dir << filter;
            return answer;
        });
    QPushButton *browse = named_child<QPushButton>(dlg, "pushButtonBrowseOutput");
    browse->click();
    QCOMPARE(asked, (QStringList{"Save RINEX", "/data/a.rnx", "RINEX(*.rnx);;All files(*)"}));
    QCOMPARE(edit(dlg, "lineEditOutput")->text(), QStringLiteral("/data/b.rnx"));
    // The hook reads this variable by reference, so from here on it answers as a cancelled choice
    // and the earlier path must stay.
    answer.clear();
    browse->click();
    QCOMPARE(edit(dlg, "lineEditOutput")->text(), QStringLiteral("/data/b.rnx"));
}

void TestK2RnxDlg::programMenu()
{
    // init() has emptied the store, so the dialog starts with the default program.
    K2RnxDlg dlg;
    QLineEdit *program = edit(dlg, "lineEditProgram");
    // Typing is barred, so the menu's two entries are the user's way to change the program.
    QVERIFY(program->isReadOnly());
    QCOMPARE(program->text(), QStringLiteral("tools/k2rnx.exe"));
    QMenu *menu = named_child<QPushButton>(dlg, "pushButtonBrowseProgram")->menu();
    QVERIFY(menu);
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("Select Program"));
    QCOMPARE(entries.at(1)->text(), QStringLiteral("Restore Default"));

    QStringList asked;
    QString answer = QStringLiteral("/opt/rinex/k2rnx");
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &caption, const QString &dir, const QString &filter) {
            asked << caption << dir << filter;
            return answer;
        });
    entries.at(0)->trigger();
    // The default is shown where it is looked for, beside the application.
    QCOMPARE(asked,
             (QStringList{"Select Program",
                          QCoreApplication::applicationDirPath() + "/tools/k2rnx.exe", QString()}));
    QCOMPARE(program->text(), answer);
    // A cancelled choice keeps the program chosen before; it does not fall back to the default.
    answer.clear();
    entries.at(0)->trigger();
    QCOMPARE(program->text(), QStringLiteral("/opt/rinex/k2rnx"));
    entries.at(1)->trigger();
    QCOMPARE(program->text(), QStringLiteral("tools/k2rnx.exe"));
}

void TestK2RnxDlg::storedInterval_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    // An invalid variant tells the test to store nothing. The rows around it show the limits:
    // values below 1 become 1 and values above 30 become 30, so 45 is shown as 30.
    QTest::newRow("absent") << QVariant() << 1;
    QTest::newRow("0") << QVariant(0) << 1;
    QTest::newRow("7") << QVariant(7) << 7;
    QTest::newRow("45") << QVariant(45) << 30;
    // Hand-edited stores.
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << 1;
    QTest::newRow("int min") << QVariant(QStringLiteral("-2147483648")) << 1;
    // This number does not fit an int. A plain toInt() would fail and give 0, shown as 1; the
    // expected 30 asks for it to be read as a large number and then limited.
    QTest::newRow("past int") << QVariant(QStringLiteral("99999999999")) << 30;
    // A list is no number, and neither of its items is picked: the lowest interval is shown, as
    // for other text.
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("7"), QStringLiteral("8")}) << 1;
}

void TestK2RnxDlg::storedInterval()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("k2rnx/Interval"), stored);
    K2RnxDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Create RINEX"));
    QCOMPARE(dlg.size(), QSize(503, 301));
    QSpinBox *interval = named_child<QSpinBox>(dlg, "spinBoxInterval");
    QCOMPARE(interval->value(), shown);
    QCOMPARE(interval->suffix(), QStringLiteral("s"));
    // A fresh dialog has nothing to report until a run or a check has taken place.
    QCOMPARE(console(dlg)->text(), QString());
}

// The README's sample, at one epoch a second: every epoch of its 40 seconds
// with its four systems, and the GPS and BDS ephemerides beside them.
void TestK2RnxDlg::sampleGivesMixedFiles()
{
    auto dlg =
        filledDialog(K2RnxDlg::defaultProgram(),
                     readFile(QStringLiteral(ORBALYX_SOURCE_DIR "/samples/inspection-1hz.log")));
    // Replaces the 5 seconds that filledDialog() stored, so that no epoch of the sample is thinned
    // out.
    named_child<QSpinBox>(*dlg, "spinBoxInterval")->setValue(1);
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QTRY_COMPARE_WITH_TIMEOUT(::console(*dlg)->text(), finished(0, 0), time_limit(30000));
    const QString said = ::console(*dlg)->toolTip();
    QVERIFY2(said.contains(QLatin1String("ephemerides: 12 GPS, 12 BDS")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("no ephemeris")), qPrintable(said));

    const QByteArray obs = readFile(path(QStringLiteral("run1.rnx")));
    QVERIFY(obs.startsWith("     3.04           OBSERVATION DATA    M (MIXED)"));
    // The pattern stops after the minute, so it matches each epoch in that minute whatever its
    // seconds.
    QCOMPARE(obs.count("\n> 2026 03 14 08 00 "), 40);
    // In the header, a system's letter at the start of a line is followed by the number of its
    // observation types, here four for each system.
    for (const char *system : {"G", "R", "E", "C"})
        QVERIFY2(obs.contains("\n" + QByteArray(system) + "    4 "), system);
    // The navigation file is not named in the dialog: it is found beside the observations, under
    // the same name with the suffix "nav".
    const QByteArray nav = readFile(path(QStringLiteral("run1.nav")));
    QVERIFY(nav.startsWith("     3.04           N: GNSS NAV DATA    M: MIXED"));
    // The leading line end ties the match to the head of a record, so the satellite's name
    // elsewhere in a line is not counted.
    QCOMPARE(nav.count("\nG02 2026 03 14 08 00 "), 2);
    QCOMPARE(nav.count("\nC03 2026 03 14 08 00 "), 4);
}

void TestK2RnxDlg::hostileStoredTexts_data()
{
    QTest::addColumn<QString>("text");
    // Line ends and tabs could break a header line in two, U+202E reverses the direction of shown
    // text, and the last character takes more than one byte in UTF-8.
    QTest::newRow("control and wide characters") << QStringLiteral("a\nb\tc\rd") + QChar(0x1) +
                                                        QChar(0x7f) + QChar(0x202e) +
                                                        QStringLiteral("王");
    // Longer than a field holds: cut by the field, converted as any other.
    QTest::newRow("200 KiB") << QString(200 * 1024, QLatin1Char('y'));
}

void TestK2RnxDlg::hostileStoredTexts()
{
    QFETCH(QString, text);
    auto dlg =
        filledDialog(K2RnxDlg::defaultProgram(),
                     readFile(QStringLiteral(ORBALYX_SOURCE_DIR "/samples/inspection-1hz.log")));
    for (const char *name : {"lineEditRunby", "lineEditAgency", "lineEditObserver"})
        edit(*dlg, name)->setText(text);
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QTRY_COMPARE_WITH_TIMEOUT(::console(*dlg)->text(), finished(0, 0), time_limit(30000));
    // The header keeps its columns whatever the texts hold.
    const QList<QByteArray> lines = readFile(path("run1.rnx")).split('\n');
    int i = 0;
    // Walks the header only. The label of its last line starts after 60 blanks, and the bound on i
    // stops the walk if that line is missing.
    for (; i < lines.size() && !lines.at(i).startsWith(QByteArray(60, ' ') + "END OF HEADER");
         ++i) {
        // 60 columns of content and a label padded to 20. A text that is too long, or a line end
        // let through from a field, would change the length.
        QCOMPARE(lines.at(i).size(), 80);
        for (const char c : lines.at(i))
            QVERIFY2(c >= 0x20 && c < 0x7f, lines.at(i).constData());
    }
    // The upper bound proves that the end of the header was found; the lower one, that the loop
    // did check a header of some length.
    QVERIFY(i > 10 && i < lines.size());
}

void TestK2RnxDlg::savedOnEveryWayOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Close") << "Close";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("frame") << "frame";
}

void TestK2RnxDlg::savedOnEveryWayOut()
{
    QFETCH(QString, way);
    // An older value that the dialog has to overwrite, so a way out that saves nothing cannot
    // pass.
    QSettings().setValue(QStringLiteral("k2rnx/Runby"), QStringLiteral("old"));
    K2RnxDlg dlg;
    // The program field is read-only, so its value is changed through the menu, with the hook
    // answering the file choice.
    dialog_hooks::setOpenFileHook([](QWidget *, const QString &, const QString &, const QString &) {
        return QStringLiteral("/opt/k2rnx");
    });
    dlg.findChild<QPushButton *>(QStringLiteral("pushButtonBrowseProgram"))
        ->menu()
        ->actions()
        .first()
        ->trigger();
    edit(dlg, "lineEditInput")->setText(QStringLiteral("/logs/a.bin"));
    edit(dlg, "lineEditOutput")->setText(QStringLiteral("/logs/a.rnx"));
    // The blanks on both sides are meant to come back from the store untouched.
    edit(dlg, "lineEditRunby")->setText(QStringLiteral(" Ann "));
    edit(dlg, "lineEditAgency")->setText(QStringLiteral("Lab"));
    edit(dlg, "lineEditObserver")->setText(QStringLiteral("王"));
    named_child<QSpinBox>(dlg, "spinBoxInterval")->setValue(12);

    int result = -1;
    // exec() does not return until the dialog ends, so the way out is queued first and runs inside
    // the event loop that exec() starts.
    QTimer::singleShot(0, &dlg, [&] {
        if (way == QLatin1String("Close"))
            named_child<QPushButton>(dlg, "pushButtonClose")->click();
        else if (way == QLatin1String("Escape"))
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
    });
    // If the chosen way leaves the dialog open, this ends it with a result other than Rejected,
    // and the test fails instead of hanging.
    QTimer::singleShot(time_limit(5000), &dlg, [&] { dlg.done(99); });
    result = dlg.exec();
    QCOMPARE(result, int(QDialog::Rejected));

    QSettings settings;
    // The interval is read with toInt() because a store may hand a number back as text, which
    // would not equal the 12 below.
    const QVariantList saved = {
        settings.value("k2rnx/Program"),         settings.value("k2rnx/Input"),
        settings.value("k2rnx/Output"),          settings.value("k2rnx/Runby"),
        settings.value("k2rnx/Agency"),          settings.value("k2rnx/Observer"),
        settings.value("k2rnx/Interval").toInt()};
    QCOMPARE(saved, (QVariantList{"/opt/k2rnx", "/logs/a.bin", "/logs/a.rnx", " Ann ", "Lab",
                                  QStringLiteral("王"), 12}));
}

void TestK2RnxDlg::toolsMenuOpensTheDialog()
{
    ScratchWorkDir scratch;
    MainWindow w;
    // Turns null by itself when the dialog is destroyed, which is how the last check can tell
    // without touching a deleted object.
    QPointer<K2RnxDlg> shown;
    // Starts as something other than null, so the null expected below can only come from the hook
    // having seen the dialog.
    QWidget *parent = &w;
    bool modal = false;
    QString title;
    // Stands in for the dialog's own event loop: it notes what it needs while the dialog is alive
    // and returns at once, so trigger() does not block.
    dialog_hooks::setExecDialogHook([&](QDialog *d) {
        shown = qobject_cast<K2RnxDlg *>(d);
        if (shown) {
            parent = shown->parentWidget();
            title = shown->windowTitle();
        }
        modal = true;
        return int(QDialog::Rejected);
    });
    QAction *entry = window_menu_entry(w, QStringLiteral("&Tools"), QStringLiteral("RINEX"));
    QVERIFY(entry);
    entry->trigger();
    QVERIFY(modal);
    QCOMPARE(parent, nullptr);
    QCOMPARE(title, QStringLiteral("Create RINEX"));
    // Deleted as soon as its run ends.
    QVERIFY(shown.isNull());
}

QTEST_MAIN(TestK2RnxDlg)
#include "tst_k2rnxdlg.moc"
