// The reboot test view on its own: the statistics line, the head-up line,
// the copy, restart recognition and holding times, driven through the
// view's slots on a hand-moved clock, as the window's parsers would call
// them.
#include "ManualRebootClock.h"
#include "RebootTestOptionDialog.h"
#include "RebootTestView.h"
#include "appearance.h"
#include "dialog_hooks.h"
#include "reboot_random.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace {

// Has to be called before a ViewRig is made: the view loads its options while it is being built.
void setViewOption(const char *name, const QVariant &value)
{
    QSettings().setValue(QStringLiteral("RebootTestView/") + QLatin1String(name), value);
}

// Equals the reference position that the accuracy tests store, so its error there is 0.000.
const gnss_latlong validFix = {31.5, 121.25, 1};

// The statistics line as a full rescan of the table computes it.
QString rescanLine(const QTableWidget *table, int column)
{
    int count = 0;
    // Single precision and table order on purpose: the sum then rounds the same way as the running
    // sum it is compared with, while a double could differ in the last printed digit.
    float sum = 0;
    // These limits lie beyond the costs the tests produce, so the first number read replaces both.
    // They are not printed for a table without numbers, because the zero count returns earlier.
    float lo = column == 3 ? 9999.9f : 99999.9f;
    float hi = column == 3 ? -9999.9f : -99999.9f;
    for (int row = 0; row < table->rowCount(); ++row) {
        bool ok = false;
        // Works from the cell's text, which is rounded to a tenth of a second. An empty cell does
        // not convert, so a task without a fix adds to the total but not to the count, the sum or
        // the limits.
        const float v = table->item(row, column)->text().toFloat(&ok);
        if (!ok)
            continue;
        ++count;
        sum += v;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    if (count == 0)
        return QString::asprintf("Fixed/Total: 0/%d(0.0%%)\t Min/Avg/Max Cost: -/-/-s",
                                 table->rowCount());
    return QString::asprintf("Fixed/Total: %d/%d(%.1f%%)\t Min/Avg/Max Cost: %.1f/%.1f/%.1fs",
                             count, table->rowCount(), count * 100.0 / table->rowCount(),
                             double(lo), double(sum / float(count)), double(hi));
}

} // namespace

// A view whose port is always open and whose clock moves by hand.
struct ViewRig
{
    std::unique_ptr<RebootTestView> view;
    // Not owned: the view takes the clock over in setClock(), so this pointer is good for as long
    // as the view lives.
    ManualRebootClock *clock = nullptr;

    ViewRig()
    {
        view = std::make_unique<RebootTestView>();
        auto manual = std::make_unique<ManualRebootClock>();
        // Taken before the move, which leaves manual empty.
        clock = manual.get();
        view->setClock(std::move(manual));
        // The view asks by signal whether the port is open. Sender and receiver share a thread, so
        // the answer arrives before the emit returns. The lambda keeps this, so a rig must stay
        // where it was built.
        QObject::connect(view.get(), &RebootTestView::pollSerialportIsOpen, view.get(),
                         [this] { view->onSerialportIsOpen(true); });
    }
    QPushButton *testButton() { return view->findChild<QPushButton *>("pushButtonTest"); }
    QTableWidget *table() { return view->findChild<QTableWidget *>(); }
    QString line() { return view->findChild<QLabel *>("labelResult")->text(); }
    QString hud() { return view->findChild<QLabel *>("labelHUD")->text(); }
    // The placeholder keeps a missing item apart from an empty one, so a check with isEmpty()
    // fails if the cell was not created.
    QString cell(int row, int column)
    {
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // The clock moves first so that the view's timer handler sees the new time. sendEvent()
    // delivers within the call, so results can be read as soon as tick() returns, and however long
    // the step is, the view gets a single timer event.
    void tick(int ms)
    {
        clock->advance(ms);
        QTimerEvent event(view->tickTimerId());
        QCoreApplication::sendEvent(view.get(), &event);
    }
    // The line holds GASGN, one of the default keywords, and is recognised because init() selects
    // the keyword policy.
    void restart() { view->onNmeaMessage("$GPTXT,01,01,02,GASGN*00\r\n"); }
    // One task under the keyword policy: restart, then a fix after costMs
    // (none when below 0), then to the next task.
    void task(int costMs)
    {
        restart();
        if (costMs < 0) {
            // Run time starts again at the keyword, so one step of the full timeout ends the task
            // without a fix.
            tick(view->option().TestTimeout * 1000);
            return;
        }
        tick(costMs);
        view->onGnssLatlong(validFix);
        // The holding time is in milliseconds and is read from the running task after the fix;
        // stepping over it makes the view go on to the next row or end the loop.
        tick(view->task().Holding);
    }
};

// The tests send the view what the window would send it, a line, a position or a timer event, and
// read the outcome from the table, the labels or task(). Time passes for the view through
// ViewRig::tick(), so costs come out exact.
class TestRebootTestView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void formAndTitle();
    void statisticsLine_data();
    void statisticsLine();
    void accuracyStatistics();
    void fixAtRunTimeZeroIsRecordedAgain();
    void runningStatisticsMatchARescan();
    void hudLine_data();
    void hudLine();
    void copyText_data();
    void copyText();
    void keywordRecognition_data();
    void keywordRecognition();
    void commandTimePolicy_data();
    void commandTimePolicy();
    void holdingTimes_data();
    void holdingTimes();
    void generatorFollowsTheCSample();
    void screenshots();
};

