// The figure frames: receiver figures through the real main window, legend
// names, and the CSV export of a plot.
#include "FigureFrame.h"
#include "FigureView.h"
#include "ManualMonotonicClock.h"
#include "PtyPair.h"
#include "QCustomPlotWrapper.h"
#include "SimulatedReceiver.h"
#include "StatisticsPanel.h"
#include "dialog_hooks.h"
#include "inspect_window_rig.h"
#include "legend_map.h"
#include "nmea_reader.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_test_support.h"

#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

// Feeds figures to the figure frames and checks the plots, statistics panels and CSV files that
// result. Figures reach a frame three ways: as sentences from a simulated receiver through the
// main window, through a view that picks the frame by figure number, or straight into one frame.
// Export tests write into a temporary folder and compare the file's bytes. Save and message
// dialogs are answered by hooks, and settings and hooks are global to the process, so they are
// emptied after each test and the order of the tests does not matter.
class TestFigureFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test; cleanup() runs after each test and after each data row.
    void initTestCase();
    void cleanup();
    void figuresFromTheReceiver();
    void legendNames();
    void figuresOutsideOneToFourChangeNothing();
    void resetRestartsThePalette();
    void pointsPerGraphAreBounded();
    void replotsAreCoalesced();
    void exportExample();
    void exportQuotesNames();
    void exportWithoutGraphs();
    void exportCancelled();
    void exportWhileFiguresArrive_data();
    void exportWhileFiguresArrive();
    void baseName_data();
    void baseName();
    void suggestedPath();
    void exportFromTheContextMenu();
    void exportToAPathThatCannotBeOpened();
};

namespace {

// One plot of a figure, as the parser stores it.
void setPlot(figure_s &f, int plot, const char *title, float x, std::initializer_list<float> values,
             int missing = -1)
{
    // Plots are numbered from 1 here, as in the sentences, but stored from 0.
    figure_plot &p = f.plots[plot - 1];
    p.valid = 1;
    // Copies at most one byte less than the field holds. The ending zero comes from the caller
    // having zeroed the record first, as figure() does.
    std::strncpy(p.title, title, sizeof p.title - 1);
    p.x = x;
    int i = 0;
    for (float v : values) {
        p.y[i] = v;
        // The index in missing counts from 0, and the default -1 matches no value. A missing value
        // keeps its place and counts in p.count, so later values stay on their own channels.
        p.has_y[i] = i != missing;
        ++i;
    }
    p.count = i;
}

// Builds a figure whose first plot is filled; further plots are added with setPlot(). Plots left
// alone stay zeroed, so their valid flag is 0.
figure_s figure(int number, const char *title, float x, std::initializer_list<float> values,
                int missing = -1)
{
    figure_s f;
    // Must come before setPlot(), which relies on zeroed titles and flags.
    std::memset(&f, 0, sizeof f);
    f.number = number;
    setPlot(f, 1, title, x, values, missing);
    return f;
}

// Gives a marker text when the file does not open, so a failed open is not mistaken for an empty
// file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Reads the keys in the order the graph holds them, which QCustomPlot keeps sorted by key.
QVector<double> keysOf(QCPGraph *g)
{
    QVector<double> keys;
    for (int i = 0; i < g->dataCount(); ++i)
        keys << g->dataMainKey(i);
    return keys;
}

} // namespace

