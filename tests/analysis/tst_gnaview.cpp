// The analysis view: the program it runs (a native stand-in built beside
// the suites) with its arguments and reports, the histories it keeps, the
// tree of result files and groups it lists, and the figures Plot fills.
// With ORBALYX_SCREENSHOT_DIR set, looksWithThreeFigures saves the plot tab.
#include "GNAFigure.h"
#include "GNAView.h"
#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "appearance.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>
#include <csignal>
#include <memory>

class TestGNAView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void executeArguments_data();
    void executeArguments();
    void processReports_data();
    void processReports();
    void executeDisabledWhileRunning();
    void outputBoxIsBounded();
    void referenceHistory();
    void historiesWrittenOnClose();
    void settingsRestored();
    void treeOfGroups();
    void headerReadIsBounded();
    void plotFortyFiles();
    void plotTickedGroupsOnly();
    void statisticsButtonWhileTreeShown();
    void looksWithThreeFigures();

private:
    template <class T> static T *child(QWidget &view, const char *name)
    {
        return view.findChild<T *>(QLatin1String(name));
    }
    static QStringList outputLines(GNAView &view)
    {
        return child<QPlainTextEdit>(view, "plainTextEditStdout")->toPlainText().split('\n');
    }
    static void writeResult(const QString &path, const QByteArray &header, int lines = 3);
    QString standIn() const
    {
        return QStringLiteral(ANALYSIS_STANDIN);
    }
};

void TestGNAView::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestGNAView::init()
{
    QSettings().clear();
    qunsetenv("GNA_STANDIN_MODE");
    qunsetenv("GNA_STANDIN_ARGS");
}

// Lines at 1 Hz from 2023-04-15 12:30:00, value v of line i a slow wave.
void TestGNAView::writeResult(const QString &path, const QByteArray &header, int lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + '\n');
    const int values = int(header.count(','));
    for (int i = 0; i < lines; ++i) {
        QByteArray line = QString::asprintf("230415%02d%02d%02d", 12 + (1800 + i) / 3600,
                                            (1800 + i) / 60 % 60, i % 60)
                              .toLatin1();
        for (int v = 0; v < values; ++v)
            line += ',' + QByteArray::number(std::sin(i / (40.0 + 17 * v) + v) * (5 + v) + v * 8);
        file.write(line + '\n');
    }
}

void TestGNAView::executeArguments_data()
{
    QTest::addColumn<bool>("withOutput");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<bool>("debug");
    QTest::newRow("all") << true << "22.5 113.9 30" << QStringList{"a b.log", "B;rm -rf x"} << true;
    QTest::newRow("inputs only") << false << "" << QStringList{"A", "$(B)"} << true;
    QTest::newRow("none") << false << "" << QStringList{} << true;
    QTest::newRow("without debug") << false << "" << QStringList{"A"} << false;
}

void TestGNAView::executeArguments()
{
    QFETCH(bool, withOutput);
    QFETCH(QString, reference);
    QFETCH(QStringList, inputs);
    QFETCH(bool, debug);
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("args.txt"));
    qputenv("GNA_STANDIN_ARGS", record.toLocal8Bit());
    GNAView view;
    child<QLineEdit>(view, "lineEditExtProgram")->setText(standIn());
    const QString out = withOutput ? dir.filePath(QStringLiteral("out")) : QString();
    if (withOutput)
        QVERIFY(QDir().mkpath(out));
    child<QComboBox>(view, "comboBoxOutputDir")->setCurrentText(out);
    child<QComboBox>(view, "comboBoxLLA")->setCurrentText(reference);
    child<QListWidget>(view, "listWidgetInputFiles")->addItems(inputs);
    child<QCheckBox>(view, "checkBoxDebug")->setChecked(debug);
    child<QPushButton>(view, "pushButtonExecute")->click();
    QTRY_VERIFY_WITH_TIMEOUT(outputLines(view).last().startsWith(QLatin1String("Proc Finished.")),
                             time_limit(5000));

    QStringList expected;
    if (withOutput)
        expected << "-o" << out;
    if (!reference.isEmpty())
        expected << "-s" << reference;
    expected << inputs;
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList got = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(got.takeLast(), QString());
    QCOMPARE(got, expected);

    QStringList lines{QStringLiteral("Run Progam: %1").arg(standIn())};
    for (int i = 0; debug && i < expected.size(); ++i)
        lines << QStringLiteral("Arguments%1: %2").arg(i + 1).arg(expected[i]);
    lines << QStringLiteral("Proc Started");
    const QStringList shown = outputLines(view);
    QCOMPARE(shown.mid(0, lines.size()), lines);
    // Both channels arrive merged, as standard output.
    const QString all = shown.join('\n');
    QVERIFY(all.contains(QStringLiteral("STDOUT: ")));
    QVERIFY(all.contains(QStringLiteral("analysing %1 files").arg(inputs.size())));
    QVERIFY(all.contains(QStringLiteral("warning: stand-in")));
    QVERIFY(!all.contains(QStringLiteral("STDERR: ")));
    QCOMPARE(shown.last(), QStringLiteral("Proc Finished. ExitCode=0 ExitStatus=0."));

    // The output folder became the plot folder, listed when the program
    // started and again when it ended: Plot finds what it wrote.
    auto *plotDir = child<QComboBox>(view, "comboBoxPlotDir");
    auto *tree = child<QTreeWidget>(view, "treeWidget");
    if (withOutput) {
        QCOMPARE(plotDir->currentText(), out);
        QCOMPARE(plotDir->currentIndex(), 0);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("out"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        QVERIFY(QFile::exists(QDir(out).filePath(QStringLiteral("result1.csv"))));
    } else {
        QCOMPARE(plotDir->count(), 0);
    }
}

