/*
 * Checks the functions that turn a tab-separated test log into columns of samples, and the
 * arithmetic that turns those samples into statistics, quantiles, axis ticks, histogram bins and
 * pixels. Log text passes through a chiptd_reader, or a single line through chiptd_parse_line,
 * into an array of columns that the tests then read back. A column owns its sample store, so a
 * test that adds samples also has to reset the column. The arithmetic tests are mostly tables of
 * inputs and results, with rows for empty, non-finite and overflowing values.
 */
#include "chiptd.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// A column set that releases its stores however the test ends.
struct ColumnSet
{
    chiptd_column c[CHIPTD_COLUMNS];
    // All bytes zero is the empty column, the same state that chiptd_column c{} gives in the tests
    // below. The destructor can therefore reset columns that never received a sample.
    ColumnSet() { std::memset(c, 0, sizeof c); }
    ~ColumnSet()
    {
        for (chiptd_column &col : c)
            chiptd_column_reset(&col);
    }
};

// Feeds a whole log in chunks of the given size.
void readLog(ColumnSet &set, const std::string &text, size_t chunk)
{
    auto reader = std::make_unique<chiptd_reader>();
    chiptd_reader_init(reader.get(), set.c);
    // The last chunk may be shorter: 20 bytes in chunks of 7 are fed as 7, 7 and 6.
    for (size_t i = 0; i < text.size(); i += chunk)
        chiptd_reader_feed(reader.get(), text.data() + i, std::min(chunk, text.size() - i));
    // A last line without a line end is only complete once the reader is told that the text is
    // over.
    chiptd_reader_finish(reader.get());
}

// Copies the count used entries, not the whole capacity; an empty column gives an empty list.
QList<double> samples(const chiptd_column &c)
{
    QList<double> out;
    for (uint32_t i = 0; i < c.count; ++i)
        out.append(c.samples[i]);
    return out;
}

// A cell is a begin and end pair without a terminator, so its length has to be passed along. Empty
// cells stay visible as neighbouring bars: two empty cells and a 3 read as ||3.
QString cellTexts(const chiptd_cells &cells)
{
    QStringList out;
    for (int i = 0; i < cells.count; ++i)
        out.append(
            QString::fromLatin1(cells.cell[i].begin, int(cells.cell[i].end - cells.cell[i].begin)));
    return out.join(QLatin1Char('|'));
}

// Every cell gets its own tab, the last one too, because a cell counts only when a tab closes it.
std::string repeatCells(int n, const std::string &cell)
{
    std::string line;
    for (int i = 0; i < n; ++i)
        line += cell + "\t";
    return line + "\n";
}

} // namespace

class TestChipTd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitCells_data();
    void splitCells();
    void titles_data();
    void titles();
    void logLines_data();
    void logLines();
    void longLinesKeepTheirNumbers();
    void storeGrowsInBlocks();
    void statistics_data();
    void statistics();
    void quantiles();
    void tickStep_data();
    void tickStep();
    void firstTick_data();
    void firstTick();
    void histogram_data();
    void histogram();
    void labelDecimals_data();
    void labelDecimals();
    void toPixels_data();
    void toPixels();
};

void TestChipTd::splitCells_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("cells");
    QTest::newRow("titles") << QByteArray("Index\tName\t1.Vdd\t2.Idd\t\r\n") << 4
                            << "Index|Name|1.Vdd|2.Idd";
    // The text after the last tab is no cell, so 2.Idd is lost here.
    QTest::newRow("no last tab") << QByteArray("Index\tName\t1.Vdd\t2.Idd\r\n") << 3
                                 << "Index|Name|1.Vdd";
    QTest::newRow("no tab") << QByteArray("1.5 2.5\n") << 0 << "";
    QTest::newRow("empty cells") << QByteArray("\t\t3\t") << 3 << "||3";
    QByteArray wide;
    for (int i = 0; i < 100; ++i)
        wide += "c" + QByteArray::number(i) + "\t";
    // The expected text is cut in front of c80 and loses the tab left at its end, so it closes
    // with c79.
    QTest::newRow("100 cells keep the first 80")
        << wide << 80
        << QString(wide.left(wide.indexOf("c80"))).chopped(1).replace(QLatin1Char('\t'), '|');
}