void TestFigureFrame::initTestCase()
{
    // These two names select the store that every plain QSettings() opens, so they are set before
    // a test reads or writes a setting.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestFigureFrame::cleanup()
{
    // The hooks hold references to local variables of the test that set them. Left in place, they
    // would reach for variables that are gone.
    dialog_hooks::setSaveFileHook(nullptr);
    dialog_hooks::setMessageBoxHook(nullptr);
    // Drops the remembered export folder, which would otherwise change the path suggested in a
    // later test.
    QSettings().clear();
}

void TestFigureFrame::figuresFromTheReceiver()
{
    PtyPair pty;
    QVERIFY(pty.start());
    SimulatedReceiver receiver;
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    InspectWindowRig rig;
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    FigureView *view = rig.open<FigureView>(20);
    QVERIFY(view);
    // Plays the menu entry of a serial port: the main window's slot receives the action and finds
    // the port's name in it.
    QAction port(pty.appEnd());
    port.setData(pty.appEnd());
    // The slot is called by name, so a renamed slot or changed parameter makes invokeMethod return
    // false here instead of failing to compile.
    QVERIFY(QMetaObject::invokeMethod(rig.window, "onSerialPortSelected", Q_ARG(QAction *, &port)));
    QVERIFY(rig.window->serialPortObject()->isOpen());

    FigureFrame *frame = view->frame(0);
    QCustomPlot *plot = frame->plot(0);
    StatisticsPanel *panel = frame->panel(0);
    // After the title come the x value and then one value per graph: here x is 1 and the values 1
    // to 8 make eight graphs.
    receiver.send(nmea_make_sentence("PLOTS,1,1,1,Speed,1,1,2,3,4,5,6,7,8"));
    QTRY_COMPARE_WITH_TIMEOUT(plot->graphCount(), 8, time_limit(5000));
    // Seven colours in turn: the eighth graph, index 7, starts again with the colour of graph 0.
    const QRgb colours[] = {0x0072BD, 0xD95319, 0x7E2F8E, 0x77AC30,
                            0x4DBEEE, 0xA2142F, 0xEDB120, 0x0072BD};
    for (int g = 0; g < 8; ++g) {
        // The mask drops the alpha byte, which rgb() sets to 0xFF.
        QCOMPARE(plot->graph(g)->pen().color().rgb() & 0xFFFFFF, colours[g]);
        QCOMPARE(plot->graph(g)->dataCount(), 1);
    }
    QCOMPARE(plot->windowTitle(), QStringLiteral("Speed"));
    auto *title = qobject_cast<QCPTextElement *>(plot->plotLayout()->elementAt(0));
    QCOMPARE(title->text(), QStringLiteral("Plot.1 Speed"));

    // The third field empty: no point for graph 2, no value for channel 2.
    receiver.send(nmea_make_sentence("PLOTS,1,1,1,Speed,2,1,2,,4,5,6,7,8"));
    // Reading the port needs the event loop, so the test waits for graph 0 to grow before it looks
    // at the graphs that must not have changed.
    QTRY_COMPARE_WITH_TIMEOUT(plot->graph(0)->dataCount(), 2, time_limit(5000));
    QCOMPARE(plot->graph(2)->dataCount(), 1);
    QCOMPARE(plot->graph(3)->dataCount(), 2);
    QCOMPARE(panel->channel(2).count, 1);
    QCOMPARE(panel->channel(3).count, 2);

    // Fewer values later leave the other graphs as they were.
    receiver.send(nmea_make_sentence("PLOTS,1,1,1,Speed,3,9"));
    QTRY_COMPARE_WITH_TIMEOUT(plot->graph(0)->dataCount(), 3, time_limit(5000));
    QCOMPARE(plot->graphCount(), 8);
    QCOMPARE(plot->graph(1)->dataCount(), 2);
    // The keys are the x fields of the three sentences, not the times of their arrival.
    QCOMPARE(keysOf(plot->graph(0)), (QVector<double>{1, 2, 3}));

    // A figure of two plots lands in frame 2, a hidden frame.
    QVERIFY(view->frame(1)->isHidden());
    // Both sentences describe one figure: the third number picks the plot, so North goes to plot 1
    // and East to plot 2.
    receiver.send(nmea_make_sentence("PLOTS,2,2,1,North,5,1.5") +
                  nmea_make_sentence("PLOTS,2,2,2,East,5,-2.5,7"));
    // Waits for the plot of the last sentence; its two values, -2.5 and 7, make two graphs.
    QTRY_COMPARE_WITH_TIMEOUT(view->frame(1)->plot(1)->graphCount(), 2, time_limit(5000));
    QCOMPARE(view->frame(1)->plot(0)->graphCount(), 1);
    QCOMPARE(view->frame(1)->plot(0)->graph(0)->dataMainValue(0), 1.5);
    QCOMPARE(view->frame(1)->plot(1)->windowTitle(), QStringLiteral("East"));
    // The first frame still has its three points, so figure 2 went to its own frame alone.
    QCOMPARE(plot->graph(0)->dataCount(), 3);

    // The coalesced replot fits the axes to the data, values widened by a tenth.
    frame->replotNow();
    QCOMPARE(plot->xAxis->range().lower, 1.0);
    QCOMPARE(plot->xAxis->range().upper, 3.0);
    QCOMPARE(plot->yAxis->range().center(), 5.0);
    // The values held run from 1 to 9, a span of 8, so the axis spans 8.8 around the centre 5. The
    // key axis is not widened and ends exactly at 1 and 3.
    QVERIFY(qAbs(plot->yAxis->range().size() - 8 * 1.1) < 1e-9);
}

void TestFigureFrame::legendNames()
{
    FigureFrame frame;
    QCustomPlot *plot = frame.plot(0);
    legend_map_s map;
    parseLegendText(map, QStringLiteral("Speed,a,b,c\nOther,x\nSpeed,North,,Up"));
    frame.showFigure(figure(1, "Speed", 1, {1, 2, 3}));
    const QString defaultName = plot->graph(1)->name();
    // Without a default name the comparisons below could pass on two empty strings.
    QVERIFY(!defaultName.isEmpty());
    frame.setLegendMap(map);
    QCOMPARE(plot->graph(1)->name(), defaultName); // names change with the next figure
    frame.showFigure(figure(1, "Speed", 2, {1, 2, 3}));
    // The later entry wins; its empty second label keeps the old name.
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("North"));
    QCOMPARE(plot->graph(1)->name(), defaultName);
    QCOMPARE(plot->graph(2)->name(), QStringLiteral("Up"));
    // The second figure reused the three graphs, so the legend has no double entries.
    QCOMPARE(plot->legend->itemCount(), 3);
    parseLegendText(map, QStringLiteral("Speed,n,e,u"));
    frame.setLegendMap(map);
    frame.showFigure(figure(1, "speed", 3, {1, 2, 3})); // titles compare exactly
    // With "speed" no entry matches and the graph keeps the name it had, rather than going back to
    // the default.
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("North"));
    frame.showFigure(figure(1, "Speed", 4, {1, 2, 3}));
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("e"));
}

