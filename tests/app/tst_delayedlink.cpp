// The receiver link over a network of a set round trip: a receiver server
// behind a forwarder that holds every packet half the round trip each way
// (support/DelayedLink), driven through the window's send road as the views
// drive it. Real time by nature: each case judges by the bytes and frames
// delivered and by what the window said, with its waits only guards.

#include "ConfigureView.h"
#include "DelayedLink.h"
#include "FileReceiverModel.h"
#include "MainWindow.h"
#include "NetworkDlg.h"
#include "PlainRelay.h"
#include "ReceiverServerConnection.h"
#include "ServerDrain.h"
#include "config_test_support.h"
#include "dialog_hooks.h"
#include "replay_fixtures.h"
#include "time_limits.h"
#include "view_test_support.h"
#include "window_test_support.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtMath>
#include <algorithm>
#include <chrono>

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

qint64 steadyNowNs()
{
    return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// How one side's stream of numbered frames, all of a size, reached its
// reader: each frame read whole within the bound from its handing, past
// it (read later, or not read), or dropped by the sender.
struct FrameTally
{
    int within = 0;
    int past = 0;
    int dropped = 0;
    qint64 worstMs = -1;
    int worstFrame = -1;
    // Per frame: its delay in ms, -1 not read, -2 dropped.
    QVector<qint64> delayMs;
    // Where the reader's bytes are not the frames whole and in order.
    QString fault;

    // How frame i went, in a word and its delay.
    QString told(int i, qint64 boundMs) const
    {
        const qint64 delay = delayMs.at(i);
        if (delay == -2)
            return QStringLiteral("dropped");
        if (delay == -1)
            return QStringLiteral("not read");
        return QStringLiteral("%1 ms%2").arg(delay).arg(delay > boundMs ? " (past)" : "");
    }
};

// The reader's delay of each frame is from its handing to the reader
// having read its last byte, less the read step that read it: the reader
// takes what its pace allows every 10 ms or so, later on a busy machine,
// and the frame's last byte was due at its pace within that step.
FrameTally tallyFrames(const DelayedLink &link, DelayedLink::End end,
                       const QVector<qint64> &handedNs, int size, const QSet<int> &dropped,
                       qint64 boundMs)
{
    FrameTally t;
    const int frames = int(handedNs.size());
    t.delayMs.fill(-1, frames);
    for (int i : dropped)
        if (i >= 0 && i < frames)
            t.delayMs[i] = -2;
    t.dropped = int(dropped.size());
    const QByteArray read = link.received(end);
    int last = -1;
    for (qint64 at = 0; at + size <= read.size(); at += size) {
        const QByteArray frame = read.mid(at, size);
        const int i = blockIndex(frame);
        if (i <= last || i >= frames || frame != numberedBlock(i, size) || dropped.contains(i)) {
            t.fault = QStringLiteral("the reader's bytes from %1 are not a frame kept, whole and "
                                     "after frame %2")
                          .arg(at)
                          .arg(last);
            break;
        }
        last = i;
        const qint64 readNs = link.readAtNs(at + size, end);
        const qint64 readEarlier = link.readByNs(readNs - 1, end);
        const qint64 stepNs = readEarlier > 0 ? readNs - link.readAtNs(readEarlier, end) : 0;
        const qint64 delay = std::max<qint64>(0, readNs - stepNs - handedNs.at(i)) / 1000000;
        t.delayMs[i] = delay;
        if (delay <= boundMs)
            ++t.within;
        if (delay > t.worstMs) {
            t.worstMs = delay;
            t.worstFrame = i;
        }
    }
    t.past = frames - t.within - t.dropped;
    return t;
}

// Segments the suite's network has sent again so far, and how many of those
// went on a retransmission timer running out: the window's connection is
// the only one there.
struct Resent
{
    qint64 segments = 0;
    qint64 timeouts = 0;
};

// A figure the suite's network counts: each table is a line of names and a
// line of figures, under one tag.
qint64 networkFigure(const char *path, const QByteArray &tag, const QByteArray &name)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> names;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith(tag))
            continue;
        const QList<QByteArray> fields = line.mid(tag.size()).simplified().split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const int at = names.indexOf(name);
        return at >= 0 && at < fields.size() ? fields.at(at).toLongLong() : qint64(-1);
    }
    return -1;
}

Resent resent()
{
    Resent r;
    r.segments = networkFigure("/proc/self/net/snmp", "Tcp:", "RetransSegs");
    r.timeouts = networkFigure("/proc/self/net/netstat", "TcpExt:", "TCPTimeouts");
    return r;
}

// Acknowledgements the suite's network sent when their delay ran out, not
// with data nor at once: the window's connection is the only one there.
qint64 delayedAcknowledgements()
{
    return networkFigure("/proc/self/net/netstat", "TcpExt:", "DelayedACKs");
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
    void slowReaderGetsFreshCorrections_data();
    void slowReaderGetsFreshCorrections();
    void timerFileKeepsItsPace_data();
    void timerFileKeepsItsPace();
    void pausedServerGetsAll_data();
    void pausedServerGetsAll();
    void slowReaderGetsAidDataWhole();
    void steadyReaderIsNeverNotTaking_data();
    void steadyReaderIsNeverNotTaking();
    void silentServerIsLost_data();
    void silentServerIsLost();
    void commandsDoNotWaitForAcknowledgements();

    // A file sent in Ack mode through the configuration view.
    void ackFileRunsToTheEnd_data();
    void ackFileRunsToTheEnd();
    void ackSilenceIsTheLinksVerdict_data();
    void ackSilenceIsTheLinksVerdict();
    // A replay echoed over the delayed link.
    void echoPaceSaidOnlyWhileAnswered_data();
    void echoPaceSaidOnlyWhileAnswered();

    // The window beside a plain relay on the same rig.
    void sideBySide_data();
    void sideBySide();
    // A file sent in Timer mode through the configuration view.
    void stoppedSendLeavesLittleOnItsWay();
    void finishedNoEarlierThanThePace();

private:
    // A window connected to a rig of this round trip; null with the test
    // skipped or failed where it cannot be.
    std::unique_ptr<MainWindow> connectedWindow(DelayedLink &link, int roundTripMs);
    void send(MainWindow *win, const char *slot, const QByteArray &block);
    // The window's configuration view on its file-sending page, set to send
    // a file of that many numbered packages of packageSize in Ack mode; the
    // file's bytes in file.
    ConfigureView *ackSendingView(MainWindow &win, int packages, int packageSize, QByteArray *file);
    // The view on its file-sending page, set to send file, written as name,
    // in packages of packageSize in Timer mode (intervalMs) or Ack mode
    // (intervalMs < 0).
    ConfigureView *fileSendingView(MainWindow &win, const QString &name, const QByteArray &file,
                                   int packageSize, int intervalMs);
    // Presses Send on the view, which returns once the sending has ended;
    // one still running after ms (stretched by the time limits) is stopped:
    // false.
    static bool sendEndingWithin(ConfigureView *view, int ms);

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
    if (!button || !QTest::qWaitFor([w] { return w->serverConnection().attached(); },
                                    time_limit(10 * roundTripMs + 5000)))
        return nullptr;
    return win;
}

void TestDelayedLink::send(MainWindow *win, const char *slot, const QByteArray &block)
{
    QVERIFY(QMetaObject::invokeMethod(win, slot, Q_ARG(QByteArray, block)));
}

#define CONNECTED_WINDOW(win, link, rtt)                                                           \
    auto win = connectedWindow(link, rtt);                                                         \
    if (!win && own_network_missing())                                                             \
        QSKIP(own_network_missing());                                                              \
    QVERIFY2(win, qPrintable(link.whyNot()))