void TestRebootTestView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

// Common ground for the tests, which override single options before they build a rig.
void TestRebootTestView::init()
{
    QSettings().clear();
    // Policy 1 recognises a restart by keyword, which ViewRig::restart() depends on.
    setViewOption("TimePloy", 1);
    // Equal bounds take the chance out of the holding time: it is 1000 ms whatever number is
    // drawn.
    setViewOption("MinHolding", 1);
    setViewOption("MaxHolding", 1);
    setViewOption("TestTimeout", 2);
}

// Covers the view at rest and then just after the start, when the first row exists.
void TestRebootTestView::formAndTitle()
{
    ViewRig rig;
    QCOMPARE(rig.view->windowTitle(), QStringLiteral("Reboot Test View"));
    QVERIFY(!rig.view->windowIcon().isNull());
    QCOMPARE(rig.table()->columnCount(), 8);
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << rig.table()->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"Reboot", "Runtime(s)", "Fix time", "Fix cost(s)", "FF error(m)",
                                   "Acc fix time", "Acc fix cost(s)", "Fix error(m)"}));
    QVERIFY(rig.testButton()->isCheckable());
    QCOMPARE(rig.testButton()->statusTip(), QStringLiteral("Start/Stop test"));
    QVERIFY(rig.view->findChild<QLabel *>("labelRebootIcon")->isHidden());
    rig.testButton()->click();
    // The button's text and the state of the Option button follow with a tick, not with the click
    // itself.
    rig.tick(33);
    QCOMPARE(rig.testButton()->text(), QStringLiteral("Stop"));
    QVERIFY(!rig.view->findChild<QPushButton *>("pushButtonOption")->isEnabled());
    QCOMPARE(rig.table()->rowHeight(0), 20);
    QVERIFY(!(rig.table()->item(0, 3)->flags() & Qt::ItemIsEditable));
}

// A cost below 0 stands for a task that times out. Such tasks lower the percentage but stay out of
// minimum, average and maximum.
void TestRebootTestView::statisticsLine_data()
{
    QTest::addColumn<QList<int>>("costs"); // ms; below 0: no fix
    QTest::addColumn<QString>("line");
    QTest::newRow("two of three") << QList<int>{10000, 12600, -1}
                                  << "Fixed/Total: 2/3(66.7%)\t Min/Avg/Max Cost: 10.0/11.3/12.6s";
    QTest::newRow("none fixed") << QList<int>{-1, -1}
                                << "Fixed/Total: 0/2(0.0%)\t Min/Avg/Max Cost: -/-/-s";
    QTest::newRow("one") << QList<int>{500}
                         << "Fixed/Total: 1/1(100.0%)\t Min/Avg/Max Cost: 0.5/0.5/0.5s";
    // Starts without a fix and has its minimum in the middle: (3.3 + 2.1 + 4.0) / 3 = 3.13, shown
    // as 3.1.
    QTest::newRow("unfixed first") << QList<int>{-1, 3300, 2100, 4000}
                                   << "Fixed/Total: 3/4(75.0%)\t Min/Avg/Max Cost: 2.1/3.1/4.0s";
}