void TestFigureFrame::figuresOutsideOneToFourChangeNothing()
{
    FigureView view;
    for (int number : {0, 5, -1}) {
        // All four plots are filled, so a figure written to the wrong place would show up
        // whichever plot it hit.
        figure_s f = figure(number, "T", 1, {1});
        for (int p = 2; p <= 4; ++p)
            setPlot(f, p, "T", 1, {1});
        view.onFigure(f);
    }
    for (int k = 0; k < 4; ++k)
        for (int p = 0; p < 4; ++p)
            QCOMPARE(view.frame(k)->plot(p)->graphCount(), 0);
    // The upper bound belongs to the range: figure 4 goes to the last frame, index 3.
    view.onFigure(figure(4, "T", 1, {1}));
    QCOMPARE(view.frame(3)->plot(0)->graphCount(), 1);
}

void TestFigureFrame::resetRestartsThePalette()
{
    FigureView view;
    figure_s f = figure(2, "A", 1, {1, 2});
    setPlot(f, 3, "C", 1, {1, 2, 3});
    view.onFigure(f);
    view.onFigure(figure(1, "A", 1, {1}));
    // Adds a second value to the one that the figure brought, so the count of 2 further down shows
    // that neither was lost in the reset.
    view.frame(1)->panel(0)->addValue(0, 1);
    QAction *reset = view_test_action(view.resetMenu(), QStringLiteral("Reset Fig.2"));
    QVERIFY(reset);
    // The action's own index decides which frame is cleared; figure 1, filled above, is there to
    // show that the others are left alone.
    reset->trigger();
    QCOMPARE(view.frame(1)->plot(0)->graphCount(), 0);
    QCOMPARE(view.frame(1)->plot(2)->graphCount(), 0);
    QCOMPARE(view.frame(0)->plot(0)->graphCount(), 1);
    QCOMPARE(view.frame(1)->panel(0)->channel(0).count, 2); // panels keep their values
    view.onFigure(figure(2, "A", 2, {5, 6}));
    // Plot 1 had used two colours before the reset. Had the palette gone on from there, the new
    // graphs would get the third and fourth colours, not the first two.
    QCOMPARE(view.frame(1)->plot(0)->graph(0)->pen().color().rgb() & 0xFFFFFF, 0x0072BDu);
    QCOMPARE(view.frame(1)->plot(0)->graph(1)->pen().color().rgb() & 0xFFFFFF, 0xD95319u);
    QCOMPARE(view.frame(1)->plot(0)->graph(0)->dataCount(), 1);
}