void TestChipTd::splitCells()
{
    QFETCH(QByteArray, line);
    const chiptd_cells cells = chiptd_split_cells(line.constData(), size_t(line.size()));
    QTEST(cells.count, "count");
    QTEST(cellTexts(cells), "cells");
}

void TestChipTd::titles_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<bool>("data");
    // A column holds data when its title, freed of spaces and the =" " wrapping, starts with a
    // finite number above zero.
    QTest::newRow("spreadsheet form") << QByteArray("=\"1.Vdd\"") << QByteArray("1.Vdd") << true;
    QTest::newRow("spaces") << QByteArray("  2.Idd  ") << QByteArray("2.Idd") << true;
    QTest::newRow("name") << QByteArray("Index") << QByteArray("Index") << false;
    QTest::newRow("zero") << QByteArray("0.Bin") << QByteArray("0.Bin") << false;
    QTest::newRow("negative") << QByteArray("-3.Vref") << QByteArray("-3.Vref") << false;
    // A number parser accepts the leading Inf as infinity, so testing only for a value above zero
    // would take this name for a data column.
    QTest::newRow("reads as infinity") << QByteArray("Info") << QByteArray("Info") << false;
    QTest::newRow("reads as nan") << QByteArray("nan") << QByteArray("nan") << false;
    // GB18030 bytes of "3.电压" stay as they are.
    QTest::newRow("gb18030") << QByteArray("3.\xb5\xe7\xd1\xb9") << QByteArray("3.\xb5\xe7\xd1\xb9")
                             << true;
    // The cell has 2 + 198 bytes, and the title keeps 2 + 125 of them.
    QTest::newRow("200 bytes cut to 127")
        << "4." + QByteArray(198, 'x') << "4." + QByteArray(125, 'x') << true;
}

void TestChipTd::titles()
{
    QFETCH(QByteArray, cell);
    ColumnSet set;
    const QByteArray line = "Index\t" + cell + "\t\n";
    // The 1 is the line number: the first line of a log carries the titles.
    chiptd_parse_line(set.c, 1, line.constData(), size_t(line.size()));
    QTEST(QByteArray(set.c[1].title), "title");
    QTEST(bool(set.c[1].data), "data");
    QVERIFY(!set.c[0].data);
}

void TestChipTd::logLines_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<QList<double>>("first");
    QTest::addColumn<QList<double>>("second");

    const QByteArray head = "Name\t1.Vdd\t2.Idd\t\r\n"
                            "Lo\t1.2\t-0.5e-3\t\r\n"
                            "Hi\t3.3\t2e-3\t\r\n"
                            "x\t9\t9\t\r\n"
                            "x\t9\t9\t\r\n";
    QTest::newRow("numbers") << head + "a\t1.5\t1e-3\t\r\nb\t 2\t-4\t\r\n"
                             << 1.2 << 3.3 << QList<double>{1.5, 2} << QList<double>{1e-3, -4};
    // A cell that is present but holds no number counts as a sample of 0, unlike a missing cell.
    QTest::newRow("letters and empty cells add 0")
        << head + "a\tabc\t\t\r\n"
        << 1.2 << 3.3 << QList<double>{0} << QList<double>{0};
    QTest::newRow("blank line 6 has no cells, later blank lines are skipped")
        << head + "\r\na\t4\t5\t\r\n\r\n\n \nb\t6\t7\t" << 1.2 << 3.3 << QList<double>{4, 6}
        << QList<double>{5, 7};
    // The first data line has no cell for the second column, so the columns end up with different
    // counts, 2 and 1.
    QTest::newRow("short line adds to the first columns only")
        << head + "a\t4\t\nb\t5\t6\t\n"
        << 1.2 << 3.3 << QList<double>{4, 5} << QList<double>{6};
    // 1e999 is too large for a double and reads as infinity, so it is dropped like a written inf,
    // while 1e308 still fits.
    QTest::newRow("non-finite cells add no sample")
        << head + "a\tnan\tinf\t\nb\t1e999\t-infinity\t\nc\t1e308\t-1e308\t\n"
        << 1.2 << 3.3 << QList<double>{1e308} << QList<double>{-1e308};
    // 127 ones read as about 1.11e126. In the second cell the 7 is byte 127 after 126 spaces, so
    // the 8 behind it is cut off.
    QTest::newRow("200-byte cells read as 127 bytes")
        << head + "a\t" + QByteArray(200, '1') + "\t" + QByteArray(126, ' ') + "7" + "8\t\n"
        << 1.2 << 3.3 << QList<double>{1.11111111111111111e126} << QList<double>{7};
    QTest::newRow("last line without terminator")
        << head + "a\t1\t2\t" << 1.2 << 3.3 << QList<double>{1} << QList<double>{2};
}

