// The reboot test loop through the real main window: a socat pseudo-terminal
// pair as the serial port and, behind it, a simulated receiver that restarts
// on every command. The test moves the view's clock by hand, one 33 ms tick
// at a time, and lets the bytes of each step cross the pty before the tick.
#include "HeldConnectAttempt.h"
#include "MainWindow.h"
#include "ManualRebootClock.h"
#include "PtyPair.h"
#include "RebootTestView.h"
#include "RestartingResponder.h"
#include "SimulatedReceiver.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <memory>

namespace {

const int tickMs = 33;

void setOption(const char *name, const QVariant &value)
{
    QSettings().setValue(QStringLiteral("RebootTestView/") + QLatin1String(name), value);
}

} // namespace

// The window on the pty's near end, its reboot test view on a hand-moved
// clock, and the restarting receiver on the far end.
struct LoopRig
{
    PtyPair pty;
    SimulatedReceiver receiver;
    std::unique_ptr<MainWindow> window;
    RebootTestView *view = nullptr;
    ManualRebootClock *clock = nullptr;
    std::unique_ptr<RestartingResponder> responder;
    qint64 windowGot = 0;
    qint64 windowSent = 0;

    bool start(bool openPort = true)
    {
        if (!pty.start() || !receiver.attachPty(pty.peerEnd()))
            return false;
        QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
        window = std::make_unique<MainWindow>();
        QObject::connect(window.get(), &ShellWindow::broadcastSerialData, window.get(),
                         [this](const QByteArray &b) { windowGot += b.size(); });
        QObject::connect(window.get(), &ShellWindow::broadcastSendToReceiver, window.get(),
                         [this](const QByteArray &b) { windowSent += b.size(); });
        if (openPort) {
            portButton()->click();
            if (!window->serialPortObject()->isOpen())
                return false;
        }
        QMetaObject::invokeMethod(window.get(), "onSubwndToolbtnClicked", Q_ARG(int, 12));
        for (QMdiSubWindow *sub : window->findChild<QMdiArea *>()->subWindowList())
            if (auto *v = qobject_cast<RebootTestView *>(sub->widget()))
                view = v;
        if (!view)
            return false;
        // Ticks come from step() alone. The view's own 33 ms timer would tick
        // whenever a wait below runs the event loop, and a tick that starts a
        // new task flushes the port's input while the step's bytes are still
        // crossing the pty: they are lost, as stale input should be, and the
        // step waits for them in vain.
        view->killTimer(view->tickTimerId());
        auto manual = std::make_unique<ManualRebootClock>();
        clock = manual.get();
        view->setClock(std::move(manual));
        responder = std::make_unique<RestartingResponder>(receiver, *clock);
        return true;
    }

    QToolButton *portButton()
    {
        return window_tool_button(*window, QStringLiteral("Select serial port"));
    }
    QPushButton *testButton() { return view->findChild<QPushButton *>("pushButtonTest"); }
    QTableWidget *table() { return view->findChild<QTableWidget *>(); }
    QString cell(int row, int column)
    {
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QString statusText() { return window->statusBar()->currentMessage(); }

    void tick()
    {
        QTimerEvent event(view->tickTimerId());
        QCoreApplication::sendEvent(view, &event);
    }
    // One tick: the receiver sends what is due, the window reads it all, the
    // view ticks, and what the view sent reaches the receiver.
    bool step()
    {
        // A command sent outside a step (the Test button) arrives first.
        if (!QTest::qWaitFor([&] { return receiver.received().size() == windowSent; },
                             time_limit(5000)))
            return false;
        clock->advance(tickMs);
        responder->advance();
        if (!QTest::qWaitFor([&] { return windowGot == receiver.sent().size(); }, time_limit(5000)))
            return false;
        tick();
        return QTest::qWaitFor([&] { return receiver.received().size() == windowSent; },
                               time_limit(5000));
    }
    // Steps until the loop ends or the clock has run for limitMs.
    bool runLoop(int limitMs)
    {
        for (int t = 0; t < limitMs && testButton()->isChecked(); t += tickMs)
            if (!step())
                return false;
        return !testButton()->isChecked();
    }
};

class TestRebootTestLoop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void rebootCommandBytes_data();
    void rebootCommandBytes();
    void fixCost_data();
    void fixCost();
    void accuracyTest_data();
    void accuracyTest();
    void timeoutsLeaveEmptyCost_data();
    void timeoutsLeaveEmptyCost();
    void closedPortStopsLoop_data();
    void closedPortStopsLoop();
    void connectionBeingMadeIsSaid_data();
    void connectionBeingMadeIsSaid();
    void closedPortWithNetworkSource();
    void userAbortKeepsTheRow();
    void closingTheViewSavesItsOptions();
    void relays_data();
    void relays();
    void autoConfigurationSendsTheConfigurationPage();

private:
    QTemporaryDir m_dir;
};

