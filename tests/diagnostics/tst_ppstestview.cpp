// The 1PPS test view through the real main window: the simulated receiver
// writes "$VQPPS" sentences into a pseudo-terminal that the window reads as
// its serial port, and the view opened from the factory shows them.
#include "PPSTestView.h"
#include "PtyWindowRig.h"
#include "QCustomPlotWrapper.h"
#include "dialog_hooks.h"
#include "nmea_test_support.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTest>
#include <cmath>

namespace {

// One channel's part of a record. The tests fill it by position as {valid, count, offset}, so the
// order of the fields must not change. The count is 64 bits wide so that 2147483648 can be written
// out as a positive decimal number.
struct channel_in
{
    int valid;
    qint64 count;
    double offset;
};

// One "$VQPPS" sentence: the time key, then valid, count, offset and a spare
// field for each of the eight channels; channels not given are invalid.
QByteArray ppsSentence(qint64 key, const QList<channel_in> &channels)
{
    // With key 1 and the single channel {1, 10, 2.0} the body is "VQPPS,1,8,1,10,2.000,0" followed
    // by seven groups of ",0,0,0.000,0". All eight groups are written, to agree with the 8 in the
    // header, and channels past the eighth are ignored.
    QByteArray body = "VQPPS," + QByteArray::number(key) + ",8";
    for (int k = 0; k < 8; ++k) {
        const channel_in c = k < channels.size() ? channels[k] : channel_in{0, 0, 0};
        body += "," + QByteArray::number(c.valid) + "," + QByteArray::number(c.count) + "," +
                QByteArray::number(c.offset, 'f', 3) + ",0";
    }
    return nmea_test_sentence(body.constData());
}

QCustomPlot *plotOf(PPSTestView *view)
{
    return view->findChild<QCustomPlot *>(QStringLiteral("plot"));
}

// The row is the channel; the columns are Count, Min, Max, Avg and Std, in the order of the copied
// table's heading. The item must exist, as its text is read without a null check.
QString cell(PPSTestView *view, int row, int column)
{
    return view->findChild<QTableWidget *>()->item(row, column)->text();
}

// The tooltip a click on point index of graph k shows.
QString tooltipOf(PPSTestView *view, int k, int index)
{
    QCPAbstractPlottable *graph = plotOf(view)->graph(k);
    // Called by name through the meta-object, so the slot need not be public. View and test share
    // a thread, so the call has finished before the tooltip is read.
    QMetaObject::invokeMethod(view, "graphClick", Q_ARG(QCPAbstractPlottable *, graph),
                              Q_ARG(int, index));
    return QToolTip::text();
}

// Cuts out the text between the "Increase:" heading's cell and the next closing tag. Without the
// heading it returns a marker that equals no expected number, so the comparison fails with a
// readable value.
QString increaseIn(const QString &tooltip)
{
    const int at = tooltip.indexOf(QLatin1String("Increase:</th><td>"));
    if (at < 0)
        return QStringLiteral("<no tooltip>");
    const int from = at + int(strlen("Increase:</th><td>"));
    return tooltip.mid(from, tooltip.indexOf(QLatin1String("</td>"), from) - from);
}

} // namespace

// Each test builds its own rig and view, so no records carry over from one to the next. Sentences
// go in through the rig, and results are read back from what the user would see: graph points,
// table cells, tooltips, the clipboard or the saved picture.
class TestPpsTestView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void increases_data();
    void increases();
    void invalidChannelStillSetsTheReference();
    void statistics();
    void autoWindowFollowsTheLastKeys();
    void copyQuotesRenamedGraphs();
    void savesThePlotAsPng();
    void resetStartsAfresh();
    void looksWithEightChannels();

private:
    PPSTestView *openView(PtyWindowRig &rig);
    QTemporaryDir m_dir;
};