void TestGNAView::processReports_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QStringList>("tail"); // the last lines shown
    QTest::addColumn<bool>("started");
    QTest::newRow("exit code 3") << "standin" << QByteArray("exit 3")
                                 << QStringList{"Proc Finished. ExitCode=3 ExitStatus=0."} << true;
    QTest::newRow("crash") << "standin" << QByteArray("crash")
                           << QStringList{"Proc Error: 1",
                                          "Proc Finished. ExitCode=11 ExitStatus=1."}
                           << true;
    QTest::newRow("empty path") << "" << QByteArray()
                                << QStringList{"Run Progam: ", "Proc Error: 0"} << false;
    QTest::newRow("missing program")
        << "/nonexistent/analyse" << QByteArray() << QStringList{"Proc Error: 0"} << false;
}

void TestGNAView::processReports()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, mode);
    QFETCH(QStringList, tail);
    QFETCH(bool, started);
    if (!mode.isEmpty())
        qputenv("GNA_STANDIN_MODE", mode);
    GNAView view;
    child<QLineEdit>(view, "lineEditExtProgram")
        ->setText(program == "standin" ? standIn() : program);
    auto *execute = child<QPushButton>(view, "pushButtonExecute");
    execute->click();
    QTRY_COMPARE_WITH_TIMEOUT(outputLines(view).mid(outputLines(view).size() - tail.size()), tail,
                              time_limit(5000));
    QCOMPARE(outputLines(view).contains(QStringLiteral("Proc Started")), started);
    QTRY_VERIFY_WITH_TIMEOUT(execute->isEnabled(), time_limit(5000));
}