// The most round trip a row asked rtt of can judge the product by: half
// again what it asked, or 100 ms more where that is more. A busy machine
// wakes the forwarder late at many frames and the link it gives is slower
// than asked; past this the row's premise (the link's pace against the
// stream's) no longer holds.
static double judgedRoundTripMostMs(int rtt)
{
    return std::max(rtt * 1.5, rtt + 100.0);
}

// What the rig gave is what the row judges the product by
// (link.heldRoundTripMs(), how long it held the frames it passed): it fails
// the row where it gave less than asked, as a forwarder that does not hold
// the frames, and skips it, saying so, where it gave more than the row can
// judge. What the window's system measured is told beside it.
#define RIG_GIVES_ROUND_TRIP(link, rtt)                                                            \
    do {                                                                                           \
        const double given = (link).heldRoundTripMs();                                             \
        const QString told =                                                                       \
            QStringLiteral("the rig gave a round trip of %1 ms, %2 ms asked (the window's system " \
                           "measured %3 ms at least)")                                             \
                .arg(given)                                                                        \
                .arg(rtt)                                                                          \
                .arg((link).measuredRoundTripMs());                                                \
        QVERIFY2(given >= (rtt)-1, qPrintable(told));                                              \
        if (given > judgedRoundTripMostMs(rtt))                                                    \
            QSKIP(qPrintable(QString::fromLatin1(kRigBehind) + told +                              \
                             QStringLiteral(", more than the row can judge by")));                 \
    } while (false)

void TestDelayedLink::correctionsGoWhole_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("learnFrames");
    // 5 KB/s fits in the first hand-ahead: whole after the first second.
    QTest::newRow("5 KB/s, 300 ms") << 300 << 512 << 150 << 10;
    QTest::newRow("5 KB/s, 1 s") << 1000 << 512 << 150 << 10;
    // 20 KB/s over a 1 s round trip is more than the first hand-ahead
    // carries: the link's rate is learned in the first seconds, and the
    // hand-ahead then covers the round trip at that rate.
    QTest::newRow("20 KB/s, 1 s") << 1000 << 2048 << 300 << 150;
    // A 2 s round trip: once the first 10 s have taught the rate, nothing
    // more is dropped however long the stream runs.
    QTest::newRow("10 KB/s, 2 s") << 2000 << 1024 << 800 << 100;
    // The figures at a short and a very long round trip, on request.
    if (qEnvironmentVariableIsSet("ORBALYX_LINK_FIGURES")) {
        QTest::newRow("5 KB/s, 50 ms") << 50 << 512 << 150 << 10;
        QTest::newRow("5 KB/s, 2 s") << 2000 << 512 << 150 << 10;
    }
}

// NTRIP corrections, one frame every 100 ms: none is dropped once the
// link's pace is learned (after learnFrames), and every frame not dropped
// arrives whole and in order.
void TestDelayedLink::correctionsGoWhole()
{
    QFETCH(int, roundTripMs);
    QFETCH(int, size);
    QFETCH(int, frames);
    QFETCH(int, learnFrames);
    DelayedLink link;
    CONNECTED_WINDOW(win, link, roundTripMs);
    QSignalSpy dropped(win.get(), &ShellWindow::broadcastCorrectionDropped);
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    // How late each frame was handed, past its time in the stream.
    QVector<qint64> late(frames);
    // What waited for the link against what may wait, as the window saw it
    // at each tick: a failure shows the seconds around its first drop.
    struct Look
    {
        qint64 at, waiting, bound, steady, unread, read;
        Resent resent;
    };
    QVector<Look> looks;
    const Resent resentBefore = resent();
    const auto resentInRow = [&resentBefore] {
        Resent r = resent();
        r.segments -= resentBefore.segments;
        r.timeouts -= resentBefore.timeouts;
        return r;
    };
    const ServerDrain &pace = win->serverRoad().drain();
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    connect(&stream, &QTimer::timeout, this, [&] {
        // As a caster's stream comes: late ticks bring what was due.
        while (next < frames && next * 100 <= clock.elapsed()) {
            late[next] = clock.elapsed() - next * 100;
            send(win.get(), "onSendCorrections", numberedBlock(next++, size));
        }
        looks.append({clock.elapsed(), win->sendBacklog(), pace.room(), pace.pace(), pace.unread(),
                      link.readByNs(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count()),
                      resentInRow()});
    });
    stream.start(20);
    QVERIFY(QTest::qWaitFor([&] { return next == frames; }, time_limit(frames * 100 * 5)));
    stream.stop();
    RIG_GIVES_ROUND_TRIP(link, roundTripMs);
    QByteArray expected;
    QList<int> droppedAt;
    for (const QList<QVariant> &drop : qAsConst(dropped))
        droppedAt.append(blockIndex(drop.at(0).toByteArray()));
    for (int i = 0; i < frames; ++i)
        if (!droppedAt.contains(i))
            expected += numberedBlock(i, size);
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() >= expected.size(); },
                            time_limit(30000 + 10 * roundTripMs)));
    const qint64 mostLate = *std::max_element(late.begin(), late.end());
    qInfo("%d ms: %lld of %d frames delivered in %.1f s, the last dropped at %.1f s; rate %lld "
          "B/s (steady %lld), hand-ahead %lld; frames handed up to %lld ms late; %lld segments "
          "sent again, %lld on a time-out",
          roundTripMs, link.receivedSize() / size, frames, clock.elapsed() / 1000.0,
          droppedAt.isEmpty() ? 0.0 : *std::max_element(droppedAt.begin(), droppedAt.end()) / 10.0,
          pace.pace(), pace.pace(), pace.room(), mostLate,
          looks.isEmpty() ? 0 : looks.last().resent.segments,
          looks.isEmpty() ? 0 : looks.last().resent.timeouts);
    const QList<int> lost = [&] {
        QList<int> l;
        for (int i : droppedAt)
            if (i >= learnFrames)
                l.append(i);
        return l;
    }();
    // The stream's own lateness over the seconds before the first of them.
    const qint64 lateBefore = lost.isEmpty()
                                  ? 0
                                  : *std::max_element(late.begin() + std::max(0, lost.first() - 40),
                                                      late.begin() + lost.first() + 1);
    if (!lost.isEmpty()) {
        const qint64 from = lost.first() * 100 - 1000;
        qint64 shown = from - 250;
        for (const Look &look : qAsConst(looks))
            if (look.at >= from && look.at <= from + 5000 && look.at - shown >= 250) {
                qInfo("%.2f s: %lld waiting of %lld, steady %lld B/s, server unread %lld, "
                      "read %lld; %lld segments sent again, %lld on a time-out",
                      look.at / 1000.0, look.waiting, look.bound, look.steady, look.unread,
                      look.read, look.resent.segments, look.resent.timeouts);
                shown = look.at;
            }
    }
    QVERIFY2(lost.isEmpty(),
             qPrintable(QStringLiteral("%1 frames dropped after the first %2 s, the first at %3 s "
                                       "(the stream handed frames up to %4 ms late in the four "
                                       "seconds before, %5 ms at most)")
                            .arg(lost.size())
                            .arg(learnFrames / 10)
                            .arg(lost.isEmpty() ? 0 : lost.first() / 10.0)
                            .arg(lateBefore)
                            .arg(mostLate)));
    QVERIFY(link.received() == expected);
}