void TestRebootTestLoop::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestRebootTestLoop::init()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    setOption("MinHolding", 1);
    setOption("MaxHolding", 1);
    setOption("TestTimeout", 2);
}

void TestRebootTestLoop::rebootCommandBytes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("hot") << 0 << QByteArray("CCSIR,3,0") << QByteArray("$PKEO10,0*0C\r\n");
    QTest::newRow("cold") << 1 << QByteArray("CCSIR,3,0") << QByteArray("$PKEO10,2*0E\r\n");
    QTest::newRow("user gets $ and checksum")
        << 2 << QByteArray("CCSIR,3,0") << QByteArray("$CCSIR,3,0*4B\r\n");
    QTest::newRow("user sentence as typed")
        << 2 << QByteArray("$CCSIR,1,0*49") << QByteArray("$CCSIR,1,0*49\r\n");
    QTest::newRow("hexadecimal") << 2 << QByteArray("0A 1B 2C 3D")
                                 << QByteArray("\x0A\x1B\x2C\x3D");
    QTest::newRow("hexadecimal, blanks and non-numbers")
        << 2 << QByteArray("B5 62  zz 04 ") << QByteArray("\xB5\x62\x00\x04", 4);
    QTest::newRow("empty user command") << 2 << QByteArray() << QByteArray("$*00\r\n");
}

void TestRebootTestLoop::rebootCommandBytes()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expected);
    setOption("RebootButton", mode);
    setOption("UserDefinedCommand", command);
    setOption("TestCount", 2);
    LoopRig rig;
    QVERIFY(rig.start());
    rig.responder->startupDelayMs = -1;

    rig.testButton()->click();
    QVERIFY(rig.receiver.waitForReceived(expected.size()));
    QCOMPARE(rig.receiver.received(), expected);
    QCOMPARE(rig.cell(0, 0), QStringLiteral("08:00:01"));
    // The next task sends the same command again, once.
    QVERIFY(rig.runLoop(6200));
    QCOMPARE(rig.receiver.received(), expected + expected);
    QCOMPARE(rig.table()->rowCount(), 2);
}

void TestRebootTestLoop::fixCost_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("fixDelay");
    QTest::addColumn<int>("expectedCost");
    // Under the command-time policy the cost counts from the command, under
    // the keyword policy from the start-up line (200 ms later).
    QTest::newRow("command time, 0.7 s") << 0 << 700 << 900;
    QTest::newRow("command time, 1.5 s") << 0 << 1500 << 1700;
    QTest::newRow("keyword time, 0.7 s") << 1 << 700 << 700;
    QTest::newRow("keyword time, 1.5 s") << 1 << 1500 << 1500;
}

void TestRebootTestLoop::fixCost()
{
    QFETCH(int, policy);
    QFETCH(int, fixDelay);
    QFETCH(int, expectedCost);
    setOption("TimePloy", policy);
    setOption("RebootProtectionTime", 0.1f);
    setOption("TestCount", 3);
    LoopRig rig;
    QVERIFY(rig.start());
    rig.responder->positions = {{fixDelay, 31.5, 121.25, 12.0},
                                {fixDelay + 1000, 31.5, 121.25, 12.0}};

    rig.testButton()->click();
    QVERIFY(rig.runLoop(20000));
    QCOMPARE(rig.table()->rowCount(), 3);
    QVERIFY(qAbs(rig.view->task().FixTime - expectedCost) <= 2 * tickMs);
    for (int row = 0; row < 3; ++row) {
        bool ok = false;
        const double cost = rig.cell(row, 3).toDouble(&ok) * 1000;
        QVERIFY2(ok && std::abs(cost - expectedCost) <= 2 * tickMs + 50,
                 qPrintable(rig.cell(row, 3)));
        QCOMPARE(rig.cell(row, 2).size(), 8);
        QVERIFY(rig.cell(row, 4).isEmpty());
    }
    QCOMPARE(rig.receiver.received().count("$PKEO10,0*0C\r\n"), 3);
    QVERIFY(rig.view->findChild<QLabel *>("labelResult")
                ->text()
                .startsWith(QStringLiteral("Fixed/Total: 3/3(100.0%)\t Min/Avg/Max Cost: ")));
    QCOMPARE(rig.statusText(), QStringLiteral("Test loop finished."));
    rig.tick();
    QCOMPARE(rig.testButton()->text(), QStringLiteral("Test"));
}