void TestRebootTestView::statisticsLine()
{
    QFETCH(QList<int>, costs);
    QFETCH(QString, line);
    // As many tasks as costs, so the loop must stop by itself after the last one, without a
    // further row.
    setViewOption("TestCount", int(costs.size()));
    // The 2 s from init() would end the tasks that are to be fixed after 10 s and more.
    setViewOption("TestTimeout", 100);
    ViewRig rig;
    rig.testButton()->click();
    for (int cost : costs)
        rig.task(cost);
    QVERIFY(!rig.testButton()->isChecked());
    QCOMPARE(rig.table()->rowCount(), costs.size());
    QCOMPARE(rig.line(), line);

    // The next loop starts from an empty table and fresh statistics.
    rig.testButton()->click();
    QCOMPARE(rig.table()->rowCount(), 1);
    QVERIFY(rig.cell(0, 3).isEmpty());
    // Were anything left from the first loop, the total or the limits would differ from a single
    // 0.7.
    rig.task(700);
    QCOMPARE(rig.line(),
             QStringLiteral("Fixed/Total: 1/1(100.0%)\t Min/Avg/Max Cost: 0.7/0.7/0.7s"));
}

// With the accuracy test on, the statistics come from the accurate fix in column 6, not from the
// first fix in column 3. Both tasks get a first fix, at 1.0 and 1.5 s, but one alone reaches the 5
// m limit, so the line reads 1/2 with 2.0 throughout.
void TestRebootTestView::accuracyStatistics()
{
    setViewOption("TestCount", 2);
    setViewOption("TestTimeout", 10);
    setViewOption("IsTestAcc", true);
    setViewOption("FixError", 5.0);
    setViewOption("Latitude", 31.5);
    setViewOption("Longitude", 121.25);
    ViewRig rig;
    rig.testButton()->click();
    const gnss_altitude alt = {0, 1};
    // A tenth of a degree north of the reference, about 11 km: good for a first fix, far outside 5
    // m.
    const gnss_latlong far = {31.6, 121.25, 1};
    // A first fix only: counts in the total alone.
    rig.restart();
    rig.tick(1000);
    rig.view->onGnssLatlong(validFix); // positions without altitude do not fix
    QVERIFY(rig.cell(0, 3).isEmpty());
    rig.view->onGnssLocation(far, alt);
    QCOMPARE(rig.cell(0, 3), QStringLiteral("1.0"));
    // Together with the 1000 ms before it this makes 10 s, the timeout, and so ends the first
    // task.
    rig.tick(9000);
    // A first fix, then the accurate one.
    rig.restart();
    rig.tick(1500);
    rig.view->onGnssLocation(far, alt);
    rig.tick(500);
    rig.view->onGnssLocation(validFix, {0, 0}); // no valid altitude
    rig.view->onGnssLocation(validFix, alt);
    // 1500 + 500 ms after the keyword; the error of 0.000 follows from validFix being the
    // reference itself.
    QCOMPARE(rig.cell(1, 6), QStringLiteral("2.0"));
    QCOMPARE(rig.cell(1, 7), QStringLiteral("0.000"));
    // Runs out the holding time of the second and last task, so the loop stops and the button is
    // released.
    rig.tick(1000);
    QVERIFY(!rig.testButton()->isChecked());
    QCOMPARE(rig.line(),
             QStringLiteral("Fixed/Total: 1/2(50.0%)\t Min/Avg/Max Cost: 2.0/2.0/2.0s"));
}

void TestRebootTestView::fixAtRunTimeZeroIsRecordedAgain()
{
    setViewOption("TestCount", 1);
    ViewRig rig;
    rig.testButton()->click();
    // Lets time pass before the keyword, so that a cost of 0.0 shows the run time was counted anew
    // from the restart.
    rig.tick(400);
    // The keyword and a position in the same tick: a cost of 0.0, which the
    // next position overwrites.
    rig.restart();
    rig.view->onGnssLatlong(validFix);
    QCOMPARE(rig.cell(0, 3), QStringLiteral("0.0"));
    rig.tick(600);
    rig.view->onGnssLatlong(validFix);
    QCOMPARE(rig.cell(0, 3), QStringLiteral("0.6"));
    // The overwritten cost must also leave the statistics: one fix with a minimum of 0.6, not two
    // fixes and not a minimum of 0.0.
    QCOMPARE(rig.line(),
             QStringLiteral("Fixed/Total: 1/1(100.0%)\t Min/Avg/Max Cost: 0.6/0.6/0.6s"));
    rig.view->onGnssLatlong(validFix);
    QCOMPARE(rig.cell(0, 3), QStringLiteral("0.6"));
}

