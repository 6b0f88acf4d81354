/*
 * Checks the numbers a statistics panel shows for its channels and the way it follows the graphs
 * of a plot. Values reach a channel in two ways: one at a time through addValue(), which updates
 * the running figures, or from the graph data in the visible key range through a recalculation,
 * which also yields median and R95. Adding a value afterwards leaves those two as they were and
 * marks them stale. Most tests read the labels by object name, so a panel has to be told to show a
 * channel before its text means anything. Graph and channel share an index, but only the indices 0
 * to 15 have a channel.
 */
#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "view_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QTest>
#include <algorithm>
#include <random>

class TestStatisticsPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyChannelShowsNothing();
    void captionsTranslated();
    void incremental_data();
    void incremental();
    void recalculated_data();
    void recalculated();
    void addingAfterRecalculationMarksStale();
    void recalculationTakesTheShownKeyRange();
    void seventeenGraphs();
    void resetClearsStatisticsAndGraphs();
    void unchangedSourcesKeepTheSelection();
    void channelsOutsideTheRangeAreIgnored();

private:
    // Labels are found by object name, so renaming one in the panel breaks these tests at run time
    // and not when they are compiled.
    static QString text(StatisticsPanel &panel, const char *name)
    {
        return view_test_child<QLabel>(&panel, name)->text();
    }
    static QAction *menuAction(StatisticsPanel &panel, const QString &label)
    {
        return view_test_action(view_test_child<QPushButton>(&panel, "pushButtonOption")->menu(),
                                label);
    }
};

// Keys rise by one from firstKey: three values starting at 50 get the keys 50, 51 and 52. The
// visible range of the axis decides later which of them count.
static QCPGraph *addGraph(QCustomPlot &plot, const QString &name, const QVector<double> &values,
                          double firstKey = 0)
{
    QCPGraph *g = plot.addGraph();
    g->setName(name);
    for (int i = 0; i < values.size(); ++i)
        g->addData(firstKey + i, values[i]);
    return g;
}

// A channel without values shows no numbers (zeros would read as measured
// values) and no stale mark.
void TestStatisticsPanel::emptyChannelShowsNothing()
{
    StatisticsPanel panel;
    QCOMPARE(panel.minimumWidth(), 215);
    panel.showStatistics(0);
    for (const char *name : {"labelMin", "labelMax", "labelMean", "labelSd", "labelADEV",
                             "labelPolar", "labelMed", "labelR95"})
        QCOMPARE(text(panel, name), QString());
    QCOMPARE(text(panel, "labelCount"), QStringLiteral("0"));
    QCOMPARE(text(panel, "labelMedText"), QStringLiteral("Med:"));
    QCOMPARE(text(panel, "labelR95Text"), QStringLiteral("R95:"));
    QCOMPARE(view_test_child<QLabel>(&panel, "labelMedText")->toolTip(), QString());
    QVERIFY(menuAction(panel, QStringLiteral("Reset")));
    QVERIFY(menuAction(panel, QStringLiteral("Re Calculate")));
}

// Under Chinese every caption is Chinese, the stale mark kept before it.
void TestStatisticsPanel::captionsTranslated()
{
    QTranslator zh;
    QVERIFY(zh.load(QStringLiteral(":/translate/zh")));
    QCoreApplication::installTranslator(&zh);
    StatisticsPanel panel;
    // A value added without a recalculation leaves median and R95 stale, which is what puts the
    // asterisk before their captions.
    panel.addValue(0, 1.5);
    panel.showStatistics(0);
    const std::pair<const char *, const char *> captions[] = {
        {"label", "Source:"}, {"label_2", "Min:"},      {"label_3", "Max:"},
        {"label_4", "Mean:"}, {"labelMedText", "*Med:"}, {"label_6", "Sd:"},
        {"label_9", "ADEV:"}, {"labelR95Text", "*R95:"}, {"label_8", "Polar:"},
        {"label_10", "Count:"}};
    for (const auto &[name, english] : captions) {
        const QString shown = text(panel, name);
        // Being different from the English text is not enough; at least one character must lie at
        // or above U+4E00, where the common Chinese characters begin.
        QVERIFY2(!shown.isEmpty() && shown != QLatin1String(english) &&
                     std::any_of(shown.begin(), shown.end(),
                                 [](QChar c) { return c.unicode() >= 0x4e00; }),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), shown)));
    }
    QVERIFY(text(panel, "labelMedText").startsWith(QLatin1Char('*')));
    // The translator is installed for the whole application, and the other tests compare English
    // captions.
    QCoreApplication::removeTranslator(&zh);
}

