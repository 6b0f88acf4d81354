// The analysis result figure: which plots, graphs and points a result file
// gives, the time stamps it accepts, the tool tip of a clicked point, the
// wheel's zoom direction and the statistics panels beside the plots.
#include "GNAFigure.h"
#include "GnaCsvDecoder.h"
#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "time_limits.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <cmath>

// Writes small result files into a temporary directory, has a GNAFigure plot them and inspects the
// widgets that come out. The usual path is write(), then plotCsvFile() with the ticked groups,
// then a look at labels, graphs, points or panels; describe() condenses the visible plots into one
// string for the table-driven tests. The file counter is shared by all tests and also gives the
// expected title, so a title check must follow the write it refers to. Tests of mouse, wheel and
// visibility show the figure first, because those results depend on a laid-out or visible widget.
class TestGNAFigure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void csvFixtures_data();
    void csvFixtures();
    void leftOutLinesAreCounted_data();
    void leftOutLinesAreCounted();
    void notAResultFileIsNotPlotted_data();
    void notAResultFileIsNotPlotted();
    void fieldsBeyondTheEightiethAreIgnored();
    void timeStamps_data();
    void timeStamps();
    void graphColours();
    void toolTipOfAClickedPoint();
    void wheelZoomFollowsTheSelectedAxis_data();
    void wheelZoomFollowsTheSelectedAxis();
    void panelsFollowTheTickedGroupsAndTheFlag();

private:
    QString write(const QByteArray &content);
    QTemporaryDir m_dir;
    // Number of the latest file written. It keeps rising across tests and rows, so no file is
    // overwritten and "r" plus this number is the title expected for the newest one.
    int m_files = 0;
};

// The shown plots of a figure, each as "group: series(values) ...".
static QString describe(const GNAFigure &f)
{
    QStringList plots;
    for (int k = 0; k < GNAFigure::Plots; ++k) {
        QCustomPlot *plot = f.plot(k);
        // Hidden plots leave no trace in the text, so an empty result means that no plot is shown,
        // while a shown plot without graphs still gives its label and a colon.
        if (plot->isHidden())
            continue;
        QString text = plot->yAxis->label() + QLatin1Char(':');
        for (int g = 0; g < plot->graphCount(); ++g) {
            QStringList values;
            // A graph without points gives empty brackets, as in "a()". Numbers have at most six
            // significant digits, so expected values in the tables must be written that way.
            for (const QCPGraphData &d : *plot->graph(g)->data())
                values << QString::number(d.value);
            text += QStringLiteral(" %1(%2)").arg(plot->graph(g)->name(), values.join(','));
        }
        plots << text;
    }
    return plots.join(QStringLiteral(" | "));
}

void TestGNAFigure::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_dir.isValid());
}