void TestPpsTestView::initTestCase()
{
    // A default-constructed QSettings takes its store from these two names, so they are set before
    // init() first touches the settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestPpsTestView::init()
{
    if (PtyWindowRig::looksWanted()) {
        screenshot_appearance();
        return;
    }
    // Runs before each test, so no option survives from an earlier one. The language is fixed
    // because the tests compare English texts such as "Increase:" and "Save to PNG".
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
}

// Returns null when the rig does not start, so callers check the result before use. The rig
// belongs to the caller and has to live as long as the view is used.
PPSTestView *TestPpsTestView::openView(PtyWindowRig &rig)
{
    if (!rig.start())
        return nullptr;
    return rig.open<PPSTestView>(13);
}

void TestPpsTestView::increases_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QStringList>("increases");
    // With no earlier count to subtract, the first record is expected to show 1, not 10.
    QTest::newRow("first record") << QList<qint64>{10} << QStringList{"1"};
    QTest::newRow("10 then 12") << QList<qint64>{10, 12} << QStringList{"1", "2"};
    QTest::newRow("count goes down") << QList<qint64>{12, 7} << QStringList{"1", "-5"};
    // The receiver writes counts unsigned; past 2^31 - 1 they read as
    // negative 32-bit values.
    QTest::newRow("from the highest count up to the lowest")
        << QList<qint64>{2147483647, 2147483648} << QStringList{"1", "1"};
    // As a signed 32-bit value 2147483648 is -2147483648. The plain difference would be
    // 4294967295, which wraps to -1; the row above is the same step upwards and wraps to 1.
    QTest::newRow("from the lowest count down to the highest")
        << QList<qint64>{2147483648, 2147483647} << QStringList{"1", "-1"};
}

void TestPpsTestView::increases()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(QStringList, increases);
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    for (int i = 0; i < counts.size(); ++i)
        QVERIFY(rig.receive(ppsSentence(100 + i, {{1, counts[i], 5.0}})));
    // One point per record and rising keys make the point index equal to the order of sending,
    // which the tooltip loop relies on.
    QCOMPARE(plotOf(view)->graph(0)->dataCount(), counts.size());
    for (int i = 0; i < counts.size(); ++i)
        QCOMPARE(increaseIn(tooltipOf(view, 0, i)), increases[i]);
}

void TestPpsTestView::invalidChannelStillSetsTheReference()
{
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    QVERIFY(rig.receive(ppsSentence(1, {{1, 1, 1.0}, {1, 10, 2.0}})));
    QVERIFY(rig.receive(ppsSentence(2, {{1, 2, 1.0}, {0, 12, 99.0}})));
    QVERIFY(rig.receive(ppsSentence(3, {{1, 3, 1.0}, {1, 15, 3.0}})));
    // The invalid record added no point and no sample ...
    QCOMPARE(plotOf(view)->graph(1)->dataCount(), 2);
    // Of Ch1's three records two are valid. The maximum is 3 and not 99, the offset of the invalid
    // record.
    QCOMPARE(cell(view, 1, 0), QStringLiteral("2"));
    QCOMPARE(cell(view, 1, 2), QStringLiteral("3"));
    // ... but its count is what the next increase is measured from.
    QCOMPARE(increaseIn(tooltipOf(view, 1, 1)), QStringLiteral("3"));
    QVERIFY(tooltipOf(view, 1, 1).contains(QLatin1String("<td>Ch1</td>")));
    QVERIFY(tooltipOf(view, 1, 1).contains(QLatin1String("<td>15</td>")));
}

void TestPpsTestView::statistics()
{
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    QVERIFY(rig.receive(ppsSentence(1, {{1, 1, 100.0}, {0, 0, 0}, {1, 1, -3.4}})));
    QVERIFY(rig.receive(ppsSentence(2, {{1, 2, 102.0}})));
    // The mean of 100 and 102 is 101 and each lies 1 away, so the deviation over n is 1.000;
    // dividing by n - 1 would give 1.414.
    const QStringList ch0 = {"2", "100", "102", "101.000", "1.000"};
    const QStringList ch1 = {"0", "0", "0", "0.000", "0.000"};
    // Min and Max are shown without decimals, so -3.4 reads -3 there and -3.400 as the average.
    // The second sentence leaves this channel invalid, so its count stays 1.
    const QStringList ch2 = {"1", "-3", "-3", "-3.400", "0.000"};
    for (int column = 0; column < 5; ++column) {
        QCOMPARE(cell(view, 0, column), ch0[column]);
        QCOMPARE(cell(view, 1, column), ch1[column]);
        QCOMPARE(cell(view, 2, column), ch2[column]);
    }
}