void TestChipTd::logLines()
{
    QFETCH(QByteArray, log);
    QFETCH(QList<double>, first);
    QFETCH(QList<double>, second);
    QFETCH(double, lower);
    QFETCH(double, upper);
    // The result must not depend on where the chunks break. Size 1 splits every number and line
    // end, 7 breaks at changing places, and 2^20 passes the whole log at once.
    for (size_t chunk : {size_t(1), size_t(7), size_t(1) << 20}) {
        ColumnSet set;
        readLog(set, log.toStdString(), chunk);
        QCOMPARE(set.c[1].lower, lower);
        QCOMPARE(set.c[1].upper, upper);
        QCOMPARE(samples(set.c[1]), first);
        QCOMPARE(samples(set.c[2]), second);
        // The count behind the statistics has to move in step with the stored samples, also when
        // cells are dropped.
        QCOMPARE(uint32_t(set.c[1].stat_count), set.c[1].count);
        QVERIFY(chiptd_is_data_column(&set.c[1]));
        QVERIFY(!chiptd_is_data_column(&set.c[0]));
    }
}

void TestChipTd::longLinesKeepTheirNumbers()
{
    // 80 two-byte GB18030 titles padded to 60 bytes make a title line far
    // longer than 4 KiB; a 70 KiB sample line loses only its tail.
    std::string titles;
    for (int k = 0; k < CHIPTD_COLUMNS; ++k) {
        // The number in the title starts at 1, as a title with 0 would not make a data column.
        std::string t = std::to_string(k + 1) + ".\xb5\xe7\xd1\xb9";
        titles += t + std::string(60 - t.size(), ' ') + "\t";
    }
    std::string log = titles + "\n" + repeatCells(80, "-1.5") + repeatCells(80, "2.5") + "\n\n";
    std::string huge;
    while (huge.size() < 70 * 1024)
        huge += "3\t";
    log += huge + "\n" + repeatCells(80, "4");

    // Titles of 60 bytes and a tab give 80 * 61 = 4880 bytes, so the 4096-byte chunks also break
    // inside the title line.
    ColumnSet set;
    readLog(set, log, 4096);
    for (int k = 0; k < CHIPTD_COLUMNS; ++k) {
        QVERIFY(set.c[k].data);
        QCOMPARE(set.c[k].lower, -1.5);
        QCOMPARE(set.c[k].upper, 2.5);
        // Every column gets the 3 of the long line (its first 80 cells are
        // well inside 64 KiB), then the 4 of the next line.
        QCOMPARE(samples(set.c[k]), (QList<double>{3, 4}));
    }

    // Cells past the kept 64 KiB are dropped with the rest of the line.
    ColumnSet cut;
    // The spaces alone fill the line limit, so the tab that closes the second cell lies beyond it.
    // Only the 1 is complete, and neither the blank cell nor the 5 adds a sample.
    const std::string wide = "1\t" + std::string(CHIPTD_LINE_MAX, ' ') + "\t5\t\n";
    readLog(cut, "1.a\t2.b\t3.c\t\n\n\n\n\n" + wide + "6\t7\t8\t\n", 1000);
    QCOMPARE(samples(cut.c[0]), (QList<double>{1, 6}));
    QCOMPARE(samples(cut.c[1]), (QList<double>{7}));
    QCOMPARE(samples(cut.c[2]), (QList<double>{8}));
}