// The view keeps its statistics as it goes, while rescanLine() computes them from the whole table.
// The two are compared after each of the 400 tasks, so a drift shows at the task that caused it.
void TestRebootTestView::runningStatisticsMatchARescan()
{
    // Costs whose single-precision sum depends on the order of adding.
    const int tasks = 400;
    setViewOption("TestCount", tasks);
    setViewOption("TestTimeout", 100);
    ViewRig rig;
    rig.testButton()->click();
    // A fixed seed makes the run repeat the same costs, so a failure can be reproduced.
    reboot_random random(7);
    for (int i = 0; i < tasks; ++i) {
        // A draw divisible by 5 gives a task without a fix. Otherwise a second draw of 0 to 32767
        // gives 100 to 98401 ms, which stays below the 100 s timeout set above.
        const int cost = random.next() % 5 == 0 ? -1 : 100 + random.next() * 3;
        rig.task(cost);
        // The loop refreshes the line before it adds the next row.
        rig.view->displayTestResult();
        QCOMPARE(rig.line(), rescanLine(rig.table(), 3));
    }
    QVERIFY(!rig.testButton()->isChecked());
}

// The line is made of the restart mode with its command in brackets, then TTFF with criterion and
// limit if the accuracy test is on, then a mark for AGNSS and for automatic configuration.
void TestRebootTestView::hudLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("acc");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("agnss");
    QTest::addColumn<int>("autoCfg");
    QTest::addColumn<QString>("hud");
    QTest::newRow("defaults") << 0 << QByteArray("CCSIR,3,0") << false << 1 << false << 0
                              << "Hot ($PKEO10,0*0C).TTFF.";
    QTest::newRow("cold, AGNSS, auto configuration") << 1 << QByteArray() << false << 1 << true << 5
                                                     << "Cold ($PKEO10,2*0E).TTFF.AGNSS.AUTOCFG.";
    // Blanks and the line end around a stored command are dropped, while the spaces between the
    // bytes stay.
    QTest::newRow("user hexadecimal, trimmed") << 2 << QByteArray(" B5 62 06 04 \r\n") << false << 1
                                               << false << 0 << "User (B5 62 06 04).TTFF.";
    QTest::newRow("3D") << 0 << QByteArray() << true << 2 << false << 0
                        << "Hot ($PKEO10,0*0C).TTFF[3D] 2.5.";
    QTest::newRow("altitude") << 0 << QByteArray() << true << 3 << false << 0
                              << "Hot ($PKEO10,0*0C).TTFF[ALT] 2.5.";
    // A criterion outside 1 to 3 shows as question marks, and the 2.5 limit is left out with it.
    QTest::newRow("unknown criterion")
        << 0 << QByteArray() << true << 0 << false << 0 << "Hot ($PKEO10,0*0C).TTFF[??].";
    // An unknown mode has neither name nor command, even though a user command is stored; the
    // leading space and the empty brackets remain.
    QTest::newRow("unknown mode") << 5 << QByteArray("X") << false << 1 << false << 0
                                  << " ().TTFF.";
}

void TestRebootTestView::hudLine()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, command);
    QFETCH(bool, acc);
    QFETCH(int, type);
    QFETCH(bool, agnss);
    QFETCH(int, autoCfg);
    QFETCH(QString, hud);
    setViewOption("RebootButton", mode);
    setViewOption("UserDefinedCommand", command);
    setViewOption("IsTestAcc", acc);
    setViewOption("TypeAcc", type);
    setViewOption("FixError", 2.5);
    setViewOption("AGNSS", agnss);
    setViewOption("AutoCfg", autoCfg);
    ViewRig rig;
    // The line is refreshed by the tick, and this works without a loop running.
    rig.tick(33);
    QCOMPARE(rig.hud(), hud);
}