void TestDelayedLink::slowReaderGetsFreshCorrections_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::addColumn<int>("readRate");
    QTest::addColumn<int>("streamRate");
    QTest::addColumn<bool>("dropsExpected");
    // A receiver behind a bridge at 9600 baud, its server's buffer 4 KB:
    // a stream it keeps up with, and one twice its pace.
    QTest::newRow("0.8 KB/s to 960 B/s, 50 ms") << 50 << 960 << 800 << false;
    QTest::newRow("0.8 KB/s to 960 B/s, 1 s") << 1000 << 960 << 800 << false;
    QTest::newRow("2 KB/s to 960 B/s, 50 ms") << 50 << 960 << 2000 << true;
    QTest::newRow("2 KB/s to 960 B/s, 1 s") << 1000 << 960 << 2000 << true;
    // A stream a little above the reader's pace, at 48000 baud: what must
    // go is a twenty-fifth of it, and little more goes.
    QTest::newRow("5 KB/s to 4.8 KB/s, 50 ms") << 50 << 4800 << 5000 << false;
    // The figures on request: the reader at 48000 baud.
    if (qEnvironmentVariableIsSet("ORBALYX_LINK_FIGURES")) {
        QTest::newRow("4 KB/s to 4.8 KB/s, 50 ms") << 50 << 4800 << 4000 << false;
        // A 4 KB buffer offers a window of less than that, and a window a
        // round trip: over 1 s the link carries less than the stream.
        QTest::newRow("4 KB/s to 4.8 KB/s, 1 s") << 1000 << 4800 << 4000 << true;
        QTest::newRow("10 KB/s to 4.8 KB/s, 50 ms") << 50 << 4800 << 10000 << true;
        QTest::newRow("10 KB/s to 4.8 KB/s, 1 s") << 1000 << 4800 << 10000 << true;
    }
}

// Corrections to a server that reads at a receiver's pace with a 4 KB
// receive buffer, one frame every 100 ms for 30 s. Every frame that arrives
// reaches the reader within the road's wait plus the one-way time after it
// was handed to the road, once the reader's pace is learned: what is
// handed ahead of a reader that is behind is its pace's worth, not the
// buffer's room. A stream faster than the reader has its excess dropped,
// the first drop within 10 s, and the server's window shows its buffer
// full.
void TestDelayedLink::slowReaderGetsFreshCorrections()
{
    QFETCH(int, roundTripMs);
    QFETCH(int, readRate);
    QFETCH(int, streamRate);
    QFETCH(bool, dropsExpected);
    DelayedLink link;
    link.setReceiveBuffer(4096);
    link.setReadRate(readRate);
    CONNECTED_WINDOW(win, link, roundTripMs);
    const int frames = 300;
    const int size = streamRate / 10;
    QSignalSpy dropped(win.get(), &ShellWindow::broadcastCorrectionDropped);
    // When the first drop was said, from the stream's start.
    qint64 firstSaidMs = -1;
    QElapsedTimer clock;
    connect(win.get(), &ShellWindow::broadcastCorrectionDropped, this, [&] {
        if (firstSaidMs < 0)
            firstSaidMs = clock.elapsed();
    });
    using Clock = std::chrono::steady_clock;
    const auto nowNs = [] {
        return qint64(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count());
    };
    QVector<qint64> handedNs;
    // The window's figures just after each frame was handed: what it took
    // to wait for the link, its bound, and whether the pace was known.
    struct Seen
    {
        qint64 waiting, bound, unread, steady, shown, rate;
        bool known;
    };
    QVector<Seen> seen;
    const ServerDrain &pace = win->serverRoad().drain();
    clock.start();
    bool serverHeld = false;
    int next = 0;
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    connect(&stream, &QTimer::timeout, this, [&] {
        while (next < frames && next * 100 <= clock.elapsed()) {
            handedNs.append(nowNs());
            send(win.get(), "onSendCorrections", numberedBlock(next++, size));
            seen.append({win->sendBacklog(), pace.room(), pace.unread(), pace.pace(), pace.unread(),
                         pace.pace(), pace.paceKnown()});
        }
        serverHeld = serverHeld || win->serverHoldsUnread();
    });
    stream.start(20);
    QVERIFY(QTest::qWaitFor([&] { return next == frames; }, time_limit(frames * 100 * 5)));
    stream.stop();
    RIG_GIVES_ROUND_TRIP(link, roundTripMs);
    // Drops are said once the server has been heard from since: what is
    // expected is settled as they come.
    QSet<int> droppedAt;
    QByteArray expected;
    QVector<int> kept;
    const auto settle = [&] {
        droppedAt.clear();
        for (const QList<QVariant> &drop : qAsConst(dropped))
            droppedAt.insert(blockIndex(drop.at(0).toByteArray()));
        expected.clear();
        kept.clear();
        for (int i = 0; i < frames; ++i)
            if (!droppedAt.contains(i)) {
                expected += numberedBlock(i, size);
                kept.append(i);
            }
        return link.receivedSize() >= expected.size();
    };
    QVERIFY2(QTest::qWaitFor(settle, time_limit(30000 + 10 * roundTripMs)),
             qPrintable(QStringLiteral("%1 of %2 bytes read, %3 frames dropped")
                            .arg(link.receivedSize())
                            .arg(expected.size())
                            .arg(droppedAt.size())));
    QVERIFY(link.received() == expected);
    // Each kept frame's delay, from its handing to the reader having read
    // its last byte.
    // The link's one-way time as the rig gave it.
    const qint64 boundMs = LinkPace::CorrectionWaitMs + qCeil(link.heldRoundTripMs() / 2);
    QVector<qint64> delays;
    // Frames handed once the reader's pace is surely learned: its buffer
    // seen full for half a second and its pace read over two.
    constexpr int LearnedFrames = 100;
    int lateOnceLearned = 0;
    int firstLateOnceLearned = -1;
    qint64 worstOnceLearned = 0;
    qint64 worst = 0;
    int worstFrame = -1;
    // Of the worst frame: what the reader had yet to read, it included,
    // when it was handed, and what it read while the frame waited.
    qint64 worstAhead = 0;
    qint64 worstRead = 0;
    for (int k = 0; k < kept.size(); ++k) {
        const int i = kept.at(k);
        const qint64 readNs = link.readAtNs(qint64(k + 1) * size);
        QVERIFY(readNs > 0);
        // The reader takes what its pace allows every 10 ms or so, later
        // on a busy machine: the frame's last byte was due at its pace
        // within the step that read it, not at the step's end.
        const qint64 readEarlier = link.readByNs(readNs - 1);
        const qint64 stepNs = readEarlier > 0 ? readNs - link.readAtNs(readEarlier) : 0;
        // A reader with nothing waiting idles between steps, and never
        // read a frame before it was handed.
        const qint64 delayMs = std::max<qint64>(0, readNs - stepNs - handedNs.at(i)) / 1000000;
        delays.append(delayMs);
        if (i >= LearnedFrames && delayMs > boundMs && lateOnceLearned++ == 0)
            firstLateOnceLearned = i;
        if (i >= LearnedFrames)
            worstOnceLearned = std::max(worstOnceLearned, delayMs);
        if (delayMs > worst) {
            worst = delayMs;
            worstFrame = i;
            const qint64 readBefore = link.readByNs(handedNs.at(i));
            worstAhead = qint64(k + 1) * size - readBefore;
            worstRead = link.readByNs(readNs) - readBefore;
        }
    }
    std::sort(delays.begin(), delays.end());
    const qint64 firstDropMs = firstSaidMs;
    qInfo("%d ms, %d B/s into %d B/s: %d of %d frames kept; delays median %.2f s, "
          "90%% %.2f s, worst %.2f s (frame %d), %.2f s once learned; first drop said at %.1f s; "
          "window fell: %s; rate "
          "%lld B/s, hand-ahead %lld; the reader lost %lld ms",
          roundTripMs, streamRate, readRate, int(kept.size()), frames,
          delays.isEmpty() ? 0.0 : delays.at(delays.size() / 2) / 1000.0,
          delays.isEmpty() ? 0.0 : delays.at(delays.size() * 9 / 10) / 1000.0, worst / 1000.0,
          worstFrame, worstOnceLearned / 1000.0, firstDropMs / 1000.0, serverHeld ? "yes" : "no",
          pace.pace(), pace.room(), link.readingLostMs());
    QVERIFY(!delays.isEmpty());
    const Seen worstSeen = worstFrame >= 0 ? seen.at(worstFrame) : Seen{};
    // A stream faster than its reader, whose 4 KB buffer holds more than the
    // bound at 960 B/s: nothing is dropped while the reader's pace is still
    // learned, so frames handed on meanwhile may come late, none by more
    // than 1.5 s; once it is learned, none is late. A plain relay has
    // nearly all of them late there (sideBySide).
    const bool faster = streamRate > readRate;
    QVERIFY2(faster ? lateOnceLearned == 0 && worst <= boundMs + 1500 : worst <= boundMs,
             qPrintable(
                 QStringLiteral(
                     "%11 frames handed after the first %12 s past the bound "
                     "(the first %13); frame %1 reached the reader %2 ms after it was handed, %3 "
                     "ms at most; %4 B were ahead of the reader, it included, "
                     "and the reader read %5 B meanwhile; the window had %6 B "
                     "waiting of %7, the server's unread taken as %8 B, at a "
                     "pace of %9 B/s (%10)")
                     .arg(worstFrame)
                     .arg(worst)
                     .arg(boundMs)
                     .arg(worstAhead)
                     .arg(worstRead)
                     .arg(worstSeen.waiting)
                     .arg(worstSeen.bound)
                     .arg(worstSeen.unread)
                     .arg(worstSeen.steady)
                     .arg(worstSeen.known ? QStringLiteral("measured") : QStringLiteral("guessed"))
                     .arg(lateOnceLearned)
                     .arg(LearnedFrames / 10)
                     .arg(firstLateOnceLearned)));
    if (dropsExpected) {
        QVERIFY2(firstDropMs >= 0 && firstDropMs <= LearnedFrames * 100,
                 qPrintable(QString::number(firstDropMs)));
        // Where the reader is the slower, its window shows it.
        if (streamRate > readRate)
            QVERIFY(serverHeld);
    }
    // What goes is at most half again what the reader cannot take of the
    // stream; none where it keeps up.
    const qint64 excess = qint64(std::max(0, streamRate - readRate)) * frames / 10;
    const qint64 droppedBytes = qint64(droppedAt.size()) * size;
    // The window's figures as the first frames dropped were handed and
    // just after.
    QString around;
    if (!droppedAt.isEmpty()) {
        const int first = *std::min_element(droppedAt.begin(), droppedAt.end());
        for (int i = first; i < std::min<int>(first + 5, seen.size()); ++i)
            around += QStringLiteral("; frame %1: %2 B waiting of %3, unread %4 (%5 shown), "
                                     "pace %6 B/s (rate %7)")
                          .arg(i)
                          .arg(seen.at(i).waiting)
                          .arg(seen.at(i).bound)
                          .arg(seen.at(i).unread)
                          .arg(seen.at(i).shown)
                          .arg(seen.at(i).steady)
                          .arg(seen.at(i).rate);
    }
    QVERIFY2(droppedBytes <= excess * 3 / 2,
             qPrintable(QStringLiteral("%1 B dropped, %2 B more than the reader can take%3")
                            .arg(droppedBytes)
                            .arg(excess)
                            .arg(around)));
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
        // The file's own pace, as the page's timer sends it.
        QTest::qWait(intervalMs);
        // The second half of the file: the link's first round trips behind.
        if (i >= packages / 2 && win->roadBlocksGone() < number)
            ++heldByRoad;
        // A link that crawls is not waited out: five times the file's own
        // time is a guard, not the measure.
        QVERIFY2(
            QTest::qWaitFor([&] { return win->roadBlocksGone() >= number; }, time_limit(5000)) &&
                clock.elapsed() < time_limit(5 * packages * intervalMs),
            qPrintable(QStringLiteral("package %1 of %2 handed on after %3 s")
                           .arg(i)
                           .arg(packages)
                           .arg(clock.elapsed() / 1000.0)));
    }
    RIG_GIVES_ROUND_TRIP(link, roundTripMs);
    const double seconds = clock.elapsed() / 1000.0;
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() >= file.size(); },
                            time_limit(30000 + 10 * roundTripMs)));
    qInfo("%d ms: %d KB in %.1f s, %.0f B/s; the road held %d of the last %d packages", roundTripMs,
          int(file.size() / 1024), seconds, file.size() / seconds, heldByRoad, packages / 2);
    QCOMPARE(heldByRoad, 0);
    QVERIFY(link.received() == file);
}