void TestRebootTestLoop::accuracyTest_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("farAlt");
    QTest::addColumn<QString>("farError");
    QTest::addColumn<QString>("nearError");
    // Reference 60 N 120 E 50 m; the far position lies 0.0003° north and
    // 0.0006° east of it, the near one 0.00001° north and 1 m up.
    QTest::newRow("2D") << 1 << 70.0 << "47.206"
                        << "1.113";
    QTest::newRow("3D") << 2 << 70.0 << "51.268"
                        << "1.496";
    QTest::newRow("altitude, below keeps its sign") << 3 << 30.0 << "-20.000"
                                                    << "1.000";
}

void TestRebootTestLoop::accuracyTest()
{
    QFETCH(int, type);
    QFETCH(double, farAlt);
    QFETCH(QString, farError);
    QFETCH(QString, nearError);
    setOption("TimePloy", 1);
    setOption("TestCount", 1);
    setOption("IsTestAcc", true);
    setOption("TypeAcc", type);
    setOption("FixError", 5.0);
    setOption("Latitude", 60.0);
    setOption("Longitude", 120.0);
    setOption("Altitude", 50.0);
    LoopRig rig;
    QVERIFY(rig.start());
    rig.responder->positions = {{300, 60.0, 120.0, 50.0, false},
                                {500, 60.0003, 120.0006, farAlt},
                                {1000, 60.00001, 120.0, 51.0},
                                {1500, 60.0003, 120.0006, farAlt}};

    rig.testButton()->click();
    QVERIFY(rig.runLoop(5000));
    QVERIFY(qAbs(rig.view->task().FixTime - 500) <= 2 * tickMs);
    QVERIFY(qAbs(rig.view->task().AccFixTime - 1000) <= 2 * tickMs);
    QCOMPARE(rig.cell(0, 4), farError);
    // The last error is that of the accurate fix: later positions are not judged.
    QCOMPARE(rig.cell(0, 7), nearError);
    QCOMPARE(rig.cell(0, 5).size(), 8);
    QVERIFY(qAbs(rig.cell(0, 6).toDouble() * 1000 - 1000) <= 2 * tickMs + 50);
    QVERIFY(rig.view->findChild<QLabel *>("labelResult")
                ->text()
                .startsWith(QStringLiteral("Fixed/Total: 1/1(100.0%)")));
}

void TestRebootTestLoop::timeoutsLeaveEmptyCost_data()
{
    QTest::addColumn<int>("startupDelay");
    QTest::addColumn<int>("taskMs");
    QTest::newRow("restart, no fix: the test timeout") << 200 << 2200;
    QTest::newRow("no restart: 3 s") << -1 << 3000;
}

void TestRebootTestLoop::timeoutsLeaveEmptyCost()
{
    QFETCH(int, startupDelay);
    QFETCH(int, taskMs);
    setOption("TimePloy", 1);
    setOption("TestCount", 2);
    LoopRig rig;
    QVERIFY(rig.start());
    rig.responder->startupDelayMs = startupDelay;

    const qint64 started = rig.clock->msecs();
    rig.testButton()->click();
    QVERIFY(rig.runLoop(10000));
    QVERIFY(qAbs(rig.clock->msecs() - started - 2 * taskMs) <= 2 * tickMs);
    QCOMPARE(rig.table()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QVERIFY(rig.cell(row, 2).isEmpty());
        QVERIFY(rig.cell(row, 3).isEmpty());
    }
    QCOMPARE(rig.view->findChild<QLabel *>("labelResult")->text(),
             QStringLiteral("Fixed/Total: 0/2(0.0%)\t Min/Avg/Max Cost: -/-/-s"));
    QCOMPARE(rig.statusText(), QStringLiteral("Test loop finished."));
}

void TestRebootTestLoop::closedPortStopsLoop_data()
{
    QTest::addColumn<bool>("openAtStart");
    QTest::newRow("closed at the start") << false;
    QTest::newRow("closed while running") << true;
}

