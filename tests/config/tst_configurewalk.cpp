// The configuration view read out whole, as at the bench: the main window on
// a socat pseudo-terminal pair with the device model behind the simulated
// receiver, the view opened by its button, and every item of the command
// tree selected in one run with Query on select pressed. Each page must come
// to show what the device holds, and the device must have been asked exactly
// the polls of the pages walked, in order.
#include "ConfigureView.h"
#include "MainWindow.h"
#include "PtyPair.h"
#include "ReceiverDeviceModel.h"
#include "SimulatedReceiver.h"
#include "config_walk.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QButtonGroup>
#include <QSerialPort>
#include <QSettings>
#include <QToolButton>
#include <QTest>

class TestConfigureWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void walkShowsTheDeviceOnEveryPage();
};

void TestConfigureWalk::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestConfigureWalk::walkShowsTheDeviceOnEveryPage()
{
    QSettings().clear();
    PtyPair pty;
    QVERIFY2(pty.start(), "the serial rig did not start");
    SimulatedReceiver receiver;
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    ReceiverDeviceModel device(receiver);
    device.setLineRate(115200);
    config_walk_prepare(device);

    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window_tool_button(window, QStringLiteral("Select serial port"))->click();
    QVERIFY(window.serialPortObject()->isOpen());
    window.findChild<QButtonGroup *>()->button(6)->click();
    auto *view = window.findChild<ConfigureView *>();
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), time_limit(5000));

    const config_walk_result walk = config_walk(view, 5000);
    QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
    QList<int> everyPage;
    for (int id = 0; id < ConfigureView::PageCount; ++id)
        everyPage << id;
    QCOMPARE(walk.pages, everyPage);

    QList<QByteArray> sentences;
    QList<QByteArray> frames;
    config_walk_polls(walk.pages, &sentences, &frames);
    QCOMPARE(sentences.size(), 10);
    QCOMPARE(frames.size(), 11);
    QCOMPARE(device.sentences(), sentences);
    QCOMPARE(device.frames(), frames);
    // The port kept its rate: no page of the walk sends a command.
    QCOMPARE(window.serialPortObject()->baudRate(), 9600);
}

QTEST_MAIN(TestConfigureWalk)
#include "tst_configurewalk.moc"