// The copy has a title line, a heading line and one line per row, with tabs between the cells.
// Empty cells keep their tabs, so the columns stay aligned when pasted.
void TestRebootTestView::copyText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("acc");
    QTest::addColumn<QString>("text");
    QTest::newRow("user command, four columns") << 2 << false
                                                << "TTFF:UserDefined(CCSIR,3,0)\tMode:TTFF\n"
                                                   "Reboot\tRuntime(s)\tFix time\tFix cost(s)\n"
                                                   "08:00:01\t1.5\t08:00:02\t1.5\n"
                                                   "08:00:03\t1.9\t\t\n";
    // The accuracy test adds the reference position to the title and four more columns. The copy's
    // headings are its own, for example "First fix error(m)" where the table says "FF error(m)".
    QTest::newRow("hot, accuracy test, eight columns")
        << 0 << true
        << "TTFF:Hot\tMode:TTFF[2D] 5\tlat:31.50000000\tlon:121.25000000\talt:-3.50m\n"
           "Reboot\tRuntime(s)\tFix time\tFix cost(s)\tFirst fix error(m)\tAccurate Fix "
           "Time\tAccurate Fix Cost(s)\tFix Error(m)\n"
           "08:00:01\t1.5\t08:00:02\t1.5\t0.000\t08:00:02\t1.5\t0.000\n"
           "08:00:03\t1.9\t\t\t\t\t\t\n";
    QTest::newRow("undefined mode") << 7 << false
                                    << "TTFF:Undefined\tMode:TTFF\n"
                                       "Reboot\tRuntime(s)\tFix time\tFix cost(s)\n"
                                       "08:00:01\t1.5\t08:00:02\t1.5\n"
                                       "08:00:03\t1.9\t\t\n";
}

