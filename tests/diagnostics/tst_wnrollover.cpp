// The week-number roll-over test through the real main window: opened from
// the Tools menu, it writes to a simulated receiver behind a socat
// pseudo-terminal, which answers the CFG-NAVX poll as a test case asks.
#include "HeldConnectAttempt.h"
#include "ManualMonotonicClock.h"
#include "PtyWindowRig.h"
#include "ReceiverServer.h"
#include "WNRollOverView.h"
#include "keobin_reader.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

namespace {

const QByteArray pollFrame("\xBA\xCE\x00\x00\x06\x07\x00\x00\x06\x07", 10);

// A CFG-NAVX answer carrying the given roll-over reference.
QByteArray navxAnswer(quint16 rollOver)
{
    QByteArray payload(44, '\0');
    qToLittleEndian<quint32>(0x200, payload.data());
    qToLittleEndian<quint16>(rollOver, payload.data() + 14);
    return keobin_make_frame(0x06, 0x07, payload);
}

bool showsPixmap(QLabel *label, const char *resource)
{
    return label->pixmap().toImage() == QPixmap(QLatin1String(resource)).toImage();
}

} // namespace

class TestWnRollOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void toolsEntryOpensOneView();
    void setupSendsReferenceAndSave();
    void closingDuringSetupWait();
    void notTakingIsSaid_data();
    void notTakingIsSaid();
    void closedPortIsSaid_data();
    void closedPortIsSaid();
    void connectionBeingMadeIsSaid_data();
    void connectionBeingMadeIsSaid();
    void setupMarkWaitsForTheServer_data();
    void setupMarkWaitsForTheServer();
    void testShowsTheAnswer_data();
    void testShowsTheAnswer();
    void lateAnswerReplacesTimeout();
    void checkBoxesHideTheirGroups();
    void resultShowsWholeAtOpeningSize_data();
    void resultShowsWholeAtOpeningSize();
    void looksAfterATest();

private:
    // The window shown first, as a user has it, when shown.
    WNRollOverView *openView(PtyWindowRig &rig, bool shown = false);
    // The same, with the window's serial port closed then.
    WNRollOverView *openViewWithoutPort(PtyWindowRig &rig);
    QTemporaryDir m_dir;
};

void TestWnRollOver::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWnRollOver::init()
{
    if (PtyWindowRig::looksWanted()) {
        screenshot_appearance();
        return;
    }
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
}

WNRollOverView *TestWnRollOver::openView(PtyWindowRig &rig, bool shown)
{
    if (!rig.start())
        return nullptr;
    if (shown) {
        rig.window->show();
        if (!QTest::qWaitForWindowExposed(rig.window.get()))
            return nullptr;
    }
    QAction *entry =
        window_menu_entry(*rig.window, QCoreApplication::translate("MainWindow", "&Tools"),
                          QCoreApplication::translate("MainWindow", "WN Roll Over Test"));
    if (!entry)
        return nullptr;
    entry->trigger();
    return rig.find<WNRollOverView>();
}

WNRollOverView *TestWnRollOver::openViewWithoutPort(PtyWindowRig &rig)
{
    WNRollOverView *view = openView(rig);
    if (!view)
        return nullptr;
    window_tool_button(*rig.window, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    return rig.window->serialPortObject()->isOpen() ? nullptr : view;
}

void TestWnRollOver::toolsEntryOpensOneView()
{
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("WN Roll Over Test View"));
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("labelNotice"))->text(),
             QStringLiteral("2. Current WNRollOver is 2580, need change at 2021-07-01."));
    QMenu *tools = nullptr;
    for (QAction *top : rig.window->menuBar()->actions())
        if (top->text() == QStringLiteral("&Tools"))
            tools = top->menu();
    QVERIFY(tools);
    const auto entries = tools->actions();
    QCOMPARE(entries.last()->text(), QStringLiteral("WN Roll Over Test"));
    QCOMPARE(entries[entries.size() - 2]->text(), QStringLiteral("RINEX"));
    QVERIFY(!entries.last()->icon().isNull());

    const int before = rig.subWindowCount();
    entries.last()->trigger();
    QCOMPARE(rig.subWindowCount(), before);
    QCOMPARE(rig.find<WNRollOverView>(), view);
    // Closed, it opens anew.
    view->parentWidget()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.find<WNRollOverView>(), time_limit(5000));
    entries.last()->trigger();
    QVERIFY(rig.find<WNRollOverView>());
}