QString TestGNAFigure::write(const QByteArray &content)
{
    // The title is the name up to the first dot: r7.res.csv becomes "r7".
    const QString path = m_dir.filePath(QStringLiteral("r%1.res.csv").arg(++m_files));
    QFile file(path);
    // The file is closed when the local QFile goes out of scope, so the content is complete on
    // disk before the caller plots it. On failure the path is empty, and the checks of the caller
    // fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// Values are handed out in the order of the series that got a name, not by header column. In the
// row with unnamed fields only the third of three fields names a series, yet it takes the first
// value, 1, and not 3.
void TestGNAFigure::csvFixtures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("expected");
    const QStringList both{"G01", "G02"};
    const QByteArray lines = "230415123045.5,1,2,3,4,\n230415123046.5,5,6,7,8,\n";
    // Each series collects one column over both lines: G01-cn0 is the first value of each, 1 and
    // 5, and G02-el the fourth, 4 and 8.
    const QString twoGroups = "G01: cn0(1,5) el(2,6) | G02: cn0(3,7) el(4,8)";
    QTest::newRow("trailing comma")
        << "date_time,G01-cn0,G01-el,G02-cn0,G02-el,\n" + lines << both << twoGroups;
    // Without the comma the line end is no part of the last series name.
    QTest::newRow("no trailing comma")
        << QByteArray("date_time,G01-cn0,G01-el,G02-cn0,G02-el\n"
                      "230415123045.5,1,2,3,4\n230415123046.5,5,6,7,8\n")
        << both << twoGroups;
    // The last line here also lacks a line end and must still be read.
    QTest::newRow("CR LF line ends")
        << QByteArray("date_time,G01-cn0,G01-el,G02-cn0,G02-el\r\n"
                      "230415123045.5,1,2,3,4\r\n230415123046.5,5,6,7,8")
        << both << twoGroups;
    QTest::newRow("data_time_utc")
        << "data_time_utc,G01-cn0,G01-el,G02-cn0,G02-el,\n" + lines << both << twoGroups;
    QTest::newRow("only G02 ticked") << "date_time,G01-cn0,G01-el,G02-cn0,G02-el,\n" + lines
                                     << QStringList{"G02"} << "G02: cn0(3,7) el(4,8)";
    // A ticked name that matches no group shows no plot at all, hence the empty expectation.
    QTest::newRow("group names are case-sensitive")
        << "date_time,G01-cn0,G01-el,G02-cn0,G02-el,\n" + lines << QStringList{"g01"} << "";
    // No hyphen, or two, names nothing; the values still go by position.
    QTest::newRow("unnamed fields") << QByteArray("date_time,cn0,G01-L1-cn0,G01-cn0\n"
                                                  "230415123045.5,1,2,3\n")
                                    << QStringList{"G01"} << "G01: cn0(1)";
    QTest::newRow("ten groups")
        << QByteArray("date_time,A-x,B-x,C-x,D-x,E-x,F-x,G-x,H-x,I-x,J-x\n"
                      "230415123045.5,1,2,3,4,5,6,7,8,9,10\n")
        << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}
        << "A: x(1) | B: x(2) | C: x(3) | D: x(4) | E: x(5) | F: x(6) | G: x(7) | H: x(8)";
    // An empty field adds no point, whereas a blank or a letter counts as 0. Spaces around a
    // number and exponents are accepted, so " 2.5 " is 2.5 and 1e3 is 1000.
    QTest::newRow("empty, blank and non-numeric values")
        << QByteArray("date_time,G01-a,G01-b,G01-c,G01-d,G01-e\n"
                      "230415123045.5,,x, , 2.5 ,1e3\n")
        << QStringList{"G01"} << "G01: a() b(0) c(0) d(2.5) e(1000)";
    // The first line has one value for two series and is dropped whole, so not even its 1 reaches
    // G01-a. The second has two values too many, and 4 and 5 are ignored.
    QTest::newRow("short lines skipped, long lines read")
        << QByteArray("date_time,G01-a,G01-b\n230415123045.5,1\n230415123046.5,2,3,4,5\n")
        << QStringList{"G01"} << "G01: a(2) b(3)";
    QTest::newRow("bad time stamps skipped")
        << QByteArray("date_time,G01-a\n0,1\nabc,2\n231315123045,3\n-230415123045,4\nnan,5\n"
                      "230415123045,6\n")
        << QStringList{"G01"} << "G01: a(6)";
}

void TestGNAFigure::csvFixtures()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, groups);
    QFETCH(QString, expected);
    GNAFigure figure;
    figure.plotCsvFile(write(content), groups);
    QCOMPARE(describe(figure), expected);
    QCOMPARE(figure.titleLabel()->text(), QStringLiteral("r%1").arg(m_files));
    // isPlotted() must agree with what is on screen: true just for a plot that is visible and has
    // at least one graph.
    for (int k = 0; k < GNAFigure::Plots; ++k)
        QCOMPARE(figure.isPlotted(k), !figure.plot(k)->isHidden() && figure.plot(k)->graphCount());
}