void TestRebootTestLoop::closedPortStopsLoop()
{
    QFETCH(bool, openAtStart);
    setOption("TestCount", 5);
    LoopRig rig;
    QVERIFY(rig.start(openAtStart));
    rig.testButton()->click();
    QCOMPARE(rig.table()->rowCount(), 1);
    if (openAtStart) {
        for (int i = 0; i < 5; ++i)
            QVERIFY(rig.step());
        QVERIFY(rig.testButton()->isChecked());
        rig.portButton()->click();
        QVERIFY(!rig.window->serialPortObject()->isOpen());
    } else {
        // Nothing took the command: no link was open, and the user is told.
        QCOMPARE(rig.windowSent, 0);
        QCOMPARE(rig.statusText(), QStringLiteral("Port closed: reboot command not sent."));
    }
    rig.clock->advance(tickMs);
    rig.tick();
    QVERIFY(!rig.testButton()->isChecked());
    QCOMPARE(rig.statusText(), QStringLiteral("Can not test while serialport is closed."));
    QCOMPARE(rig.table()->rowCount(), 1);

    // Said once while the port stays closed, again after a command went out.
    QSignalSpy said(rig.view, &RebootTestView::sendStatusMessage);
    const auto portClosedSaid = [&] {
        int n = 0;
        for (const QList<QVariant> &args : said)
            n += args.at(0).toString() == QStringLiteral("Port closed: reboot command not sent.");
        return n;
    };
    rig.testButton()->click();
    QCOMPARE(portClosedSaid(), openAtStart ? 1 : 0);
    rig.testButton()->click();
    rig.testButton()->click();
    QCOMPARE(portClosedSaid(), openAtStart ? 1 : 0);
    rig.testButton()->click();
    rig.portButton()->click();
    QVERIFY(rig.window->serialPortObject()->isOpen());
    rig.testButton()->click();
    rig.testButton()->click();
    rig.portButton()->click();
    rig.testButton()->click();
    QCOMPARE(portClosedSaid(), openAtStart ? 2 : 1);
}

void TestRebootTestLoop::closedPortWithNetworkSource()
{
    // The one command of a loop started with the port closed goes to the
    // network source; the open-port poll asks for the serial port only.
    setOption("TestCount", 5);
    SimulatedReceiver network;
    QVERIFY(network.listenTcp());
    QSettings().setValue(QStringLiteral("NetworkPort"), network.tcpPort());
    LoopRig rig;
    QVERIFY(rig.start(false));
    dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Accepted); });
    window_tool_button(*rig.window, QStringLiteral("Setup receiver server"))->click();
    dialog_hooks::setExecDialogHook(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(network.isConnected(), time_limit(5000));
    rig.testButton()->click();
    QVERIFY(network.waitForReceived(14));
    QCOMPARE(network.received(), QByteArray("$PKEO10,0*0C\r\n"));
    rig.clock->advance(tickMs);
    rig.tick();
    QVERIFY(!rig.testButton()->isChecked());
    QCOMPARE(rig.statusText(), QStringLiteral("Can not test while serialport is closed."));
}

void TestRebootTestLoop::closingTheViewSavesItsOptions()
{
    LoopRig rig;
    QVERIFY(rig.start());
    QSettings().remove(QStringLiteral("RebootTestView"));
    rig.window->findChild<QMdiArea *>()->closeAllSubWindows();
    QTRY_VERIFY_WITH_TIMEOUT(QSettings().contains(QStringLiteral("RebootTestView/Keywords")),
                             time_limit(5000));
    QCOMPARE(QSettings().value(QStringLiteral("RebootTestView/TestTimeout")).toInt(), 2);
}

void TestRebootTestLoop::userAbortKeepsTheRow()
{
    setOption("TimePloy", 1);
    setOption("TestCount", 5);
    LoopRig rig;
    QVERIFY(rig.start());
    rig.responder->positions = {{300, 31.5, 121.25, 12.0}};
    rig.testButton()->click();
    for (int i = 0; i < 20; ++i)
        QVERIFY(rig.step());
    rig.testButton()->click();
    QCOMPARE(rig.statusText(), QStringLiteral("User abort test loop."));
    const QString cost = rig.cell(0, 3);
    QVERIFY(!cost.isEmpty());
    for (int i = 0; i < 100; ++i)
        QVERIFY(rig.step());
    QCOMPARE(rig.table()->rowCount(), 1);
    QCOMPARE(rig.cell(0, 3), cost);
    QCOMPARE(rig.receiver.received(), QByteArray("$PKEO10,0*0C\r\n"));
}

void TestRebootTestLoop::relays_data()
{
    QTest::addColumn<bool>("agnss");
    QTest::addColumn<int>("autoCfg");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("configures");
    QTest::newRow("both off") << false << 0 << 0 << 0;
    QTest::newRow("AGNSS") << true << 0 << 3 << 0;
    QTest::newRow("auto configuration at 1 s") << false << 1 << 0 << 3;
}