void TestStatisticsPanel::incremental_data()
{
    QTest::addColumn<QVector<double>>("values");
    // Sd divides by the number of values, and ADEV is the root of the mean squared difference
    // between neighbours. For 3, 1, 2 the differences are -2 and 1, so ADEV is the root of 5 / 2 =
    // 1.581139, while Sd is the root of 2 / 3 = 0.816497. Polar is maximum minus minimum.
    QTest::addColumn<QStringList>("expected"); // min max mean sd adev polar count
    QTest::newRow("one value") << QVector<double>{2.5}
                               << QStringList{"2.500000", "2.500000", "2.500000", "0.000000",
                                              "0.000000", "0.000000", "1"};
    QTest::newRow("two values") << QVector<double>{7, 3}
                                << QStringList{"3.000000", "7.000000", "5.000000", "2.000000",
                                               "4.000000", "4.000000", "2"};
    // The variance comes out a hair below zero here.
    QTest::newRow("all equal") << QVector<double>(7, 0.1)
                               << QStringList{"0.100000", "0.100000", "0.100000", "0.000000",
                                              "0.000000", "0.000000", "7"};
    QTest::newRow("3 1 2") << QVector<double>{3, 1, 2}
                           << QStringList{"1.000000", "3.000000", "2.000000", "0.816497",
                                          "1.581139", "2.000000", "3"};
}

void TestStatisticsPanel::incremental()
{
    QFETCH(QVector<double>, values);
    QFETCH(QStringList, expected);
    StatisticsPanel panel;
    for (double v : values)
        panel.addValue(3, v);
    // Adding values does not make this channel the shown one; it has to be selected before the
    // labels are read.
    panel.showStatistics(3);
    const char *names[] = {"labelMin",  "labelMax",   "labelMean", "labelSd",
                           "labelADEV", "labelPolar", "labelCount"};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(text(panel, names[i]), expected[i]);
    // Feeding values one by one never computes median and R95, so the channel does not count as
    // fresh.
    QVERIFY(!panel.isFresh(3));
}

void TestStatisticsPanel::recalculated_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QString>("adev");
    QTest::addColumn<QString>("median");
    // R95 is the sorted value at the zero-based index 0.95 times the count, rounded down. Three
    // values give index 2, the largest; 100 values give index 95, which holds 96.
    QTest::addColumn<QString>("r95");
    QTest::newRow("one value") << QVector<double>{4} << "0.000000"
                               << "4.000000"
                               << "4.000000";
    QTest::newRow("two values") << QVector<double>{9, 1} << "8.000000"
                                << "5.000000"
                                << "9.000000";
    // The differences follow the graph's order, as when fed one by one.
    QTest::newRow("3 1 2") << QVector<double>{3, 1, 2} << "1.581139"
                           << "2.000000"
                           << "3.000000";
    QVector<double> twenty(20), hundred(100);
    std::iota(twenty.begin(), twenty.end(), 1.0);
    std::iota(hundred.begin(), hundred.end(), 1.0);
    // The fixed seed makes each run alike on one library. The shuffled order shows that median and
    // R95 are taken from sorted values.
    std::mt19937 rng(7);
    std::shuffle(twenty.begin(), twenty.end(), rng);
    std::shuffle(hundred.begin(), hundred.end(), rng);
    // The empty ADEV column skips that check: it depends on the order of the values, and
    // std::shuffle may order them differently in another library.
    QTest::newRow("R95 of 20 is the maximum") << twenty << QString() << "10.500000"
                                              << "20.000000";
    QTest::newRow("R95 of 100 is v(95)") << hundred << QString() << "50.500000"
                                         << "96.000000";
}