void TestFigureFrame::pointsPerGraphAreBounded()
{
    FigureFrame frame;
    const int cap = FigureFrame::MaxPointsPerGraph;
    figure_s f = figure(1, "T", 0, {0, 0});
    for (int i = 0; i < cap + 5; ++i) {
        // The keys must keep rising for the oldest point to be the one with the lowest key, which
        // holds as long as the cap plus 5 does not exceed a million.
        f.plots[0].x = float(i % 1000000);
        f.plots[0].y[0] = float(i);
        // The minus sign binds before the remainder, so this runs 0, -1, ... -6, 0 and gives the
        // value axis a lowest value of -6.
        f.plots[0].y[1] = float(-i % 7);
        frame.showFigure(f);
    }
    QCustomPlot *plot = frame.plot(0);
    QCOMPARE(plot->graph(0)->dataCount(), cap);
    // Five points more than the cap were added, with keys from 0, so keys 0 to 4 are gone and 5 is
    // the first.
    QCOMPARE(plot->graph(0)->dataMainKey(0), 5.0);       // the oldest ones went
    QCOMPARE(frame.panel(0)->channel(0).count, cap + 5); // the panel counts them all
    // The value range follows the points held, not the ones dropped.
    frame.replotNow();
    QCOMPARE(plot->xAxis->range().lower, 5.0);
    QCOMPARE(plot->xAxis->range().upper, double(cap + 4));
    // The highest value held is cap + 4, from graph 0, and the lowest is -6, from graph 1. The
    // centre is half their sum.
    QCOMPARE(plot->yAxis->range().center(), (double(cap + 4) - 6) / 2);
}

void TestFigureFrame::replotsAreCoalesced()
{
    // Declared before the frame and so destroyed after it: the frame never runs on without the
    // test's clock.
    ManualMonotonicClock monotonic;
    FigureFrame frame;
    QCustomPlot *plot = frame.plot(0);
    QSignalSpy replotted(plot, &QCustomPlot::afterReplot);
    frame.showFigure(figure(1, "T", 1, {1}));
    frame.showFigure(figure(1, "T", 2, {3}));
    frame.showFigure(figure(1, "T", 4, {2}));
    // The first figure is drawn at once, the later ones wait for the gap.
    QCOMPARE(replotted.size(), 1);
    QCOMPARE(plot->xAxis->range().center(), 1.0);
    // Laying the frame out may redraw a plot, but only the frame's own
    // replot fits the axes to what waits.
    monotonic.advance(FigureFrame::ReplotIntervalMs - 1);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(plot->xAxis->range().center(), 1.0);
    // The interval is now exactly reached, which is enough for the waiting figures to be drawn.
    monotonic.advance(1);
    // One replot takes in both waiting figures: keys 1, 2 and 4 give the range 1 to 4, and values
    // 1, 3 and 2 give a span of 2 widened to 2.2.
    QTRY_COMPARE_WITH_TIMEOUT(plot->xAxis->range(), QCPRange(1, 4), time_limit(5000));
    QCOMPARE(plot->yAxis->range().center(), 2.0);
    QVERIFY(qAbs(plot->yAxis->range().size() - 2.2) < 1e-9);
}