void TestDelayedLink::pausedServerGetsAll_data()
{
    QTest::addColumn<int>("receiveBuffer");
    QTest::newRow("default buffers") << 0;
    QTest::newRow("4 KB buffer") << 4096;
}

// A server that stops reading for 30 s, its window shut, then reads again:
// the window says it is not taking data meanwhile, never calls it lost, and
// the whole file arrives.
void TestDelayedLink::pausedServerGetsAll()
{
    QFETCH(int, receiveBuffer);
    DelayedLink link;
    if (receiveBuffer > 0)
        link.setReceiveBuffer(receiveBuffer);
    CONNECTED_WINDOW(win, link, 300);
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    QSignalSpy notTaking(win.get(), &ShellWindow::broadcastLinkNotTaking);
    link.pauseReading(30000);
    QElapsedTimer paused;
    paused.start();
    QByteArray file;
    for (int i = 0; i < 400; ++i) {
        file += numberedBlock(i, 1024);
        send(win.get(), "onSendSerialData", numberedBlock(i, 1024));
    }
    MainWindow *w = win.get();
    QVERIFY(QTest::qWaitFor([w] { return w->linkNotTaking(); }, time_limit(30000)));
    RIG_GIVES_ROUND_TRIP(link, 300);
    // Said once nothing was taken for the pace's limit, counted from when
    // the server's buffers filled (seconds into the pause), and well before
    // the pause ends.
    const qint64 saidAfter = paused.elapsed();
    qInfo("not taking said %.1f s into the pause", saidAfter / 1000.0);
    QVERIFY2(saidAfter >= ReceiverServerConnection::NotTakingMs && saidAfter <= 15000,
             qPrintable(QString::number(saidAfter)));
    const QString said = w->statusBar()->currentMessage();
    QVERIFY2(said.startsWith(QLatin1String("Receiver server not taking data: ")), qPrintable(said));
    // The rest of the pause and 400 KB through a small window: about 70 s
    // idle; the wait only guards against a hang.
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() >= file.size() || !down.isEmpty(); },
                            time_limit(360000)));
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
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() >= aid.size() || !down.isEmpty(); },
                            time_limit(200000)));
    RIG_GIVES_ROUND_TRIP(link, 300);
    qInfo("%lld bytes in %.0f s", link.receivedSize(), clock.elapsed() / 1000.0);
    QVERIFY2(down.isEmpty(), qPrintable(win->statusBar()->currentMessage()));
    QVERIFY(link.received() == aid);
}

void TestDelayedLink::steadyReaderIsNeverNotTaking_data()
{
    QTest::addColumn<int>("readRate");
    // Corrections a second, one frame every 100 ms; 0: aid data far
    // faster than the reader, all handed at once.
    QTest::addColumn<int>("streamRate");
    // How often it may be said not taking data: a reader whose steps are
    // all longer than the least time is said so at its first step.
    QTest::addColumn<int>("saidMost");
    // The server's receive buffer (0: the system's default, which grows).
    QTest::addColumn<int>("receiveBuffer");
    QTest::newRow("960 B/s, aid data") << 960 << 0 << 0 << 0;
    // A receiver behind a bridge whose server keeps a 4 KB buffer.
    QTest::newRow("500 B/s under 5 KB/s corrections") << 500 << 5000 << 1 << 4096;
    // On request, with ORBALYX_LINK_STEADY_SECONDS of 120 or more: a
    // faster bridge, a server whose buffer fills in about 80 s, its window
    // then shut but for the reader's steps, and one whose buffer grows.
    if (qEnvironmentVariableIsSet("ORBALYX_LINK_FIGURES")) {
        QTest::newRow("960 B/s under 5 KB/s corrections") << 960 << 5000 << 1 << 4096;
        QTest::newRow("500 B/s under 5 KB/s corrections, 64 KB buffer")
            << 500 << 5000 << 1 << 65536;
        QTest::newRow("500 B/s under 5 KB/s corrections, default buffers") << 500 << 5000 << 1 << 0;
    }
}

