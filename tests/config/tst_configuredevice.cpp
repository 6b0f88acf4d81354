// The configuration view opened from the main window's button, talking over a
// socat pseudo-terminal pair to the device model behind the simulated
// receiver: polls fill the pages from real answers, commands change the
// device, CFG frames are stored byte for byte and acknowledged or refused,
// and the port follows a baud-rate command.
#include "ConfigureView.h"
#include "HeldConnectAttempt.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "PtyPair.h"
#include "ReceiverDeviceModel.h"
#include "ReceiverServer.h"
#include "SimulatedReceiver.h"
#include "config_records.h"
#include "config_test_support.h"
#include "config_walk.h"
#include "keobin_reader.h"
#include "lost_by_silence.h"
#include "nmea_reader.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_test_support.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <memory>
#include <termios.h>

// Drives the real main window and its configuration view against a modelled receiver, then checks
// both ends: what the device stored or read, and what the page, the last-sent line and the status
// bar show. For each test and data row init builds the chain from pseudo-terminal to receiver,
// device model and window, opens the port and the view, and cleanup takes it down from the window
// backwards. Tests select a page, which normally sends its poll, set controls by object name and
// press buttons. Answers are awaited in real time, while the baud delay and the acknowledgement
// mark are stepped on a manual clock created before the Send.
class TestConfigureDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase once before everything else, then init and cleanup round each test
    // function and, for a test with data, round each of its rows. No row can therefore lean on
    // device records or settings left by the row before it.
    void initTestCase();
    void init();
    void cleanup();

    void everyNmeaItemFillsItsPage();
    void sendOnBaudratePageMovesDeviceAndPort();
    void twoBaudChangesCloseTogetherBothArrive();
    // Qt Test finds the table of a test by the suffix _data, so the two names must be changed
    // together. Left without its table, the test would have no columns for QFETCH to read.
    void commandDuringRetuneGoesAtTheNewRate_data();
    void commandDuringRetuneGoesAtTheNewRate();
    void saveAndTheRelayReachTheDevice();
    void sendWithThePortClosedSaysNothingWent_data();
    void sendWithThePortClosedSaysNothingWent();
    void sendWithTheServerGoneSaysSo_data();
    void sendWithTheServerGoneSaysSo();
    void sendWhileConnectingSaysSo_data();
    void sendWhileConnectingSaysSo();
    void lineTakesBackACommandTheServerNeverAcknowledged_data();
    void lineTakesBackACommandTheServerNeverAcknowledged();
    void cfgFramesAreStoredAcknowledgedAndPolled();
    void answersKeepTheLineRate();
    void binaryPollShowsTheDeviceRecord_data();
    void binaryPollShowsTheDeviceRecord();
    void binarySendStoresExactlyThePayload_data();
    void binarySendStoresExactlyThePayload();
    void refusedFrameLeavesDeviceAndPage();
    void portFrameRetunesTheWindowASecondLater();
    void satellitePollFillsEverySystem();

private:
    // The lookup goes through m_view on each call, so it can be used only after init has found the
    // view and before cleanup clears the pointer.
    template <class T> T *w(const char *name) const { return view_test_child<T>(m_view, name); }
    QTreeWidgetItem *item(int pageId) const;
    // Qt reports a change of current item only when the item differs, so selecting the page
    // already shown sends no second poll. Tests that want another poll of the same page emit
    // itemDoubleClicked instead.
    void select(int pageId) { w<QTreeWidget>("treeWidget")->setCurrentItem(item(pageId)); }
    QSerialPort *port() const { return m_main->serialPortObject(); }
    QImage mark() const { return w<QLabel>("labelAck")->pixmap().toImage(); }
    // Renders the icon at 16 by 16 so that it can be compared with mark() as an image. QImage
    // compares size and pixels, so an icon drawn at another size would count as a different mark.
    static QImage markImage(const char *path)
    {
        return QIcon(QLatin1String(path)).pixmap(16, 16).toImage();
    }

    // Declared in the order they are built, each resting on those above it. Members are destroyed
    // in reverse order, so the window would go first even if cleanup had not run.
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<SimulatedReceiver> m_receiver;
    std::unique_ptr<ReceiverDeviceModel> m_device;
    std::unique_ptr<MainWindow> m_main;
    // Not owned here: the view is found among the window's children and is deleted with the
    // window.
    ConfigureView *m_view = nullptr;
};

void TestConfigureDevice::initTestCase()
{
    // The default QSettings constructor picks its store from these two names, so they must be set
    // before init first clears and fills the settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestConfigureDevice::init()
{
    // Each test starts from empty settings. The port name written further down has to come after
    // the clear, which would wipe it, and before the window is built, so that it is there whenever
    // the window looks for it.
    QSettings().clear();
    m_pty = std::make_unique<PtyPair>();
    // The pair has to be running before either end is handed on: the peer end goes to the
    // simulated receiver, the other end to the window by way of the settings.
    QVERIFY(m_pty->start());
    m_receiver = std::make_unique<SimulatedReceiver>();
    QVERIFY(m_receiver->attachPty(m_pty->peerEnd()));
    m_device = std::make_unique<ReceiverDeviceModel>(*m_receiver);

    QSettings().setValue(QStringLiteral("SerialPortName"), m_pty->appEnd());
    m_main = std::make_unique<MainWindow>();
    m_main->resize(1400, 900);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // The same button opens and closes the port. Tests that need it closed click it once more,
    // relying on init having left it open.
    window_tool_button(*m_main, QStringLiteral("Select serial port"))->click();
    QVERIFY(port()->isOpen());
    // 9600 is the starting rate that the retune tests later expect to find unchanged until the
    // delay has run out.
    QCOMPARE(port()->baudRate(), 9600);

    // The view opens from its button.
    m_main->findChild<QButtonGroup *>()->button(6)->click();
    m_view = m_main->findChild<ConfigureView *>();
    QVERIFY(m_view);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->isVisible(), time_limit(5000));
}

void TestConfigureDevice::cleanup()
{
    // The pointer is dropped before the window that owns the view. The window then goes while the
    // device and the pseudo-terminal still exist, and the device model goes before the receiver it
    // was built on.
    m_view = nullptr;
    m_main.reset();
    m_device.reset();
    m_receiver.reset();
    m_pty.reset();
}

QTreeWidgetItem *TestConfigureDevice::item(int pageId) const
{
    return config_test_item(w<QTreeWidget>("treeWidget"), pageId);
}