void TestFigureFrame::exportExample()
{
    QTemporaryDir dir;
    FigureFrame frame;
    QCustomPlot *plot = frame.plot(0);
    // Graphs are added directly, because one figure gives all its values the same key and this
    // test needs keys that only one graph has: 1 for A and 3 for B.
    QCPGraph *a = plot->addGraph();
    a->setName(QStringLiteral("A"));
    a->addData(1, 10);
    a->addData(2, 20);
    a->addData(2, 99); // of equal keys the first is written
    QCPGraph *b = plot->addGraph();
    b->setName(QStringLiteral("B"));
    b->addData(2, 5);
    b->addData(3, 6);
    const QString path = dir.filePath(QStringLiteral("out.CSV"));
    frame.exportPlot(plot, path);
    // Compares every byte, so line ends and the form of empty cells count too.
    QCOMPARE(readAll(path),
             readAll(QStringLiteral(ORBALYX_SOURCE_DIR
                                    "/tests/analysis/data/figure_export_example.csv")));
}

void TestFigureFrame::exportQuotesNames()
{
    QTemporaryDir dir;
    FigureFrame frame;
    QCustomPlot *plot = frame.plot(1);
    // A comma, a double quote and a line break each force quotes around the name; the last name
    // needs none and must stay bare.
    const QStringList names = {"a,b", "say \"hi\"", "two\nlines", "plain"};
    for (const QString &name : names) {
        plot->addGraph()->setName(name);
        plot->graph(plot->graphCount() - 1)->addData(0.5, -1);
    }
    const QString path = dir.filePath(QStringLiteral("q.CSV"));
    frame.exportPlot(plot, path);
    // A quote inside a name is doubled, and the line break stays as it is within the quotes.
    // Numbers have six decimals.
    QCOMPARE(readAll(path), QByteArray("Keys,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",plain\n"
                                       "0.500000,-1.000000,-1.000000,-1.000000,-1.000000\n"));
}

