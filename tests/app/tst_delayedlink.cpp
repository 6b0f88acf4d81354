// The receiver link over a network of a set round trip: a receiver server
// behind a forwarder that holds every packet half the round trip each way
// (support/DelayedLink), driven through the window's send road as the views
// drive it. Real time by nature: each case judges by the bytes and frames
// delivered and by what the window said, with its waits only guards.

#include "DelayedLink.h"
#include "MainWindow.h"
#include "NetworkDlg.h"
#include "NetworkLinkPace.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A block of the stream numbered index, size bytes.
QByteArray numberedBlock(int index, int size)
{
    QByteArray block(size, char('a' + index % 26));
    const QByteArray head = QByteArray::number(index).rightJustified(6, '0');
    block.replace(0, head.size(), head);
    return block;
}

int blockIndex(const QByteArray &block)
{
    return block.left(6).toInt();
}

} // namespace

class TestDelayedLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void correctionsGoWhole_data();
    void correctionsGoWhole();
    void timerFileKeepsItsPace_data();
    void timerFileKeepsItsPace();
    void pausedServerGetsAll();
    void slowReaderGetsAidDataWhole();
    void silentServerIsLost_data();
    void silentServerIsLost();
    void commandsDoNotWaitForAcknowledgements();

private:
    // A window connected to a rig of this round trip; null with the test
    // skipped or failed where it cannot be.
    std::unique_ptr<MainWindow> connectedWindow(DelayedLink &link, int roundTripMs);
    void send(MainWindow *win, const char *slot, const QByteArray &block);

    QTemporaryDir m_dir;
};

void TestDelayedLink::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
}

void TestDelayedLink::init()
{
    QSettings().clear();
}

std::unique_ptr<MainWindow> TestDelayedLink::connectedWindow(DelayedLink &link, int roundTripMs)
{
    if (!link.start(roundTripMs)) {
        if (!own_network_missing())
            qWarning("rig not set up: %s", qPrintable(link.whyNot()));
        return nullptr;
    }
    auto win = std::make_unique<MainWindow>();
    const quint16 port = link.serverPort();
    dialog_hooks::setExecDialogHook([port](QDialog *dialog) {
        auto *network = qobject_cast<NetworkDlg *>(dialog);
        if (!network)
            return int(QDialog::Rejected);
        network->setServer(QString::fromLatin1(DelayedLink::ServerAddress), port);
        return int(QDialog::Accepted);
    });
    QToolButton *button = window_tool_button(*win, QStringLiteral("Setup receiver server"));
    if (button)
        button->click();
    dialog_hooks::setExecDialogHook({});
    MainWindow *w = win.get();
    if (!button || !QTest::qWaitFor([w] { return w->networkLinkPace().attached(); },
                                    time_limit(10 * roundTripMs + 5000)))
        return nullptr;
    return win;
}

void TestDelayedLink::send(MainWindow *win, const char *slot, const QByteArray &block)
{
    QVERIFY(QMetaObject::invokeMethod(win, slot, Q_ARG(QByteArray, block)));
}

#define CONNECTED_WINDOW(win, link, rtt)                                                      \
    auto win = connectedWindow(link, rtt);                                                     \
    if (!win && own_network_missing())                                                         \
        QSKIP(own_network_missing());                                                          \
    QVERIFY2(win, qPrintable(link.whyNot()))

void TestDelayedLink::correctionsGoWhole_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::newRow("300 ms") << 300;
    QTest::newRow("1 s") << 1000;
    // The figures at a short and a very long round trip, on request.
    if (qEnvironmentVariableIsSet("ORBALYX_LINK_FIGURES")) {
        QTest::newRow("50 ms") << 50;
        QTest::newRow("2 s") << 2000;
    }
}