void TestChipTd::storeGrowsInBlocks()
{
    chiptd_column c{};
    // Adding a sample returns the new count.
    for (int i = 1; i <= 1030; ++i)
        QCOMPARE(chiptd_column_add_sample(&c, i), uint32_t(i));
    // 1030 samples do not fit into 1024 places, so the store has grown to 2048.
    QCOMPARE(c.capacity, 2048u);
    QCOMPARE(c.count, 1030u);
    QCOMPARE(c.stat_count, 1030);
    QCOMPARE(c.sum, 1030.0 * 1031 / 2);
    // The last sample sits past the first 1024 places, so it checks the enlarged part of the
    // store.
    QCOMPARE(c.samples[1029], 1030.0);
    chiptd_column_reset(&c);
    // Reset leaves the column empty, with no pointer to the released store.
    QCOMPARE(c.samples, nullptr);
    QCOMPARE(c.capacity, 0u);
    QCOMPARE(c.sum, 0.0);
}

void TestChipTd::statistics_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<double>>("expected"); // AVG SD SE upper lower count
    // The squared deviations are divided by n, not n - 1: sqrt(5 / 4) = 1.11803. SE is that over
    // sqrt(4), and the bounds lie 1.96 SE from the average, 2.5 + 1.96 * 0.559017 = 3.59567.
    QTest::newRow("1 to 4") << QList<double>{4, 2, 3, 1}
                            << QList<double>{2.5, 1.11803, 0.559017, 3.59567, 1.40433, 4};
    QTest::newRow("one sample") << QList<double>{7.25} << QList<double>{7.25, 0, 0, 7.25, 7.25, 1};
    QTest::newRow("none") << QList<double>{} << QList<double>{0, 0, 0, 0, 0, 0};
    QTest::newRow("equal values") << QList<double>{3, 3, 3} << QList<double>{3, 0, 0, 3, 3, 3};
}

void TestChipTd::statistics()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<double>, expected);
    chiptd_column c{};
    for (double v : values)
        chiptd_column_add_sample(&c, v);
    const chiptd_stats s = chiptd_column_stats(&c);
    // The results are held by value, so the store can go before the comparisons, which leave the
    // function on the first failure.
    chiptd_column_reset(&c);
    const double got[] = {s.avg, s.sd, s.se, s.upper95, s.lower95, double(s.count)};
    // Six significant digits are compared, since the table holds rounded values.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(QString::asprintf("%g", got[i]), QString::asprintf("%g", expected[i]));
}

void TestChipTd::quantiles()
{
    chiptd_column c{};
    for (double v : {3.0, 1.0, 4.0, 2.0})
        chiptd_column_add_sample(&c, v);
    // Quantiles are picked by position, so the samples have to be sorted first.
    chiptd_column_sort(&c);
    QCOMPARE(samples(c), (QList<double>{1, 2, 3, 4}));
    // The rank is the fraction times the count, cut to a whole number, without interpolation: 0.25
    // * 4 = 1 picks the first value, and 0.995 * 4 = 3.98 picks the third.
    QCOMPARE(chiptd_quantile(c.samples, c.count, 0.25), 1.0);
    QCOMPARE(chiptd_quantile(c.samples, c.count, 0.5), 2.0);
    QCOMPARE(chiptd_quantile(c.samples, c.count, 0.75), 3.0);
    QCOMPARE(chiptd_quantile(c.samples, c.count, 0.995), 3.0);
    QCOMPARE(chiptd_quantile(c.samples, c.count, 1.0), 4.0);
    // Rank 0 is raised to the first sample, so fraction 0 gives the minimum.
    QCOMPARE(chiptd_quantile(c.samples, c.count, 0.0), 1.0);
    // Fractions outside 0 to 1 give 0, and so does an empty column, even with a null pointer.
    QCOMPARE(chiptd_quantile(c.samples, c.count, 1.5), 0.0);
    QCOMPARE(chiptd_quantile(c.samples, c.count, -0.1), 0.0);
    QCOMPARE(chiptd_quantile(c.samples, 0, 0.5), 0.0);
    QCOMPARE(chiptd_quantile(nullptr, 0, 0.5), 0.0);
    chiptd_column_reset(&c);

    // Names go by percent, not by the fraction that chiptd_quantile takes; a percentage without a
    // name gives an empty text.
    QCOMPARE(chiptd_quantile_name(100), "Maximum");
    QCOMPARE(chiptd_quantile_name(75), "Quartile");
    QCOMPARE(chiptd_quantile_name(50), "Median");
    QCOMPARE(chiptd_quantile_name(25), "Quartile");
    QCOMPARE(chiptd_quantile_name(0), "Minimum");
    QCOMPARE(chiptd_quantile_name(99.5), "");
    QCOMPARE(chiptd_compare_values(1, 2), -1);
    QCOMPARE(chiptd_compare_values(2, 1), 1);
    QCOMPARE(chiptd_compare_values(2, 2), 0);
}