void TestStatisticsPanel::recalculated()
{
    QFETCH(QVector<double>, values);
    QFETCH(QString, adev);
    QFETCH(QString, median);
    QFETCH(QString, r95);
    QCustomPlot plot;
    addGraph(plot, QStringLiteral("g"), values);
    // Keys run from 0 to the count minus one, so this range takes in every value, with one key to
    // spare on each side.
    plot.xAxis->setRange(-1, values.size());
    StatisticsPanel panel;
    panel.setPlot(&plot);
    panel.updateSources();
    menuAction(panel, QStringLiteral("Re Calculate"))->trigger();
    QCOMPARE(text(panel, "labelCount"), QString::number(values.size()));
    if (!adev.isEmpty())
        QCOMPARE(text(panel, "labelADEV"), adev);
    QCOMPARE(text(panel, "labelMed"), median);
    QCOMPARE(text(panel, "labelR95"), r95);
    QCOMPARE(text(panel, "labelMedText"), QStringLiteral("Med:"));
    QCOMPARE(text(panel, "labelR95Text"), QStringLiteral("R95:"));
    QCOMPARE(view_test_child<QLabel>(&panel, "labelR95Text")->toolTip(),
             QStringLiteral("Just calculated"));
}

void TestStatisticsPanel::addingAfterRecalculationMarksStale()
{
    QCustomPlot plot;
    addGraph(plot, QStringLiteral("g"), {1, 2, 3});
    plot.xAxis->setRange(0, 2);
    StatisticsPanel panel;
    panel.setPlot(&plot);
    panel.updateSources();
    panel.recalculate();
    // The new value enters the running figures, so the count becomes 4, but median and R95 still
    // describe the three values of the recalculation.
    panel.addValue(0, 100);
    panel.showCurrentStatistics();
    QCOMPARE(text(panel, "labelMedText"), QStringLiteral("*Med:"));
    QCOMPARE(text(panel, "labelR95Text"), QStringLiteral("*R95:"));
    QCOMPARE(view_test_child<QLabel>(&panel, "labelMedText")->toolTip(),
             QStringLiteral("Data expired"));
    QCOMPARE(view_test_child<QLabel>(&panel, "labelR95Text")->toolTip(),
             QStringLiteral("Data expired"));
    QCOMPARE(text(panel, "labelMed"), QStringLiteral("2.000000"));
    QCOMPARE(text(panel, "labelR95"), QStringLiteral("3.000000"));
    QCOMPARE(text(panel, "labelCount"), QStringLiteral("4"));
}