void TestConfigureDevice::everyNmeaItemFillsItsPage()
{
    ReceiverDeviceModel &device = *m_device;
    // Baud rate 38400, 10 Hz, field i at rate i % 3, GPS L1C/A, Galileo E5A,
    // BDS B2I and IRNSS L5, NMEA version 9, dynamic model 5, device
    // "FW 4.5.6", "KEO8021", "BL 1.9", "0011AABB".
    config_walk_prepare(device);

    // Selecting a page sends its poll and the answer fills the controls some time later, so the
    // first look at each page has to wait. Values that differ from a fresh page show that the
    // answer really came.
    select(1);
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBoxBaudrate")->currentText(),
                              QStringLiteral("38400"), time_limit(5000));
    select(2);
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBoxUpdateRate")->currentText(),
                              QStringLiteral("10Hz"), time_limit(5000));

    select(3);
    // The index is the line edit and the entry is the device's field. Fields 10 and 11 have no
    // edit, so lineEditSentence_11 shows field 12 and lineEditSentence_12 field 13. With the rates
    // set to i % 3 they must read 0 and 1; edits that wrongly followed fields 10 and 11 would read
    // 1 and 2.
    const int shown[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
    for (int i = 0; i < 12; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(
            w<QLineEdit>(qPrintable(QStringLiteral("lineEditSentence_%1").arg(i + 1)))->text(),
            QString::number(shown[i] % 3), time_limit(5000));

    select(4);
    // Both waits stand before the plain comparison of the page, which looks once and would see a
    // half-filled page if it ran earlier.
    QTRY_VERIFY_WITH_TIMEOUT(w<QCheckBox>("checkBoxIRnss_L5")->isChecked(), time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(w<QCheckBox>("checkBoxIRnss")->isChecked(), time_limit(5000));
    const QStringList on = {"checkBoxGps",     "checkBoxBds",      "checkBoxGal",
                            "checkBoxIRnss",   "checkBoxGps_L1CA", "checkBoxGal_E5A",
                            "checkBoxBds_B2I", "checkBoxIRnss_L5"};
    const auto boxes = w<QWidget>("constellationPage")->findChildren<QCheckBox *>();
    // The loop below tests both directions: the eight named boxes must be checked and the other
    // eighteen unchecked. The fixed count makes the test notice when a box is added to the page or
    // taken away, so this number and the list have to be kept in step with the form.
    QCOMPARE(boxes.size(), 26);
    for (const QCheckBox *box : boxes)
        QVERIFY2(box->isChecked() == on.contains(box->objectName()), qPrintable(box->objectName()));

    select(5);
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBoxVersion")->currentText(),
                              QStringLiteral("Compatible with 2.2"), time_limit(5000));
    select(6);
    // The chip id is awaited first and the three other labels are then read without a wait, so the
    // test counts on its answer coming last of the four.
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("labelChipId")->text(), QStringLiteral("0011AABB"),
                              time_limit(5000));
    QCOMPARE(w<QLabel>("labelGnssCodeVersion")->text(), QStringLiteral("FW 4.5.6"));
    QCOMPARE(w<QLabel>("labelHardwareType")->text(), QStringLiteral("KEO8021"));
    QCOMPARE(w<QLabel>("labelBootloaderVersion")->text(), QStringLiteral("BL 1.9"));
    select(8);
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBoxDynamicModel")->currentText(),
                              QStringLiteral("Airborne<1g"), time_limit(5000));

    // The pages without a poll ask nothing: the next sentence the device
    // reads is the Save that follows them.
    const int before = int(device.sentences().size());
    for (int id : {7, 9, 10, 11})
        select(id);
    w<QPushButton>("pushButtonSave")->click();
    QTRY_COMPARE_WITH_TIMEOUT(device.flashSaves(), 1, time_limit(5000));
    QCOMPARE(device.sentences().mid(before), QList<QByteArray>{"PKEO00"});
}

void TestConfigureDevice::sendOnBaudratePageMovesDeviceAndPort()
{
    select(1);
    // The page's own poll must have reached the device before the Send, otherwise the query could
    // mix with the change of rate that the test is timing.
    QTRY_VERIFY_WITH_TIMEOUT(m_device->sentences().contains("PKEO06,A"), time_limit(5000));
    w<QComboBox>("comboBoxBaudrate")->setCurrentText(QStringLiteral("115200"));
    // Created before the Send, so that the start of the delay and its end are read from the same
    // stepped clock.
    ManualMonotonicClock monotonic;
    w<QPushButton>("pushButtonSend")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_device->baudrate(), 115200, time_limit(5000));
    // The port follows a second after the Send, by the clock, not before.
    monotonic.advance(ConfigureView::kBaudChangeDelayMs - 1);
    // Real time is allowed to run 100 ms past the whole delay while the stepped clock stays one
    // millisecond short of it. A port still at 9600 afterwards shows that the retune goes by the
    // clock and not by a timer having fired.
    QVERIFY(let_earlier_timers_fire(ConfigureView::kBaudChangeDelayMs + 100));
    QCOMPARE(port()->baudRate(), 9600);
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(port()->baudRate(), 115200, time_limit(5000));

    // The link still carries queries and answers at the new rate.
    w<QComboBox>("comboBoxBaudrate")->setCurrentText(QStringLiteral("4800"));
    // The box was just set to 4800, which neither side uses, and the device is moved to 230400
    // behind the window's back. The box can show 230400 only if a query went out and its answer
    // came back.
    m_device->setBaudrate(230400);
    Q_EMIT w<QTreeWidget>("treeWidget")->itemDoubleClicked(item(1), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBoxBaudrate")->currentText(),
                              QStringLiteral("230400"), time_limit(5000));
}

// The rate the port's line is set to, as the driver holds it.
static int lineRate(QSerialPort *port)
{
    // The speed is asked of the terminal driver through the port's own descriptor, not of
    // QSerialPort, which would repeat the rate it was told. A closed port or a failed query gives
    // 0 and a speed missing from the list gives -1, so neither can be mistaken for a real rate.
    termios tio{};
    if (!port->isOpen() || tcgetattr(int(port->handle()), &tio) != 0)
        return 0;
    // The B constants are codes and need not equal the rate they stand for, hence the table. A
    // test that uses another rate needs a case here, or it will read -1.
    switch (cfgetospeed(&tio)) {
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    default:
        return -1;
    }
}