void TestChipTd::tickStep_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("subdivisions");
    // Steps are 1, 2 or 5 times a power of ten, but not always the closest: 0.37 takes 0.2
    // although 0.5 is nearer.
    QTest::newRow("0.37") << 0.37 << 0.2 << 5;
    QTest::newRow("0.6") << 0.6 << 0.5 << 4;
    QTest::newRow("2.5") << 2.5 << 2.0 << 5;
    // The step may be larger than the span itself.
    QTest::newRow("95") << 95.0 << 100.0 << 5;
    QTest::newRow("1") << 1.0 << 1.0 << 5;
    // A span of zero, infinity or nan has no usable scale and falls back to step 1 with 10
    // subdivisions.
    QTest::newRow("0") << 0.0 << 1.0 << 10;
    QTest::newRow("10") << 10.0 << 10.0 << 5;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1.0 << 10;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 10;
    // Extremes (step 0 in the row): any usable step will do.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << 0.0 << 0;
    QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min() << 0.0 << 0;
}

void TestChipTd::tickStep()
{
    QFETCH(double, span);
    QFETCH(double, step);
    const chiptd_ticks t = chiptd_tick_step(span);
    // The 0 is a marker from the table, not an expected step; such rows only require a finite,
    // positive step and a known subdivision.
    if (step == 0) {
        QVERIFY(std::isfinite(t.step) && t.step > 0);
        QVERIFY(t.subdivisions == 4 || t.subdivisions == 5 || t.subdivisions == 10);
        return;
    }
    QCOMPARE(t.step, step);
    QTEST(t.subdivisions, "subdivisions");
}

void TestChipTd::firstTick_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("run");
    QTest::newRow("inside the first run") << 3.4 << 5.0;
    QTest::newRow("several runs on") << 0.93 << 0.25;
    // Counting up from 10 stops at 10.25, because 10.5 is not greater than 10.25 + 0.25. The tick
    // stays one run below the start.
    QTest::newRow("exactly one run on") << 10.5 << 0.25;
    QTest::newRow("negative") << -17.3 << 2.0;
    QTest::newRow("run below the resolution") << 1e300 << 1e-3;
    QTest::newRow("huge start, tiny run") << 4.5e15 << 1e-20;
}

void TestChipTd::firstTick()
{
    QFETCH(double, start);
    QFETCH(double, run);
    const double t = chiptd_first_tick(start, run);
    QVERIFY(std::isfinite(t));
    // Not beyond the next run and not a whole run too early.
    QVERIFY(!(start > t + run));
    // The reference walks up from the whole number below the start: 0.93 with run 0.25 goes 0,
    // 0.25, 0.5, 0.75 and stops, as 1.0 would pass the start.
    double o = std::floor(start);
    // With 1e300 and 1e-3 the sum does not change, and the loop below would never end.
    if (o + run != o) {
        while (start > o + run)
            o += run;
        // Repeated addition gathers rounding errors, so a millionth of a run is allowed.
        QVERIFY(qAbs(t - o) <= run * 1e-6);
    }
}