void TestFigureFrame::exportWithoutGraphs()
{
    QTemporaryDir dir;
    FigureFrame frame;
    const QString path = dir.filePath(QStringLiteral("empty.CSV"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier content that must go\n");
    // Closed before the export so that the old text is in the file by then and not still in a
    // buffer.
    old.close();
    frame.exportPlot(frame.plot(2), path);
    // Shorter than the old content, so the file must have been cut and not just written over from
    // the start.
    QCOMPARE(readAll(path), QByteArray("Keys\n"));
}

void TestFigureFrame::exportCancelled()
{
    QTemporaryDir dir;
    FigureFrame frame;
    frame.show();
    QCustomPlot *plot = frame.plot(0);
    QCPGraph *g = plot->addGraph();
    g->setName(QStringLiteral("v"));
    const int keys = 20000;
    // Enough lines for the export to be still under way when the dialog is cancelled.
    for (int i = 0; i < keys; ++i)
        g->addData(i, i * 2);
    const QString full = dir.filePath(QStringLiteral("full.CSV"));
    frame.exportPlot(plot, full);
    const QByteArray all = readAll(full);
    // One line per key and one for the header, 20001 in all.
    QCOMPARE(all.count('\n'), keys + 1);

    bool sawDialog = false;
    // Queued before exportPlot() blocks, it fires in the event loop that the progress dialog runs
    // during the export.
    QTimer::singleShot(0, &frame, [&] {
        auto *progress = frame.findChild<QProgressDialog *>();
        // Returning early leaves sawDialog false, and the check after the export then fails.
        if (!progress)
            return;
        sawDialog =
            progress->isVisible() && progress->labelText() == QStringLiteral("Exporting...");
        progress->cancel();
    });
    const QString part = dir.filePath(QStringLiteral("part.CSV"));
    frame.exportPlot(plot, part);
    QVERIFY(sawDialog);
    const QByteArray written = readAll(part);
    // More than the header was written but less than everything, so the cancel really fell in the
    // middle.
    QVERIFY(written.count('\n') > 1);
    QVERIFY(written.count('\n') < keys + 1);
    QVERIFY(all.startsWith(written)); // whole lines, those before the cancel
    QVERIFY(written.endsWith('\n'));
}

void TestFigureFrame::exportWhileFiguresArrive_data()
{
    QTest::addColumn<bool>("reset");
    // The two rows differ in what changes under the running export: graphs that only grow, or
    // graphs that are deleted.
    QTest::newRow("figures arrive") << false;
    QTest::newRow("figures arrive, plots reset") << true;
}

// The progress dialog runs the event loop while the lines are written: the
// figures that arrive meanwhile (or a reset that removes the graphs) change
// the plot, not the export, which holds the points of its start.
void TestFigureFrame::exportWhileFiguresArrive()
{
    QFETCH(bool, reset);
    QTemporaryDir dir;
    FigureFrame frame;
    frame.show();
    QCustomPlot *plot = frame.plot(0);
    // Points held without spare room, as large blocks: the first figure that
    // grows a graph moves its points, and the old block goes back to the
    // system at once.
    const int keys = 20000;
    for (int g = 0; g < 2; ++g) {
        QCPGraph *graph = plot->addGraph();
        graph->setName(QStringLiteral("g%1").arg(g));
        QVector<double> x(keys), y(keys);
        for (int i = 0; i < keys; ++i) {
            x[i] = i;
            y[i] = i * (g + 1);
        }
        // The last argument says that the keys are already sorted, so they are taken in without a
        // sort.
        graph->setData(x, y, true);
    }
    const QString before = dir.filePath(QStringLiteral("before.CSV"));
    // The reference is written before the feed starts, from the same points that the second export
    // begins with.
    frame.exportPlot(plot, before);

    int fed = 0;
    QTimer feed;
    // An interval of 0 fires on each turn of the event loop, which here is turned by the export's
    // progress dialog.
    feed.setInterval(0);
    connect(&feed, &QTimer::timeout, &frame, [&] {
        ++fed;
        // Keys go on above those present, from 20001, and the third value adds a graph that the
        // export must not show.
        frame.showFigure(figure(1, "T", float(keys + fed), {1, 2, 3}));
        // The reset comes after the third figure, while the export is running, and the figures
        // after it create new graphs.
        if (reset && fed == 3)
            frame.resetPlots();
    });
    feed.start();
    const QString during = dir.filePath(QStringLiteral("during.CSV"));
    frame.exportPlot(plot, during);
    feed.stop();
    // More than three figures prove that the reset took place and that feeding went on after it;
    // otherwise the comparison below would show little.
    QVERIFY2(fed > 3, qPrintable(QString::number(fed)));
    QCOMPARE(readAll(during), readAll(before));
}

void TestFigureFrame::baseName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << "  Speed over ground  " << 1 << "Speed_over_ground";
    QTest::newRow("one inner blank") << " a b " << 2 << "a_b";
    // The number is used only when the title leaves nothing after trimming.
    QTest::newRow("empty") << "" << 3 << "Plot3";
    QTest::newRow("all blank") << "    " << 3 << "Plot3";
    // The two dots become one underscore, and each slash and the inner blank one more; the blank
    // at the end is trimmed. So ".." "/" gives "__", and "/" with the blank gives "__" before the
    // y.
    QTest::newRow("path") << "../x/ y " << 1 << "__x__y";
    QTest::newRow("windows path") << "C:\\tmp\\f" << 4 << "C__tmp_f";
    // Each unwanted character is replaced on its own and runs are not merged: ">|" gives two
    // underscores and the three characters between d and e give three.
    QTest::newRow("control and reserved") << "a\tb<c>|d?*\"e" << 1 << "a_b_c__d___e";
    QTest::newRow("dots only") << ".." << 2 << "_";
}

void TestFigureFrame::baseName()
{
    QFETCH(QString, title);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(FigureFrame::plotFileBaseName(title, number), expected);
}

void TestFigureFrame::suggestedPath()
{
    QTemporaryDir dir;
    const QDateTime at(QDate(2024, 3, 9), QTime(7, 5, 4));
    // The time is written as two digits each for year, month, day, then hour, minute, second:
    // 2024-03-09 07:05:04 becomes 240309_070504.
    QCOMPARE(FigureFrame::exportFilePath(QString(), QStringLiteral("A"), at),
             QStringLiteral("A_240309_070504.CSV"));
    QCOMPARE(FigureFrame::exportFilePath(dir.path(), QStringLiteral("A"), at),
             dir.path() + QStringLiteral("/A_240309_070504.CSV"));
    // A remembered folder that no longer exists is left out, and the name stands alone as if none
    // had been remembered.
    QCOMPARE(
        FigureFrame::exportFilePath(dir.filePath(QStringLiteral("gone")), QStringLiteral("A"), at),
        QStringLiteral("A_240309_070504.CSV"));
}

void TestFigureFrame::exportFromTheContextMenu()
{
    QTemporaryDir dir;
    FigureFrame frame;
    frame.resize(600, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    figure_s f = figure(1, "x", 0, {0});
    setPlot(f, 2, " Pos err ", 1, {2.5, 3.5});
    frame.showFigure(f);
    QCustomPlot *plot = frame.plot(1);
    QStringList suggestions;
    // Captured by reference, so changing it later changes what the next save dialog answers.
    QString answer = dir.filePath(QStringLiteral("first.CSV"));
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &caption, const QString &suggestion, const QString &filter) {
            suggestions << caption + "|" + suggestion + "|" + filter;
            return answer;
        });
    QTest::mousePress(plot, Qt::RightButton, {}, QPoint(50, 50));
    auto *menu = frame.findChild<QMenu *>();
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), time_limit(5000));
    QAction *exportAction = view_test_action(menu, QStringLiteral("Export"));
    // The menu is closed and its action triggered by hand. The frame must know the plot from the
    // mouse press, and the name Pos_err below shows that it took plot 2.
    menu->hide();
    exportAction->trigger();
    QCOMPARE(suggestions.size(), 1);
    // The time in the name is that of the export, so only its form can be checked.
    QVERIFY2(QRegularExpression(QStringLiteral("^Export Plot\\|Pos_err_\\d{6}_\\d{6}\\.CSV\\|CSV "
                                               "File\\(\\*CSV\\)$"))
                 .match(suggestions[0])
                 .hasMatch(),
             qPrintable(suggestions[0]));
    const QByteArray header = "Keys," + plot->graph(0)->name().toLocal8Bit() + "," +
                              plot->graph(1)->name().toLocal8Bit() + "\n";
    // Both values share the key 1, so the export has one line below the header.
    QCOMPARE(readAll(answer), header + "1.000000,2.500000,3.500000\n");
    QCOMPARE(QSettings().value(QStringLiteral("FigureFrame/ExportDir")).toString(), dir.path());

    // The next suggestion is in the folder used last; a cancel writes nothing.
    answer.clear();
    exportAction->trigger();
    QVERIFY(suggestions[1].contains("|" + dir.path() + "/Pos_err_"));
    // A left click pops nothing up.
    QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!menu->isVisible());
}