// Two changes 200 ms apart: each reaches the receiver whole at the rate it
// listens at then, and the port follows it to the last one.
void TestConfigureDevice::twoBaudChangesCloseTogetherBothArrive()
{
    // A pseudo-terminal carries bytes whatever speed is set on it, so a wrong rate would go
    // unnoticed. The model is therefore given a way to ask for the sender's line rate, and the
    // checks of garbledBlocks depend on it.
    m_device->setSenderRate([this] { return lineRate(port()); });
    select(1);
    QTRY_VERIFY_WITH_TIMEOUT(m_device->sentences().contains("PKEO06,A"), time_limit(5000));
    ManualMonotonicClock monotonic;
    w<QComboBox>("comboBoxBaudrate")->setCurrentText(QStringLiteral("38400"));
    w<QPushButton>("pushButtonSend")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_device->baudrate(), 38400, time_limit(5000));
    // The second command is given while the port is still at 9600 and the device already at 38400.
    // Sent at once it would arrive at the wrong rate, so it has to be held until the port has
    // followed the first change.
    monotonic.advance(200);
    w<QComboBox>("comboBoxBaudrate")->setCurrentText(QStringLiteral("115200"));
    w<QPushButton>("pushButtonSend")->click();
    // Nothing moves a millisecond before the first retune is due.
    monotonic.advance(ConfigureView::kBaudChangeDelayMs - 200 - 1);
    // The steps add up to one millisecond less than the delay: with a delay of 1000 ms they are
    // 200 and 799, so the clock stands at 999. Port and device must both be where the first
    // command left them.
    QVERIFY(let_earlier_timers_fire(ConfigureView::kBaudChangeDelayMs + 100));
    QCOMPARE(lineRate(port()), 9600);
    QCOMPARE(m_device->baudrate(), 38400);
    // The last millisecond sets off a chain: the port goes to 38400, the held command leaves at
    // that rate and the device moves on to 115200.
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_device->baudrate(), 115200, time_limit(5000));
    // The port is still at 38400 here because the second command starts a delay of its own when it
    // leaves, not when its button was pressed. That is why a whole delay is added next, not just
    // the missing 200 ms.
    QCOMPARE(lineRate(port()), 38400);
    monotonic.advance(ConfigureView::kBaudChangeDelayMs);
    QTRY_COMPARE_WITH_TIMEOUT(lineRate(port()), 115200, time_limit(5000));
    QCOMPARE(m_device->garbledBlocks(), 0);
    // PKEO01,3 is the change to 38400 and PKEO01,5 the one to 115200. Exactly one of each shows
    // that holding a command back neither loses it nor sends it twice.
    QCOMPARE(m_device->sentences().count("PKEO01,3"), 1);
    QCOMPARE(m_device->sentences().count("PKEO01,5"), 1);

    // Queries go on at the rate both now use.
    const auto queries = m_device->sentences().count("PKEO06,A");
    // The page is already current, so the double click is what asks again. The count is compared
    // with the one taken just before, since selecting the page had already sent the same query.
    Q_EMIT w<QTreeWidget>("treeWidget")->itemDoubleClicked(item(1), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_device->sentences().count("PKEO06,A"), queries + 1,
                              time_limit(5000));
    QCOMPARE(m_device->garbledBlocks(), 0);
}

void TestConfigureDevice::commandDuringRetuneGoesAtTheNewRate_data()
{
    // The word picks the branch that acts out the user's step. The last branch takes whatever the
    // others do not name, so a new word without a branch of its own would be sent as corrections.
    QTest::addColumn<QString>("command");  // how the user sends it
    QTest::addColumn<QByteArray>("bytes"); // what the receiver must read
    QTest::newRow("update rate by Send") << "send" << nmea_make_sentence("PKEO02,100");
    QTest::newRow("query by a poll") << "poll" << nmea_make_sentence("PKEO06,A");
    QTest::newRow("save") << "save" << nmea_make_sentence("PKEO00");
    // The window's other senders: its reboot menu, and the corrections road.
    QTest::newRow("hot boot from the window") << "reboot" << QByteArray("$PKEO10,0*0C\r\n");
    QTest::newRow("corrections") << "corrections"
                                 << QByteArray("\xD3\x00\x20") + QByteArray(32, '\x5A') +
                                        "\x11\x22\x33";
}

// A command sent 200 ms after a baud change would reach the receiver at the
// rate it has already left: it waits for the port's retune, not a
// millisecond less, and then arrives at the new rate, whichever sender of
// the window it came from; the last-sent line shows it only once it went.
void TestConfigureDevice::commandDuringRetuneGoesAtTheNewRate()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    m_device->setSenderRate([this] { return lineRate(port()); });
    select(1);
    QTRY_VERIFY_WITH_TIMEOUT(m_device->sentences().contains("PKEO06,A"), time_limit(5000));
    ManualMonotonicClock monotonic;
    w<QComboBox>("comboBoxBaudrate")->setCurrentText(QStringLiteral("460800"));
    w<QPushButton>("pushButtonSend")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_device->baudrate(), 460800, time_limit(5000));
    // Kept as the text the last-sent line has to go on showing while the next command is held
    // back.
    const QString baudSent = w<QLineEdit>("lineEditSend")->text();
    monotonic.advance(200);
    // Counts the exact bytes in the whole stream received so far. The difference from the count
    // before the command is what matters: in the poll row the same query has already arrived once,
    // when page 1 was selected.
    const auto arrived = [&] { return m_receiver->received().count(bytes); };
    const auto before = arrived();
    if (command == QLatin1String("send")) {
        // Selecting page 2 brings its own poll, which also falls inside the delay. The test counts
        // the bytes of the update-rate command alone, so that poll does not disturb the result.
        select(2);
        w<QComboBox>("comboBoxUpdateRate")->setCurrentText(QStringLiteral("10Hz"));
        w<QPushButton>("pushButtonSend")->click();
    } else if (command == QLatin1String("poll")) {
        Q_EMIT w<QTreeWidget>("treeWidget")->itemDoubleClicked(item(1), 0);
    } else if (command == QLatin1String("save")) {
        w<QPushButton>("pushButtonSave")->click();
    } else if (command == QLatin1String("reboot")) {
        // The menu entry is found by its visible text, so the search depends on the window being
        // shown in English. Should two actions carry the text, the later one is triggered.
        QAction *hot = nullptr;
        for (QAction *action : m_main->findChildren<QAction *>())
            if (action->text() == QStringLiteral("Hot boot"))
                hot = action;
        QVERIFY(hot);
        hot->trigger();
    } else {
        ShellWindow *shell = m_main.get();
        shell->onSendCorrections(bytes);
    }
    // 200 ms have passed already, so this brings the clock to one millisecond before the retune.
    // Any sender that bypassed the queue would show up here, as an arrival or as a garbled block.
    monotonic.advance(ConfigureView::kBaudChangeDelayMs - 200 - 1);
    QVERIFY(let_earlier_timers_fire(ConfigureView::kBaudChangeDelayMs + 100));
    QCOMPARE(lineRate(port()), 9600);
    QCOMPARE(m_device->garbledBlocks(), 0);
    QCOMPARE(arrived(), before);
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), baudSent);
    monotonic.advance(1);
    // One more arrival, not merely some: a command both sent early and repeated after the retune
    // would not pass.
    QTRY_COMPARE_WITH_TIMEOUT(arrived(), before + 1, time_limit(5000));
    QCOMPARE(lineRate(port()), 460800);
    QCOMPARE(m_device->garbledBlocks(), 0);
    // Among these senders only the Send button writes its message on the last-sent line. A poll, a
    // save, a reboot or corrections leave the baud command standing there even after they have
    // gone out.
    if (command == QLatin1String("send"))
        QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QString::fromLatin1(bytes));
    else
        QCOMPARE(w<QLineEdit>("lineEditSend")->text(), baudSent);
}