void TestWnRollOver::setupSendsReferenceAndSave()
{
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    auto *mark = view->findChild<QLabel *>(QStringLiteral("labelSetup"));
    // The wait runs inside the click: the test steps the clock from timers
    // of its own. Nothing at 1000 ms, once every timer due before the
    // test's next one had its turn; done at 1001 ms. A wait that never ends
    // is let go after a while and fails the case.
    ManualMonotonicClock monotonic;
    bool markedEarly = true;
    bool letGo = false;
    QTimer::singleShot(0, view, [&] {
        monotonic.advance(1000);
        QTimer::singleShot(1001 + 200, view, [&] {
            markedEarly = !mark->pixmap().isNull();
            monotonic.advance(1);
            QTimer::singleShot(time_limit(5000), view, [&] {
                letGo = true;
                monotonic.advance(3600 * 1000);
            });
        });
    });
    view->findChild<QPushButton *>(QStringLiteral("pushButtonSetup"))->click();
    QVERIFY(!markedEarly);
    QVERIFY(!letGo);
    QVERIFY(showsPixmap(mark, ":/gfx/right.png"));

    const QByteArray frame = keobin_make_frame(0x06, 0x07, [] {
        QByteArray payload(44, '\0');
        payload[1] = 0x02; // mask 0x200
        payload[14] = 0x14;
        payload[15] = 0x0A; // 2580
        return payload;
    }());
    QCOMPARE(frame.size(), 54);
    QCOMPARE(frame.left(6), QByteArray("\xBA\xCE\x2C\x00\x06\x07", 6));
    QCOMPARE(frame.right(4), QByteArray("\x2C\x02\x1A\x11", 4));
    const QByteArray expected = frame + "$PKEO00*11\r\n";
    QVERIFY(rig.waitForSent(expected.size()));
    QCOMPARE(rig.receiver.received(), expected);
}

// With the port closed nothing goes out: Setup does not claim it did, and
// Test does not wait for an answer to a poll never sent.
void TestWnRollOver::closedPortIsSaid_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("textLabel");
    QTest::addColumn<QString>("markLabel");
    // The serial port, or a receiver server whose connection closed.
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("said");
    const QString port = QStringLiteral("Port closed: command not sent.");
    const QString server =
        QStringLiteral("Server closed: command not sent.");
    QTest::newRow("setup") << "pushButtonSetup"
                           << "label"
                           << "labelSetup" << false << port;
    QTest::newRow("test") << "pushButtonTest"
                          << "labelTestStatus"
                          << "labelTestResult" << false << port;
    QTest::newRow("setup, server closed") << "pushButtonSetup"
                                          << "label"
                                          << "labelSetup" << true << server;
    QTest::newRow("test, server closed") << "pushButtonTest"
                                         << "labelTestStatus"
                                         << "labelTestResult" << true << server;
}

void TestWnRollOver::closedPortIsSaid()
{
    QFETCH(QString, button);
    QFETCH(QString, textLabel);
    QFETCH(QString, markLabel);
    QFETCH(bool, server);
    QFETCH(QString, said);
    PtyWindowRig rig;
    WNRollOverView *view = openViewWithoutPort(rig);
    QVERIFY(view);
    ReceiverServer receiverServer;
    if (server) {
        QVERIFY(receiverServer.listen());
        QVERIFY(receiverServer.connectWindow(*rig.window));
        QVERIFY(receiverServer.close(*rig.window));
    }
    view->findChild<QPushButton *>(button)->click();
    QCOMPARE(view->findChild<QLabel *>(textLabel)->text(), said);
    QCOMPARE(receiverServer.received, QByteArray());
    QVERIFY(showsPixmap(view->findChild<QLabel *>(markLabel), ":/gfx/wrong.png"));
    QCOMPARE(rig.receiver.received(), QByteArray());
}