void TestGNAView::executeDisabledWhileRunning()
{
    qputenv("GNA_STANDIN_MODE", "hang");
    auto view = std::make_unique<GNAView>();
    child<QLineEdit>(*view, "lineEditExtProgram")->setText(standIn());
    auto *execute = child<QPushButton>(*view, "pushButtonExecute");
    execute->click();
    QCOMPARE(view->process()->state(), QProcess::Running);
    QVERIFY(!execute->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(
        outputLines(*view).join('\n').contains(QStringLiteral("warning: stand-in")),
        time_limit(5000));
    QVERIFY(!execute->isEnabled());
    view->process()->kill();
    QTRY_VERIFY_WITH_TIMEOUT(execute->isEnabled(), time_limit(5000));
    QVERIFY(outputLines(*view).last().startsWith(QLatin1String("Proc Finished.")));

    // Closing the view while the program runs ends the program.
    execute->click();
    const qint64 pid = view->process()->processId();
    QVERIFY(pid > 0);
    view.reset();
    QCOMPARE(::kill(pid_t(pid), 0), -1);
}

void TestGNAView::outputBoxIsBounded()
{
    GNAView view;
    for (int i = 0; i < GNAView::OutputParagraphs + 100; ++i)
        view.appendStdout(QStringLiteral("line %1").arg(i));
    const QStringList lines = outputLines(view);
    QCOMPARE(lines.size(), GNAView::OutputParagraphs);
    QCOMPARE(lines.last(), QStringLiteral("line %1").arg(GNAView::OutputParagraphs + 99));
}

void TestGNAView::referenceHistory()
{
    GNAView view;
    auto *lla = child<QComboBox>(view, "comboBoxLLA");
    for (const char *text : {"1 2 3", "4 5 6", "1 2 3", "a b", "A B"}) {
        lla->setCurrentText(QString::fromLatin1(text));
        child<QPushButton>(view, "pushButtonExecute")->click();
    }
    QStringList items;
    for (int i = 0; i < lla->count(); ++i)
        items << lla->itemText(i);
    QCOMPARE(items, (QStringList{"A B", "a b", "1 2 3", "4 5 6"}));
}

void TestGNAView::historiesWrittenOnClose()
{
    QTemporaryDir dir;
    QStringList folders;
    for (int i = 0; i < 12; ++i) {
        folders << dir.filePath(QStringLiteral("d%1").arg(i));
        QVERIFY(QDir().mkpath(folders.last()));
    }
    {
        GNAView view;
        auto *lla = child<QComboBox>(view, "comboBoxLLA");
        auto *outDir = child<QComboBox>(view, "comboBoxOutputDir");
        auto *plotDir = child<QComboBox>(view, "comboBoxPlotDir");
        for (int i = 11; i >= 0; --i) {
            GNAView::pushComboHistory(lla, QStringLiteral("lla%1").arg(i));
            GNAView::pushComboHistory(outDir, folders[i]);
            GNAView::pushComboHistory(plotDir, folders[i]);
        }
        plotDir->setCurrentIndex(3);
        // Folders deleted meanwhile are left out.
        QVERIFY(QDir(folders[1]).removeRecursively());
        QVERIFY(QDir(folders[5]).removeRecursively());
        view.close();
    }
    QSettings s;
    QStringList llas;
    for (int i = 0; i < 10; ++i)
        llas << QStringLiteral("lla%1").arg(i);
    QCOMPARE(s.value("GNAView/LLAHistory").toStringList(), llas);
    const QStringList kept{folders[0], folders[2], folders[3], folders[4],  folders[6],
                           folders[7], folders[8], folders[9], folders[10], folders[11]};
    QCOMPARE(s.value("GNAView/OutputDirHistory").toStringList(), kept);
    QCOMPARE(s.value("GNAView/PlotDirHistory").toStringList(), kept);
    QCOMPARE(s.value("GNAView/PlotDirIndex").toInt(), 3);
    QCOMPARE(s.value("GNAView/LLA").toString(), QStringLiteral("lla0"));
    QCOMPARE(s.value("GNAView/OutputDir").toString(), folders[0]);
}

void TestGNAView::settingsRestored()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
    writeResult(QDir(b).filePath(QStringLiteral("res.csv")), "date_time,G01-cn0,G02-cn0");
    QSettings s;
    s.setValue("GNAView/ExePath", standIn());
    s.setValue("GNAView/LLA", "typed");
    s.setValue("GNAView/LLAHistory", QStringList{"first", "second"});
    s.setValue("GNAView/InputFiles", QStringList{"x.log", "y.log"});
    s.setValue("GNAView/OutputDirHistory", QStringList{a, b});
    s.setValue("GNAView/OutputDir", b);
    s.setValue("GNAView/PlotDirHistory", QStringList{a, b});
    s.setValue("GNAView/PlotDirIndex", 1);
    GNAView view;
    QCOMPARE(child<QLineEdit>(view, "lineEditExtProgram")->text(), standIn());
    // The history's first item replaces the text restored into the empty
    // combo.
    QCOMPARE(child<QComboBox>(view, "comboBoxLLA")->currentText(), QStringLiteral("first"));
    QCOMPARE(child<QListWidget>(view, "listWidgetInputFiles")->count(), 2);
    QCOMPARE(child<QComboBox>(view, "comboBoxOutputDir")->currentText(), b);
    QCOMPARE(child<QComboBox>(view, "comboBoxPlotDir")->currentText(), b);
    auto *tree = child<QTreeWidget>(view, "treeWidget");
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("b"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 2);
    QVERIFY(child<QPushButton>(view, "pushButtonExpand")->isChecked());
    QCOMPARE(child<QTabWidget>(view, "tabWidget")->currentIndex(), 1);
}