// NTRIP corrections at 5 KB/s, one 512-byte frame every 100 ms: none is
// dropped after the first second, and every frame not dropped arrives whole
// and in order.
void TestDelayedLink::correctionsGoWhole()
{
    QFETCH(int, roundTripMs);
    DelayedLink link;
    CONNECTED_WINDOW(win, link, roundTripMs);
    const int frames = 150;
    const int size = 512;
    QSignalSpy dropped(win.get(), &ShellWindow::broadcastCorrectionDropped);
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    connect(&stream, &QTimer::timeout, this, [&] {
        // As a caster's stream comes: late ticks bring what was due.
        while (next < frames && next * 100 <= clock.elapsed())
            send(win.get(), "onSendCorrections", numberedBlock(next++, size));
    });
    stream.start(20);
    QVERIFY(QTest::qWaitFor([&] { return next == frames; }, time_limit(frames * 100 * 5)));
    stream.stop();
    QByteArray expected;
    QList<int> droppedAt;
    for (const QList<QVariant> &drop : qAsConst(dropped))
        droppedAt.append(blockIndex(drop.at(0).toByteArray()));
    for (int i = 0; i < frames; ++i)
        if (!droppedAt.contains(i))
            expected += numberedBlock(i, size);
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() >= expected.size(); },
                            time_limit(30000 + 10 * roundTripMs)));
    qInfo("%d ms: %lld of %d frames delivered in %.1f s, rate %lld B/s, hand-ahead %lld",
          roundTripMs, link.receivedSize() / size, frames, clock.elapsed() / 1000.0,
          win->networkLinkPace().rate(), win->networkLinkPace().handAhead());
    const QList<int> late = [&] {
        QList<int> l;
        for (int i : droppedAt)
            if (i >= 10)
                l.append(i);
        return l;
    }();
    QVERIFY2(late.isEmpty(), qPrintable(QStringLiteral("%1 frames dropped after the first second")
                                            .arg(late.size())));
    QVERIFY(link.received() == expected);
}

void TestDelayedLink::timerFileKeepsItsPace_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::newRow("300 ms") << 300;
    QTest::newRow("1 s") << 1000;
    // The figures at a short and a very long round trip, on request.
    if (qEnvironmentVariableIsSet("ORBALYX_LINK_FIGURES")) {
        QTest::newRow("50 ms") << 50;
        QTest::newRow("2 s") << 2000;
    }
}

// A file sent in Timer mode: a 1 KB package every 90 ms (11.4 KB/s, about
// a 115200 line's worth), each one only once the road has handed on the
// one before. Past the link's first round trips no package waits for the
// road beyond its interval: the file goes at the rate its interval sets.
void TestDelayedLink::timerFileKeepsItsPace()
{
    QFETCH(int, roundTripMs);
    DelayedLink link;
    CONNECTED_WINDOW(win, link, roundTripMs);
    const int packages = 120;
    const int size = 1024;
    const int intervalMs = 90;
    int heldByRoad = 0;
    QElapsedTimer clock;
    clock.start();
    QByteArray file;
    for (int i = 0; i < packages; ++i) {
        const QByteArray package = numberedBlock(i, size);
        file += package;
        send(win.get(), "onSendSerialData", package);
        const quint64 number = win->roadBlocksTaken();
        QElapsedTimer interval;
        interval.start();
        QTest::qWaitFor([&] { return interval.elapsed() >= intervalMs; }, intervalMs * 2);
        // The second half of the file: the link's first round trips behind.
        if (i >= packages / 2 && win->roadBlocksGone() < number)
            ++heldByRoad;
        // A link that crawls is not waited out: five times the file's own
        // time is a guard, not the measure.
        QVERIFY2(QTest::qWaitFor([&] { return win->roadBlocksGone() >= number; },
                                 time_limit(5000)) &&
                     clock.elapsed() < time_limit(5 * packages * intervalMs),
                 qPrintable(QStringLiteral("package %1 of %2 handed on after %3 s")
                                .arg(i)
                                .arg(packages)
                                .arg(clock.elapsed() / 1000.0)));
    }
    const double seconds = clock.elapsed() / 1000.0;
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() >= file.size(); },
                            time_limit(30000 + 10 * roundTripMs)));
    qInfo("%d ms: %d KB in %.1f s, %.0f B/s; the road held %d of the last %d packages",
          roundTripMs, int(file.size() / 1024), seconds, file.size() / seconds, heldByRoad,
          packages / 2);
    QCOMPARE(heldByRoad, 0);
    QVERIFY(link.received() == file);
}