void TestWnRollOver::connectionBeingMadeIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("textLabel");
    QTest::addColumn<QString>("markLabel");
    QTest::addColumn<bool>("made"); // the attempt comes up, or is refused
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("setup, made, %s", language)
            << language << "pushButtonSetup" << "label" << "labelSetup" << true;
        QTest::addRow("test, made, %s", language)
            << language << "pushButtonTest" << "labelTestStatus" << "labelTestResult" << true;
    }
    QTest::newRow("setup, refused") << "en" << "pushButtonSetup" << "label" << "labelSetup" << false;
    QTest::newRow("test, refused") << "zh" << "pushButtonTest" << "labelTestStatus"
                                   << "labelTestResult" << false;
}

// No serial port open, a connection to a receiver server still being made:
// a command that finds no link says so, not a port closed. Once the
// connection is made the wrong mark and the words go; an attempt refused
// says that in their place.
void TestWnRollOver::connectionBeingMadeIsSaid()
{
    QFETCH(QString, language);
    QFETCH(QString, button);
    QFETCH(QString, textLabel);
    QFETCH(QString, markLabel);
    QFETCH(bool, made);
    const ScopedLanguage shown(language);
    PtyWindowRig rig;
    WNRollOverView *view = openViewWithoutPort(rig);
    QVERIFY(view);
    HeldConnectAttempt server;
    QVERIFY(server.hold(*rig.window));
    auto *text = view->findChild<QLabel *>(textLabel);
    auto *mark = view->findChild<QLabel *>(markLabel);
    view->findChild<QPushButton *>(button)->click();
    // Should the attempt have ended meanwhile, the rig did not hold it.
    QVERIFY(rig.window->serverLinkBeingMade());
    const QString connecting = QCoreApplication::translate(
        "WNRollOverView", "Connecting to server: command not sent.");
    if (language == QLatin1String("zh"))
        QVERIFY(!connecting.startsWith(QStringLiteral("Connecting")));
    QCOMPARE(text->text(), connecting);
    QVERIFY(showsPixmap(mark, ":/gfx/wrong.png"));

    QVERIFY(made ? server.letIn(*rig.window) : server.refuse(*rig.window));
    if (made) {
        QCOMPARE(text->text(), QString());
        QVERIFY(mark->pixmap().isNull());
    } else {
        QCOMPARE(text->text(), QCoreApplication::translate("WNRollOverView",
                                                           "Server refused: command not sent."));
        QVERIFY(showsPixmap(mark, ":/gfx/wrong.png"));
    }
    QCOMPARE(rig.receiver.received(), QByteArray());
}

void TestWnRollOver::setupMarkWaitsForTheServer_data()
{
    QTest::addColumn<QString>("language");
    // Whether the receiver server's end acknowledged Setup's messages
    // before the link went down.
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("silent before, en") << "en" << false;
    QTest::newRow("silent before, zh") << "zh" << false;
    QTest::newRow("acknowledged, then reset") << "en" << true;
}