void TestPpsTestView::autoWindowFollowsTheLastKeys()
{
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    QCustomPlot *plot = plotOf(view);
    QByteArray stream;
    const int first = 5000, keys = 1500;
    for (int i = 0; i < keys; ++i)
        stream += ppsSentence(first + i, {{1, i, (i % 7) * 10.0}});
    // The cut is made by bytes and may fall inside a sentence. The second part goes on from the
    // same offset, so all 1500 records still arrive, but the first part's record count is only
    // checked roughly.
    QVERIFY(rig.receive(stream.left(800 * stream.size() / keys)));
    const int last = first + keys - 1;
    QTRY_VERIFY_WITH_TIMEOUT(plot->graph(0)->dataCount() > 700, time_limit(5000));
    QVERIFY(rig.receive(stream.mid(800 * stream.size() / keys)));
    QCOMPARE(plot->graph(0)->dataCount(), keys);
    // The last key is 6499, so the window runs from 5399 to 6599. The range may be updated after
    // the data is in, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(plot->xAxis->range().lower, double(last - 1100), time_limit(5000));
    QCOMPARE(plot->xAxis->range().upper, double(last + 100));
    QCOMPARE(plot->xAxis2->range(), plot->xAxis->range());
    // The offsets run from 0 to 60; the expected range adds 6, a tenth of that span, at each end.
    QCOMPARE(plot->yAxis->range().lower, -6.0);
    QCOMPARE(plot->yAxis->range().upper, 66.0);

    // With Auto off the user's range stays.
    view->findChild<QPushButton *>(QStringLiteral("pushButtonAuto"))->click();
    plot->xAxis->setRange(0, 10);
    QVERIFY(rig.receive(ppsSentence(last + 1, {{1, 0, 1000.0}})));
    // A range update still waiting on a timer gets its chance to run first; otherwise the check
    // could pass merely by being early.
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 10));
}

void TestPpsTestView::copyQuotesRenamedGraphs()
{
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    QVERIFY(rig.receive(ppsSentence(1, {{1, 1, 100.0}, {1, 1, 7.0}})));
    QVERIFY(rig.receive(ppsSentence(2, {{1, 2, 102.0}})));

    // Rename through the legend's double click, answering the name dialog.
    QCustomPlot *plot = plotOf(view);
    const auto rename = [&](int k, const QString &name) {
        // Queued before the double click, because the modal name dialog holds up that call until
        // it is closed. The timer fires in the dialog's own event loop and answers it.
        QTimer::singleShot(0, [name] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Set plot name"));
            dialog->setTextValue(name);
            dialog->accept();
        });
        QMetaObject::invokeMethod(
            view, "legendDoubleClick", Q_ARG(QCPLegend *, plot->legend),
            Q_ARG(QCPAbstractLegendItem *, plot->legend->itemWithPlottable(plot->graph(k))));
    };
    rename(1, QStringLiteral("a,b"));
    rename(2, QStringLiteral("say \"hi\""));
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("a,b"));

    view->findChild<QPushButton *>(QStringLiteral("pushButtonCopyTable"))->click();
    const QString text = QGuiApplication::clipboard()->text();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting after the final line end yields an empty tenth element.
    QCOMPARE(lines.size(), 10); // nine lines, each ended
    QCOMPARE(lines.last(), QString());
    // Nine newlines for nine lines: none stands outside a line end.
    QCOMPARE(text.count(QLatin1Char('\n')), 9);
    QCOMPARE(lines[0], QStringLiteral("Channel,Count,Min,Max,Avg,Std"));
    QCOMPARE(lines[1], QStringLiteral("Ch0,2,100,102,101.000,1.000"));
    QCOMPARE(lines[2], QStringLiteral("\"a,b\",1,7,7,7.000,0.000"));
    // A name with quotes is wrapped in quotes and its own are doubled; the comma in "a,b" calls
    // for wrapping alone, and plain names stay bare.
    QCOMPARE(lines[3], QStringLiteral("\"say \"\"hi\"\"\",0,0,0,0.000,0.000"));
    QCOMPARE(lines[8], QStringLiteral("Ch7,0,0,0,0.000,0.000"));
}