void TestFigureFrame::exportToAPathThatCannotBeOpened()
{
    QTemporaryDir dir;
    FigureFrame frame;
    frame.plot(0)->addGraph()->addData(1, 1);
    // The parent folders do not exist and the export does not create them, so opening the file
    // fails.
    const QString path = dir.filePath(QStringLiteral("missing/sub/x.CSV"));
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    QStringList boxes;
    dialog_hooks::setMessageBoxHook([&](QWidget *, QMessageBox::Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons) {
        boxes << QString::number(int(icon)) + "|" + title + "|" + text;
        return QMessageBox::Ok;
    });
    QTest::mousePress(frame.plot(0), Qt::RightButton, {}, QPoint(20, 20));
    auto *menu = frame.findChild<QMenu *>();
    menu->hide();
    view_test_action(menu, QStringLiteral("Export"))->trigger();
    // Comparing the whole list also checks that just one box came up.
    QCOMPARE(boxes, QStringList{QString::number(int(QMessageBox::Critical)) +
                                "|Error|Can't export to path:" + path});
    QVERIFY(!QFile::exists(path));
    // The folder is remembered even so.
    QCOMPARE(QSettings().value(QStringLiteral("FigureFrame/ExportDir")).toString(),
             dir.filePath(QStringLiteral("missing/sub")));
}

// Supplies main() with an application object and runs the slots. The moc file has to be included
// after it because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestFigureFrame)
#include "tst_figureframe.moc"