// Behind a receiver server that has stopped answering, Setup's messages
// wait unacknowledged: the right mark waits with them past Setup's second,
// and once the link is found lost the wrong mark and the link's words take
// its place. Messages the server acknowledged keep their right mark when
// the link goes down after them.
void TestWnRollOver::setupMarkWaitsForTheServer()
{
    QFETCH(QString, language);
    QFETCH(bool, acknowledged);
    if (!acknowledged)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    const ScopedLanguage shown(language);
    PtyWindowRig rig;
    WNRollOverView *view = openViewWithoutPort(rig);
    QVERIFY(view);
    ReceiverServer server;
    QVERIFY(server.listen());
    QVERIFY(server.connectWindow(*rig.window));
    if (!acknowledged)
        server.stopAnswering();
    auto *mark = view->findChild<QLabel *>(QStringLiteral("labelSetup"));
    auto *text = view->findChild<QLabel *>(QStringLiteral("label"));
    QSignalSpy down(rig.window.get(), &ShellWindow::broadcastLinkDown);
    view->findChild<QPushButton *>(QStringLiteral("pushButtonSetup"))->click();
    const int sent = 54 + 12;
    if (acknowledged) {
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), sent, time_limit(5000));
        QTRY_VERIFY_WITH_TIMEOUT(showsPixmap(mark, ":/gfx/right.png"), time_limit(5000));
        QVERIFY(server.reset(*rig.window));
        QVERIFY(showsPixmap(mark, ":/gfx/right.png"));
        QCOMPARE(text->text(), QString());
        return;
    }
    // Setup's second is over once the click returns.
    QVERIFY(mark->pixmap().isNull());
    // The system's timers find it gone in real time.
    QTRY_VERIFY_WITH_TIMEOUT(!down.isEmpty(), time_limit(30000));
    QVERIFY(let_earlier_timers_fire());
    const QString said =
        QCoreApplication::translate("WNRollOverView", "Server lost: command not sent.");
    if (language == QLatin1String("zh"))
        QVERIFY(!said.startsWith(QStringLiteral("Server")));
    QCOMPARE(text->text(), said);
    QVERIFY(showsPixmap(mark, ":/gfx/wrong.png"));
    QCOMPARE(server.received, QByteArray());
}