void TestPpsTestView::savesThePlotAsPng()
{
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    QVERIFY(rig.receive(ppsSentence(1, {{1, 1, 100.0}})));
    const QString path = m_dir.filePath(QStringLiteral("pps.png"));
    QString caption, filter;
    // The hook answers in place of the file dialog. It captures local variables by reference, so
    // it is removed right after the click, before they go out of scope.
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &c, const QString &, const QString &f) {
            caption = c;
            filter = f;
            return path;
        });
    view->findChild<QPushButton *>(QStringLiteral("pushButtonSavePng"))->click();
    dialog_hooks::setSaveFileHook(nullptr);
    QCOMPARE(caption, QStringLiteral("Save to PNG"));
    QCOMPARE(filter, QStringLiteral("PNG Image(*.PNG)"));
    QImage image(path, "PNG");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), plotOf(view)->size());
}

void TestPpsTestView::resetStartsAfresh()
{
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    QVERIFY(rig.receive(ppsSentence(1, {{1, 10, 100.0}})));
    QCustomPlot *plot = plotOf(view);
    plot->graph(0)->setName(QStringLiteral("renamed"));
    view->findChild<QPushButton *>(QStringLiteral("pushButtonReset"))->click();
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("Ch0"));
    QCOMPARE(plot->graph(0)->dataCount(), 0);
    // The table keeps its old figures until the next record.
    QCOMPARE(cell(view, 0, 0), QStringLiteral("1"));
    QVERIFY(rig.receive(ppsSentence(2, {{1, 50, 7.0}})));
    QCOMPARE(cell(view, 0, 0), QStringLiteral("1"));
    // The count reads 1 before and after, so the average is what shows the new start: with the old
    // sample kept it would be 53.500.
    QCOMPARE(cell(view, 0, 3), QStringLiteral("7.000"));
    // Again the value of a first record; measured from the count before the reset, 10, it would be
    // 40.
    QCOMPARE(increaseIn(tooltipOf(view, 0, 0)), QStringLiteral("1"));
}

// Eight channels of a receiver whose pulses wander by tens of nanoseconds;
// with ORBALYX_SCREENSHOT_DIR set the view is saved to look at.
void TestPpsTestView::looksWithEightChannels()
{
    PtyWindowRig rig;
    PPSTestView *view = openView(rig);
    QVERIFY(view);
    QByteArray stream;
    const int records = 300;
    for (int i = 0; i < records; ++i) {
        QList<channel_in> channels;
        // Channel 5 skips one count after record 150, going from 1150 to 1152, so one of its
        // increases is 2 where the others have 1. The base offsets lie 10 apart to spread the
        // curves.
        for (int k = 0; k < 8; ++k)
            channels << channel_in{1, 1000 + i + (k == 5 && i > 150 ? 1 : 0),
                                   10.0 * k + 8.0 * std::sin(i / 20.0 + k) + (i * 7 + k) % 5};
        stream += ppsSentence(432000 + i, channels);
    }
    QVERIFY(rig.receive(stream));
    QCOMPARE(plotOf(view)->graph(7)->dataCount(), records);
    QCOMPARE(cell(view, 7, 0), QString::number(records));
    QVERIFY(rig.saveLook(view, QStringLiteral("PPSTestView"), QSize(760, 620)));
}

// The test class is defined in this source file, so its moc output has to be included below;
// without it the class's meta-object would be undefined at link time.
QTEST_MAIN(TestPpsTestView)
#include "tst_ppstestview.moc"