void TestStatisticsPanel::recalculationTakesTheShownKeyRange()
{
    QCustomPlot plot;
    addGraph(plot, QStringLiteral("inside"), {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    addGraph(plot, QStringLiteral("outside"), {1, 2, 3}, 50);
    // Were it counted, its value of 1000 would show up as the maximum.
    plot.graph(0)->addData(qQNaN(), 1000); // a key that is no number never counts
    StatisticsPanel panel;
    panel.setPlot(&plot);
    // The second channel holds figures of its own before the recalculation, to show what becomes
    // of a channel whose graph has nothing in the visible range.
    panel.addValue(1, 42);
    panel.addValue(1, 44);
    // Both ends belong to the range: keys 2 to 5 carry the values 12 to 15, whose median is the
    // mean of 13 and 14, 13.5.
    plot.xAxis->setRange(2, 5);
    panel.recalculate();
    QCOMPARE(panel.channel(0).count, 4); // keys 2, 3, 4 and 5
    QCOMPARE(panel.channel(0).minimum, 12.0);
    QCOMPARE(panel.channel(0).maximum, 15.0);
    QCOMPARE(panel.median(0), 13.5);
    QVERIFY(panel.isFresh(0));
    // No key from 50 to 52 is visible, so the channel keeps its two earlier values with the sum 42
    // + 44 = 86 and is not marked fresh.
    QCOMPARE(panel.channel(1).count, 2);
    QCOMPARE(panel.channel(1).sum, 86.0);
    QVERIFY(!panel.isFresh(1));
}

void TestStatisticsPanel::seventeenGraphs()
{
    QCustomPlot plot;
    // Graph g holds the values g and g + 1, so the shown minimum tells which channel the labels
    // belong to.
    for (int g = 0; g < 17; ++g)
        addGraph(plot, QStringLiteral("g%1").arg(g), {double(g), double(g) + 1});
    plot.xAxis->setRange(0, 1);
    StatisticsPanel panel;
    panel.setPlot(&plot);
    panel.updateSources();
    auto *combo = view_test_child<QComboBox>(&panel, "comboBoxSource");
    QCOMPARE(combo->count(), 17);
    QCOMPARE(combo->itemText(16), QStringLiteral("g16"));
    panel.recalculate();
    combo->setCurrentIndex(15);
    QCOMPARE(text(panel, "labelMin"), QStringLiteral("15.000000"));
    // The seventeenth graph is listed but has no channel. Selecting it leaves the labels of
    // channel 15 in place, 15 and 16, where its own values would read 16 and 17.
    combo->setCurrentIndex(16);
    QCOMPARE(text(panel, "labelMin"), QStringLiteral("15.000000"));
    QCOMPARE(text(panel, "labelMax"), QStringLiteral("16.000000"));
}

void TestStatisticsPanel::resetClearsStatisticsAndGraphs()
{
    QCustomPlot plot;
    addGraph(plot, QStringLiteral("a"), {1, 2});
    addGraph(plot, QStringLiteral("b"), {3, 4});
    plot.xAxis->setRange(0, 1);
    StatisticsPanel panel;
    panel.setPlot(&plot);
    panel.updateSources();
    panel.recalculate();
    QVERIFY(panel.isFresh(1));
    menuAction(panel, QStringLiteral("Reset"))->trigger();
    // Reset removes the graphs from the plot, yet the list of sources keeps its two entries
    // because it is not rebuilt until the next update.
    QCOMPARE(plot.graphCount(), 0);
    auto *combo = view_test_child<QComboBox>(&panel, "comboBoxSource");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("b"));
    QCOMPARE(text(panel, "labelCount"), QStringLiteral("0"));
    QCOMPARE(text(panel, "labelMed"), QString());
    QCOMPARE(panel.channel(1).count, 0);
    // After a reset R95 reads as zero through the accessor, while an empty channel shows no number
    // in the label.
    QCOMPARE(panel.r95(1), 0.0);
    QVERIFY(panel.isFresh(1)); // the flags are left as they were

    StatisticsPanel alone; // without a plot Reset only clears
    alone.addValue(0, 1);
    menuAction(alone, QStringLiteral("Reset"))->trigger();
    QCOMPARE(alone.channel(0).count, 0);
}

void TestStatisticsPanel::unchangedSourcesKeepTheSelection()
{
    QCustomPlot plot;
    addGraph(plot, QStringLiteral("a"), {1});
    addGraph(plot, QStringLiteral("b"), {2});
    StatisticsPanel panel;
    panel.setPlot(&plot);
    panel.updateSources();
    auto *combo = view_test_child<QComboBox>(&panel, "comboBoxSource");
    QCOMPARE(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    // Set up after the selection has been made, so it counts only what the next update causes.
    QSignalSpy changed(combo, &QComboBox::currentIndexChanged);
    // Names and number of graphs are the same, so the list must not be rebuilt; that would emit a
    // change and could lose the user's choice.
    panel.updateSources();
    QCOMPARE(changed.size(), 0);
    // A renamed graph rebuilds the list and keeps the index.
    plot.graph(1)->setName(QStringLiteral("B"));
    panel.updateSources();
    QCOMPARE(combo->itemText(1), QStringLiteral("B"));
    QCOMPARE(combo->currentIndex(), 1);
    // An index beyond the new list falls back to the first item.
    plot.removeGraph(1);
    panel.updateSources();
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->currentIndex(), 0);
}

void TestStatisticsPanel::channelsOutsideTheRangeAreIgnored()
{
    StatisticsPanel panel;
    panel.addValue(0, 5);
    panel.showStatistics(0);
    // The values -1 and 16 lie just outside the valid range 0 to 15. Adding, showing and clearing
    // with them must do nothing, so channel 0 stays on display with its single value.
    panel.addValue(-1, 1);
    panel.addValue(16, 1);
    panel.showStatistics(-1);
    panel.showStatistics(16);
    panel.clearChannel(16);
    QCOMPARE(text(panel, "labelMax"), QStringLiteral("5.000000"));
    QCOMPARE(panel.channel(0).count, 1);
    panel.clearChannel(0);
    QCOMPARE(panel.channel(0).count, 0);
}

QTEST_MAIN(TestStatisticsPanel)
#include "tst_statisticspanel.moc"