void TestChipTd::histogram_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("bin");
    // The bin is (value - start) / width, here (0 + 1) / 1 = 1, as the range begins one width
    // below the lower limit.
    QTest::newRow("0 into 1") << 0.0 << 18.0 << 0.0 << 1;
    QTest::newRow("18 into 19") << 0.0 << 18.0 << 18.0 << 19;
    // (-1.5 + 1) / 1 = -0.5 is cut toward zero, so values less than one width below the start
    // still land in bin 0.
    QTest::newRow("-1.5 into 0") << 0.0 << 18.0 << -1.5 << 0;
    QTest::newRow("-2.5 below") << 0.0 << 18.0 << -2.5 << -1;
    QTest::newRow("21.5 beyond") << 0.0 << 18.0 << 21.5 << -1;
    // The formula gives 22 for the end value itself, which is put into the last bin, 21.
    QTest::newRow("end into 21") << 0.0 << 18.0 << 21.0 << 21;
    // The limits are not swapped: the width becomes -1 and the start 19, so 18 gives (18 - 19) /
    // -1 = 1.
    QTest::newRow("reversed limits") << 18.0 << 0.0 << 18.0 << 1;
    QTest::newRow("width 0, equal") << 5.0 << 5.0 << 5.0 << 21;
    QTest::newRow("width 0, other") << 5.0 << 5.0 << 6.0 << -1;
    QTest::newRow("nan") << 0.0 << 18.0 << std::numeric_limits<double>::quiet_NaN() << -1;
    // The difference of the limits exceeds the largest double, so no bin can be worked out and the
    // value is refused.
    QTest::newRow("range overflows") << -1e308 << 1e308 << 0.0 << -1;
    QTest::newRow("huge value") << 0.0 << 1e-300 << 1e300 << -1;
}

void TestChipTd::histogram()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, value);
    QFETCH(int, bin);
    chiptd_histogram h;
    chiptd_histogram_setup(&h, lo, hi);
    if (lo == 0 && hi == 18) {
        QCOMPARE(h.width, 1.0);
        QCOMPARE(h.start, -1.0);
        QCOMPARE(h.end, 21.0);
    }
    QCOMPARE(chiptd_histogram_add(&h, value), bin);
    // largest is the highest count in one bin, so a refused value leaves it at 0 and a second
    // equal value raises it to 2.
    QCOMPARE(h.largest, bin < 0 ? 0u : 1u);
    if (bin >= 0) {
        QCOMPARE(h.bin[bin], 1u);
        chiptd_histogram_add(&h, value);
        QCOMPARE(h.largest, 2u);
    }
}

void TestChipTd::labelDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("integer") << 100.0 << 0;
    QTest::newRow("0.25") << 0.25 << 2;
    QTest::newRow("-1.125") << -1.125 << 3;
    // The number is written as 1.5e-07, and the five characters after the point are counted,
    // exponent included.
    QTest::newRow("exponent") << 1.5e-07 << 5;
    QTest::newRow("tiny is 0") << 1e-11 << 0;
    // The text has six significant digits, 0.333333, so a third does not ask for more.
    QTest::newRow("six digits") << 1.0 / 3 << 6;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0;
}

void TestChipTd::labelDecimals()
{
    QFETCH(double, value);
    QTEST(chiptd_label_decimals(value), "decimals");
}

void TestChipTd::toPixels_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("pixels");
    // (10.5 + 1) / 22 * 396 = 207, which is 18 pixels for each unit.
    QTest::newRow("middle") << 10.5 << -1.0 << 21.0 << 207;
    QTest::newRow("truncated toward zero") << -1.01 << -1.0 << 21.0 << 0;
    QTest::newRow("left of start") << -2.0 << -1.0 << 21.0 << -18;
    QTest::newRow("empty range") << 3.0 << 5.0 << 5.0 << 0;
    // Far values are held at plus or minus 10^9, which fits an int; converting the raw result
    // would be undefined.
    QTest::newRow("far right") << 1e300 << 0.0 << 1.0 << 1000000000;
    QTest::newRow("far left") << -1e300 << 0.0 << 1.0 << -1000000000;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 1.0 << 0;
    // Infinity divided by infinity is nan, which gives 0 like a nan value.
    QTest::newRow("infinite range") << 1.0 << -std::numeric_limits<double>::infinity() << 1.0 << 0;
}

void TestChipTd::toPixels()
{
    QFETCH(double, v);
    QFETCH(double, a);
    QFETCH(double, b);
    QTEST(chiptd_to_pixels(v, a, b, 396), "pixels");
}

// These tests need no application object, as they call plain functions and use neither widgets nor
// an event loop.
QTEST_APPLESS_MAIN(TestChipTd)
#include "tst_chiptd.moc"