void TestConfigureDevice::saveAndTheRelayReachTheDevice()
{
    select(9);
    w<QSpinBox>("spinBoxStandby")->setValue(30);
    // The window's relay presses Send on the current page.
    Q_EMIT m_main->sendConfigureMessage();
    QTRY_COMPARE_WITH_TIMEOUT(m_device->standbySeconds(), 30, time_limit(5000));
    // The two digits after the star are the exclusive or of the characters between the dollar sign
    // and the star. For PKEO12,30 that runs to 0x11 after PKEO, 0x12 after the digits 12, 0x3E
    // after the comma and 0x3D after 30.
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QStringLiteral("$PKEO12,30*3D\r\n"));
    select(7);
    w<QComboBox>("comboBoxReboot")->setCurrentIndex(1);
    w<QPushButton>("pushButtonSend")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_device->lastReboot(), 1, time_limit(5000));
}

void TestConfigureDevice::sendWithThePortClosedSaysNothingWent_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("hex"); // how the last-sent line shows a message that went out
    QTest::newRow("NMEA page") << 9 << "pushButtonSend" << false;
    QTest::newRow("CFG page") << 21 << "pushButtonSend" << true;
    // Save leaves the line as it was in either case.
    QTest::newRow("Save") << 9 << "pushButtonSave" << false;
}

void TestConfigureDevice::sendWithThePortClosedSaysNothingWent()
{
    QFETCH(int, pageId);
    QFETCH(QString, button);
    QFETCH(bool, hex);
    // Taken before the page is touched, as the bytes its controls would send as they stand. It
    // remains the expected message because the query on selection is switched off below, so no
    // answer can alter the page.
    const QByteArray message = m_view->pageMessage(pageId);
    const QString shown = button == QLatin1String("pushButtonSave") ? QString()
                          : hex ? config_test_hex(message)
                                : QString::fromUtf8(message);
    const QString closed = QStringLiteral("The port is closed: nothing was sent.");
    auto *line = w<QLineEdit>("lineEditSend");
    auto *press = w<QPushButton>(qPrintable(button));
    // Without this, selecting the page would send a poll. Its answer could change the controls and
    // its sending would blur what the spy and the last-sent line report about the button.
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    select(pageId);
    QSignalSpy wentOut(m_main.get(), &ShellWindow::broadcastSendToReceiver);
    press->click();
    // Establishes that the button really sends while the port is open. Without it, an unchanged
    // count after closing would prove nothing.
    QCOMPARE(wentOut.size(), 1);
    QCOMPARE(line->text(), shown);
    QVERIFY(m_main->statusBar()->currentMessage() != closed);

    auto *portButton = window_tool_button(*m_main, QStringLiteral("Select serial port"));
    portButton->click();
    QVERIFY(!port()->isOpen());
    press->click();
    // The count must still be 1: the press with the port closed hands nothing on to the receiver.
    QCOMPARE(wentOut.size(), 1);
    QCOMPARE(m_main->statusBar()->currentMessage(), closed);
    QCOMPARE(line->text(), QString());
    // A Send explains itself in the line's placeholder as well as in the status bar. Save never
    // writes on the line, so for it the status bar alone carries the words and the placeholder
    // stays empty.
    QCOMPARE(line->placeholderText(), shown.isEmpty() ? QString() : closed);

    // Open again, the next Send shows its message as before.
    portButton->click();
    QVERIFY(port()->isOpen());
    press->click();
    QCOMPARE(wentOut.size(), 2);
    QCOMPARE(line->text(), shown);
    // The placeholder has to be cleared by the Send that succeeds. Otherwise the old refusal would
    // come back into view whenever the line is next emptied.
    QCOMPARE(line->placeholderText(), QString());
}

void TestConfigureDevice::sendWithTheServerGoneSaysSo_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<LinkEnd>("how");
    // Holds the English source text, which the test translates once the language is set, so rows
    // for both languages share it. A reset and a silent server are worded alike as lost, while an
    // orderly close has words of its own.
    QTest::addColumn<QString>("said");
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("closed, %s", language)
            << language << LinkEnd::Closed
            << "Connection to the receiver server closed: nothing was sent.";
        QTest::addRow("reset, %s", language)
            << language << LinkEnd::Reset
            << "Connection to the receiver server lost: nothing was sent.";
        QTest::addRow("silent, %s", language)
            << language << LinkEnd::Silent
            << "Connection to the receiver server lost: nothing was sent.";
        QTest::addRow("refused, %s", language)
            << language << LinkEnd::Refused
            << "The receiver server refused the connection: nothing was sent.";
        QTest::addRow("not found, %s", language)
            << language << LinkEnd::NotFound
            << "The receiver server's address was not found: nothing was sent.";
        QTest::addRow("not reached, %s", language)
            << language << LinkEnd::Unreachable
            << "The receiver server could not be reached: nothing was sent.";
    }
}

// The receiver behind a network source, no serial port open: once the
// server has closed or reset the connection, or stopped answering (found
// by the system within seconds, idle as the link is), or refused it, or its name
// found no address, Send says so in the link's words on the last-sent line
// and in the status bar, not as a closed port.
void TestConfigureDevice::sendWithTheServerGoneSaysSo()
{
    QFETCH(QString, language);
    QFETCH(LinkEnd, how);
    QFETCH(QString, said);
    if (how == LinkEnd::Silent)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    // init has left the serial port open. It is closed first so that the network link is the
    // window's one way to the receiver and the message cannot be about a serial port.
    window_tool_button(*m_main, QStringLiteral("Select serial port"))->click();
    QVERIFY(!port()->isOpen());
    // Stays in scope to the end of the test, because the window's texts and the translations
    // looked up further down have to be in the same language.
    const ScopedLanguage shown(language);
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    select(9);
    const QByteArray message = m_view->pageMessage(9);
    auto *line = w<QLineEdit>("lineEditSend");
    auto *send = w<QPushButton>("pushButtonSend");
    ReceiverServer server;
    // Three of the endings need a connection that was working before. The other three are attempts
    // that never come up, so for them there is nothing to send first and the server must have
    // received nothing.
    const bool wasUp = how == LinkEnd::Closed || how == LinkEnd::Reset || how == LinkEnd::Silent;
    if (wasUp) {
        QVERIFY(server.listen());
        QVERIFY(server.connectWindow(*m_main));
        send->click();
        // Waiting for the whole message also makes sure that it has left the window before the
        // link is ended, so a command still under way cannot affect what the next Send says.
        QTRY_COMPARE_WITH_TIMEOUT(server.received, message, time_limit(5000));
        QCOMPARE(line->text(), QString::fromUtf8(message));
    }

    QVERIFY(server.endLink(*m_main, how));
    send->click();
    said = QCoreApplication::translate("ConfigureView", qPrintable(said));
    // When no translation is found, translate returns the English text, and the comparison below
    // would then hold although nothing was translated. The expected texts begin with Connection or
    // The, so a Chinese one must begin with neither.
    if (language == QLatin1String("zh"))
        QVERIFY(!said.startsWith(QStringLiteral("Connection")) &&
                !said.startsWith(QStringLiteral("The")));
    QCOMPARE(line->text(), QString());
    QCOMPARE(line->placeholderText(), said);
    QCOMPARE(m_main->statusBar()->currentMessage(), said);
    // The server holds the first message and no more, or nothing at all if the link never came up:
    // the second Send put nothing on the way.
    QCOMPARE(server.received, wasUp ? message : QByteArray());
}