void TestRebootTestLoop::relays()
{
    QFETCH(bool, agnss);
    QFETCH(int, autoCfg);
    QFETCH(int, requests);
    QFETCH(int, configures);
    setOption("TimePloy", 1);
    setOption("TestCount", 3);
    setOption("AGNSS", agnss);
    setOption("AutoCfg", autoCfg);
    LoopRig rig;
    QVERIFY(rig.start());
    // An invalid position first: it asks for assistance all the same.
    rig.responder->positions = {
        {500, 0, 0, 0, false}, {1500, 31.5, 121.25, 12.0}, {2000, 31.5, 121.25, 12.0}};
    QSignalSpy asked(rig.window.get(), &ShellWindow::requestAGNSS);
    QSignalSpy configured(rig.window.get(), &ShellWindow::sendConfigureMessage);
    int askedAtFirstFix = -1;
    QObject::connect(rig.view->findChild<QTableWidget *>(), &QTableWidget::itemChanged, rig.view,
                     [&](QTableWidgetItem *item) {
                         if (item->column() == 3 && item->row() == 0 && !item->text().isEmpty() &&
                             askedAtFirstFix < 0)
                             askedAtFirstFix = int(asked.size());
                     });

    QList<int> configuredAt; // run time of the task at each emission
    QObject::connect(rig.window.get(), &ShellWindow::sendConfigureMessage, rig.view,
                     [&] { configuredAt << rig.view->task().RunTime; });

    rig.testButton()->click();
    // Nobody listens to the relays: the loop goes on to its end.
    QVERIFY(rig.runLoop(20000));
    QCOMPARE(rig.table()->rowCount(), 3);
    QCOMPARE(int(asked.size()), requests);
    QCOMPARE(int(configured.size()), configures);
    QCOMPARE(askedAtFirstFix, requests ? 1 : 0);
    for (int runTime : configuredAt)
        QVERIFY(runTime >= autoCfg * 1000 && runTime < autoCfg * 1000 + tickMs);
    QCOMPARE(rig.statusText(), QStringLiteral("Test loop finished."));
}

void TestRebootTestLoop::autoConfigurationSendsTheConfigurationPage()
{
    setOption("TimePloy", 1);
    setOption("TestCount", 2);
    setOption("AutoCfg", 1);
    LoopRig rig;
    QVERIFY(rig.start());
    // The configuration view open on its standby page: the relay presses
    // its Send button once a task.
    QMetaObject::invokeMethod(rig.window.get(), "onSubwndToolbtnClicked", Q_ARG(int, 6));
    QTreeWidget *tree = nullptr;
    for (QMdiSubWindow *sub : rig.window->findChild<QMdiArea *>()->subWindowList())
        if (QByteArray(sub->widget()->metaObject()->className()) == "ConfigureView")
            tree = sub->widget()->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == 9)
            tree->setCurrentItem(*it);
    QVERIFY(tree->currentItem());
    rig.responder->restartsOn = [](const QByteArray &block) { return !block.contains("PKEO12"); };
    rig.responder->positions = {{1500, 31.5, 121.25, 12.0}};

    rig.testButton()->click();
    QVERIFY(rig.runLoop(10000));
    QCOMPARE(rig.responder->commands.size(), 2);
    QCOMPARE(rig.receiver.received().count("$PKEO12,"), 2);
    QCOMPARE(rig.receiver.received().count("$PKEO10,0*0C\r\n"), 2);
}

QTEST_MAIN(TestRebootTestLoop)
void TestRebootTestLoop::connectionBeingMadeIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("zh") << "zh";
}

// No serial port open, a connection to a receiver server still being made:
// the command that finds no link says so, not a port closed.
void TestRebootTestLoop::connectionBeingMadeIsSaid()
{
    QFETCH(QString, language);
    LoopRig rig;
    QVERIFY(rig.start(false));
    const ScopedLanguage shown(language);
    HeldConnectAttempt server;
    QVERIFY(server.hold(*rig.window));
    rig.testButton()->click();
    // Should the attempt have ended meanwhile, the rig did not hold it.
    QVERIFY(rig.window->serverLinkBeingMade());
    QCOMPARE(rig.windowSent, 0);
    const QString connecting = QCoreApplication::translate(
        "RebootTestView", "Connecting to the receiver server: reboot command not sent.");
    if (language == QLatin1String("zh"))
        QVERIFY(!connecting.startsWith(QStringLiteral("Connecting")));
    QCOMPARE(rig.statusText(), connecting);
}

#include "tst_reboottestloop.moc"