// Lines the figure leaves out are counted under the title, with the reason;
// a file read whole says nothing.
void TestGNAFigure::leftOutLinesAreCounted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("note"); // empty: the note is hidden
    QTest::newRow("all read, blank lines not counted")
        << QByteArray("date_time,G01-a\n230415123045,1\n\n230415123046,2\n\n") << QString();
    // Separators make a time unreadable, although timeStamps() accepts other text behind an
    // unbroken run of digits.
    QTest::newRow("date and time with separators")
        << QByteArray("date_time,G01-a\n2026-03-16 08:00:00,1\n2026-03-16 08:00:01,2\n")
        << "0 of 2 lines read: time not understood in 2";
    QTest::newRow("bad time stamps")
        << QByteArray("date_time,G01-a\n0,1\nabc,2\n231315123045,3\n230415123045,6\n")
        << "1 of 4 lines read: time not understood in 3";
    // The first line has one value for two series, the second has a bad time and the third is
    // read. A line left out counts under one reason, so 1 read, 1 bad time and 1 short line add up
    // to 3.
    QTest::newRow("short lines and a bad time")
        << QByteArray("date_time,G01-a,G01-b\n230415123045.5,1\nx,1,2\n230415123046.5,2,3\n")
        << "1 of 3 lines read: time not understood in 1, too few fields in 1";
}

void TestGNAFigure::leftOutLinesAreCounted()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, note);
    GNAFigure figure;
    // isVisible() is true only if the parents are visible too, so the figure must be shown before
    // the note can be checked.
    figure.show();
    // A note of an earlier file goes with it.
    figure.plotCsvFile(write("date_time,G01-a\nabc,1\n"), {"G01"});
    // Makes sure a note is really up, otherwise the rows that expect none could pass without
    // anything having been cleared.
    QVERIFY(figure.readNoteLabel()->isVisible());
    figure.plotCsvFile(write(content), {"G01"});
    QCOMPARE(figure.titleLabel()->text(), QStringLiteral("r%1").arg(m_files));
    QCOMPARE(figure.readNoteLabel()->text(), note);
    QCOMPARE(figure.readNoteLabel()->isVisible(), !note.isEmpty());
}

void TestGNAFigure::notAResultFileIsNotPlotted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown"); // the plots left visible
    QTest::addColumn<QString>("note");
    const QString noHeader = QStringLiteral("No header line: file not plotted");
    // The first header field is compared with case, so a capital D is enough to refuse the file.
    QTest::newRow("Data_time") << QByteArray("Data_time,G01-a\n230415123045,1\n") << QString()
                               << noHeader;
    // The literal is split after the mark because d and a are hexadecimal digits: written in one
    // piece, they would be taken into the \xBF escape.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "date_time,G01-a\n230415123045,1\n")
                                     << QString() << noHeader;
    QTest::newRow("data lines only")
        << QByteArray("230415123045,1\n230415123046,2\n") << QString() << noHeader;
    // A time column alone is no header; at least one more field has to follow.
    QTest::newRow("one field") << QByteArray("date_time\n230415123045\n") << QString() << noHeader;
    QTest::newRow("empty file") << QByteArray() << QString() << noHeader;
    // A result header without a line to plot: no empty axes at 1970.
    const QString noRows = QStringLiteral("No data lines: file not plotted");
    QTest::newRow("header only") << QByteArray("date_time,G01-a\n") << QString() << noRows;
    QTest::newRow("header and blank lines")
        << QByteArray("date_time,G01-a\r\n\r\n\n") << QString() << noRows;
    // Here a data line exists but cannot be read, so the note gives the count and reason instead
    // of saying that there are no data lines.
    QTest::newRow("no line read") << QByteArray("date_time,G01-a\nabc,1\n") << QString()
                                  << "0 of 1 lines read: time not understood in 1";
    // A result header that names no group empties the plots and leaves
    // the rest.
    QTest::newRow("no group") << QByteArray("date_time,a,b\n230415123045,1,2\n")
                              << "G01: | G02:" << QString();
}