void TestConfigureDevice::sendWhileConnectingSaysSo_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("made"); // the attempt comes up, or is refused
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("made, %s", language) << language << true;
        QTest::addRow("refused, %s", language) << language << false;
    }
}

// No serial port open, a connection to a receiver server still being made:
// Send says on the last-sent line and in the status bar that it is being
// made, not that a port is closed. Once it is made the line no longer says
// so; an attempt refused says that in its place.
void TestConfigureDevice::sendWhileConnectingSaysSo()
{
    QFETCH(QString, language);
    QFETCH(bool, made);
    window_tool_button(*m_main, QStringLiteral("Select serial port"))->click();
    QVERIFY(!port()->isOpen());
    const ScopedLanguage shown(language);
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    select(9);
    auto *line = w<QLineEdit>("lineEditSend");
    HeldConnectAttempt server;
    QVERIFY(server.hold(*m_main));
    QSignalSpy wentOut(m_main.get(), &ShellWindow::broadcastSendToReceiver);
    // Pressed while the attempt is held open, neither made nor refused, which on a local machine
    // would otherwise pass too quickly to catch.
    w<QPushButton>("pushButtonSend")->click();
    // Should the attempt have ended meanwhile, the rig did not hold it.
    QVERIFY(m_main->serverLinkBeingMade());
    const QString connecting = QCoreApplication::translate(
        "ConfigureView", "Connecting to the receiver server: nothing was sent.");
    if (language == QLatin1String("zh"))
        QVERIFY(!connecting.startsWith(QStringLiteral("Connecting")));
    // Nothing is handed on and nothing is kept for later either: after the attempt is let in, the
    // line is expected to be empty and not to show the message.
    QCOMPARE(wentOut.size(), 0);
    QCOMPARE(line->text(), QString());
    QCOMPARE(line->placeholderText(), connecting);
    QCOMPARE(m_main->statusBar()->currentMessage(), connecting);

    // The outcome is settled without another press of Send, so the line has to correct its words
    // by itself when the state of the link changes.
    QVERIFY(made ? server.letIn(*m_main) : server.refuse(*m_main));
    QCOMPARE(line->text(), QString());
    QCOMPARE(line->placeholderText(),
             made ? QString()
                  : QCoreApplication::translate(
                        "ConfigureView",
                        "The receiver server refused the connection: nothing was sent."));
}

void TestConfigureDevice::lineTakesBackACommandTheServerNeverAcknowledged_data()
{
    QTest::addColumn<QString>("language");
    // Whether the server's end acknowledged the command before the link
    // went down.
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("silent before, en") << "en" << false;
    QTest::newRow("silent before, zh") << "zh" << false;
    QTest::newRow("acknowledged, then reset") << "en" << true;
}

// The last-sent line shows a command once the link took it. A receiver
// server that had stopped answering never acknowledged it: once its
// connection is found lost the line no longer shows it as sent, and says
// why in the link's words. One acknowledged before the link went down
// stays.
void TestConfigureDevice::lineTakesBackACommandTheServerNeverAcknowledged()
{
    QFETCH(QString, language);
    QFETCH(bool, acknowledged);
    // Only the rows with a silent server depend on these network rights. The acknowledged row ends
    // in a reset and runs without them.
    if (!acknowledged)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    window_tool_button(*m_main, QStringLiteral("Select serial port"))->click();
    QVERIFY(!port()->isOpen());
    const ScopedLanguage shown(language);
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    select(9);
    const QByteArray message = m_view->pageMessage(9);
    auto *line = w<QLineEdit>("lineEditSend");
    ReceiverServer server;
    QVERIFY(server.listen());
    QVERIFY(server.connectWindow(*m_main));
    // The server must fall silent before the Send. Told to stop afterwards, it might already have
    // acknowledged the command, and the line would rightly keep it.
    if (!acknowledged)
        server.stopAnswering();
    QSignalSpy down(m_main.get(), &ShellWindow::broadcastLinkDown);
    w<QPushButton>("pushButtonSend")->click();
    // The line shows the command as soon as the link has taken it, before the server can have
    // acknowledged anything. This is the state that is taken back later.
    QCOMPARE(line->text(), QString::fromUtf8(message));
    if (acknowledged) {
        QTRY_COMPARE_WITH_TIMEOUT(server.received, message, time_limit(5000));
        // The reset follows only once the server has read the whole command. The line must survive
        // it, text and placeholder both, because that command did arrive.
        QVERIFY(server.reset(*m_main));
        QCOMPARE(line->text(), QString::fromUtf8(message));
        QCOMPARE(line->placeholderText(), QString());
        return;
    }
    // The system's timers find it gone in real time: the wait only guards
    // against a link never given up; the silence the system counted judges
    // when.
    QTRY_VERIFY_WITH_TIMEOUT(!down.isEmpty(), time_limit(30000));
    // Filled with the reason when the check does not hold, so that the failure message tells what
    // was measured.
    QByteArray silence;
    QVERIFY2(lost_by_silence(*m_main, &silence), silence.constData());
    const QString said = QCoreApplication::translate(
        "ConfigureView",
        "Connection to the receiver server lost before it acknowledged the command.");
    if (language == QLatin1String("zh"))
        QVERIFY(!said.startsWith(QStringLiteral("Connection")));
    QCOMPARE(line->text(), QString());
    QCOMPARE(line->placeholderText(), said);
    QCOMPARE(server.received, QByteArray());
}