// A server that reads steadily, handed far more than it reads: it is never
// said not taking data, or at most at its first step, however its
// acknowledgements come. A minute here, within
// a test function's limit beside the other rows; the five minutes of such
// a reader are judged on their recorded figures by the connection's own
// suite.
void TestDelayedLink::steadyReaderIsNeverNotTaking()
{
    QFETCH(int, readRate);
    QFETCH(int, streamRate);
    QFETCH(int, saidMost);
    QFETCH(int, receiveBuffer);
    DelayedLink link;
    link.setReadRate(readRate);
    if (receiveBuffer > 0)
        link.setReceiveBuffer(receiveBuffer);
    CONNECTED_WINDOW(win, link, 300);
    QSignalSpy notTaking(win.get(), &ShellWindow::broadcastLinkNotTaking);
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    const qint64 seconds = qEnvironmentVariableIntValue("ORBALYX_LINK_STEADY_SECONDS") > 0
                               ? qEnvironmentVariableIntValue("ORBALYX_LINK_STEADY_SECONDS")
                               : 60;
    // With ORBALYX_LINK_RECORD set, the connection's figures at every look
    // of the watch go to that file, for the connection's suite to judge.
    QFile record(qEnvironmentVariable("ORBALYX_LINK_RECORD"));
    const bool recording = !record.fileName().isEmpty();
    if (recording)
        QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (streamRate == 0)
        for (int i = 0; i < readRate * seconds / 1024 + 64; ++i)
            send(win.get(), "onSendSerialData", numberedBlock(i, 1024));
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    QTimer stream;
    connect(&stream, &QTimer::timeout, this, [&] {
        while (next * 100 <= clock.elapsed())
            send(win.get(), "onSendCorrections", numberedBlock(next++, streamRate / 10));
    });
    if (streamRate > 0)
        stream.start(20);
    // Said, then cleared: each saying is two changes.
    const auto said = [&] { return int(notTaking.size() + 1) / 2; };
    MainWindow *w = win.get();
    while (clock.elapsed() < seconds * 1000 && said() <= saidMost && down.isEmpty()) {
        QTest::qWait(250);
        if (recording) {
            const ReceiverServerConnection::Figures f = w->serverConnection().figures();
            record.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                             .arg(clock.elapsed())
                             .arg(f.roundTripMs)
                             .arg(f.acknowledged)
                             .arg(f.unacknowledged)
                             .arg(f.probes)
                             .arg(f.systemHeld)
                             .arg(f.quietMs)
                             .arg(f.window)
                             .arg(w->sendBacklog() > f.systemHeld ? 1 : 0)
                             .toLatin1());
        }
    }
    stream.stop();
    qInfo("%lld bytes read in %.0f s; said not taking %d times", link.receivedSize(),
          clock.elapsed() / 1000.0, said());
    RIG_GIVES_ROUND_TRIP(link, 300);
    QVERIFY2(down.isEmpty(), qPrintable(w->statusBar()->currentMessage()));
    QVERIFY2(said() <= saidMost,
             qPrintable(QStringLiteral("said not taking %1 times in %2 s, %3 bytes read")
                            .arg(said())
                            .arg(clock.elapsed() / 1000.0)
                            .arg(link.receivedSize())));
    // It did read all along.
    QVERIFY(link.receivedSize() >= readRate * seconds * 8 / 10);
}

void TestDelayedLink::silentServerIsLost_data()
{
    QTest::addColumn<int>("load");
    // How much longer than asked the rig holds each frame each way, as a
    // busy machine's forwarder does.
    QTest::addColumn<int>("heldLongerMs");
    QTest::newRow("a send waits") << 1 << 0;
    QTest::newRow("idle") << 0 << 0;
    QTest::newRow("corrections stream") << 2 << 0;
    QTest::newRow("idle, the rig a quarter slower than asked") << 0 << 125;
}

// A server that answers nothing any more, behind a 1 s round trip, is said
// lost once its end has been silent for the pace's limit, within ten
// seconds, by the system's own count of the silence; nothing else is said
// of it first: neither not taking data nor corrections dropped. A rig
// slower than asked is judged by the round trip it gave.
void TestDelayedLink::silentServerIsLost()
{
    QFETCH(int, load);
    QFETCH(int, heldLongerMs);
    DelayedLink link;
    link.holdLonger(heldLongerMs);
    CONNECTED_WINDOW(win, link, 1000);
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    QSignalSpy notTaking(win.get(), &ShellWindow::broadcastLinkNotTaking);
    QSignalSpy dropped(win.get(), &ShellWindow::broadcastCorrectionDropped);
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    QTimer stream;
    // 5 KB/s of corrections from 3 s before the silence: the link's
    // pace is under way when it comes.
    connect(&stream, &QTimer::timeout, this, [&] {
        while (next * 100 <= clock.elapsed())
            send(win.get(), "onSendCorrections", numberedBlock(next++, 512));
    });
    if (load == 2) {
        stream.start(20);
        QVERIFY(QTest::qWaitFor([&] { return clock.elapsed() >= 3000; }, time_limit(10000)));
    }
    RIG_GIVES_ROUND_TRIP(link, 1000);
    link.silence();
    if (load == 1)
        send(win.get(), "onSendSerialData", QByteArray("$PKEO10,0*0C\r\n"));
    QVERIFY(QTest::qWaitFor([&] { return !down.isEmpty(); }, time_limit(60000)));
    stream.stop();
    QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerLost);
    QVERIFY2(notTaking.isEmpty(), "said not taking data before it was said lost");
    QVERIFY2(dropped.isEmpty(), qPrintable(QStringLiteral("%1 corrections dropped before it was "
                                                          "said lost")
                                               .arg(dropped.size())));
    const qint64 quiet = win->serverConnection().quietMs();
    QVERIFY2(quiet >= ReceiverServerConnection::SilenceMs && quiet < 10000,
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
    RIG_GIVES_ROUND_TRIP(link, 1000);
    const QString passage = link.passage().mid(before);
    QVERIFY2(passage.startsWith(QLatin1String(">>")), qPrintable(passage));
}

ConfigureView *TestDelayedLink::ackSendingView(MainWindow &win, int packages, int packageSize,
                                               QByteArray *file)
{
    file->clear();
    for (int i = 0; i < packages; ++i)
        *file += numberedBlock(i, packageSize);
    return fileSendingView(win, QStringLiteral("acked.bin"), *file, packageSize, -1);
}

ConfigureView *TestDelayedLink::fileSendingView(MainWindow &win, const QString &name,
                                                const QByteArray &file, int packageSize,
                                                int intervalMs)
{
    const QString path = m_dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return nullptr;
    out.close();
    win.show();
    win.findChild<QButtonGroup *>()->button(6)->click();
    auto *view = win.findChild<ConfigureView *>();
    if (!view)
        return nullptr;
    auto *tree = view_test_child<QTreeWidget>(view, "treeWidget");
    tree->setCurrentItem(config_test_item(tree, ConfigureView::PageSendFile));
    view_test_child<QLineEdit>(view, "lineEditSendFile")->setText(path);
    view_test_child<QSpinBox>(view, "spinBoxPackageSize")->setValue(packageSize);
    view_test_child<QComboBox>(view, "comboBoxIntervalType")
        ->setCurrentIndex(intervalMs < 0 ? 1 : 0);
    if (intervalMs >= 0)
        view_test_child<QSpinBox>(view, "spinBoxInterval")->setValue(intervalMs);
    return view;
}