// A file without a result header, or without a line to plot, says so under
// its name, and no plot (of it or of the figure's earlier file) stays under it.
void TestGNAFigure::notAResultFileIsNotPlotted()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QFETCH(QString, note);
    GNAFigure figure;
    figure.resize(600, 600);
    figure.show();
    // Fills two plots first, so that anything left over from an earlier file would show up in the
    // checks after the second load.
    figure.plotCsvFile(write("date_time,G01-a,G02-a\n230415123045,1,2\n"), {"G01", "G02"});
    QVERIFY(!figure.panel(1)->isHidden());
    figure.plotCsvFile(write(content), {"G01"});
    QCOMPARE(figure.titleLabel()->text(), QStringLiteral("r%1").arg(m_files));
    QCOMPARE(describe(figure), shown);
    QCOMPARE(figure.readNoteLabel()->text(), note);
    QCOMPARE(figure.readNoteLabel()->isVisible(), !note.isEmpty());
    // The note is tested in the loop condition so that the row without a note skips these checks:
    // its plots stay visible, only emptied.
    for (int k = 0; !note.isEmpty() && k < GNAFigure::Plots; ++k) {
        QVERIFY(!figure.isPlotted(k));
        QVERIFY(figure.panel(k)->isHidden());
    }

    // A file that is gone changes only the title.
    figure.plotCsvFile(write("date_time,G01-a,G02-a\n230415123045,1,2\n"), {"G01", "G02"});
    // This path was never written. The title still changes to its base name, while the plots of
    // the file loaded just before stay up.
    figure.plotCsvFile(m_dir.filePath(QStringLiteral("missing.csv")), {"G01"});
    QCOMPARE(figure.titleLabel()->text(), QStringLiteral("missing"));
    QVERIFY(!figure.plot(1)->isHidden());
}

void TestGNAFigure::fieldsBeyondTheEightiethAreIgnored()
{
    // One group of 81 series: the header names 79 of them, and value
    // fields 80 and 81 of the data lines go nowhere.
    QByteArray header = "date_time";
    // The time is field 1 of 82. Fields 2 to 80 carry s1 to s79, which leaves s80 and s81 beyond
    // the limit.
    QByteArray line = "230415123045";
    for (int s = 1; s <= 81; ++s) {
        header += ",A-s" + QByteArray::number(s);
        line += ',' + QByteArray::number(s);
    }
    GNAFigure figure;
    figure.plotCsvFile(write(header + '\n' + line + '\n'), {"A"});
    QCustomPlot *plot = figure.plot(0);
    QCOMPARE(plot->graphCount(), 79);
    QCOMPARE(plot->graph(78)->name(), QStringLiteral("s79"));
    for (int g = 0; g < 79; ++g) {
        QCOMPARE(plot->graph(g)->dataCount(), 1);
        // Series s1 is graph 0 and holds the value 1, so a shift between names and values would
        // show at the first graph.
        QCOMPARE(plot->graph(g)->data()->at(0)->value, double(g + 1));
    }
}

void TestGNAFigure::timeStamps_data()
{
    QTest::addColumn<QByteArray>("stamp");
    QTest::addColumn<QString>("expected"); // local time, or empty: line skipped
    QTest::newRow("yyMMddhhmmss.f") << QByteArray("230415123045.5") << "2023-04-15 12:30:45.500";
    // Gives the same moment as the two-digit form above, so 23 is read as 2023.
    QTest::newRow("four-digit year") << QByteArray("20230415123045.5") << "2023-04-15 12:30:45.500";
    QTest::newRow("tenths") << QByteArray("230415123045.1") << "2023-04-15 12:30:45.100";
    // A leading space is skipped and the Z has no effect: the stamp is still taken as local time,
    // not as UTC.
    QTest::newRow("text after the number")
        << QByteArray(" 230415123045.25Z") << "2023-04-15 12:30:45.250";
    QTest::newRow("zero") << QByteArray("0") << "";
    QTest::newRow("text") << QByteArray("abc") << "";
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("month 13") << QByteArray("231315123045") << "";
    QTest::newRow("day 00") << QByteArray("230400123045") << "";
    QTest::newRow("29 February of a leap year")
        << QByteArray("240229000000") << "2024-02-29 00:00:00.000";
    QTest::newRow("29 February otherwise") << QByteArray("230229000000") << "";
    // A bad time of day does not cost the line, unlike a bad date: the date is kept and the time
    // falls back to midnight, dropping the .5 as well.
    QTest::newRow("hour 25 gives midnight")
        << QByteArray("230415253045.5") << "2023-04-15 00:00:00.000";
    QTest::newRow("second 60 gives midnight")
        << QByteArray("230415123060") << "2023-04-15 00:00:00.000";
    QTest::newRow("negative") << QByteArray("-1") << "";
    QTest::newRow("negative stamp") << QByteArray("-230415123045") << "";
    QTest::newRow("nan") << QByteArray("nan") << "";
    QTest::newRow("inf") << QByteArray("inf") << "";
    // One more than the largest signed 64-bit integer, so it must be refused before a conversion
    // to that type.
    QTest::newRow("2^63") << QByteArray("9223372036854775808") << "";
    QTest::newRow("1e300") << QByteArray("1e300") << "";
}