void TestGNAView::treeOfGroups()
{
    QTemporaryDir dir;
    writeResult(dir.filePath(QStringLiteral("a.CSV")),
                "date_time,G01-cn0,cn0,G01-L1-cn0,G01-el,G02-cn0,G02-el");
    writeResult(dir.filePath(QStringLiteral("b.x.Csv")),
                "data_time,H-a,I-a,J-a,K-a,L-a,M-a,N-a,O-a,P-a");
    writeResult(dir.filePath(QStringLiteral("c.csv.bak")), "date_time,G01-cn0");
    writeResult(dir.filePath(QStringLiteral("d.txt")), "date_time,G01-cn0");
    writeResult(dir.filePath(QStringLiteral(".hidden.csv")), "date_time,G01-cn0");
    GNAView view;
    view.listPlotDir(dir.path());
    auto *tree = child<QTreeWidget>(view, "treeWidget");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QDir(dir.path()).dirName());
    QCOMPARE(top->checkState(0), Qt::Checked);
    QMap<QString, QStringList> files;
    for (int i = 0; i < top->childCount(); ++i) {
        QTreeWidgetItem *file = top->child(i);
        QStringList groups;
        for (int c = 0; c < file->childCount(); ++c) {
            QCOMPARE(file->child(c)->checkState(0), Qt::Checked);
            groups << file->child(c)->text(0);
        }
        QVERIFY(QFileInfo(file->data(0, Qt::UserRole).toString()).isAbsolute());
        QVERIFY(file->isExpanded());
        files[file->text(0)] = groups;
    }
    QCOMPARE(files.keys(), (QStringList{"a", "b"}));
    QCOMPARE(files["a"], (QStringList{"G01", "G02"}));
    // Every group is listed, however many.
    QCOMPARE(files["b"].size(), 9);

    // Unticking one group leaves its file and the folder partly checked.
    top->child(0)->child(0)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(top->child(0)->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(top->checkState(0), Qt::PartiallyChecked);

    view.listPlotDir(dir.filePath(QStringLiteral("gone")));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("gone"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
}

// A first line of several megabytes (a file that only looks like a result)
// is read no further than the limit: groups beyond it are not listed.
void TestGNAView::headerReadIsBounded()
{
    QTemporaryDir dir;
    const QByteArray padding(GNAView::HeaderReadLimit, 'x');
    writeResult(dir.filePath(QStringLiteral("long.csv")),
                "date_time,G01-cn0," + padding + ",G02-cn0", 1);
    GNAView view;
    view.listPlotDir(dir.path());
    QTreeWidgetItem *file = child<QTreeWidget>(view, "treeWidget")->topLevelItem(0)->child(0);
    QVERIFY(file);
    QCOMPARE(file->childCount(), 1);
    QCOMPARE(file->child(0)->text(0), QStringLiteral("G01"));
}

void TestGNAView::plotFortyFiles()
{
    QTemporaryDir dir;
    for (int i = 1; i <= 40; ++i)
        writeResult(dir.filePath(QStringLiteral("f%1.csv").arg(i, 2, 10, QLatin1Char('0'))),
                    "date_time,G01-cn0,G02-cn0");
    GNAView view;
    view.resize(1200, 700);
    view.show();
    view.listPlotDir(dir.path());
    auto *tree = child<QTreeWidget>(view, "treeWidget");
    QTreeWidgetItem *top = tree->topLevelItem(0);
    QCOMPARE(top->childCount(), 40);
    child<QPushButton>(view, "pushButtonPlot")->click();
    QVERIFY(!child<QPushButton>(view, "pushButtonExpand")->isChecked());
    // The figures follow the tree's order, 33 to 40 again from figure 0.
    QStringList names;
    for (int i = 0; i < top->childCount(); ++i)
        names << top->child(i)->text(0);
    for (int k = 0; k < GNAView::Figures; ++k) {
        QVERIFY(!view.figure(k)->isHidden());
        QCOMPARE(view.figure(k)->titleLabel()->text(), names[k < 8 ? k + 32 : k]);
        QCOMPARE(view.figure(k)->plot(1)->graph(0)->dataCount(), 3);
    }
    QTRY_VERIFY_WITH_TIMEOUT(tree->isHidden(), time_limit(5000));
    QVERIFY(child<QWidget>(view, "widgetPlots")->isVisible());

    // Nothing ticked: every figure hidden, the empty plot area shown.
    top->setCheckState(0, Qt::Unchecked);
    child<QPushButton>(view, "pushButtonPlot")->click();
    for (int k = 0; k < GNAView::Figures; ++k)
        QVERIFY(view.figure(k)->isHidden());
}

void TestGNAView::plotTickedGroupsOnly()
{
    QTemporaryDir dir;
    writeResult(dir.filePath(QStringLiteral("one.csv")), "date_time,G01-cn0,G02-cn0");
    writeResult(dir.filePath(QStringLiteral("two.csv")), "date_time,G01-cn0,G02-cn0");
    GNAView view;
    view.resize(1000, 700);
    view.show();
    view.listPlotDir(dir.path());
    QTreeWidgetItem *top = child<QTreeWidget>(view, "treeWidget")->topLevelItem(0);
    QTreeWidgetItem *one = top->child(0)->text(0) == "one" ? top->child(0) : top->child(1);
    QTreeWidgetItem *two = one == top->child(0) ? top->child(1) : top->child(0);
    one->child(0)->setCheckState(0, Qt::Unchecked);
    two->child(0)->setCheckState(0, Qt::Unchecked);
    two->child(1)->setCheckState(0, Qt::Unchecked);
    child<QPushButton>(view, "pushButtonPlot")->click();
    GNAFigure *figure = view.figure(0);
    QCOMPARE(figure->titleLabel()->text(), QStringLiteral("one"));
    QVERIFY(figure->plot(0)->isHidden());
    QVERIFY(!figure->plot(1)->isHidden());
    QVERIFY(view.figure(1)->isHidden());
}

void TestGNAView::statisticsButtonWhileTreeShown()
{
    QTemporaryDir dir;
    writeResult(dir.filePath(QStringLiteral("one.csv")), "date_time,G01-cn0,G02-cn0");
    GNAView view;
    view.resize(1000, 700);
    view.show();
    view.listPlotDir(dir.path());
    child<QPushButton>(view, "pushButtonPlot")->click();
    GNAFigure *figure = view.figure(0);
    QTRY_VERIFY_WITH_TIMEOUT(figure->plot(0)->isVisible(), time_limit(5000));
    QVERIFY(!figure->panel(0)->isHidden());
    auto *expand = child<QPushButton>(view, "pushButtonExpand");
    auto *statistics = child<QPushButton>(view, "pushButtonStaticsPanel");
    expand->click();
    QTRY_VERIFY_WITH_TIMEOUT(!figure->plot(0)->isVisible(), time_limit(5000));
    statistics->click(); // off
    statistics->click(); // on, but no plot is on screen
    QVERIFY(figure->panel(0)->isHidden());
    expand->click();
    QTRY_VERIFY_WITH_TIMEOUT(figure->plot(0)->isVisible(), time_limit(5000));
    statistics->click();
    statistics->click();
    QVERIFY(!figure->panel(0)->isHidden());
}

// The view as the user sees it, saved as "gnaview-<state>-<theme>-<language>.png".
static void shoot(GNAView &view, const QString &state)
{
    QCoreApplication::processEvents();
    const QImage shot = view.grab().toImage();
    QVERIFY(!shot.isNull());
    const QString out = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (!out.isEmpty())
        QVERIFY(shot.save(QDir(out).filePath(
            QStringLiteral("gnaview-%1-%2-%3.png")
                .arg(state, appTheme, QSettings().value("Language").toString()))));
}

void TestGNAView::looksWithThreeFigures()
{
    screenshot_appearance();
    QTemporaryDir dir;
    const QByteArray headers[] = {
        "date_time,GPS-cn0,GPS-el,BDS-cn0,BDS-el",
        "date_time,Pos-north,Pos-east,Pos-up,Vel-north,Vel-east,Vel-up",
        "date_time,Clock-bias,Clock-drift",
    };
    const char *names[] = {"signal.csv", "position.csv", "clock.csv"};
    for (int f = 0; f < 3; ++f)
        writeResult(dir.filePath(QLatin1String(names[f])), headers[f], 600);
    GNAView view;
    view.resize(1500, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    GNAView::pushComboHistory(child<QComboBox>(view, "comboBoxPlotDir"), dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(child<QTreeWidget>(view, "treeWidget")->isVisible(), time_limit(5000));
    shoot(view, QStringLiteral("tree"));

    child<QPushButton>(view, "pushButtonPlot")->click();
    QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>(view, "widgetPlots")->isVisible(), time_limit(5000));
    int shown = 0;
    for (int k = 0; k < GNAView::Figures; ++k)
        shown += view.figure(k)->isVisible();
    QCOMPARE(shown, 3);
    shoot(view, QStringLiteral("figures"));

    // Step 1 after a run of the stand-in with Debug on.
    child<QTabWidget>(view, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(view, "lineEditExtProgram")->setText(standIn());
    child<QComboBox>(view, "comboBoxLLA")->setCurrentText(QStringLiteral("22.54 113.95 40"));
    child<QListWidget>(view, "listWidgetInputFiles")
        ->addItems(
            {dir.filePath(QStringLiteral("rover.log")), dir.filePath(QStringLiteral("base.log"))});
    child<QCheckBox>(view, "checkBoxDebug")->setChecked(true);
    child<QPushButton>(view, "pushButtonExecute")->click();
    QTRY_VERIFY_WITH_TIMEOUT(outputLines(view).last().startsWith(QLatin1String("Proc Finished.")),
                             time_limit(5000));
    shoot(view, QStringLiteral("analyze"));
}

QTEST_MAIN(TestGNAView)
#include "tst_gnaview.moc"