// Setup's wait keeps the window live; closing the view in it ends the setup
// without touching the gone view.
void TestWnRollOver::closingDuringSetupWait()
{
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    QPointer<WNRollOverView> watched(view);
    QTimer::singleShot(200, view->parentWidget(), &QWidget::close);
    view->findChild<QPushButton *>(QStringLiteral("pushButtonSetup"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!watched, time_limit(5000));
    QVERIFY(!rig.find<WNRollOverView>());
    QVERIFY(rig.waitForSent(54 + 12));
}

void TestWnRollOver::testShowsTheAnswer_data()
{
    QTest::addColumn<int>("rollOver");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("right");
    QTest::newRow("2580") << 2580 << "WNRollOver=2580" << true;
    QTest::newRow("2048") << 2048 << "WNRollOver=2048" << false;
    QTest::newRow("0xFFFF, unsigned") << 0xFFFF << "WNRollOver=65535" << false;
}

void TestWnRollOver::testShowsTheAnswer()
{
    QFETCH(int, rollOver);
    QFETCH(QString, status);
    QFETCH(bool, right);
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    auto *statusLabel = view->findChild<QLabel *>(QStringLiteral("labelTestStatus"));
    auto *result = view->findChild<QLabel *>(QStringLiteral("labelTestResult"));
    ManualMonotonicClock monotonic;
    view->findChild<QPushButton *>(QStringLiteral("pushButtonTest"))->click();
    QVERIFY(rig.waitForSent(pollFrame.size()));
    QCOMPARE(rig.receiver.received(), pollFrame);
    // The answer is in at once, but the outcome waits for the full two
    // seconds on the clock, shown at the tick that reaches them.
    QVERIFY(rig.receive(navxAnswer(quint16(rollOver))));
    monotonic.advance(1999);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(statusLabel->text(), QString());
    monotonic.advance(1);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(statusLabel->text(), status);
    QVERIFY(showsPixmap(result, right ? ":/gfx/right.png" : ":/gfx/wrong.png"));
}

void TestWnRollOver::lateAnswerReplacesTimeout()
{
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    auto *statusLabel = view->findChild<QLabel *>(QStringLiteral("labelTestStatus"));
    auto *result = view->findChild<QLabel *>(QStringLiteral("labelTestResult"));
    view->findChild<QPushButton *>(QStringLiteral("pushButtonTest"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(statusLabel->text(), QStringLiteral("Timeout."), time_limit(5000));
    QVERIFY(showsPixmap(result, ":/gfx/wrong.png"));
    QVERIFY(rig.receive(navxAnswer(2580)));
    QTRY_COMPARE_WITH_TIMEOUT(statusLabel->text(), QStringLiteral("WNRollOver=2580"),
                              time_limit(5000));
    QVERIFY(showsPixmap(result, ":/gfx/right.png"));
    // Done: a further answer is not taken.
    QVERIFY(rig.receive(navxAnswer(2048)));
    QTest::qWait(100);
    QCOMPARE(statusLabel->text(), QStringLiteral("WNRollOver=2580"));
}

void TestWnRollOver::checkBoxesHideTheirGroups()
{
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    auto *group = view->findChild<QGroupBox *>(QStringLiteral("groupBoxTest"));
    QTRY_VERIFY_WITH_TIMEOUT(!group->isHidden(), time_limit(5000));
    view->findChild<QCheckBox *>(QStringLiteral("checkBoxTest"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(group->isHidden(), time_limit(5000));
    QVERIFY(!view->findChild<QGroupBox *>(QStringLiteral("groupBoxSetup"))->isHidden());
    view->findChild<QCheckBox *>(QStringLiteral("checkBoxTest"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!group->isHidden(), time_limit(5000));
}

void TestWnRollOver::resultShowsWholeAtOpeningSize_data()
{
    QTest::addColumn<QString>("language");
    // -1: the port is closed, -2: the receiver server down as how says, no
    // poll goes out; said: what the view says then.
    QTest::addColumn<int>("answer");
    QTest::addColumn<LinkEnd>("how");
    QTest::addColumn<QString>("said");
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("%s, port closed", language)
            << language << -1 << LinkEnd::Closed << "Port closed: command not sent.";
        QTest::addRow("%s, server closed", language)
            << language << -2 << LinkEnd::Closed << "Server closed: command not sent.";
        QTest::addRow("%s, server reset", language)
            << language << -2 << LinkEnd::Reset << "Server lost: command not sent.";
        QTest::addRow("%s, server silent", language)
            << language << -2 << LinkEnd::Silent << "Server lost: command not sent.";
        QTest::addRow("%s, server refused", language)
            << language << -2 << LinkEnd::Refused
            << "Server refused: command not sent.";
        QTest::addRow("%s, server not found", language)
            << language << -2 << LinkEnd::NotFound << "Server not found: command not sent.";
        QTest::addRow("%s, answer", language) << language << 65535 << LinkEnd::Closed << "";
    }
}

// The outcome of a test shows whole in the view as it opened, without
// scrolling to it, in either language.
void TestWnRollOver::resultShowsWholeAtOpeningSize()
{
    QFETCH(QString, language);
    QFETCH(int, answer);
    QFETCH(LinkEnd, how);
    QFETCH(QString, said);
    if (how == LinkEnd::Silent)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    const ScopedLanguage shown(language);
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig, true);
    QVERIFY(view);
    const QSize opened = view->parentWidget()->size();
    auto *status = view->findChild<QLabel *>(QStringLiteral("labelTestStatus"));
    ReceiverServer server;
    if (answer < 0) {
        window_tool_button(*rig.window,
                           QCoreApplication::translate("MainWindow", "Select serial port"))
            ->click();
        QVERIFY(!rig.window->serialPortObject()->isOpen());
    }
    if (answer == -2) {
        QVERIFY(server.endLink(*rig.window, how));
    } else if (answer >= 0) {
        rig.receiver.setResponder([answer](SimulatedReceiver &receiver, const QByteArray &block) {
            if (block.contains(pollFrame))
                receiver.send(navxAnswer(answer));
        });
    }
    view->findChild<QPushButton *>(QStringLiteral("pushButtonTest"))->click();
    const QString expected =
        answer < 0 ? QCoreApplication::translate("WNRollOverView", qPrintable(said))
                   : QCoreApplication::translate("WNRollOverView", "WNRollOver=%1").arg(answer);
    if (language == QLatin1String("zh"))
        QVERIFY(!expected.startsWith(QStringLiteral("Server")) &&
                !expected.startsWith(QStringLiteral("Port")));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), expected, time_limit(5000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(view->parentWidget()->size(), opened);
    QVERIFY2(
        status->width() >= status->minimumSizeHint().width(),
        qPrintable(
            QStringLiteral("%1 < %2").arg(status->width()).arg(status->minimumSizeHint().width())));
    // Inside what the view shows, not past its edge in the scrolled part.
    auto *scroll = view->findChild<QScrollArea *>();
    QVERIFY(scroll);
    const QRect seen(status->mapTo(scroll->viewport(), QPoint()), status->size());
    QVERIFY2(scroll->viewport()->rect().contains(seen),
             qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                            .arg(seen.x())
                            .arg(seen.y())
                            .arg(seen.width())
                            .arg(seen.height())
                            .arg(scroll->viewport()->width())
                            .arg(scroll->viewport()->height())));
}

// Setup and a test answered with the reference; with ORBALYX_SCREENSHOT_DIR
// set the view is saved to look at.
void TestWnRollOver::looksAfterATest()
{
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    rig.receiver.setResponder([](SimulatedReceiver &receiver, const QByteArray &block) {
        if (block.contains(pollFrame))
            receiver.send(navxAnswer(2580));
    });
    view->findChild<QPushButton *>(QStringLiteral("pushButtonSetup"))->click();
    view->findChild<QPushButton *>(QStringLiteral("pushButtonTest"))->click();
    auto *statusLabel = view->findChild<QLabel *>(QStringLiteral("labelTestStatus"));
    // The screenshot runs take this case in each language.
    QTRY_COMPARE_WITH_TIMEOUT(
        statusLabel->text(),
        QCoreApplication::translate("WNRollOverView", "WNRollOver=%1").arg(2580), time_limit(5000));
    // The picture shows the outcome: the right mark beside Setup and beside
    // the reported value, no wrong mark anywhere, and the value itself. The
    // view is as wide as its status needs for the longest of its words.
    const QImage shot = rig.look(view, QSize(500, 360));
    QVERIFY(!shot.isNull());
    const QRgb right = qRgb(0x27, 0xae, 0x60), wrong = qRgb(0xe7, 0x4c, 0x3c);
    for (const char *name : {"labelSetup", "labelTestResult"}) {
        auto *label = view->findChild<QLabel *>(QLatin1String(name));
        const QRect drawn(label->mapTo(view, QPoint()), label->size());
        QVERIFY2(screenshot_pixels_of(shot, drawn, right) > 20, name);
    }
    QCOMPARE(screenshot_pixels_of(shot, shot.rect(), wrong), 0);
    QVERIFY(statusLabel->width() >= statusLabel->minimumSizeHint().width());
    QVERIFY(rig.saveLook(view, QStringLiteral("WNRollOverView"), QSize(500, 360)));
}

void TestWnRollOver::notTakingIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("zh") << "zh";
}

// A receiver server that answers but takes nothing is said on the setup
// line while it is so, a new Setup keeps saying it, and it goes once the
// server reads again.
void TestWnRollOver::notTakingIsSaid()
{
    QFETCH(QString, language);
    const ScopedLanguage shown(language);
    const QString note =
        QCoreApplication::translate("LinkNotTakingNote", "The receiver server is not taking data.");
    if (language == QLatin1String("zh"))
        QVERIFY(!note.startsWith(QStringLiteral("The")));
    PtyWindowRig rig;
    WNRollOverView *view = openView(rig);
    QVERIFY(view);
    auto *text = view->findChild<QLabel *>(QStringLiteral("label"));
    Q_EMIT rig.window->broadcastLinkNotTaking(true);
    QCOMPARE(text->text(), note);
    view->findChild<QPushButton *>(QStringLiteral("pushButtonSetup"))->click();
    QCOMPARE(text->text(), note);
    Q_EMIT rig.window->broadcastLinkNotTaking(false);
    QCOMPARE(text->text(), QString());
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestWnRollOver)
#include "tst_wnrollover.moc"