void TestConfigureDevice::cfgFramesAreStoredAcknowledgedAndPolled()
{
    auto *keobin = m_main->findChild<KeobinParser *>();
    QVERIFY(keobin);
    QSignalSpy acks(keobin, &KeobinParser::broadcastAckAck);
    QSignalSpy nacks(keobin, &KeobinParser::broadcastAckNAck);
    QSignalSpy prts(keobin, &KeobinParser::broadcastCfgPrt);
    QSignalSpy tps(keobin, &KeobinParser::broadcastCfgTp);
    auto *mark = w<QLabel>("labelAck");
    const QImage green = QIcon(QStringLiteral(":/gfx/valid.png")).pixmap(16, 16).toImage();
    const QImage red = QIcon(QStringLiteral(":/gfx/invalid.png")).pixmap(16, 16).toImage();

    // The last four bytes, 00 c2 01 00, are the baud rate with the low byte first: 0x0001C200 is
    // 115200. Built by hand and sent past the page, the frame tests the device and the parser
    // without the page's own encoding.
    const QByteArray payload = QByteArray::fromHex("ff33c00800c20100");
    ShellWindow *shell = m_main.get();
    shell->onSendSerialData(keobin_make_frame(0x06, 0x00, payload));
    QTRY_COMPARE_WITH_TIMEOUT(acks.size(), 1, time_limit(5000));
    QCOMPARE(mark->pixmap().toImage(), green);
    QCOMPARE(m_device->cfgRecord(0x00), payload);

    // A poll of a sub id the device holds nothing for stays unanswered; the
    // UART poll after it gets the stored record.
    select(16);
    select(13);
    QTRY_COMPARE_WITH_TIMEOUT(prts.size(), 1, time_limit(5000));
    const CfgPrt prt = prts.at(0).at(0).value<CfgPrt>();
    // The parsed structure is compared as raw bytes with the eight that were stored. This holds
    // only while CfgPrt is exactly as wide as the record and keeps its fields in the order of the
    // frame.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&prt), sizeof prt), payload);
    // Checked after the port answer has come. The time pulse poll went out first, so an answer to
    // it would have been counted by now.
    QCOMPARE(tps.size(), 0);

    m_device->setRefuseCfg(true);
    // A payload of zeros differs from the stored record, so a device that refused the frame and
    // stored it all the same would be noticed.
    shell->onSendSerialData(keobin_make_frame(0x06, 0x00, QByteArray(8, '\0')));
    QTRY_COMPARE_WITH_TIMEOUT(nacks.size(), 1, time_limit(5000));
    QCOMPARE(mark->pixmap().toImage(), red);
    QCOMPARE(m_device->cfgRecord(0x00), payload);
    QCOMPARE(acks.size(), 1);
}

void TestConfigureDevice::answersKeepTheLineRate()
{
    // Four TXT answers of about 150 bytes take about 150 ms at 9600 bit/s.
    m_device->setLineRate(9600);
    QElapsedTimer clock;
    clock.start();
    select(6);
    QTRY_COMPARE_WITH_TIMEOUT(w<QLabel>("labelChipId")->text(), QStringLiteral("4B454F0001A2"),
                              time_limit(5000));
    // A byte takes ten bits on the line with its start and stop bits, so 9600 bit/s carry 960
    // bytes a second and 150 bytes take about 156 ms. The limit of 120 ms leaves room for shorter
    // answers. A slow machine can only add time, so there is no upper limit.
    QVERIFY2(clock.elapsed() >= 120, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!w<QLabel>("labelGnssCodeVersion")->text().isEmpty());
}

using namespace config_records;

void TestConfigureDevice::binaryPollShowsTheDeviceRecord_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<int>("subId");
    QTest::addColumn<QByteArray>("record");
    // Each entry reads as object name, equals sign and value. The send test uses several of the
    // same lists as its setup, so one pair of record and list checks decoding here and encoding
    // there.
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("port") << 13 << 0x00 << QByteArray::fromHex(kPort) << kPortShown;
    QTest::newRow("time pulse") << 16 << 0x03 << QByteArray::fromHex(kTp) << kTpShown;
    QTest::newRow("timing mode") << 17 << 0x06 << QByteArray::fromHex(kTModeUserLocation)
                                 << kTModeUserLocationShown;
    QTest::newRow("navigation") << 18 << 0x07 << QByteArray::fromHex(kNavX) << kNavXShown;
    // Numbers in these records start with the low byte: 11 00 00 00 is 0x11, the 17 in the text of
    // the box. In the week reference row 00 08 00 00 is 0x0800, which is 2048.
    QTest::newRow("restart") << 19 << 0x11 << QByteArray::fromHex("11000000")
                             << QStringList{"comboBoxBinaryCfgRst2=HotSearchSVs(17)"};
    QTest::newRow("time pulse X") << 20 << 0x12 << QByteArray::fromHex(kTpx) << kTpxShown;
    // The low four bits belong to the four boxes. 0xF3 ends in binary 0011, so the first two boxes
    // are on and the other two off, and the high bits that are set as well must not disturb them.
    QTest::newRow("systems") << 21 << 0x13 << QByteArray::fromHex("f3000000")
                             << QStringList{
                                    "checkBoxBinaryCfgSysGps=1", "checkBoxBinaryCfgSysBds=1",
                                    "checkBoxBinaryCfgSysGln=0", "checkBoxBinaryCfgSysGal=0"};
    QTest::newRow("week reference") << 22 << 0x14 << QByteArray::fromHex("00080000")
                                    << QStringList{"spinBoxBinaryCfgWnRollOver=2048"};
    QTest::newRow("limits") << 23 << 0x15 << QByteArray::fromHex(kNavLmt) << kNavLmtShown;
    QTest::newRow("group delays") << 24 << 0x20 << QByteArray::fromHex("9cffc80001800000")
                                  << kTpGrpShown;
}

void TestConfigureDevice::binaryPollShowsTheDeviceRecord()
{
    QFETCH(int, pageId);
    QFETCH(int, subId);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, shown);
    // The record has to be in place before the page is selected, since selecting it sends the poll
    // and an empty sub id gets no answer.
    m_device->setCfgRecord(subId, record);
    select(pageId);
    // A poll is the frame of the same class and sub id with no payload. Waiting for it separately
    // tells a poll that was not sent from an answer that was not shown.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_device->frames().contains(keobin_make_frame(0x06, subId, QByteArray())),
        time_limit(5000));
    // The part before the equals sign names the control, and config_test_get gives name and value
    // in the same form, so the whole entry can be compared.
    for (const QString &expected : shown)
        QTRY_COMPARE_WITH_TIMEOUT(config_test_get(m_view, expected.section(QLatin1Char('='), 0, 0)),
                                  expected, time_limit(5000));
}