void TestGNAFigure::timeStamps()
{
    QFETCH(QByteArray, stamp);
    QFETCH(QString, expected);
    GNAFigure figure;
    figure.plotCsvFile(write("date_time,G01-a\n" + stamp + ",7\n"), {"G01"});
    // The graph exists even if the line was skipped, since graphs come from the header. The graph
    // also keeps the data container alive, so the reference outlasts the temporary shared pointer.
    const auto &data = *figure.plot(0)->graph(0)->data();
    if (expected.isEmpty()) {
        QCOMPARE(data.size(), 0);
        return;
    }
    QCOMPARE(data.size(), 1);
    const double key = data.constBegin()->key;
    // The key is in seconds as a double, and a fraction such as .1 has no exact binary form.
    // Rounding keeps 45.1 s at 45.100, where cutting off could give 45.099.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(std::llround(key * 1000))
                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
             expected);
}

void TestGNAFigure::graphColours()
{
    QByteArray header = "date_time";
    for (int s = 1; s <= 8; ++s)
        header += ",G-s" + QByteArray::number(s);
    GNAFigure figure;
    // A header is enough here: the graphs and their pens are set up although there is no line to
    // plot.
    figure.plotCsvFile(write(header + '\n'), {"G"});
    QCustomPlot *plot = figure.plot(0);
    QCOMPARE(plot->graphCount(), 8);
    QCOMPARE(plot->graph(0)->pen().color(), QColor(0x0072BD));
    QCOMPARE(plot->graph(6)->pen().color(), QColor(0xEDB120));
    // Seven colours are used in turn, so the eighth graph, index 7, starts again with the colour
    // of graph 0.
    QCOMPARE(plot->graph(7)->pen().color(), QColor(0x0072BD));
}

void TestGNAFigure::toolTipOfAClickedPoint()
{
    // Ten lines a second from 12:30:10.
    QByteArray dated;
    for (int i = 0; i < 30; ++i)
        dated += QByteArray("2304151230") + QByteArray::number(10 + i / 10) + '.' +
                 QByteArray::number(i % 10) + ',' + QByteArray::number(i) + ',' +
                 QByteArray::number(100 + i * 3.25) + '\n';
    GNAFigure figure;
    figure.resize(900, 900);
    figure.plotCsvFile(write("date_time,G01-cn0,G01-el\n" + dated), {"G01"});
    figure.show();
    QVERIFY(QTest::qWaitForWindowExposed(&figure));
    QCustomPlot *plot = figure.plot(0);
    plot->graph(0)->setVisible(false); // only el lies under the mouse
    // Brings the axes up to date with the final widget size, so that the pixel position computed
    // next is where the point is really drawn.
    plot->replot();
    QCPGraph *el = plot->graph(1);
    const QPointF at = el->coordsToPixels(el->data()->at(17)->key, el->data()->at(17)->value);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    const QString expected =
        QStringLiteral("Name: el\nIndex: 17\nTime: 23-04-15 12:30:11.700\nG01: 155.25");
    // The tool tip may appear some time after the click, so its text is polled rather than read
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), expected, time_limit(5000));
    QCOMPARE(GNAFigure::pointText(QStringLiteral("el"), 17, el->data()->at(17)->key,
                                  QStringLiteral("G01"), 155.25),
             expected);
    // Values have six significant digits, so 1234567 turns into 1.23457e+06.
    QCOMPARE(GNAFigure::pointText(QStringLiteral("a"), 0, 0, QStringLiteral("b"), 1234567.0),
             QStringLiteral("Name: a\nIndex: 0\nTime: 70-01-01 00:00:00.000\nb: 1.23457e+06"));
}