// A server that stops reading for 30 s, its window shut, then reads again:
// the window says it is not taking data meanwhile, never calls it lost, and
// the whole file arrives.
void TestDelayedLink::pausedServerGetsAll()
{
    DelayedLink link;
    CONNECTED_WINDOW(win, link, 300);
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    QSignalSpy notTaking(win.get(), &ShellWindow::broadcastLinkNotTaking);
    link.pauseReading(30000);
    QByteArray file;
    for (int i = 0; i < 400; ++i) {
        file += numberedBlock(i, 1024);
        send(win.get(), "onSendSerialData", numberedBlock(i, 1024));
    }
    MainWindow *w = win.get();
    QVERIFY(QTest::qWaitFor([w] { return w->linkNotTaking(); }, time_limit(30000)));
    const QString said = w->statusBar()->currentMessage();
    QVERIFY2(said.startsWith(QLatin1String("Receiver server not taking data: ")), qPrintable(said));
    QVERIFY(QTest::qWaitFor(
        [&] { return link.receivedSize() >= file.size() || !down.isEmpty(); },
        time_limit(90000)));
    QVERIFY2(down.isEmpty(), qPrintable(w->statusBar()->currentMessage()));
    QVERIFY(link.received() == file);
    QVERIFY(QTest::qWaitFor([w] { return !w->linkNotTaking(); }, time_limit(5000)));
    QCOMPARE(notTaking.size(), 2);
    // Acknowledged half a round trip after it was read.
    QVERIFY(QTest::qWaitFor([w] { return w->roadBlocksLeft() == w->roadBlocksTaken(); },
                            time_limit(5000)));
}

// 100 KB of aid data into a server that reads 960 bytes a second, with its
// system's default buffers, nearly two minutes: all of it arrives, nothing
// is called lost.
void TestDelayedLink::slowReaderGetsAidDataWhole()
{
    DelayedLink link;
    CONNECTED_WINDOW(win, link, 300);
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    link.setReadRate(960);
    QByteArray aid;
    for (int i = 0; i < 100; ++i) {
        aid += numberedBlock(i, 1024);
        send(win.get(), "onSendSerialData", numberedBlock(i, 1024));
    }
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QTest::qWaitFor(
        [&] { return link.receivedSize() >= aid.size() || !down.isEmpty(); },
        time_limit(200000)));
    qInfo("%lld bytes in %.0f s", link.receivedSize(), clock.elapsed() / 1000.0);
    QVERIFY2(down.isEmpty(), qPrintable(win->statusBar()->currentMessage()));
    QVERIFY(link.received() == aid);
}

void TestDelayedLink::silentServerIsLost_data()
{
    QTest::addColumn<bool>("sendWaits");
    QTest::newRow("a send waits") << true;
    QTest::newRow("idle") << false;
}

// A server that answers nothing any more, behind a 1 s round trip, is said
// lost once its end has been silent for the pace's limit, within ten
// seconds, by the system's own count of the silence.
void TestDelayedLink::silentServerIsLost()
{
    QFETCH(bool, sendWaits);
    DelayedLink link;
    CONNECTED_WINDOW(win, link, 1000);
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    link.silence();
    if (sendWaits)
        send(win.get(), "onSendSerialData", QByteArray("$PKEO10,0*0C\r\n"));
    QVERIFY(QTest::qWaitFor([&] { return !down.isEmpty(); }, time_limit(60000)));
    QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerLost);
    const qint64 quiet = win->networkLinkPace().quietMs();
    QVERIFY2(quiet >= NetworkLinkPace::SilenceMs && quiet < 10000,
             qPrintable(QString::number(quiet)));
    const QString said = win->statusBar()->currentMessage();
    QVERIFY2(said.startsWith(QLatin1String("Connection lost to the receiver server ")),
             qPrintable(said));
}

// Two commands sent in one turn go to the server at once, the second not
// held until the first is acknowledged a round trip later.
void TestDelayedLink::commandsDoNotWaitForAcknowledgements()
{
    DelayedLink link;
    CONNECTED_WINDOW(win, link, 1000);
    const qint64 before = link.passage().size();
    send(win.get(), "onSendSerialData", QByteArray("$PKEO10,0*0C\r\n"));
    send(win.get(), "onSendSerialData", QByteArray("$PKEO10,1*0D\r\n"));
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() == 28; }, time_limit(20000)));
    const QString passage = link.passage().mid(before);
    QVERIFY2(passage.startsWith(QLatin1String(">>")), qPrintable(passage));
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestDelayedLink)
#include "tst_delayedlink.moc"