void TestRebootTestView::copyText()
{
    QFETCH(int, mode);
    QFETCH(bool, acc);
    QFETCH(QString, text);
    setViewOption("RebootButton", mode);
    setViewOption("IsTestAcc", acc);
    setViewOption("FixError", 5.0);
    setViewOption("Latitude", 31.5);
    setViewOption("Longitude", 121.25);
    setViewOption("Altitude", -3.5);
    setViewOption("TestCount", 2);
    ViewRig rig;
    rig.testButton()->click();
    // Row 0: fixed after 1.5 s, held 1 s (the tick that ends the task
    // writes the run time of the next row); row 1: no fix, stopped at 1.9 s.
    rig.restart();
    rig.tick(1500);
    rig.view->onGnssLatlong(validFix);
    // Both slots are called so that one script serves all rows: without the accuracy test the
    // position alone makes the fix, and with it the view passes over that and waits for a position
    // with altitude.
    rig.view->onGnssLocation({31.5, 121.25, 1}, {-3.5, 1});
    rig.tick(1000);
    rig.tick(1900);
    // Stopped by hand before the 2 s timeout, so the unfinished row is copied with its run time
    // and no fix.
    rig.testButton()->click();
    rig.view->findChild<QPushButton *>("pushButtonCopy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestRebootTestView::keywordRecognition_data()
{
    QTest::addColumn<QByteArray>("keywords");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("second keyword")
        << QByteArray("Pemrix,GASGN") << QByteArray("$GPTXT,01,01,02,GASGN v2*00\r\n") << true;
    QTest::newRow("case differs") << QByteArray("Pemrix,GASGN")
                                  << QByteArray("$GPTXT,01,01,02,gasgn*00\r\n") << false;
    // A blank between commas survives the split and is trimmed to nothing afterwards, and an empty
    // text is found in any line.
    QTest::newRow("blank keyword matches all")
        << QByteArray("a, ,b") << QByteArray("$GPGGA,,,,,,0*00\r\n") << true;
    QTest::newRow("keyword trimmed") << QByteArray(" boot ,x") << QByteArray("$X,boot*00") << true;
    // Empty entries, unlike blank ones, are dropped by the split, so a list of commas holds no
    // keyword and matches nothing.
    QTest::newRow("only commas") << QByteArray(",,,") << QByteArray("$GPGGA*00") << false;
    QTest::newRow("no keyword") << QByteArray("x,y") << QByteArray("$GPGGA*00") << false;
}

void TestRebootTestView::keywordRecognition()
{
    QFETCH(QByteArray, keywords);
    QFETCH(QByteArray, line);
    QFETCH(bool, restarts);
    setViewOption("Keywords", keywords);
    setViewOption("TestCount", 1);
    ViewRig rig;
    // Sent before the start as well. For rows whose line does match, this shows that it is the
    // idle state that holds the restart back.
    rig.view->onNmeaMessage(line); // idle: ignored
    QVERIFY(!rig.view->task().Restarted);
    rig.testButton()->click();
    // Gives the task a run time other than 0, so that the check below can tell a reset from no
    // reset.
    rig.tick(700);
    rig.view->onNmeaMessage(line);
    QCOMPARE(rig.view->task().Restarted, restarts);
    QCOMPARE(rig.view->task().RunTime, restarts ? 0 : 700);
}

// Policy 0 recognises the restart by time, once more than the protection time has passed since the
// task began. Policy 2 knows no way to recognise one.
void TestRebootTestView::commandTimePolicy_data()
{
    QTest::addColumn<float>("protection");
    QTest::addColumn<int>("policy");
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<bool>("restarts");
    // 500 + 500 is exactly the 1000 ms of protection, and the limit itself does not count yet; the
    // next row gets past it with 1033.
    QTest::newRow("inside the protection time") << 1.0f << 0 << QList<int>{500, 500} << false;
    QTest::newRow("after it") << 1.0f << 0 << QList<int>{500, 533} << true;
    // At 2999 ms the protection still holds, and an unrecognised task ends at 3 s. The 2 s test
    // timeout has passed by then, yet there is still one row, so it does not end a task that waits
    // for its restart.
    QTest::newRow("3 s protection: never") << 3.0f << 0 << QList<int>{1000, 1000, 999} << false;
    QTest::newRow("unknown policy") << 0.1f << 2 << QList<int>{1000, 1000} << false;
}

void TestRebootTestView::commandTimePolicy()
{
    QFETCH(float, protection);
    QFETCH(int, policy);
    QFETCH(QList<int>, ticks);
    QFETCH(bool, restarts);
    setViewOption("TimePloy", policy);
    setViewOption("RebootProtectionTime", protection);
    // Room for a second task, since its row is the sign that the first one has ended.
    setViewOption("TestCount", 2);
    ViewRig rig;
    rig.testButton()->click();
    for (int ms : ticks)
        rig.tick(ms);
    // Holds a default keyword; the rows that expect no restart show that keywords have no effect
    // outside policy 1.
    rig.view->onNmeaMessage("$GPTXT,01,01,02,Pemrix*00\r\n");
    QCOMPARE(rig.view->task().Restarted, restarts);
    QCOMPARE(rig.table()->rowCount(), 1);
    if (restarts)
        return;
    // Unrecognised, the task ends 3 s after its start, without a fix.
    rig.tick(3000);
    QCOMPARE(rig.table()->rowCount(), 2);
    QVERIFY(rig.cell(0, 3).isEmpty());
}

// The result is the lower bound plus r modulo the span, in milliseconds. The upper bound itself is
// not reached: with 6 and 12 the most is 11999.
void TestRebootTestView::holdingTimes_data()
{
    QTest::addColumn<int>("minHolding");
    QTest::addColumn<int>("maxHolding");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("holding");
    QTest::newRow("lowest") << 6 << 12 << 0 << 6000;
    QTest::newRow("highest") << 6 << 12 << 5999 << 11999;
    QTest::newRow("wraps") << 6 << 12 << 6000 << 6000;
    // The smaller bound counts as the lower one whichever comes first: 32767 % 6000 = 2767, and
    // 6000 + 2767 = 8767.
    QTest::newRow("bounds swapped") << 12 << 6 << 32767 << 8767;
    // The span is 0 here, so the remainder must not be taken; the result is the bound itself.
    QTest::newRow("equal") << 5 << 5 << 1234 << 5000;
    // The generator gives 32767 at most, so of a span of 98 s no more than the first 32.767 s can
    // occur.
    QTest::newRow("wide span: under 32.768 s added") << 1 << 99 << 32767 << 33767;
}

void TestRebootTestView::holdingTimes()
{
    QFETCH(int, minHolding);
    QFETCH(int, maxHolding);
    QFETCH(int, r);
    QFETCH(int, holding);
    QCOMPARE(reboot_holding_ms(minHolding, maxHolding, r), holding);
}

void TestRebootTestView::generatorFollowsTheCSample()
{
    reboot_random random(1);
    QList<int> drawn;
    for (int i = 0; i < 5; ++i)
        drawn << random.next();
    // The sequence that the C standard's sample rand() gives for seed 1. The check fixes the
    // algorithm, not just the range of its numbers.
    QCOMPARE(drawn, QList<int>({16838, 5758, 10113, 17515, 31051}));
    // The largest 32-bit seed, to show that high bits in the state do not lead to a negative
    // number or one above 32767.
    reboot_random wide(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        const int v = wide.next();
        QVERIFY(v >= 0 && v <= 32767);
    }
}

// Draws the view in the middle of a loop and then the dialog in each of the three position
// formats. Without the directory variable the pictures are still drawn and checked, just not
// saved.
void TestRebootTestView::screenshots()
{
    // The application's own appearance (ORBALYX_THEME, ORBALYX_LANGUAGE);
    // with ORBALYX_SCREENSHOT_DIR set (under Xvfb) the pictures are kept.
    const QString dir = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    const auto option = [](const char *name) {
        return QStringLiteral("RebootTestView/") + QLatin1String(name);
    };
    // The options go in here, ahead of the rig, for the same reason as in the other tests: the
    // view reads them once, when it is built.
    screenshot_appearance({{option("TimePloy"), 1},
                           {option("MinHolding"), 1},
                           {option("MaxHolding"), 1},
                           {option("TestCount"), 8},
                           {option("TestTimeout"), 100},
                           {option("AGNSS"), true},
                           {option("IsTestAcc"), true},
                           {option("TypeAcc"), 2},
                           {option("FixError"), 10.0},
                           {option("Latitude"), 31.5},
                           {option("Longitude"), 121.25}});
    const QString tag = QStringLiteral("%1-%2").arg(
        appTheme, QSettings().value(QStringLiteral("Language")).toString());
    ViewRig rig;
    rig.view->resize(760, 430);
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
    rig.testButton()->click();
    const gnss_altitude alt = {4.0, 1};
    for (int i = 0; i < 5; ++i) {
        rig.restart();
        rig.tick(900 + 700 * i);
        // 0.0003 degrees of latitude is about 33 m, over the 10 m limit, so this makes a first fix
        // only. The 31.50001 further down is about 1 m off.
        rig.view->onGnssLocation({31.5003, 121.25, 1}, alt);
        rig.tick(400 + 150 * i);
        if (i != 3)
            rig.view->onGnssLocation({31.50001, 121.25, 1}, alt);
        rig.tick(i == 3 ? 2000 : 1000);
    }
    // Five passes of eight possible tasks, so the loop is still running and the picture shows the
    // view at work.
    rig.tick(600);
    QImage shot = rig.view->grab().toImage();
    QVERIFY(!shot.isNull());
    if (!dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(tag + QStringLiteral("-RebootTestView.png"))));
    rig.testButton()->click();
    // A click on a disabled button does nothing, so without this tick no dialog would open and the
    // count at the end would stay 0.
    rig.tick(33); // the Option button comes back with the next tick

    int shown = 0;
    for (int format = 0; format < 3; ++format) {
        // Stored before the click because the dialog reads the format when it is built.
        QSettings().setValue(QStringLiteral("LatLongFormat"), format);
        // The hook stands in for the modal loop, so it has to show the dialog itself. It returns
        // an int and cannot use QVERIFY; a failed step returns early without counting, and the
        // check on shown reports it.
        dialog_hooks::setExecDialogHook([&](QDialog *dialog) {
            dialog->resize(562, 586);
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return int(QDialog::Rejected);
            if (!let_earlier_timers_fire()) // the dialog's own 100 ms refresh
                return int(QDialog::Rejected);
            const QImage image = dialog->grab().toImage();
            if (!dir.isEmpty())
                image.save(QDir(dir).filePath(
                    tag + QStringLiteral("-RebootTestOptionDialog-%1.png").arg(format)));
            // Rejected, so that taking the pictures leaves the record as it is.
            dialog->reject();
            shown += image.isNull() ? 0 : 1;
            return int(QDialog::Rejected);
        });
        rig.view->findChild<QPushButton *>("pushButtonOption")->click();
    }
    // The hook refers to locals of this function, and this class has no cleanup() to remove it.
    dialog_hooks::setExecDialogHook(nullptr);
    QCOMPARE(shown, 3);
}

// Runs the slots under a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestRebootTestView)
#include "tst_reboottestview.moc"