void TestGNAFigure::wheelZoomFollowsTheSelectedAxis_data()
{
    QTest::addColumn<int>("xParts");
    QTest::addColumn<int>("yParts");
    QTest::addColumn<bool>("xZooms");
    QTest::addColumn<bool>("yZooms");
    QTest::newRow("nothing selected") << 0 << 0 << true << true;
    // Selecting the line of one axis limits the zoom to that axis. Tick labels or the axis label
    // alone do not count as a selection, so the last two rows zoom both axes like the first.
    QTest::newRow("x axis line") << int(QCPAxis::spAxis) << 0 << true << false;
    QTest::newRow("y axis line") << 0 << int(QCPAxis::spAxis) << false << true;
    QTest::newRow("x tick labels only") << int(QCPAxis::spTickLabels) << 0 << true << true;
    QTest::newRow("y label only") << 0 << int(QCPAxis::spAxisLabel) << true << true;
}

void TestGNAFigure::wheelZoomFollowsTheSelectedAxis()
{
    QFETCH(int, xParts);
    QFETCH(int, yParts);
    QFETCH(bool, xZooms);
    QFETCH(bool, yZooms);
    GNAFigure figure;
    figure.resize(800, 900);
    // The two points are 60 seconds and 4 units apart, which gives both axes a real range that can
    // shrink.
    figure.plotCsvFile(write("date_time,G01-a\n230415123045,1\n230415123145,5\n"), {"G01"});
    figure.show();
    QVERIFY(QTest::qWaitForWindowExposed(&figure));
    QCustomPlot *plot = figure.plot(0);
    plot->replot();
    plot->xAxis->setSelectedParts(QCPAxis::SelectableParts(xParts));
    plot->yAxis->setSelectedParts(QCPAxis::SelectableParts(yParts));
    // The ranges are copied before the event, as the zoom changes those of the axes.
    const QCPRange x = plot->xAxis->range(), y = plot->yAxis->range();
    const QPointF centre = plot->axisRect()->center();
    // An angle delta of +120 is one notch forward, which must zoom in and so make a range smaller.
    QWheelEvent wheel(centre, plot->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers at once, so the new ranges can be compared without waiting.
    QCoreApplication::sendEvent(plot, &wheel);
    QCOMPARE(plot->xAxis->range().size() < x.size(), xZooms);
    QCOMPARE(plot->yAxis->range().size() < y.size(), yZooms);
}

void TestGNAFigure::panelsFollowTheTickedGroupsAndTheFlag()
{
    const QString path = write("date_time,G01-a,G02-a\n230415123045,1,2\n230415123046,3,8\n");
    QWidget window;
    // The figure is a child of the window, so hiding the window later takes it off screen without
    // hiding the figure itself.
    auto *figure = new GNAFigure(&window);
    window.resize(800, 900);
    figure->resize(800, 900);
    window.show();
    figure->plotCsvFile(path, {"G02"});
    // A group keeps its place from the header: G02 stays in plot 1 even when it is the only one
    // ticked, and plot 0 is hidden rather than reused.
    QVERIFY(figure->plot(0)->isHidden());
    QVERIFY(figure->panel(0)->isHidden());
    QVERIFY(!figure->plot(1)->isHidden());
    QVERIFY(!figure->panel(1)->isHidden());
    QCOMPARE(figure->panel(1)->channel(0).count, 2);
    // G02 has the values 2 and 8; with an even count the median is the mean of the middle two, (2
    // + 8) / 2 = 5.
    QCOMPARE(figure->panel(1)->median(0), 5.0);

    // The flag outlives a load: the file plotted next must not bring the panels back.
    figure->setStaticsVisible(false);
    QVERIFY(figure->panel(1)->isHidden());
    figure->plotCsvFile(path, {"G01", "G02"});
    for (int k = 0; k < GNAFigure::Plots; ++k)
        QVERIFY(figure->panel(k)->isHidden());
    // Switching on restores the panels without loading again, but only beside plots in use; plot 2
    // has no group and gets none.
    figure->setStaticsVisible(true);
    QVERIFY(!figure->panel(0)->isHidden());
    QVERIFY(!figure->panel(1)->isHidden());
    QVERIFY(figure->panel(2)->isHidden());
    // Plots that are not on screen get no panel.
    window.hide();
    // The flag is already on, yet the call looks at visibility anew and hides the panel, because
    // the parent window is hidden.
    figure->setStaticsVisible(true);
    QVERIFY(figure->panel(0)->isHidden());
}

QTEST_MAIN(TestGNAFigure)
#include "tst_gnafigure.moc"