bool TestDelayedLink::sendEndingWithin(ConfigureView *view, int ms)
{
    auto *send = view_test_child<QPushButton>(view, "pushButtonSend");
    QObject row;
    bool letGo = false;
    QTimer::singleShot(time_limit(ms), &row, [&] {
        letGo = true;
        send->click();
    });
    send->click();
    return !letGo;
}

void TestDelayedLink::ackFileRunsToTheEnd_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::addColumn<int>("readRate"); // B/s, 0: as it comes
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("answerAfterMs");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("packages");
    // Each answer 3.6 s after its package went: the round trip, the
    // reader's second for the package and the receiver's half second.
    QTest::newRow("2 s, 960 B/s, answered 0.5 s late") << 2000 << 960 << 1024 << 500 << 1 << 4;
    QTest::newRow("50 ms, answered at once") << 50 << 0 << 256 << 0 << 1 << 60;
    QTest::newRow("50 ms, answered at once in pieces") << 50 << 0 << 256 << 0 << 2 << 60;
}

// A file sent in Ack mode to a receiver behind the server that answers each
// package answerAfterMs after the server read it. The sending runs to its
// end whatever the round trip and the reader's pace: the answer is waited
// for beyond what the link needs to bring it back. Each package goes as
// soon as the answer to the one before is in: from an answer's first byte
// leaving the server to the next package's first byte reaching it takes a
// round trip, or two where the answer comes in pieces (its second piece
// waits for the window's acknowledgement of the first); the middle of
// those times is within that and less than the system's least delay of an
// acknowledgement (40 ms) beyond it, and the window's system delays few of
// its acknowledgements.
void TestDelayedLink::ackFileRunsToTheEnd()
{
    QFETCH(int, roundTripMs);
    QFETCH(int, readRate);
    QFETCH(int, size);
    QFETCH(int, answerAfterMs);
    QFETCH(int, pieces);
    QFETCH(int, packages);
    DelayedLink link;
    link.setReadRate(readRate);
    link.answerEach(size, FileReceiverModel::ackSentence(), answerAfterMs, pieces);
    CONNECTED_WINDOW(win, link, roundTripMs);
    QByteArray file;
    ConfigureView *view = ackSendingView(*win, packages, size, &file);
    QVERIFY(view);
    const qint64 delayedBefore = delayedAcknowledgements();
    const int packageMs = roundTripMs + answerAfterMs + (readRate > 0 ? size * 1000 / readRate : 0);
    const bool ended = sendEndingWithin(view, 30000 + packages * packageMs * 5);
    const QString said = view_test_child<QLabel>(view, "labelSendFileLog")->text();
    QVERIFY2(ended, qPrintable(QStringLiteral("still sending, %1 of %2 bytes read")
                                   .arg(link.receivedSize())
                                   .arg(file.size())));
    QCOMPARE(said, QCoreApplication::translate(
                       "ConfigureView",
                       "Send finished: every package acknowledged by the receiver server."));
    QVERIFY(link.received() == file);
    RIG_GIVES_ROUND_TRIP(link, roundTripMs);
    QVector<double> followedMs;
    for (int n = 0; n + 1 < packages; ++n) {
        const qint64 answered = link.answeredAtNs(n);
        const qint64 next = link.readAtNs(qint64(n + 1) * size + 1);
        QVERIFY(answered >= 0 && next > answered);
        followedMs.append((next - answered) / 1e6);
    }
    std::sort(followedMs.begin(), followedMs.end());
    const double middle = followedMs.at(followedMs.size() / 2);
    const qint64 delayed = delayedAcknowledgements() - delayedBefore;
    const double trips = (pieces > 1 ? 2 : 1) * link.heldRoundTripMs();
    qInfo("%d ms: the next package followed an answer after %.1f ms (middle), %.1f ms at "
          "most; %lld acknowledgements delayed",
          roundTripMs, middle, followedMs.last(), delayed);
    QVERIFY2(middle < trips + 40 && delayed <= packages / 10,
             qPrintable(QStringLiteral("the next package followed an answer after %1 ms, %2 ms "
                                       "the link's; %3 acknowledgements delayed")
                            .arg(middle)
                            .arg(trips)
                            .arg(delayed)));
}

void TestDelayedLink::ackSilenceIsTheLinksVerdict_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::addColumn<int>("answerAfterMs");
    QTest::newRow("100 ms, answered 0.5 s late") << 100 << 500;
    QTest::newRow("1 s, answered at once") << 1000 << 0;
}

// The server goes silent as it reads the third package, its answer still
// due: the server's end acknowledged the package and owes the window
// nothing. The sending waits for the link's verdict, and says the link
// lost with the three packages the server acknowledged; nothing blames the
// receiver first.
void TestDelayedLink::ackSilenceIsTheLinksVerdict()
{
    QFETCH(int, roundTripMs);
    QFETCH(int, answerAfterMs);
    const int size = 256;
    const int packages = 8;
    const int answered = 3;
    DelayedLink link;
    link.answerEach(size, FileReceiverModel::ackSentence(), answerAfterMs);
    link.silenceOnceRead(answered * size);
    CONNECTED_WINDOW(win, link, roundTripMs);
    QByteArray file;
    ConfigureView *view = ackSendingView(*win, packages, size, &file);
    QVERIFY(view);
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    // The system's own timers find the silence, in real time: a guard.
    const bool ended = sendEndingWithin(view, 60000);
    const QString said = view_test_child<QLabel>(view, "labelSendFileLog")->text();
    QVERIFY2(ended, "the sending was still waiting");
    QVERIFY2(!down.isEmpty(),
             qPrintable(QStringLiteral("the sending ended before the link was judged: ") + said));
    QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerLost);
    QCOMPARE(said, QCoreApplication::translate("ConfigureView",
                                               "Connection to the receiver server lost: %1 of %2 "
                                               "packages acknowledged by the server.")
                       .arg(answered)
                       .arg(packages));
    QCOMPARE(link.receivedSize(), qint64(answered * size));
    RIG_GIVES_ROUND_TRIP(link, roundTripMs);
}

void TestDelayedLink::echoPaceSaidOnlyWhileAnswered_data()
{
    QTest::addColumn<bool>("silenced"); // else the server reads slower than the echo
    QTest::addColumn<int>("speed");     // x this
    QTest::addColumn<int>("roundTripMs");
    QTest::newRow("server silenced, x16, 50 ms") << true << 16 << 50;
    QTest::newRow("slow reader, x16, 300 ms") << false << 16 << 300;
}