void TestConfigureDevice::binarySendStoresExactlyThePayload_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("subId");
    // Compared byte for byte with what the device stores. The navigation row puts four mask bytes
    // in front of kNavX from its ninth hex digit on: mid(8) skips eight digits, which are the four
    // bytes of the record's own masks.
    QTest::addColumn<QByteArray>("payload");
    using L = QStringList;
    // The second byte holds the protocol boxes. With only the two NMEA boxes on it is 0x22; with
    // the two binary ones as well it is 0x33, as in the test of the port frame. The rate 80 25 00
    // 00 is 0x2580, the 9600 already in use, so no retune comes in between.
    QTest::newRow("port, rate kept")
        << 13
        << L{"comboBoxBaudRateUART=9600", "checkBoxNmeaInputUART=1", "checkBoxNmeaOutputUART=1"}
        << 0x00 << QByteArray::fromHex("ff22c00880250000");
    QTest::newRow("messages") << 14
                              << L{"comboBoxCfgMsgClass=NMEA", "comboBoxCfgMsgId=GGA",
                                   "spinBoxCfgMsgInterval=1"}
                              << 0x01 << QByteArray::fromHex("4e000100");
    QTest::newRow("reset") << 15
                           << L{"checkBoxCfgRstAllOn=click", "checkBoxCfgRstRTC=0",
                                "comboBoxCfgRstResetMode=Hardware reset (Watchdog) after shutdown",
                                "comboBoxCfgRstStartMode=Warm"}
                           << 0x02 << QByteArray::fromHex("00010401");
    // Read with the low byte first, 40 42 0f 00 is 1000000 and a0 86 01 00 is 100000. The last
    // four bytes are a single-precision number, 0xB6A7C5AC or about -0.000005: the delay of -5000
    // from the box is sent multiplied by 1e-9.
    QTest::newRow("time pulse") << 16
                                << L{"spinBoxCfgTpInterval=1000000", "spinBoxCfgTpWidth=100000",
                                     "spinBoxCfgTpEnable=7", "spinBoxCfgTpTimeSource=8",
                                     "spinBoxCfgTpUserDelay=-5000"}
                                << 0x03 << QByteArray::fromHex("40420f00a086010007000008acc5a7b6");
    QTest::newRow("timing mode") << 17 << kTModeUserLocationShown << 0x06
                                 << QByteArray::fromHex(kTModeUserLocation);
    // The navigation masks are the user's to set: the answer leaves them.
    QTest::newRow("navigation")
        << 18 << (kNavXShown + L{"checkBoxCfgNavXMinElev=1", "checkBoxCfgNavXNavSystem=1"}) << 0x07
        << QByteArray::fromHex(QByteArray("40010000") + QByteArray(kNavX).mid(8));
    QTest::newRow("restart") << 19 << L{"comboBoxBinaryCfgRst2=Refix(16)"} << 0x11
                             << QByteArray::fromHex("10000000");
    QTest::newRow("time pulse X") << 20 << kTpxShown << 0x12 << QByteArray::fromHex(kTpx);
    // The counterpart of the poll row: the other two boxes give binary 1100, which is 0x0c. The
    // boxes not named in the setup have to be off on a fresh page for the payload to match.
    QTest::newRow("systems") << 21 << L{"checkBoxBinaryCfgSysGln=1", "checkBoxBinaryCfgSysGal=1"}
                             << 0x13 << QByteArray::fromHex("0c000000");
    QTest::newRow("week reference")
        << 22 << L{"spinBoxBinaryCfgWnRollOver=2048"} << 0x14 << QByteArray::fromHex("00080000");
    QTest::newRow("limits") << 23 << kNavLmtShown << 0x15 << QByteArray::fromHex(kNavLmt);
    QTest::newRow("group delays") << 24 << kTpGrpShown << 0x20
                                  << QByteArray::fromHex("9cffc80001800000");
}

void TestConfigureDevice::binarySendStoresExactlyThePayload()
{
    QFETCH(int, pageId);
    QFETCH(QStringList, setup);
    QFETCH(int, subId);
    QFETCH(QByteArray, payload);
    auto *keobin = m_main->findChild<KeobinParser *>();
    QSignalSpy acks(keobin, &KeobinParser::broadcastAckAck);
    // No record is given to the device first, so that no answer to this poll overwrites the setup
    // that follows.
    select(pageId);
    // The assignments are applied in the order listed, and one that cannot be made is named in the
    // failure instead of showing up later as a wrong payload.
    for (const QString &assignment : setup)
        QVERIFY2(config_test_set(m_view, assignment), qPrintable(assignment));
    // The mark's time on the stepped clock: the view's first seconds, when
    // it shows anyway, are over before the Send, however slow the machine.
    ManualMonotonicClock monotonic;
    // One step of the mark's timer: the clock moves on by a tick and the timers due by then get
    // their turn in real time. The result is passed back so that the caller can check it.
    const auto tick = [&] {
        monotonic.advance(ConfigureView::kAckTickMs);
        return let_earlier_timers_fire(ConfigureView::kAckTickMs + 100);
    };
    monotonic.advance(ConfigureView::kAckShowMs);
    QVERIFY(tick());
    QVERIFY(!w<QLabel>("labelAck")->isVisible());
    w<QPushButton>("pushButtonSend")->click();
    QTRY_COMPARE_WITH_TIMEOUT(acks.size(), 1, time_limit(5000));
    QCOMPARE(m_device->cfgRecord(subId), payload);
    // The stored record proves the payload. The last frame read proves the rest of the message,
    // and that nothing else was sent after it.
    QCOMPARE(m_device->frames().last(), keobin_make_frame(0x06, subId, payload));
    QCOMPARE(mark(), markImage(":/gfx/valid.png"));
    QVERIFY(tick());
    // A tick after the answer the mark must still be up, which shows that it is timed from the
    // Send and not from the opening of the view.
    QVERIFY(w<QLabel>("labelAck")->isVisible());
}

void TestConfigureDevice::refusedFrameLeavesDeviceAndPage()
{
    // Holds an interval of 1000000, a width of 100000 and polarity 0. The edits below change width
    // and polarity, so either one reaching the device would alter the record.
    const QByteArray stored = QByteArray::fromHex("40420f00a086010001000000"
                                                  "00000000");
    m_device->setCfgRecord(0x03, stored);
    select(16);
    QTRY_COMPARE_WITH_TIMEOUT(w<QSpinBox>("spinBoxCfgTpWidth")->value(), 100000, time_limit(5000));

    // Switched on only after the first poll has filled the page, and left on until the end. The
    // second poll is answered all the same, so the refusal concerns frames that carry a payload.
    m_device->setRefuseCfg(true);
    w<QSpinBox>("spinBoxCfgTpWidth")->setValue(2500);
    w<QSpinBox>("spinBoxCfgTpPolar")->setValue(1);
    auto *keobin = m_main->findChild<KeobinParser *>();
    QSignalSpy nacks(keobin, &KeobinParser::broadcastAckNAck);
    w<QPushButton>("pushButtonSend")->click();
    QTRY_COMPARE_WITH_TIMEOUT(nacks.size(), 1, time_limit(5000));
    QCOMPARE(mark(), markImage(":/gfx/invalid.png"));
    QCOMPARE(m_device->cfgRecord(0x03), stored);
    // The page keeps the edit; a poll brings back what the device holds.
    QCOMPARE(w<QSpinBox>("spinBoxCfgTpWidth")->value(), 2500);
    QCOMPARE(w<QLabel>("labelCfgTpPolar")->text(), QStringLiteral("Falling edge"));
    Q_EMIT w<QTreeWidget>("treeWidget")->itemDoubleClicked(item(16), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w<QSpinBox>("spinBoxCfgTpWidth")->value(), 100000, time_limit(5000));
    // Read without a wait, because width and polarity come in the same answer and the width has
    // already been seen to change back.
    QCOMPARE(w<QSpinBox>("spinBoxCfgTpPolar")->value(), 0);
}