// A replay of one epoch a second, about 150 bytes each, echoed at x16 to
// the server. A server silenced 1 s in, over 50 ms, leaves the echo waiting
// for the link, more than a second of the link's first pace within half a
// second: nothing says the replay goes at the server's pace before the link
// is said lost. A server that reads 960 B/s behind a 4 KB buffer answers
// all along: the echo goes at its pace, and says so.
void TestDelayedLink::echoPaceSaidOnlyWhileAnswered()
{
    QFETCH(bool, silenced);
    QFETCH(int, speed);
    QFETCH(int, roundTripMs);
    const int seconds = 200;
    const QByteArray epochs = replay_fixture_epochs(seconds);
    const QString path = m_dir.filePath(QStringLiteral("echoed.log"));
    QVERIFY(replay_fixture_write(path, epochs));
    DelayedLink link;
    if (silenced) {
        link.silenceOnceRead(epochs.size() / seconds * speed);
    } else {
        link.setReceiveBuffer(4096);
        link.setReadRate(960);
    }
    CONNECTED_WINDOW(win, link, roundTripMs);
    window_menu_entry(*win, QStringLiteral("&Replay"), QStringLiteral("Echo to serialport"))
        ->setChecked(true);
    QToolButton *replay = window_tool_button(*win, QStringLiteral("Replay"));
    QVERIFY(replay);
    for (QAction *entry : replay->menu()->actions())
        if (entry->text() == QStringLiteral("x%1").arg(speed))
            entry->trigger();
    const QString paced = QCoreApplication::translate(
        "MainWindow", "Echo: the replay goes at the pace the receiver server takes it.");
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    QString saidBeforeTheVerdict;
    bool pacedSaid = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const bool said = win->statusBar()->currentMessage() == paced;
        pacedSaid = pacedSaid || said;
        if (said && down.isEmpty() && saidBeforeTheVerdict.isEmpty())
            saidBeforeTheVerdict =
                QStringLiteral("said %1 bytes in, %2 ms into the silence, the link not yet judged")
                    .arg(link.receivedSize())
                    .arg(win->serverConnection().figures().quietMs);
        // Enough seen: the verdict, or the pace said of a live server.
        if (!down.isEmpty() || (!silenced && pacedSaid)) {
            look.stop();
            if (replay->isChecked())
                replay->click();
        }
    });
    look.start(10);
    bool ended = false;
    dialog_hooks::setOpenFileHook(
        [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    QTimer::singleShot(0, win.get(), [&] {
        replay->click();
        ended = true;
    });
    // The system's timers find the silence in real time: a guard.
    QTRY_VERIFY_WITH_TIMEOUT(ended, time_limit(60000));
    dialog_hooks::setOpenFileHook({});
    RIG_GIVES_ROUND_TRIP(link, roundTripMs);
    if (!silenced) {
        QVERIFY2(pacedSaid, "the echo went at the server's pace without a word");
        QVERIFY(down.isEmpty());
        return;
    }
    QVERIFY2(saidBeforeTheVerdict.isEmpty(), qPrintable(saidBeforeTheVerdict));
    QCOMPARE(down.size(), 1);
    QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerLost);
}

void TestDelayedLink::sideBySide_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::addColumn<int>("streamRate");    // B/s, one frame every 100 ms
    QTest::addColumn<int>("readRate");      // B/s, 0: as it comes
    QTest::addColumn<int>("receiveBuffer"); // 0: the system's default, which grows
    // Receivers behind bridges at 9600 and 48000 baud, their server's
    // buffer 4 KB: streams they keep up with, and streams faster than them.
    for (const int rtt : {50, 300, 1000})
        for (const int reader : {960, 4800})
            for (const int stream : {800, 2000, 5000})
                QTest::addRow("%g KB/s to %d B/s, %s", stream / 1000.0, reader,
                              rtt < 1000 ? qPrintable(QStringLiteral("%1 ms").arg(rtt)) : "1 s")
                    << rtt << stream << reader << 4096;
    // Fast readers behind long links, the server's buffer its own.
    QTest::newRow("20 KB/s to a fast reader, 1 s") << 1000 << 20000 << 0 << 0;
    QTest::newRow("10 KB/s to a fast reader, 2 s") << 2000 << 10000 << 0 << 0;
}

// Corrections, one numbered frame every 100 ms, handed at the same moment
// to the window and to a plain relay that writes every byte at once, each
// over its own connection to the same server behind the same link, each
// read by a receiver of its own at the same pace. The window must never do
// worse than the relay: as many frames read within the road's wait plus
// the one-way time of their handing (but for a fiftieth of the stream), no
// more frames read later or never; and where the stream is faster than
// the reader, little more dropped than the far end cannot take.
void TestDelayedLink::sideBySide()
{
    QFETCH(int, roundTripMs);
    QFETCH(int, streamRate);
    QFETCH(int, readRate);
    QFETCH(int, receiveBuffer);
    using End = DelayedLink::End;
    DelayedLink link;
    if (receiveBuffer > 0)
        link.setReceiveBuffer(receiveBuffer);
    link.setReadRate(readRate);
    CONNECTED_WINDOW(win, link, roundTripMs);
    PlainRelay relay;
    relay.connectTo(DelayedLink::ServerAddress, link.relayPort());
    (void)QTest::qWaitFor([&] { return relay.connected() || !relay.whyNot().isEmpty(); },
                          time_limit(10 * roundTripMs + 5000));
    QVERIFY2(relay.connected(),
             qPrintable(QStringLiteral("the relay did not connect: ") + relay.whyNot()));
    const int seconds = qEnvironmentVariableIntValue("ORBALYX_SIDE_BY_SIDE_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("ORBALYX_SIDE_BY_SIDE_SECONDS")
                            : 30;
    const int frames = seconds * 10;
    const int size = streamRate / 10;
    QSignalSpy droppedSpy(win.get(), &ShellWindow::broadcastCorrectionDropped);
    const auto droppedNow = [&] {
        QSet<int> at;
        for (const QList<QVariant> &drop : qAsConst(droppedSpy))
            at.insert(blockIndex(drop.at(0).toByteArray()));
        return at;
    };
    QVector<qint64> handedNs;
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    connect(&stream, &QTimer::timeout, this, [&] {
        // As a caster's stream comes: late ticks bring what was due.
        while (next < frames && next * 100 <= clock.elapsed()) {
            const QByteArray block = numberedBlock(next++, size);
            handedNs.append(steadyNowNs());
            relay.hand(block);
            send(win.get(), "onSendCorrections", block);
        }
    });
    stream.start(20);
    QVERIFY(QTest::qWaitFor([&] { return next == frames; }, time_limit(frames * 100 * 5)));
    stream.stop();
    RIG_GIVES_ROUND_TRIP(link, roundTripMs);
    const qint64 boundMs = LinkPace::CorrectionWaitMs + qCeil(link.heldRoundTripMs() / 2);
    const qint64 whole = qint64(frames) * size;
    // Every frame read or said dropped on both sides, or the last frame's
    // bound passed and a second more: what is not read by then is past.
    const auto allIn = [&] {
        return link.receivedSize(End::Relay) >= whole &&
               link.receivedSize(End::Window) + droppedSpy.size() * size >= whole;
    };
    const qint64 settledNs = handedNs.last() + (boundMs + 1000) * 1000000;
    (void)QTest::qWaitFor([&] { return allIn() || steadyNowNs() >= settledNs; },
                          time_limit(int(boundMs) + 2000));
    // A drop is said once the server has been heard from since: a round
    // trip and a little more for the last.
    (void)QTest::qWaitFor(
        [&] { return link.receivedSize(End::Window) + droppedSpy.size() * size >= whole; },
        std::max(2000, 2 * roundTripMs));
    const QSet<int> dropped = droppedNow();
    const FrameTally w = tallyFrames(link, End::Window, handedNs, size, dropped, boundMs);
    const FrameTally r = tallyFrames(link, End::Relay, handedNs, size, {}, boundMs);
    const QString counts =
        QStringLiteral("window %1 within, %2 past, %3 dropped, worst %4 ms (frame %5); relay "
                       "%6 within, %7 past, worst %8 ms (frame %9); bound %10 ms; the readers "
                       "lost %11 and %12 ms")
            .arg(w.within)
            .arg(w.past)
            .arg(w.dropped)
            .arg(w.worstMs)
            .arg(w.worstFrame)
            .arg(r.within)
            .arg(r.past)
            .arg(r.worstMs)
            .arg(r.worstFrame)
            .arg(boundMs)
            .arg(link.readingLostMs(End::Window))
            .arg(link.readingLostMs(End::Relay));
    qInfo("%d frames of %d B; %s; the rig gave %.0f ms; %s", frames, size, qPrintable(counts),
          link.heldRoundTripMs(), qPrintable(link.howItHeld()));
    QVERIFY2(r.fault.isEmpty(), qPrintable(QStringLiteral("relay: ") + r.fault));
    QVERIFY2(w.fault.isEmpty(), qPrintable(QStringLiteral("window: ") + w.fault));
    // The first frames the two sides took differently.
    QString differ;
    const auto sideOf = [boundMs](const FrameTally &t, int i) {
        const qint64 delay = t.delayMs.at(i);
        return delay < -1 ? 2 : delay < 0 || delay > boundMs ? 1 : 0;
    };
    for (int i = 0, shown = 0; i < frames && shown < 8; ++i)
        if (sideOf(w, i) != sideOf(r, i)) {
            differ += QStringLiteral("; frame %1: window %2, relay %3")
                          .arg(i)
                          .arg(w.told(i, boundMs), r.told(i, boundMs));
            ++shown;
        }
    const int spare = (frames * 2 + 99) / 100;
    QVERIFY2(w.within >= r.within - spare && w.past <= r.past,
             qPrintable(QStringLiteral("the window did worse than a plain relay: ") + counts +
                        differ + QStringLiteral("; ") + link.howItHeld()));
    if (readRate > 0 && streamRate > readRate) {
        // What the reader takes, or less where the link carries less (a
        // small buffer over a long round trip): the pace the relay's reader
        // read at, a one-way time after each end of the stream, its
        // connection full all along.
        const qint64 oneWayNs = qint64(link.heldRoundTripMs() * 500000);
        const qint64 spanNs = std::max<qint64>(1, handedNs.last() - handedNs.first());
        const qint64 carried = (link.readByNs(handedNs.last() + oneWayNs, End::Relay) -
                                link.readByNs(handedNs.first() + oneWayNs, End::Relay)) *
                               1000000000 / spanNs;
        const qint64 takes = std::min<qint64>(readRate, carried);
        const qint64 excess = (streamRate - takes) * frames / 10;
        QVERIFY2(qint64(w.dropped) * size * 10 <= excess * 12,
                 qPrintable(QStringLiteral("%1 B dropped, %2 B more than the far end takes (%3 "
                                           "B/s, the relay's connection carried %4 B/s); ")
                                .arg(qint64(w.dropped) * size)
                                .arg(excess)
                                .arg(takes)
                                .arg(carried) +
                            counts + differ));
    }
}

// A 1 MB file in Timer mode, 1 KB every 90 ms, to a reader of 960 B/s
// behind the server's default buffers over 300 ms, stopped after a minute
// (ORBALYX_STOPPED_SEND_SECONDS): the send keeps its reader's pace, and
// what of it was still on its way then is little, 64 KB at most, however
// much the server's system would take unread. Judged once the reader has
// been quiet, nothing waiting for it, or as soon as more came.
void TestDelayedLink::stoppedSendLeavesLittleOnItsWay()
{
    const int readRate = 960;
    DelayedLink link;
    link.setReadRate(readRate);
    CONNECTED_WINDOW(win, link, 300);
    const int size = 1024;
    QByteArray file;
    for (int i = 0; i < 1024; ++i)
        file += numberedBlock(i, size);
    ConfigureView *view = fileSendingView(*win, QStringLiteral("stopped.bin"), file, size, 90);
    QVERIFY(view);
    const int stopAfterMs =
        qEnvironmentVariableIntValue("ORBALYX_STOPPED_SEND_SECONDS") > 0
            ? qEnvironmentVariableIntValue("ORBALYX_STOPPED_SEND_SECONDS") * 1000
            : 60000;
    auto *send = view_test_child<QPushButton>(view, "pushButtonSend");
    qint64 stoppedNs = -1;
    qint64 unreadAtStop = 0;
    qint64 backlogAtStop = 0;
    {
        QObject row;
        QTimer::singleShot(stopAfterMs, &row, [&] {
            stoppedNs = steadyNowNs();
            unreadAtStop = link.unreadNow();
            backlogAtStop = win->sendBacklog();
            send->click();
        });
        // Returns once the sending has ended.
        send->click();
    }
    const QString said = view_test_child<QLabel>(view, "labelSendFileLog")->text();
    QVERIFY2(stoppedNs >= 0, qPrintable(QStringLiteral("ended before Stop: ") + said));
    QVERIFY2(said.startsWith(QLatin1String("Send stopped: ")), qPrintable(said));
    RIG_GIVES_ROUND_TRIP(link, 300);
    const qint64 readAtStop = link.readByNs(stoppedNs);
    const qint64 most = 64 * 1024;
    // The reader reads every 10 ms or so while anything waits for it, and
    // the link brings more within a round trip of its room: quiet for
    // seconds with nothing waiting, nothing more is on its way.
    const int quietMs = 5000;
    qint64 seen = -1;
    QElapsedTimer quiet;
    const auto settled = [&] {
        const qint64 now = link.receivedSize();
        if (now - readAtStop > most)
            return true;
        if (now != seen || link.unreadNow() > 0) {
            seen = now;
            quiet.restart();
            return false;
        }
        return quiet.elapsed() >= quietMs;
    };
    QVERIFY2(QTest::qWaitFor(settled, time_limit(int(most * 1000 / readRate) + 30000)),
             qPrintable(QStringLiteral("%1 B read after Stop and still reading")
                            .arg(link.receivedSize() - readAtStop)));
    const qint64 after = link.receivedSize() - readAtStop;
    qInfo("stopped after %.0f s with %lld B read; %lld B read after Stop (%lld B unread at the "
          "server then, %lld B in the window's road)",
          stopAfterMs / 1000.0, readAtStop, after, unreadAtStop, backlogAtStop);
    QVERIFY(file.startsWith(link.received()));
    // Its system's window tells little of what its reader read: a send
    // that waits for it to tell more leaves the reader idle most of the
    // minute.
    const qint64 lineTakes = qint64(readRate) * stopAfterMs / 1000;
    QVERIFY2(readAtStop >= lineTakes * 4 / 5,
             qPrintable(QStringLiteral("%1 B read by Stop, where the reader's line takes %2 B")
                            .arg(readAtStop)
                            .arg(lineTakes)));
    QVERIFY2(after <= most,
             qPrintable(QStringLiteral("%1 B read after Stop, %2 B at most; the server held %3 B "
                                       "unread at Stop, the window's road %4 B")
                            .arg(after)
                            .arg(most)
                            .arg(unreadAtStop)
                            .arg(backlogAtStop)));
}

// A 32 KB file in Timer mode, 512 B every 50 ms, to a reader of 960 B/s
// behind the server's default buffers over 300 ms: the sending says it
// finished no more than 10 s before the reader has read the file's last
// byte, however much the server's system would take ahead of the reader.
void TestDelayedLink::finishedNoEarlierThanThePace()
{
    const int readRate = 960;
    DelayedLink link;
    link.setReadRate(readRate);
    CONNECTED_WINDOW(win, link, 300);
    const int size = 512;
    QByteArray file;
    for (int i = 0; i < 64; ++i)
        file += numberedBlock(i, size);
    ConfigureView *view = fileSendingView(*win, QStringLiteral("paced.bin"), file, size, 50);
    QVERIFY(view);
    const int readMs = int(file.size() * 1000 / readRate);
    const bool ended = sendEndingWithin(view, 5 * readMs + 30000);
    const qint64 finishedNs = steadyNowNs();
    const QString said = view_test_child<QLabel>(view, "labelSendFileLog")->text();
    QVERIFY2(ended, qPrintable(QStringLiteral("still sending, %1 of %2 bytes read")
                                   .arg(link.receivedSize())
                                   .arg(file.size())));
    QCOMPARE(said, QCoreApplication::translate(
                       "ConfigureView",
                       "Send finished: every package acknowledged by the receiver server."));
    QVERIFY(QTest::qWaitFor([&] { return link.receivedSize() >= file.size(); },
                            time_limit(readMs + 30000)));
    QVERIFY(link.received() == file);
    RIG_GIVES_ROUND_TRIP(link, 300);
    const double earlyS = (link.readAtNs(file.size()) - finishedNs) / 1e9;
    qInfo("said finished %.1f s before the reader read the last byte (%d B at %d B/s)", earlyS,
          int(file.size()), readRate);
    QVERIFY2(
        earlyS <= 10,
        qPrintable(
            QStringLiteral("said finished %1 s before the reader read the last byte").arg(earlyS)));
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestDelayedLink)
#include "tst_delayedlink.moc"