void TestConfigureDevice::portFrameRetunesTheWindowASecondLater()
{
    select(13);
    // All four boxes are set outright, so the expected second byte 0x33 does not depend on how the
    // page starts out.
    for (const char *box : {"checkBoxBinaryInputUART", "checkBoxBinaryOutputUART",
                            "checkBoxNmeaInputUART", "checkBoxNmeaOutputUART"})
        w<QCheckBox>(box)->setChecked(true);
    config_test_set(m_view, QStringLiteral("comboBoxBaudRateUART=115200"));
    // Watches the device's own change of rate. Waiting for an acknowledgement instead would tie
    // the test to an answer sent while the two sides may be at different rates.
    QSignalSpy deviceRate(m_device.get(), &ReceiverDeviceModel::baudrateChanged);
    ManualMonotonicClock monotonic;
    w<QPushButton>("pushButtonSend")->click();
    // The receiver takes the rate when the frame arrives, whatever it answers.
    QTRY_COMPARE_WITH_TIMEOUT(deviceRate.size(), 1, time_limit(5000));
    // The frame must have been stored whole as well: 00 c2 01 00 at its end is 115200 with the low
    // byte first.
    QCOMPARE(m_device->cfgRecord(0x00), QByteArray::fromHex("ff33c00800c20100"));
    monotonic.advance(ConfigureView::kBaudChangeDelayMs - 1);
    QVERIFY(let_earlier_timers_fire(ConfigureView::kBaudChangeDelayMs + 100));
    QCOMPARE(port()->baudRate(), 9600);
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(port()->baudRate(), 115200, time_limit(5000));

    // Polls and answers go on at the new rate.
    m_device->setCfgRecord(0x06, QByteArray::fromHex(kTModeUserLocation));
    // Page 17 has not been shown before in this test, so its mode box can reach index 2 only
    // through a poll and an answer after the retune.
    select(17);
    QTRY_COMPARE_WITH_TIMEOUT(w<QComboBox>("comboBoxCfgTModeMode")->currentIndex(), 2,
                              time_limit(5000));
}

void TestConfigureDevice::satellitePollFillsEverySystem()
{
    // One record per system, in the device's own order.
    QByteArray records[6];
    // A record has 52 bytes: the system number, three zeros, then one byte for each of 48
    // satellites. The value (n + sys) % 3 runs through 0, 1 and 2 and is shifted from one system
    // to the next, so an answer filed under a neighbouring system would show. Systems 0 and 3
    // share a pattern and differ in the first byte.
    for (int sys = 0; sys < 6; ++sys) {
        records[sys] = QByteArray(52, '\0');
        records[sys][0] = char(sys);
        for (int n = 0; n < 48; ++n)
            records[sys][4 + n] = char((n + sys) % 3);
    }
    // Deliberately not in numerical order, so a page that went by the order of arrival and not by
    // the number in the record would mix the systems up.
    m_device->setCfgSatRecords(
        {records[3], records[0], records[5], records[1], records[4], records[2]});
    auto *keobin = m_main->findChild<KeobinParser *>();
    QSignalSpy answers(keobin, &KeobinParser::broadcastCfgSat);
    auto *system = w<QComboBox>("comboBoxCfgSatSys");
    // Chosen before the poll so that the page is showing system 4 while all six answers come in.
    // The answers for the other systems must be kept, not dropped or drawn over the one shown.
    system->setCurrentIndex(4);
    select(25);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 6, time_limit(5000));
    auto *table = w<QTableWidget>("tableWidgetNavSat");
    // Rebuilds a record from the table so that page and device can be compared directly. Column 1
    // is the signal and column 2 the use: both on give 2, signal alone gives 1, and without the
    // signal the result is 0 whatever the use box says.
    auto shown = [&] {
        QByteArray grid(52, '\0');
        grid[0] = char(system->currentIndex());
        for (int n = 0; n < 48; ++n) {
            const bool signal = qobject_cast<QCheckBox *>(table->cellWidget(n, 1))->isChecked();
            const bool use = qobject_cast<QCheckBox *>(table->cellWidget(n, 2))->isChecked();
            grid[4 + n] = char(signal ? (use ? 2 : 1) : 0);
        }
        return grid;
    };
    // Switching systems must redraw the table from the kept answers. System 3 comes last because
    // the edit that follows is made on the system then shown.
    for (int sys : {4, 0, 5, 2, 1, 3}) {
        system->setCurrentIndex(sys);
        QCOMPARE(shown(), records[sys]);
    }

    // An edit of Galileo goes back to the device's Galileo record only.
    QSignalSpy acks(keobin, &KeobinParser::broadcastAckAck);
    // Satellite 0 of system 3 starts at (0 + 3) % 3 = 0, with both boxes off. Clicking use alone
    // must give 2, so it has to switch the signal on too.
    qobject_cast<QCheckBox *>(table->cellWidget(0, 2))->click();
    // The last satellite starts at (47 + 3) % 3 = 2, signal and use both on. Clicking the signal
    // off must bring it to 0, the value the expression for edited[51] yields for any start other
    // than 0.
    qobject_cast<QCheckBox *>(table->cellWidget(47, 1))->click();
    QByteArray edited = records[3];
    edited[4] = 2;
    edited[51] = char(records[3][51] ? 0 : 1);
    QCOMPARE(shown(), edited);
    w<QPushButton>("pushButtonSend")->click();
    QTRY_COMPARE_WITH_TIMEOUT(acks.size(), 1, time_limit(5000));
    // The edited record must land whole in its own slot, while the record of system 0, which has
    // the same satellite pattern, stays as it was.
    QCOMPARE(m_device->cfgSatRecord(3), edited);
    QCOMPARE(m_device->cfgSatRecord(0), records[0]);
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(),
             config_test_hex(keobin_make_frame(0x06, 0x21, edited)));
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestConfigureDevice)
#include "tst_configuredevice.moc"
