// The receiver link of the main window against real links: a socat
// pseudo-terminal pair as the serial port, a TCP server on the loopback as
// the network source, real record files on disk, and the simulated receiver
// at the far end.
#include "CstmBdrtDlg.h"
#include "HeldConnectAttempt.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "NetworkDlg.h"
#include "NmeaParser.h"
#include "PaintCounter.h"
#include "PtyPair.h"
#include "ReceiverServer.h"
#include "SimulatedReceiver.h"
#include "app_files.h"
#include "keobin_reader.h"
#include "replay_fixtures.h"
#include "rtcm3_mixed_streams.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "skip_reasons.h"
#include "window_test_support.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int countInStatusLog(const QByteArray &text)
{
    return int(fileBytes(app_data_file(QStringLiteral("log.txt"))).count(text));
}

} // namespace

// Reads what the two parsers of a window deliver.
struct ParserTap
{
    QList<QByteArray> sentences;
    QList<QByteArray> frames;
    int nmeaLatlongs = 0;
    int keobinLatlongs = 0;
    int nmeaTimes = 0;
    int keobinTimes = 0;

    void attach(NmeaParser *nmea, KeobinParser *keobin)
    {
        QObject::connect(nmea, &NmeaParser::broadcastNmeaMessage, nmea,
                         [this](const QByteArray &line) { sentences.append(line.trimmed()); });
        QObject::connect(nmea, &NmeaParser::broadcastGnssLatlong, nmea,
                         [this](gnss_latlong) { ++nmeaLatlongs; });
        QObject::connect(nmea, &NmeaParser::broadcastGnssTime, nmea,
                         [this](gnss_time) { ++nmeaTimes; });
        QObject::connect(
            keobin, &KeobinParser::broadcastKeobinMessage, keobin, [this](const keobin_reader &r) {
                frames.append(QByteArray(reinterpret_cast<const char *>(r.buf), r.count));
            });
        QObject::connect(keobin, &KeobinParser::broadcastGnssLatlong, keobin,
                         [this](gnss_latlong) { ++keobinLatlongs; });
        QObject::connect(keobin, &KeobinParser::broadcastGnssTime, keobin,
                         [this](gnss_time) { ++keobinTimes; });
    }
};

// A pseudo-terminal pair with the simulated receiver at its far end and a
// main window set to its near end.
struct SerialRig
{
    explicit SerialRig(int epochsPerSecond = 1) : receiver(epochsPerSecond) {}
    PtyPair pty;
    SimulatedReceiver receiver;
    std::unique_ptr<MainWindow> window;
    ParserTap tap;
};

// A pseudo-terminal pair and a TCP server, each with a simulated receiver
// behind it; the window's settings name the server.
struct BothLinksRig
{
    explicit BothLinksRig(int networkEpochsPerSecond = 1) : networkReceiver(networkEpochsPerSecond)
    {
    }
    bool start()
    {
        if (!pty.start() || !serialReceiver.attachPty(pty.peerEnd()) ||
            !networkReceiver.listenTcp())
            return false;
        QSettings().setValue(QStringLiteral("NetworkPort"), networkReceiver.tcpPort());
        return true;
    }
    PtyPair pty;
    SimulatedReceiver serialReceiver;
    SimulatedReceiver networkReceiver;
};

class TestReceiverLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void serialStreamReachesParsersAndRecordOnce();
    void sentenceSplitOverBlocksIsParsedOnce();
    void baseReceiverPortWithRtcm3();
    void framesShownWithTheirOwnLastByte_data();
    void framesShownWithTheirOwnLastByte();
    void portOpenCloseReopenAndSelection();
    void portThatCannotOpen_data();
    void portThatCannotOpen();
    void windowLeavesNoLinkOpen();
    void portMenuListsThePlatformPorts();
    void portMenuText_data();
    void portMenuText();
    void refreshFollowsTheLinks();
    void peerDisappearingIsHandledOnce_data();
    void peerDisappearingIsHandledOnce();
    void resourceErrorOnAStalledLineKeepsThePort();
    void baudrateMenuAndCustomRate();
    void rateReadout_data();
    void rateReadout();
    void rateFormatCyclesOnClick();
    void networkSourceConnectReceiveAbort();
    void networkSourceDownIsSaid_data();
    void networkSourceDownIsSaid();
    void networkSourceLetGoIsNotSaid();
    void connectionBeingMadeIsSaid_data();
    void connectionBeingMadeIsSaid();
    void echoToASilentServerWaitsForTheVerdict();
    void networkSourceWaitsWhileHeld_data();
    void networkSourceWaitsWhileHeld();
    void networkFloodTakenASliceATurn();
    void sendRoadPicksOneLink();
    void sendingAsBytesAreWrittenKeepsThePortOpen();
    void rebootCommands();
    void discardDropsOnlyWaitingInput();
    void heldRoadRecordsButFeedsNothing_data();
    void heldRoadRecordsButFeedsNothing();
    void recordSuggestion();
    void recordWriteErrorStopsRecordingOnce();
    void linkLightRepaintsOnlyItsIcon();

private:
    std::unique_ptr<MainWindow> makeWindow(const QString &portName = QString());
    bool startRig(SerialRig &rig);
    static QToolButton *button(MainWindow *win, const QString &tip);
    static NmeaParser *nmea(MainWindow *win) { return win->nmeaParser; }
    static KeobinParser *keobin(MainWindow *win) { return win->keobinParser; }
    static QSerialPort *port(MainWindow *win) { return win->serialPort; }
    static QTcpSocket *socket(MainWindow *win) { return win->networkSocket; }
    static void refresh(MainWindow *win) { win->refresh(); }
    static void selectPort(MainWindow *win, const QString &name);
    // Opens or closes the window's replay file as a running replay does,
    // without running one.
    bool setReplayOpen(MainWindow *win, bool open);

    QTemporaryDir m_dir;
    QString m_saveName;
    QStringList m_saveSuggestions;
};

void TestReceiverLink::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // The status log goes to the program's data folder.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
}

void TestReceiverLink::init()
{
    QSettings().clear();
    // Each case counts its own status messages.
    QFile::remove(app_data_file(QStringLiteral("log.txt")));
    m_saveName.clear();
    m_saveSuggestions.clear();
    dialog_hooks::setSaveFileHook(
        [this](QWidget *, const QString &, const QString &dir, const QString &) {
            m_saveSuggestions.append(dir);
            return m_saveName;
        });
}

void TestReceiverLink::cleanup()
{
    dialog_hooks::setSaveFileHook(nullptr);
    dialog_hooks::setExecDialogHook(nullptr);
}

std::unique_ptr<MainWindow> TestReceiverLink::makeWindow(const QString &portName)
{
    if (!portName.isEmpty())
        QSettings().setValue(QStringLiteral("SerialPortName"), portName);
    return std::make_unique<MainWindow>();
}

bool TestReceiverLink::startRig(SerialRig &rig)
{
    if (!rig.pty.start() || !rig.receiver.attachPty(rig.pty.peerEnd()))
        return false;
    rig.window = makeWindow(rig.pty.appEnd());
    rig.tap.attach(nmea(rig.window.get()), keobin(rig.window.get()));
    return true;
}

QToolButton *TestReceiverLink::button(MainWindow *win, const QString &tip)
{
    for (QToolButton *b : win->findChildren<QToolButton *>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

void TestReceiverLink::selectPort(MainWindow *win, const QString &name)
{
    QAction action(name);
    action.setData(name);
    QVERIFY(QMetaObject::invokeMethod(win, "onSerialPortSelected", Q_ARG(QAction *, &action)));
}

bool TestReceiverLink::setReplayOpen(MainWindow *win, bool open)
{
    if (!open) {
        win->replayFile->close();
        return true;
    }
    const QString name = m_dir.filePath(QStringLiteral("held-replay.txt"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    win->replayFile->setFileName(name);
    return win->replayFile->open(QIODevice::ReadOnly);
}

void TestReceiverLink::serialStreamReachesParsersAndRecordOnce()
{
    SerialRig rig(10);
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    SimulatedReceiver &receiver = rig.receiver;
    ParserTap &tap = rig.tap;
    QByteArray published;
    connect(win, &MainWindow::broadcastSerialData, this,
            [&](const QByteArray &block) { published += block; });

    button(win, QStringLiteral("Select serial port"))->click();
    QVERIFY(port(win)->isOpen());
    m_saveName = m_dir.filePath(QStringLiteral("serial.txt"));
    button(win, QStringLiteral("Save data from serialport to file"))->click();

    // Two seconds of a 10 Hz receiver.
    receiver.start();
    QTRY_VERIFY_WITH_TIMEOUT(receiver.stream().epochCount() >= 20, time_limit(10000));
    receiver.stop();
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), receiver.sent().size(), time_limit(5000));
    QCOMPARE(published, receiver.sent());

    // Every sentence and every frame once, in order.
    QList<QByteArray> expected;
    for (const QByteArray &s : receiver.stream().sentences())
        expected.append(s.trimmed());
    QCOMPARE(tap.sentences, expected);
    QCOMPARE(tap.frames, receiver.stream().frames());
    QVERIFY(tap.nmeaLatlongs >= 20 && tap.keobinLatlongs == receiver.stream().epochCount());
    QVERIFY(tap.nmeaTimes >= 20 && tap.keobinTimes == receiver.stream().epochCount());

    // The record file is the stream, byte for byte, already while recording.
    QCOMPARE(fileBytes(m_saveName), receiver.sent());
    button(win, QStringLiteral("Save data from serialport to file"))->click();
    QCOMPARE(fileBytes(m_saveName), receiver.sent());

    // Bytes the workbench sends reach the receiver.
    QSignalSpy sent(win, &MainWindow::broadcastSendToReceiver);
    const QByteArray command = "$PKEO01,1*3F\r\n";
    QVERIFY(QMetaObject::invokeMethod(win, "onSendSerialData", Q_ARG(QByteArray, command)));
    QVERIFY(receiver.waitForReceived(command.size()));
    QCOMPARE(receiver.received(), command);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toByteArray(), command);
}

void TestReceiverLink::sentenceSplitOverBlocksIsParsedOnce()
{
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    SimulatedReceiver &receiver = rig.receiver;
    ParserTap &tap = rig.tap;
    QSignalSpy blocks(win, &MainWindow::broadcastSerialData);
    button(win, QStringLiteral("Select serial port"))->click();

    const QByteArray gga = SimulatedStream::nmeaSentence(
        "GNGGA,080000.00,3113.825002,N,12128.422060,E,1,20,0.8,12.5,M,9.6,M,,");
    const QByteArray frame = SimulatedStream::keobinFrame(0x01, 0x01, QByteArray(28, '\x11'));
    receiver.send(gga.left(20));
    QTRY_COMPARE_WITH_TIMEOUT(blocks.size(), 1, time_limit(5000));
    receiver.send(gga.mid(20) + frame.left(7));
    QTRY_COMPARE_WITH_TIMEOUT(blocks.size(), 2, time_limit(5000));
    QCOMPARE(tap.sentences, QList<QByteArray>{gga.trimmed()});
    QVERIFY(tap.frames.isEmpty());
    receiver.send(frame.mid(7));
    QTRY_COMPARE_WITH_TIMEOUT(tap.frames.size(), 1, time_limit(5000));
    QCOMPARE(tap.frames.first(), frame);
    QCOMPARE(tap.sentences.size(), 1);

    // After a reset the half-read sentence is forgotten.
    receiver.send(gga.left(30));
    QTRY_VERIFY_WITH_TIMEOUT(blocks.size() >= 4, time_limit(5000));
    QVERIFY(QMetaObject::invokeMethod(win, "onResetReaders"));
    receiver.send(gga.mid(30) + gga);
    QTRY_COMPARE_WITH_TIMEOUT(tap.sentences.size(), 2, time_limit(5000));
    QCOMPARE(tap.sentences.last(), gga.trimmed());
}

// A base receiver sends RTCM3 on the port it sends NMEA and KEOBIN on, and
// some RTCM3 frames hold what looks like the start of a KEOBIN frame: the
// window's parsers still get every frame and every sentence.
void TestReceiverLink::baseReceiverPortWithRtcm3()
{
    SerialRig rig;
    QVERIFY(startRig(rig));
    button(rig.window.get(), QStringLiteral("Select serial port"))->click();
    QVERIFY(port(rig.window.get())->isOpen());

    keobin_among_rtcm3 mixed;
    for (const keobin_among_rtcm3 &c : keobin_among_rtcm3_cases(true))
        if (c.falseStarts > 0 && c.bytes.contains(rtcm3_station_frames().first()))
            mixed = c;
    QVERIFY(!mixed.frames.isEmpty());
    const QByteArray bytes = mixed.bytes + mixed.tail;
    for (qsizetype at = 0; at < bytes.size(); at += 1000)
        rig.receiver.send(bytes.mid(at, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(rig.tap.frames.size(), mixed.frames.size(), time_limit(10000));
    QCOMPARE(rig.tap.frames, mixed.frames);
    QList<QByteArray> sentences;
    for (const QByteArray &s : mixed.sentences)
        sentences << s.trimmed();
    QTRY_COMPARE_WITH_TIMEOUT(rig.tap.sentences.size(), sentences.size(), time_limit(10000));
    QCOMPARE(rig.tap.sentences, sentences);
}

void TestReceiverLink::framesShownWithTheirOwnLastByte_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<QByteArray>>("sentences");

    // A configuration answer right after an RTCM3 frame whose payload holds
    // a sync pair claiming the longest frame, then sentences trickling in.
    keobin_among_rtcm3 answer{"configuration answer after a false start", {}, {}, {}, 1, {}};
    QByteArray prt(8, '\0');
    prt[0] = 0x01;
    qToLittleEndian<quint32>(115200, prt.data() + 4);
    answer.frames << keobin_make_frame(0x06, 0x00, prt);
    answer.bytes = rtcm3_station_frames().first() + rtcm3_false_keobin_start(KEOBIN_MAX_PAYLOAD) +
                   answer.frames.first();
    for (int i = 0; i < 3; ++i) {
        answer.sentences << SimulatedStream::nmeaSentence(
            "GNGGA,080000.00,3113.825002,N,12128.422060,E,1,20,0.8,12.5,M,9.6,M,,");
        answer.bytes += answer.sentences.last();
    }
    QList<keobin_among_rtcm3> cases{answer};
    for (const keobin_among_rtcm3 &c : keobin_among_rtcm3_cases(true))
        if (QByteArray(c.name).contains("inside another") || QByteArray(c.name).contains("over the end") ||
            QByteArray(c.name).contains("among it"))
            cases << c;
    for (const bool network : {false, true})
        for (const keobin_among_rtcm3 &c : cases) {
            QList<QByteArray> sentences;
            for (const QByteArray &sentence : c.sentences)
                sentences << sentence.trimmed();
            QTest::addRow("%s, %s", network ? "network" : "serial", c.name)
                << network << c.bytes << c.frames << sentences;
        }
}

// Frames behind false starts, on the live road: the receiver pauses after
// each frame's last byte (and sends the bytes between in pieces, as a slow
// line does), and each frame is shown before any byte after it comes, also
// the last ones of a stream that ends inside a claim. The link then closes
// and the claim is given up without a frame more or less.
void TestReceiverLink::framesShownWithTheirOwnLastByte()
{
    QFETCH(bool, network);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<QByteArray>, sentences);

    PtyPair pty;
    SimulatedReceiver receiver;
    if (network) {
        QVERIFY(receiver.listenTcp());
        QSettings().setValue(QStringLiteral("NetworkPort"), receiver.tcpPort());
    } else {
        QVERIFY(pty.start() && receiver.attachPty(pty.peerEnd()));
    }
    auto win = makeWindow(network ? QString() : pty.appEnd());
    ParserTap tap;
    tap.attach(nmea(win.get()), keobin(win.get()));
    qsizetype fed = 0;
    connect(win.get(), &MainWindow::broadcastSerialData, this,
            [&fed](const QByteArray &block) { fed += block.size(); });
    if (network) {
        dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Accepted); });
        button(win.get(), QStringLiteral("Setup receiver server"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.isConnected(), time_limit(5000));
        QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::ConnectedState,
                                  time_limit(5000));
    } else {
        button(win.get(), QStringLiteral("Select serial port"))->click();
        QVERIFY(port(win.get())->isOpen());
    }

    // Where each frame's last byte lies; the pieces end there, and between
    // frames at most every few hundred bytes.
    QList<qsizetype> ends;
    for (const QByteArray &f : frames)
        ends << bytes.indexOf(f, ends.isEmpty() ? 0 : ends.last()) + f.size();
    QList<qsizetype> cuts;
    for (qsizetype at = 0, next = 0; at < bytes.size(); at = cuts.last()) {
        while (next < ends.size() && ends[next] <= at)
            ++next;
        cuts << std::min({at + 700, next < ends.size() ? ends[next] : bytes.size(), bytes.size()});
    }
    qsizetype sent = 0;
    for (const qsizetype cut : cuts) {
        receiver.send(bytes.mid(sent, cut - sent));
        sent = cut;
        QTRY_COMPARE_WITH_TIMEOUT(fed, sent, time_limit(5000));
        const auto due = std::count_if(ends.cbegin(), ends.cend(),
                                       [sent](qsizetype end) { return end <= sent; });
        QVERIFY2(tap.frames.size() == due,
                 qPrintable(QStringLiteral("%1 of %2 frames shown after %3 of %4 bytes")
                                .arg(tap.frames.size())
                                .arg(due)
                                .arg(sent)
                                .arg(bytes.size())));
    }
    QCOMPARE(tap.frames, frames);
    QCOMPARE(tap.sentences, sentences);

    if (network) {
        receiver.detach();
        QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::UnconnectedState,
                                  time_limit(5000));
    } else {
        button(win.get(), QStringLiteral("Select serial port"))->click();
        QVERIFY(!port(win.get())->isOpen());
    }
    QCOMPARE(tap.frames, frames);
}

void TestReceiverLink::portOpenCloseReopenAndSelection()
{
    PtyPair first;
    PtyPair second;
    QVERIFY(first.start() && second.start());
    SimulatedReceiver receiver;
    QVERIFY(receiver.attachPty(first.peerEnd()));
    auto win = makeWindow(first.appEnd());
    QToolButton *serialButton = button(win.get(), QStringLiteral("Select serial port"));
    QSignalSpy blocks(win.get(), &MainWindow::broadcastSerialData);

    serialButton->click();
    QVERIFY(port(win.get())->isOpen());
    refresh(win.get());
    QCOMPARE(win->windowTitle(), first.appEnd() + QStringLiteral(" - Orbalyx3"));
    serialButton->click();
    QVERIFY(!port(win.get())->isOpen());
    refresh(win.get());
    QCOMPARE(win->windowTitle(), QStringLiteral("Orbalyx3"));

    // Reopened, the port carries data again.
    serialButton->click();
    QVERIFY(port(win.get())->isOpen());
    receiver.sendEpochs(1);
    QTRY_VERIFY_WITH_TIMEOUT(!blocks.isEmpty(), time_limit(5000));

    // Choosing the open port closes it; choosing another one moves over.
    selectPort(win.get(), first.appEnd());
    QVERIFY(!port(win.get())->isOpen());
    selectPort(win.get(), first.appEnd());
    QVERIFY(port(win.get())->isOpen());
    selectPort(win.get(), second.appEnd());
    QVERIFY(port(win.get())->isOpen());
    QCOMPARE(port(win.get())->portName(), second.appEnd());

    // The poll services answer at once.
    QSignalSpy isOpen(win.get(), &MainWindow::broadcastSerialportIsOpen);
    QVERIFY(QMetaObject::invokeMethod(win.get(), "onPollSerialportIsOpen"));
    QCOMPARE(isOpen.size(), 1);
    QCOMPARE(isOpen.at(0).at(0).toBool(), true);
}

void TestReceiverLink::portThatCannotOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // part of the reason shown, where it is fixed
    QTest::newRow("gone") << "gone"
                          << "No such file or directory";
    // Held by another port object, as another program holds it: its lock
    // file keeps this one out.
    QTest::newRow("busy") << "busy"
                          << "(the port is in use by another program)";
    QTest::newRow("not a port") << "file" << QString();
}

// The port's name and the reason, in words, shown whole and kept until the
// next port action, at the window's first-start size.
void TestReceiverLink::portThatCannotOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    PtyPair pty;
    QSerialPort holder;
    QString name = m_dir.filePath(QStringLiteral("no-such-port"));
    if (kind == QLatin1String("busy")) {
        QVERIFY(pty.start());
        name = pty.appEnd();
        holder.setPortName(name);
        QVERIFY(holder.open(QIODevice::ReadWrite));
    } else if (kind == QLatin1String("file")) {
        name = m_dir.filePath(QStringLiteral("plain-file"));
        QFile plain(name);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    ManualMonotonicClock monotonic;
    auto win = makeWindow(name);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    QToolButton *serialButton = button(win.get(), QStringLiteral("Select serial port"));
    serialButton->click();
    QVERIFY(!port(win.get())->isOpen());
    const QString shown = win->statusBar()->currentMessage();
    QVERIFY2(shown.startsWith(QStringLiteral("Can not open serialport: %1 (").arg(name)),
             qPrintable(shown));
    QVERIFY2(reason.isEmpty() || shown.contains(reason), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("Permission error")), qPrintable(shown));
    QCOMPARE(countInStatusLog("Can not open serialport: "), 1);

    // Whole in a box beside the window, which stays usable, and in the
    // link labels' tool tip.
    auto *box = win->findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), time_limit(5000));
    QCOMPARE(box->text(), shown);
    QVERIFY(!box->isModal());
    QCOMPARE(win->linkText->toolTip(), shown);

    // The status message holds tips off for the usual 3 s on the clock; the
    // box stays past them and through a tip.
    QStatusTipEvent tip(QStringLiteral("a tool button's tip"));
    monotonic.advance(2999);
    QVERIFY(let_earlier_timers_fire());
    QCoreApplication::sendEvent(win.get(), &tip);
    QCOMPARE(win->statusBar()->currentMessage(), shown);
    monotonic.advance(1);
    QCoreApplication::sendEvent(win.get(), &tip);
    QCOMPARE(win->statusBar()->currentMessage(), tip.tip());
    QVERIFY(let_earlier_timers_fire());
    QVERIFY(box->isVisible());
    QCOMPARE(win->linkText->toolTip(), shown);

    // The next port action takes it away; a new failure says its own.
    holder.close();
    serialButton->click();
    if (kind == QLatin1String("busy")) {
        QVERIFY(port(win.get())->isOpen());
        QVERIFY(!box->isVisible());
        QCOMPARE(win->linkText->toolTip(), QString());
        QVERIFY(win->statusBar()->currentMessage() != shown);
    } else {
        QVERIFY(!port(win.get())->isOpen());
        QCOMPARE(win->findChildren<QMessageBox *>().size(), 1);
        QVERIFY(box->isVisible());
        QCOMPARE(win->statusBar()->currentMessage(), shown);
        QCOMPARE(countInStatusLog("Can not open serialport: "), 2);
    }
}

void TestReceiverLink::windowLeavesNoLinkOpen()
{
    BothLinksRig links;
    QVERIFY(links.start());
    const PtyPair &pty = links.pty;
    SimulatedReceiver &networkReceiver = links.networkReceiver;
    const QString device = QFileInfo(pty.appEnd()).canonicalFilePath();
    auto deviceOpen = [&device] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == device)
                return true;
        return false;
    };

    auto win = makeWindow(pty.appEnd());
    dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Accepted); });
    button(win.get(), QStringLiteral("Select serial port"))->click();
    button(win.get(), QStringLiteral("Setup receiver server"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(networkReceiver.isConnected(), time_limit(5000));
    QVERIFY(deviceOpen());

    // Gone with the window: otherwise the port would be read on, and spin
    // once its device went away.
    win.reset();
    QVERIFY(!deviceOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!networkReceiver.isConnected(), time_limit(5000));
}

void TestReceiverLink::portMenuListsThePlatformPorts()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    auto win = makeWindow(ports.isEmpty() ? QStringLiteral("COM1") : ports.last().portName());
    QCOMPARE(win->serialPortGroup->actions().size(), 100);
    for (int round = 0; round < 2; ++round) {
        Q_EMIT win->menuPorts->aboutToShow();
        const QList<QAction *> listed = win->menuPorts->actions();
        QCOMPARE(listed.size(), qMin(int(ports.size()), 100));
        for (int i = 0; i < listed.size(); ++i) {
            // The menu shows the pool's own actions, which outlive it.
            QCOMPARE(listed.at(i), win->serialPortGroup->actions().at(i));
            QCOMPARE(listed.at(i)->data().toString(), ports.at(i).portName());
            QCOMPARE(listed.at(i)->text(),
                     MainWindow::portActionText(ports.at(i).portName(), ports.at(i).description()));
            QCOMPARE(listed.at(i)->isChecked(), i == listed.size() - 1);
        }
    }
}

void TestReceiverLink::portMenuText_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    QTest::newRow("bare") << QString() << "ttyUSB0";
    QTest::newRow("plain") << "USB Serial"
                           << "ttyUSB0 - USB Serial";
    QTest::newRow("after the last colon") << "Vendor: GNSS: Receiver Port 2 "
                                          << "ttyUSB0 - Receiver Port 2";
    QTest::newRow("nothing after the colon") << "Vendor:"
                                             << "ttyUSB0";
}

void TestReceiverLink::portMenuText()
{
    QFETCH(QString, description);
    QFETCH(QString, text);
    QCOMPARE(MainWindow::portActionText(QStringLiteral("ttyUSB0"), description), text);
}

void TestReceiverLink::refreshFollowsTheLinks()
{
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    win->tag = QStringLiteral("Bench 3");
    refresh(win);
    QCOMPARE(win->windowTitle(), QStringLiteral("Orbalyx3 - Bench 3"));
    QCOMPARE(win->actionSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(!win->actionUpdateGnss->isEnabled() && !win->actionUpdateKorva->isEnabled());
    QCOMPARE(win->linkText->text(), rig.pty.appEnd() + QStringLiteral(", 9600"));

    button(win, QStringLiteral("Select serial port"))->click();
    m_saveName = m_dir.filePath(QStringLiteral("refresh.txt"));
    button(win, QStringLiteral("Save data from serialport to file"))->click();
    refresh(win);
    QCOMPARE(win->windowTitle(), rig.pty.appEnd() + QStringLiteral(" - Orbalyx3 - Bench 3"));
    QCOMPARE(win->actionSave->text(), QStringLiteral("&Stop save"));
    // The shortcut starts a recording but does not stop one.
    QVERIFY(win->actionSave->shortcut().isEmpty());
    QVERIFY(win->actionUpdateGnss->isEnabled() && win->actionUpdateKorva->isEnabled());
    QCOMPARE(win->saveText->text(), QStringLiteral("refresh"));
    QCOMPARE(win->actionPortName->icon().cacheKey(), win->serialPortButton->icon().cacheKey());

    // The show-folder entry opens the record file's folder.
    QUrl shown;
    dialog_hooks::setOpenUrlHook([&](const QUrl &url) {
        shown = url;
        return true;
    });
    QVERIFY(QMetaObject::invokeMethod(win, "onShowSavefile"));
    dialog_hooks::setOpenUrlHook(nullptr);
    QCOMPARE(shown, QUrl::fromLocalFile(QDir(m_dir.path()).absolutePath()));

    button(win, QStringLiteral("Save data from serialport to file"))->click();
    button(win, QStringLiteral("Select serial port"))->click();
    refresh(win);
    QCOMPARE(win->windowTitle(), QStringLiteral("Orbalyx3 - Bench 3"));
    QCOMPARE(win->actionSave->text(), QStringLiteral("&Save"));
    QVERIFY(!win->actionUpdateGnss->isEnabled());
}

void TestReceiverLink::peerDisappearingIsHandledOnce_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("zh") << "zh";
}

void TestReceiverLink::peerDisappearingIsHandledOnce()
{
    QFETCH(QString, language);
    SerialRig rig(10);
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    SimulatedReceiver &receiver = rig.receiver;
    QSignalSpy errors(port(win), &QSerialPort::errorOccurred);
    button(win, QStringLiteral("Select serial port"))->click();
    QVERIFY(port(win)->isOpen());
    receiver.sendEpochs(2);
    QTRY_VERIFY_WITH_TIMEOUT(port(win)->bytesAvailable() == 0 && !receiver.sent().isEmpty(),
                             time_limit(5000));

    const ScopedLanguage shown(language);
    const QString said =
        QCoreApplication::translate("MainWindow", "Serial port resource error.");
    if (language == QLatin1String("zh"))
        QVERIFY(!said.startsWith(QStringLiteral("Serial")));
    receiver.detach();
    rig.pty.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!port(win)->isOpen(), time_limit(5000));
    // Give a busy loop time to show itself, then count.
    QTest::qWait(300);
    QVERIFY2(errors.size() < 50, qPrintable(QString::number(errors.size())));
    QCOMPARE(countInStatusLog(said.toLocal8Bit()), 1);
    refresh(win);
    QCOMPARE(win->windowTitle(), QStringLiteral("Orbalyx3"));
    // It is not reopened by itself.
    QVERIFY(let_earlier_timers_fire(200));
    QVERIFY(!port(win)->isOpen());

    // Why the link is down stays in sight, whole, past the usual 3 s and
    // through a status tip, as for a port that will not open.
    QCOMPARE(win->statusBar()->currentMessage(), said);
    auto *box = win->findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), time_limit(5000));
    QCOMPARE(box->text(), said);
    QVERIFY(!box->isModal());
    QVERIFY(let_earlier_timers_fire(3200));
    QCOMPARE(win->statusBar()->currentMessage(), said);
    QStatusTipEvent tip(QStringLiteral("a tool button's tip"));
    QCoreApplication::sendEvent(win, &tip);
    QCOMPARE(win->linkText->toolTip(), said);
    QVERIFY(box->isVisible());

    // The next port action takes it away.
    QVERIFY(rig.pty.start());
    selectPort(win, rig.pty.appEnd());
    QVERIFY(port(win)->isOpen());
    QVERIFY(!box->isVisible());
    QCOMPARE(win->linkText->toolTip(), QString());
    QVERIFY(win->statusBar()->currentMessage() != said);
}

// A port reports a resource error also when a write finds no room on a
// line whose peer is only slow, as a pseudo-terminal does on a busy machine:
// the port stays open, nothing is said, and what waited goes once the line
// takes it again.
void TestReceiverLink::resourceErrorOnAStalledLineKeepsThePort()
{
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    button(win, QStringLiteral("Select serial port"))->click();
    QVERIFY(port(win)->isOpen());
    QSignalSpy closed(win, &ShellWindow::broadcastSerialportClosed);
    rig.pty.pause();
    const QByteArray bytes(256 * 1024, 'x');
    win->onSendSerialData(bytes);
    QTRY_VERIFY_WITH_TIMEOUT(port(win)->bytesToWrite() > 0, time_limit(5000));
    Q_EMIT port(win)->errorOccurred(QSerialPort::ResourceError);
    QVERIFY(port(win)->isOpen());
    QVERIFY(closed.isEmpty());
    QCOMPARE(countInStatusLog("Serial port resource error."), 0);
    QVERIFY(!win->findChild<QMessageBox *>());

    rig.pty.resume();
    QVERIFY(rig.receiver.waitForReceived(int(bytes.size()), 10000));
    QCOMPARE(rig.receiver.received(), bytes);
    QVERIFY(port(win)->isOpen());
    QVERIFY(closed.isEmpty());
}

void TestReceiverLink::baudrateMenuAndCustomRate()
{
    PtyPair pty;
    QVERIFY(pty.start());
    auto win = makeWindow(pty.appEnd());
    QMenu *menu = win->menuBaudrates;
    auto checkedText = [menu] {
        for (QAction *a : menu->actions())
            if (a->isChecked())
                return a->text();
        return QString();
    };
    QStringList texts;
    for (QAction *a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    QCOMPARE(texts, (QStringList{"4800", "9600", "19200", "38400", "57600", "115200", "230400",
                                 "460800", "|", "Custom Baudrate"}));

    Q_EMIT menu->aboutToShow();
    QCOMPARE(checkedText(), QStringLiteral("9600"));

    // Chosen while open, the rate applies at once.
    button(win.get(), QStringLiteral("Select serial port"))->click();
    QVERIFY(port(win.get())->isOpen());
    menu->actions().at(5)->trigger();
    QCOMPARE(port(win.get())->baudRate(), 115200);
    Q_EMIT menu->aboutToShow();
    QCOMPARE(checkedText(), QStringLiteral("115200"));

    // A rate the menu does not list, through the dialog.
    int shown = 0;
    dialog_hooks::setExecDialogHook([&](QDialog *dialog) {
        ++shown;
        auto *custom = qobject_cast<CstmBdrtDlg *>(dialog);
        if (!custom)
            return int(QDialog::Rejected);
        if (custom->baudrate() != 115200)
            return int(QDialog::Rejected);
        custom->findChild<QComboBox *>()->setEditText(QStringLiteral("250000"));
        custom->accept();
        return custom->result();
    });
    win->actionCustomBaudrate->trigger();
    QCOMPARE(shown, 1);
    QCOMPARE(port(win.get())->baudRate(), 250000);
    Q_EMIT menu->aboutToShow();
    QCOMPARE(checkedText(), QStringLiteral("Custom Baudrate"));
    QCOMPARE(QSettings().value(QStringLiteral("CustomBaudrateList")).toStringList(),
             QStringList{QStringLiteral("250000")});

    // Retuned by a view, and asked for.
    QVERIFY(QMetaObject::invokeMethod(win.get(), "onBaudrateChanged", Q_ARG(int, 460800)));
    QSignalSpy rate(win.get(), &MainWindow::broadcastSerialportBaudrate);
    QVERIFY(QMetaObject::invokeMethod(win.get(), "onPollSerialportBaudrate"));
    QCOMPARE(rate.size(), 1);
    QCOMPARE(rate.at(0).at(0).toInt(), 460800);
}

void TestReceiverLink::rateReadout_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("baudrate");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("B/s") << 0 << 9600 << 999 << "999B/s";
    QTest::newRow("KiB/s is 1000") << 0 << 9600 << 1000 << "1.0KiB/s";
    QTest::newRow("KiB/s rounded") << 0 << 921600 << 92160 << "92.2KiB/s";
    QTest::newRow("bps, ten bits a byte") << 1 << 9600 << 960 << "9600bps";
    QTest::newRow("share") << 2 << 9600 << 960 << "100%";
    QTest::newRow("share truncated") << 2 << 115200 << 1000 << "8%";
    QTest::newRow("share without a rate") << 2 << 0 << 960 << "-%";
    QTest::newRow("unknown format") << 7 << 9600 << 960 << "";
}

void TestReceiverLink::rateReadout()
{
    QFETCH(int, format);
    QFETCH(int, baudrate);
    QFETCH(int, bytes);
    QFETCH(QString, text);
    QSettings().setValue(QStringLiteral("RxRateFormat"), format);
    QSettings().setValue(QStringLiteral("SerialPortBaudrate"), baudrate);
    auto win = makeWindow(QStringLiteral("COM7"));
    win->rxRate = bytes;
    QCOMPARE(win->rxRateText(), text);
}

void TestReceiverLink::rateFormatCyclesOnClick()
{
    QSettings().setValue(QStringLiteral("RxRateFormat"), 7);
    // Before the window: its counting falls due every second from now.
    ManualMonotonicClock monotonic;
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    SimulatedReceiver &receiver = rig.receiver;
    button(win, QStringLiteral("Select serial port"))->click();
    QLabel *linkText = win->linkText;
    refresh(win);
    QCOMPARE(linkText->text(), rig.pty.appEnd() + QStringLiteral(", 9600, "));

    // Once a second by the clock, and not a millisecond before, the bytes
    // of that second become the rate.
    const auto pass = [&monotonic](int ms) {
        monotonic.advance(ms);
        return let_earlier_timers_fire(1100); // a coarse second may come 5 % late
    };
    receiver.send(QByteArray(480, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(win->rxBytes, 480, time_limit(5000));
    QVERIFY(pass(999));
    QCOMPARE(win->rxRate, 0);
    QVERIFY(pass(1));
    QCOMPARE(win->rxRate, 480);
    QTest::mouseClick(linkText, Qt::LeftButton);
    refresh(win);
    QCOMPARE(linkText->text(), rig.pty.appEnd() + QStringLiteral(", 9600, 50%"));
    QTest::mouseClick(linkText, Qt::LeftButton);
    refresh(win);
    QCOMPARE(linkText->text(), rig.pty.appEnd() + QStringLiteral(", 9600, 480B/s"));
    // The next second's bytes alone, not what came before.
    receiver.send(QByteArray(240, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(win->rxBytes, 240, time_limit(5000));
    QVERIFY(pass(999));
    refresh(win);
    QCOMPARE(linkText->text(), rig.pty.appEnd() + QStringLiteral(", 9600, 480B/s"));
    QVERIFY(pass(1));
    refresh(win);
    QCOMPARE(linkText->text(), rig.pty.appEnd() + QStringLiteral(", 9600, 240B/s"));
    QVERIFY(pass(1000));
    QCOMPARE(win->rxRate, 0);
}

void TestReceiverLink::networkSourceConnectReceiveAbort()
{
    SimulatedReceiver receiver(10);
    QVERIFY(receiver.listenTcp());
    QSettings().setValue(QStringLiteral("NetworkPort"), 1);
    auto win = makeWindow();
    ParserTap tap;
    tap.attach(nmea(win.get()), keobin(win.get()));

    int shown = 0;
    dialog_hooks::setExecDialogHook([&](QDialog *dialog) {
        ++shown;
        auto *network = qobject_cast<NetworkDlg *>(dialog);
        if (!network || network->address() != QStringLiteral("127.0.0.1") || network->port() != 1)
            return int(QDialog::Rejected);
        network->setServer(QStringLiteral("127.0.0.1"), receiver.tcpPort());
        return int(QDialog::Accepted);
    });
    QToolButton *networkButton = button(win.get(), QStringLiteral("Setup receiver server"));
    networkButton->click();
    QCOMPARE(shown, 1);
    QCOMPARE(QSettings().value(QStringLiteral("NetworkPort")).toInt(), int(receiver.tcpPort()));
    QTRY_VERIFY_WITH_TIMEOUT(receiver.isConnected(), time_limit(5000));
    QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::ConnectedState,
                              time_limit(5000));

    m_saveName = m_dir.filePath(QStringLiteral("network.txt"));
    button(win.get(), QStringLiteral("Save data from serialport to file"))->click();
    QVERIFY(m_saveSuggestions.last().startsWith(
        QStringLiteral("127_0_0_1_%1_").arg(receiver.tcpPort())));

    receiver.sendEpochs(5);
    QTRY_COMPARE_WITH_TIMEOUT(tap.frames.size(), receiver.stream().frames().size(),
                              time_limit(5000));
    QCOMPARE(tap.sentences.size(), receiver.stream().sentences().size());
    QCOMPARE(fileBytes(m_saveName), receiver.sent());
    QVERIFY(win->rxRate == 0 && win->rxBytes == 0); // network bytes are not counted

    refresh(win.get());
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(receiver.tcpPort());
    QCOMPARE(win->windowTitle(), peer + QStringLiteral(" - Orbalyx3"));
    QCOMPARE(win->networkText->text(), peer);
    QVERIFY(networkButton->isChecked());

    // Sent bytes go to the source.
    QVERIFY(QMetaObject::invokeMethod(win.get(), "onSendSerialData",
                                      Q_ARG(QByteArray, QByteArray("$PKEO10,0*0C\r\n"))));
    QVERIFY(receiver.waitForReceived(14));

    // While connected the button drops the link without asking.
    networkButton->click();
    QCOMPARE(shown, 1);
    QCOMPARE(socket(win.get())->state(), QAbstractSocket::UnconnectedState);
    refresh(win.get());
    QCOMPARE(win->networkText->text(), QStringLiteral("No connection"));
    QVERIFY(!networkButton->isChecked());

    // Connected again, then dropped by the source.
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.isConnected(), time_limit(5000));
    QSettings().setValue(QStringLiteral("NetworkPort"), 1);
    networkButton->click();
    QCOMPARE(shown, 2);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.isConnected(), time_limit(5000));
    QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::ConnectedState,
                              time_limit(5000));
    receiver.detach();
    QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::UnconnectedState,
                              time_limit(5000));
    refresh(win.get());
    QCOMPARE(win->windowTitle(), QStringLiteral("Orbalyx3"));
    QCOMPARE(win->networkText->text(), QStringLiteral("No connection"));
}

void TestReceiverLink::networkSourceDownIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<LinkEnd>("how");
    // A silent server's link ends while a command waits for it to be
    // acknowledged, or while nothing is sent at all.
    QTest::addColumn<bool>("sendWaits");
    QTest::addColumn<LinkDown>("why");
    // What the status bar says, with the server as "host:port".
    QTest::addColumn<QString>("said");
    // The word in it that says what failed, in the row's language.
    QTest::addColumn<QString>("keyWord");
    const char *const refused = "Connection refused by the receiver server %1.";
    const char *const notFound = "Receiver server not found: %1.";
    const char *const closed = "Connection closed by the receiver server %1.";
    const char *const lost = "Connection lost to the receiver server %1.";
    const char *const unreachable = "Receiver server unreachable: %1.";
    for (const char *language : {"en", "zh"}) {
        const bool zh = QLatin1String(language) == QLatin1String("zh");
        QTest::addRow("refused, %s", language)
            << language << LinkEnd::Refused << false << LinkDown::ServerRefused << refused
            << (zh ? "拒绝" : "refused");
        QTest::addRow("not found, %s", language)
            << language << LinkEnd::NotFound << false << LinkDown::ServerNotFound << notFound
            << (zh ? "找不到" : "not found");
        QTest::addRow("closed, %s", language)
            << language << LinkEnd::Closed << false << LinkDown::ServerClosed << closed
            << (zh ? "关闭" : "closed");
        QTest::addRow("silent while a send waits, %s", language)
            << language << LinkEnd::Silent << true << LinkDown::ServerLost << lost
            << (zh ? "中断" : "lost");
        QTest::addRow("not reached, %s", language)
            << language << LinkEnd::Unreachable << false << LinkDown::ServerUnreachable
            << unreachable << (zh ? "无法到达" : "unreachable");
    }
    QTest::newRow("reset") << "en" << LinkEnd::Reset << false << LinkDown::ServerLost << lost
                           << "lost";
    QTest::newRow("silent and idle") << "en" << LinkEnd::Silent << false << LinkDown::ServerLost
                                     << lost << "lost";
}

// No serial port open: a receiver server that refused the connection, a
// name that found no address, an address no connection goes to, a
// connection the server closed, one it reset and one whose server stopped
// answering without closing (nothing of it acknowledged any more), with a
// command waiting for it or idle. Each is said in the status bar and the
// corner's tip, in the words of what failed it; whatever is sent next is
// reported dropped for that reason, not for a closed port.
void TestReceiverLink::networkSourceDownIsSaid()
{
    QFETCH(QString, language);
    QFETCH(LinkEnd, how);
    QFETCH(bool, sendWaits);
    QFETCH(LinkDown, why);
    QFETCH(QString, said);
    QFETCH(QString, keyWord);
    if (sendWaits || how == LinkEnd::Silent)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    auto win = makeWindow();
    const ScopedLanguage shown(language);
    ReceiverServer server;
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    if (sendWaits) {
        QVERIFY(server.listen());
        QVERIFY(server.connectWindow(*win));
        server.stopAnswering();
        QVERIFY(QMetaObject::invokeMethod(win.get(), "onSendSerialData",
                                          Q_ARG(QByteArray, QByteArray("$PKEO10,0*0C\r\n"))));
        // The system's own timers find it gone, in real time.
        QTRY_VERIFY_WITH_TIMEOUT(!down.isEmpty(), time_limit(30000));
    } else {
        QVERIFY(server.endLink(*win, how));
    }
    QCOMPARE(socket(win.get())->state(), QAbstractSocket::UnconnectedState);
    if (how == LinkEnd::Closed || how == LinkEnd::Reset || how == LinkEnd::Silent)
        QCOMPARE(down.size(), 1);
    if (how == LinkEnd::Silent) {
        // Found gone by the silence itself, as the system counts it from the
        // server's last answer: the pace's limit, and a look or two past it
        // on a busy machine, whatever the wait's guard stretched to.
        const qint64 quiet = win->serverConnection().quietMs();
        QVERIFY2(quiet >= ReceiverServerConnection::SilenceMs &&
                     quiet < 2 * ReceiverServerConnection::SilenceMs,
                 qPrintable(QString::number(quiet)));
    }
    const QString target = QStringLiteral("%1:%2").arg(
        QSettings().value(QStringLiteral("NetworkAddr")).toString(),
        QSettings().value(QStringLiteral("NetworkPort")).toString());
    QString text = QCoreApplication::translate("MainWindow", qPrintable(said)).arg(target);
    // Where no route took it, the system's own words say why.
    if (how == LinkEnd::Unreachable)
        text += QStringLiteral(" (%1)").arg(socket(win.get())->errorString());
    if (language == QLatin1String("zh"))
        QVERIFY(!text.startsWith(QStringLiteral("The")));
    QCOMPARE(win->statusBar()->currentMessage(), text);
    refresh(win.get());
    QCOMPARE(win->networkText->text(), QCoreApplication::translate("MainWindow", "No connection"));
    QCOMPARE(win->networkText->toolTip(), text);
    // At 1024 px the status bar keeps in sight what failed: its word comes
    // before the server's name, which may be long and is cut first.
    win->resize(1024, 768);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    refresh(win.get());
    QCoreApplication::sendPostedEvents();
    const qsizetype key = text.indexOf(keyWord);
    QVERIFY2(key >= 0 && key < text.indexOf(target), qPrintable(text));
    const QString failed = text.left(key + keyWord.size());
    QStatusBar *bar = win->statusBar();
    QCOMPARE(bar->currentMessage(), text);
    // The message's room, as the status bar lays it out: from its left
    // margin to the first widget it keeps on the right.
    int right = bar->width() - 12;
    for (QWidget *kept : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (kept->isVisible())
            right = std::min(right, kept->x() - 2);
    const int room = right - 6;
    QVERIFY2(bar->fontMetrics().horizontalAdvance(failed) <= room,
             qPrintable(QStringLiteral("\"%1\" needs %2 px of %3")
                            .arg(failed)
                            .arg(bar->fontMetrics().horizontalAdvance(failed))
                            .arg(room)));

    QSignalSpy dropped(win.get(), &ShellWindow::broadcastSendDropped);
    QVERIFY(QMetaObject::invokeMethod(win.get(), "onSendSerialData",
                                      Q_ARG(QByteArray, QByteArray("$PKEO10,0*0C\r\n"))));
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.at(0).at(1).value<LinkDown>(), why);
}

void TestReceiverLink::connectionBeingMadeIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("made"); // the attempt comes up, or is refused
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("made, %s", language) << language << true;
        QTest::addRow("refused, %s", language) << language << false;
    }
}

// No serial port open, a connection to a receiver server under way that
// neither comes up nor fails: the status bar says it is being made, and
// what is sent meanwhile is reported dropped for that, not for a port
// closed or the outcome of an attempt before it. Its outcome is told once,
// and the status bar follows it.
void TestReceiverLink::connectionBeingMadeIsSaid()
{
    QFETCH(QString, language);
    QFETCH(bool, made);
    auto win = makeWindow();
    const ScopedLanguage shown(language);
    // An attempt refused before: the next one owes nothing to its outcome.
    ReceiverServer before;
    QVERIFY(before.endLink(*win, LinkEnd::Refused));
    QSignalSpy ended(win.get(), &ShellWindow::broadcastServerAttemptEnded);
    HeldConnectAttempt server;
    QVERIFY(server.hold(*win));
    const QString target = QStringLiteral("127.0.0.1:%1").arg(server.port());
    refresh(win.get());
    const QString connecting =
        QCoreApplication::translate("MainWindow", "Connecting to %1").arg(target);
    if (language == QLatin1String("zh"))
        QVERIFY(!connecting.startsWith(QStringLiteral("Connecting")));
    QCOMPARE(win->networkText->text(), connecting);
    QSignalSpy dropped(win.get(), &ShellWindow::broadcastSendDropped);
    QVERIFY(QMetaObject::invokeMethod(win.get(), "onSendSerialData",
                                      Q_ARG(QByteArray, QByteArray("$PKEO10,0*0C\r\n"))));
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.at(0).at(1).value<LinkDown>(), LinkDown::ServerConnecting);
    // Should the attempt have ended meanwhile, the rig did not hold it.
    QVERIFY(win->serverLinkBeingMade());
    QVERIFY(ended.isEmpty());

    QVERIFY(made ? server.letIn(*win) : server.refuse(*win));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toBool(), made);
    if (!made)
        QCOMPARE(ended.at(0).at(1).value<LinkDown>(), LinkDown::ServerRefused);
    refresh(win.get());
    QCOMPARE(win->networkText->text(),
             made ? target : QCoreApplication::translate("MainWindow", "No connection"));
    if (!made)
        QCOMPARE(win->statusBar()->currentMessage(),
                 QCoreApplication::translate("MainWindow",
                                             "Connection refused by the receiver server %1.")
                     .arg(target));
}

// The user's own end of the link is no failure: nothing is said of it.
void TestReceiverLink::networkSourceLetGoIsNotSaid()
{
    auto win = makeWindow();
    ReceiverServer server;
    QVERIFY(server.listen());
    QVERIFY(server.connectWindow(*win));
    win->statusBar()->clearMessage();
    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    button(win.get(), QStringLiteral("Setup receiver server"))->click();
    QCOMPARE(down.size(), 1);
    QCOMPARE(win->statusBar()->currentMessage(), QString());
    QCOMPARE(win->networkText->toolTip(), QString());
}

// A replay echoed to a receiver server that goes silent, its pace on a
// clock the case steps, a chunk at a time. Once the window has found the
// server's answer overdue, the replay goes on until more waits for the link
// than it drains in a second, and the echo waits for it: nothing says the
// replay goes at the server's pace before the link is judged, and then the
// link is said lost.
void TestReceiverLink::echoToASilentServerWaitsForTheVerdict()
{
    QSKIP_WITHOUT_NETWORK_RIGHTS();
    const QString path = m_dir.filePath(QStringLiteral("echoed.log"));
    QVERIFY(replay_fixture_write(path, replay_fixture_epochs(100)));
    ManualMonotonicClock monotonic;
    auto win = makeWindow();
    ReceiverServer server;
    QVERIFY(server.listen());
    QVERIFY(server.connectWindow(*win));
    window_menu_entry(*win, QStringLiteral("&Replay"), QStringLiteral("Echo to serialport"))
        ->setChecked(true);
    const QString paced = QCoreApplication::translate(
        "MainWindow", "Echo: the replay goes at the pace the receiver server takes it.");

    QSignalSpy down(win.get(), &ShellWindow::broadcastLinkDown);
    int chunks = 0;
    connect(win.get(), &MainWindow::broadcastReplayData, this, [&] { ++chunks; });
    int chunksAtStep = 0;
    bool silenced = false;
    bool echoWaited = false; // more waited for the pending link than a second of it
    QString pacedBeforeTheVerdict;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const QString status = win->statusBar()->currentMessage();
        if (down.isEmpty() && status == paced)
            pacedBeforeTheVerdict = status;
        if (!down.isEmpty()) {
            look.stop();
            button(win.get(), QStringLiteral("Replay"))->click();
            return;
        }
        const bool pending = win->linkVerdictPending();
        if (pending && win->sendBacklog() > win->linkRate() * MainWindow::EchoWaitMs / 1000)
            echoWaited = true;
        // One chunk a step, each once the last has been published.
        if (chunks <= chunksAtStep)
            return;
        if (!silenced) {
            // Silent once what was echoed has come: the server's end has
            // acknowledged all of it, and the next chunk's echo owes an
            // answer that never comes.
            if (!server.received.isEmpty()) {
                server.stopAnswering();
                silenced = true;
            }
        } else if (!pending) {
            // The next chunks only once the link is found overdue.
            if (chunksAtStep > 0 && win->serverConnection().answerOwed())
                return;
        }
        chunksAtStep = chunks;
        ManualMonotonicClock::advance(1000);
    });
    look.start(10);
    bool ended = false;
    dialog_hooks::setOpenFileHook(
        [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    QTimer::singleShot(0, win.get(), [&] {
        button(win.get(), QStringLiteral("Replay"))->click();
        ended = true;
    });
    // The system's timers are real time: a guard against a link never
    // found gone, not a measure.
    QTRY_VERIFY_WITH_TIMEOUT(ended, time_limit(30000));
    dialog_hooks::setOpenFileHook({});
    QVERIFY(silenced);
    QVERIFY2(echoWaited, "the echo never waited for the silent link");
    QVERIFY2(pacedBeforeTheVerdict.isEmpty(), qPrintable(pacedBeforeTheVerdict));
    QCOMPARE(down.size(), 1);
    QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerLost);
    QVERIFY2(win->statusBar()->currentMessage().startsWith(
                 QStringLiteral("Connection lost to the receiver server")),
             qPrintable(win->statusBar()->currentMessage()));
}

void TestReceiverLink::networkSourceWaitsWhileHeld_data()
{
    QTest::addColumn<bool>("byReplay");
    QTest::newRow("serial port open") << false;
    QTest::newRow("replay running") << true;
}

void TestReceiverLink::networkSourceWaitsWhileHeld()
{
    QFETCH(bool, byReplay);
    BothLinksRig links(10);
    QVERIFY(links.start());
    const PtyPair &pty = links.pty;
    SimulatedReceiver &networkReceiver = links.networkReceiver;
    auto win = makeWindow(pty.appEnd());
    ParserTap tap;
    tap.attach(nmea(win.get()), keobin(win.get()));
    dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Accepted); });

    // The serial port or a replay file takes the road; a replay opens and
    // closes its file without telling the link, which follows it on refresh.
    // The test makes the refreshes itself, so it decides what each one sees.
    win->killTimer(win->refreshTimerId);
    auto hold = [&](bool on, bool refreshed = true) {
        if (!byReplay) {
            button(win.get(), QStringLiteral("Select serial port"))->click();
            QCOMPARE(port(win.get())->isOpen(), on);
            return;
        }
        QVERIFY(setReplayOpen(win.get(), on));
        if (refreshed)
            refresh(win.get());
    };

    // First a replay so short that no refresh sees it running.
    hold(true, false);
    button(win.get(), QStringLiteral("Setup receiver server"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::ConnectedState,
                              time_limit(5000));

    // What arrived meanwhile is read as soon as the road is free, without
    // waiting for more from the source.
    networkReceiver.sendEpochs(1);
    QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->bytesAvailable(), networkReceiver.sent().size(),
                              time_limit(5000));
    QVERIFY(tap.frames.isEmpty());
    hold(false);
    QTRY_COMPARE_WITH_TIMEOUT(tap.frames.size(), 3, time_limit(5000));
    hold(true);

    // A long stream from the source is held back, and not in this process:
    // the socket keeps a bounded amount and TCP holds the rest.
    for (int i = 0; i < 100; ++i)
        networkReceiver.sendEpochs(10);
    QTest::qWait(300);
    QCOMPARE(tap.frames.size(), 3);
    QVERIFY2(socket(win.get())->bytesAvailable() <= 64 * 1024,
             qPrintable(QString::number(socket(win.get())->bytesAvailable())));
    QVERIFY(networkReceiver.sent().size() > 512 * 1024);

    // Freeing the road lets all of it arrive, once.
    hold(false);
    QTRY_COMPARE_WITH_TIMEOUT(tap.frames.size(), networkReceiver.stream().frames().size(),
                              time_limit(10000));
    QCOMPARE(tap.frames, networkReceiver.stream().frames());
    QCOMPARE(tap.sentences.size(), networkReceiver.stream().sentences().size());
}

// A receiver server that sends megabytes at once, most of them KEOBIN sync
// pairs claiming the longest frame (the bytes that cost the readers most),
// with real frames and sentences between them: one turn of the window's
// event loop feeds the road at most a slice of it, and every frame, every
// sentence and every byte of the record still arrives, in order.
void TestReceiverLink::networkFloodTakenASliceATurn()
{
    keobin_among_rtcm3 mixed;
    for (const keobin_among_rtcm3 &c : keobin_among_rtcm3_cases(true))
        if (c.falseStarts > 0 && !c.sentences.isEmpty())
            mixed = c;
    QVERIFY(!mixed.frames.isEmpty());
    const QByteArray falseStarts = QByteArray("\xBA\xCE\xFF\x1F", 4).repeated(256 * 1024);
    QByteArray flood;
    QList<QByteArray> frames;
    QList<QByteArray> sentences;
    for (int i = 0; i < 3; ++i) {
        flood += falseStarts + mixed.bytes + mixed.tail;
        frames += mixed.frames;
        for (const QByteArray &s : mixed.sentences)
            sentences << s.trimmed();
    }

    SimulatedReceiver receiver;
    QVERIFY(receiver.listenTcp());
    QSettings().setValue(QStringLiteral("NetworkPort"), receiver.tcpPort());
    auto win = makeWindow();
    ParserTap tap;
    tap.attach(nmea(win.get()), keobin(win.get()));
    qint64 fed = 0;
    connect(win.get(), &MainWindow::broadcastSerialData, this,
            [&fed](const QByteArray &block) { fed += block.size(); });
    dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Accepted); });
    button(win.get(), QStringLiteral("Setup receiver server"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(receiver.isConnected(), time_limit(5000));
    QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::ConnectedState,
                              time_limit(5000));
    m_saveName = m_dir.filePath(QStringLiteral("flood.txt"));
    button(win.get(), QStringLiteral("Save data from serialport to file"))->click();

    receiver.send(flood);
    QCOMPARE(receiver.sent().size(), flood.size());
    TurnCount fedInTurn([&fed] { return fed; });
    // A beat, so that a turn without bytes still comes back to the guard.
    QTimer beat;
    beat.start(10);
    // What waits in this process for the road stays bounded too: the rest
    // waits in TCP.
    qint64 mostWaiting = 0;
    const QDeadlineTimer guard(time_limit(30000));
    while (fed < flood.size() && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        fedInTurn.turn();
        mostWaiting = std::max(mostWaiting, socket(win.get())->bytesAvailable());
    }
    QCOMPARE(fed, qint64(flood.size()));
    QVERIFY2(fedInTurn.most() <= MainWindow::NetworkReadSlice,
             qPrintable(QString::number(fedInTurn.most())));
    QVERIFY2(mostWaiting <= MainWindow::NetworkReadSlice, qPrintable(QString::number(mostWaiting)));
    QCOMPARE(tap.frames.size(), frames.size());
    QCOMPARE(tap.frames, frames);
    QCOMPARE(tap.sentences, sentences);
    button(win.get(), QStringLiteral("Save data from serialport to file"))->click();
    QCOMPARE(fileBytes(m_saveName), flood);
}

void TestReceiverLink::sendRoadPicksOneLink()
{
    BothLinksRig links;
    QVERIFY(links.start());
    const PtyPair &pty = links.pty;
    SimulatedReceiver &serialReceiver = links.serialReceiver;
    SimulatedReceiver &networkReceiver = links.networkReceiver;
    auto win = makeWindow(pty.appEnd());
    QSignalSpy sent(win.get(), &MainWindow::broadcastSendToReceiver);
    auto send = [&](const QByteArray &bytes) {
        QVERIFY(QMetaObject::invokeMethod(win.get(), "onSendSerialData", Q_ARG(QByteArray, bytes)));
    };

    send("dropped");
    QCOMPARE(sent.size(), 0);

    dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Accepted); });
    button(win.get(), QStringLiteral("Setup receiver server"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(socket(win.get())->state(), QAbstractSocket::ConnectedState,
                              time_limit(5000));
    button(win.get(), QStringLiteral("Select serial port"))->click();
    send("to serial");
    QVERIFY(serialReceiver.waitForReceived(9));
    QCOMPARE(serialReceiver.received(), QByteArray("to serial"));
    QTest::qWait(100);
    QVERIFY(networkReceiver.received().isEmpty());
    QCOMPARE(sent.size(), 1);

    button(win.get(), QStringLiteral("Select serial port"))->click();
    send("to network");
    QVERIFY(networkReceiver.waitForReceived(10));
    QCOMPARE(networkReceiver.received(), QByteArray("to network"));
    QCOMPARE(sent.size(), 2);
}

// A view that sends its next slice as soon as the port reports bytes
// written (as the aid data goes) must not have the port closed under it: a
// straight write while the port's own write is under way fills the line, and
// the port takes the full line it then meets for a device gone.
void TestReceiverLink::sendingAsBytesAreWrittenKeepsThePortOpen()
{
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    button(win, QStringLiteral("Select serial port"))->click();
    QVERIFY(port(win)->isOpen());
    int errors = 0;
    QObject::connect(
        port(win), &QSerialPort::errorOccurred, win,
        [&errors](QSerialPort::SerialPortError e) { errors += e != QSerialPort::NoError; });

    QByteArray data;
    for (int i = 0; data.size() < 2 * 1024 * 1024; ++i)
        data += QByteArray::number(i) + ',';
    qsizetype pos = 0;
    auto sendSlice = [&] {
        const QByteArray slice = data.mid(pos, 8 * 1024);
        pos += slice.size();
        QMetaObject::invokeMethod(win, "onSendSerialData", Q_ARG(QByteArray, slice));
    };
    const QMetaObject::Connection again =
        QObject::connect(port(win), &QSerialPort::bytesWritten, win, [&] {
            if (pos < data.size() && port(win)->bytesToWrite() < 16 * 1024)
                sendSlice();
        });
    // More than the line holds, so that the port's own write is under way.
    for (int i = 0; i < 8; ++i)
        sendSlice();

    const bool all = rig.receiver.waitForReceived(int(data.size()), 30000);
    QObject::disconnect(again);
    QVERIFY(port(win)->isOpen());
    QCOMPARE(errors, 0);
    QVERIFY(all);
    QCOMPARE(rig.receiver.received(), data);
    QCOMPARE(countInStatusLog("Serial port resource error."), 0);
}

void TestReceiverLink::rebootCommands()
{
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    SimulatedReceiver &receiver = rig.receiver;
    const QList<QAction *> entries = win->menuReboot->actions();
    QCOMPARE(entries.size(), 4);

    entries.at(0)->trigger(); // nothing open: nothing sent
    button(win, QStringLiteral("Select serial port"))->click();
    for (QAction *entry : entries)
        entry->trigger();
    const QByteArray expected = "$PKEO10,0*0C\r\n$PKEO10,1*0D\r\n$PKEO10,2*0E\r\n$PKEO10,3*0F\r\n";
    QVERIFY(receiver.waitForReceived(expected.size()));
    QCOMPARE(receiver.received(), expected);
}

void TestReceiverLink::discardDropsOnlyWaitingInput()
{
    // A reboot test discards what waits in the port before each reboot
    // command: that is stale; what the receiver sends afterwards, its first
    // lines after the restart, must arrive whole.
    PtyPair pty;
    QVERIFY(pty.start());
    // Written straight to the far end, not through a port's event-driven
    // write, so the bytes are on their way before the test moves on; the far
    // end must not become the test's controlling terminal.
    QFile peer;
    QVERIFY(peer.open(::open(QFile::encodeName(pty.peerEnd()).constData(), O_WRONLY | O_NOCTTY),
                      QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle));
    std::unique_ptr<MainWindow> win = makeWindow(pty.appEnd());
    QByteArray published;
    connect(win.get(), &MainWindow::broadcastSerialData, this,
            [&](const QByteArray &block) { published += block; });
    button(win.get(), QStringLiteral("Select serial port"))->click();
    QVERIFY(port(win.get())->isOpen());

    // No event loop runs until the discard: the stale line waits unread in
    // the near end.
    const QByteArray stale = SimulatedStream::nmeaSentence("GPTXT,01,01,02,before the reboot");
    QCOMPARE(peer.write(stale), stale.size());
    const QDeadlineTimer deadline(time_limit(5000));
    int waiting = 0;
    while (waiting < stale.size() && !deadline.hasExpired()) {
        QThread::msleep(5);
        QVERIFY(::ioctl(int(port(win.get())->handle()), FIONREAD, &waiting) == 0);
    }
    QCOMPARE(waiting, stale.size());
    QVERIFY(QMetaObject::invokeMethod(win.get(), "onDiscardSerialPortInput"));

    const QByteArray fresh =
        SimulatedStream::nmeaSentence("GPTXT,01,01,02,Pemrix GASGN start-up") +
        SimulatedStream::nmeaSentence(
            "GNGGA,080000.00,3113.825002,N,12128.422060,E,1,20,0.8,12.5,M,9.6,M,,");
    QCOMPARE(peer.write(fresh), fresh.size());
    QTRY_COMPARE_WITH_TIMEOUT(published, fresh, time_limit(5000));
}

void TestReceiverLink::heldRoadRecordsButFeedsNothing_data()
{
    QTest::addColumn<bool>("byReplay");
    QTest::newRow("pause down") << false;
    QTest::newRow("replay running") << true;
}

void TestReceiverLink::heldRoadRecordsButFeedsNothing()
{
    QFETCH(bool, byReplay);
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    SimulatedReceiver &receiver = rig.receiver;
    ParserTap &tap = rig.tap;
    QSignalSpy blocks(win, &MainWindow::broadcastSerialData);
    button(win, QStringLiteral("Select serial port"))->click();
    m_saveName = m_dir.filePath(QStringLiteral("held.txt"));
    button(win, QStringLiteral("Save data from serialport to file"))->click();

    // Pause, or a replay that has the parsers: serial bytes are still
    // recorded and counted, and nothing reaches the views.
    QToolButton *pause = button(win, QStringLiteral("Pause"));
    auto hold = [&](bool on) {
        if (byReplay)
            QVERIFY(setReplayOpen(win, on));
        else
            pause->setChecked(on);
    };
    hold(true);
    receiver.sendEpochs(2);
    QTRY_COMPARE_WITH_TIMEOUT(fileBytes(m_saveName), receiver.sent(), time_limit(5000));
    QVERIFY(blocks.isEmpty() && tap.sentences.isEmpty() && tap.frames.isEmpty());
    QVERIFY(win->rxBytes + win->rxRate > 0);

    // Nothing held is replayed: the road resumes with the next block.
    hold(false);
    receiver.sendEpochs(1);
    QTRY_COMPARE_WITH_TIMEOUT(tap.frames.size(), 3, time_limit(5000));
    QCOMPARE(fileBytes(m_saveName), receiver.sent());
}

void TestReceiverLink::recordSuggestion()
{
    PtyPair pty;
    QVERIFY(pty.start());
    auto win = makeWindow(pty.appEnd());
    QToolButton *save = button(win.get(), QStringLiteral("Save data from serialport to file"));
    const QRegularExpression stamp(QStringLiteral("^\\d{8}_\\d{6}$"));

    // Nothing open, nothing recorded before: the bare date and time; a
    // cancelled dialog leaves everything closed.
    save->click();
    QVERIFY(stamp.match(m_saveSuggestions.last()).hasMatch());
    QVERIFY(!save->isChecked());
    refresh(win.get());
    QCOMPARE(win->saveText->text(), QStringLiteral("No savefile"));

    // After a recording: its folder, then the port name made one file name.
    m_saveName = m_dir.filePath(QStringLiteral("first.txt"));
    save->click();
    QVERIFY(save->isChecked());
    refresh(win.get());
    QCOMPARE(win->saveText->text(), QStringLiteral("first"));
    save->click();
    QVERIFY(!save->isChecked());
    button(win.get(), QStringLiteral("Select serial port"))->click();
    m_saveName.clear();
    save->click();
    QString port = pty.appEnd();
    port.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString suggestion = m_saveSuggestions.last();
    QVERIFY2(suggestion.startsWith(QDir(m_dir.path()).absolutePath() + QLatin1Char('/') + port +
                                   QLatin1Char('_')),
             qPrintable(suggestion));
    QVERIFY(stamp.match(suggestion.right(15)).hasMatch());
    QCOMPARE(QFileInfo(suggestion).absolutePath(), QDir(m_dir.path()).absolutePath());
}

void TestReceiverLink::recordWriteErrorStopsRecordingOnce()
{
    QSKIP_WITHOUT_DEV_FULL();
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    SimulatedReceiver &receiver = rig.receiver;
    ParserTap &tap = rig.tap;
    button(win, QStringLiteral("Select serial port"))->click();
    QToolButton *save = button(win, QStringLiteral("Save data from serialport to file"));
    m_saveName = QStringLiteral("/dev/full");
    save->click();
    QVERIFY(save->isChecked());

    for (int i = 0; i < 5; ++i) {
        receiver.sendEpochs(1);
        QTest::qWait(20);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tap.frames.size(), 15, time_limit(5000));
    QVERIFY(!save->isChecked());
    QCOMPARE(countInStatusLog("Recording stopped, can not write /dev/full"), 1);
    refresh(win);
    QCOMPARE(win->saveText->text(), QStringLiteral("No savefile"));
}

// The link icon lights with every block and goes out with every refresh,
// its two pictures made once. Only the icon repaints: not the status bar and
// not the labels beside it, whose texts stay.
void TestReceiverLink::linkLightRepaintsOnlyItsIcon()
{
    SerialRig rig;
    QVERIFY(startRig(rig));
    MainWindow *win = rig.window.get();
    // No rate after the port's text: the link text stays as it is.
    win->rxRateFormat = 7;
    // The refresh runs when the test says.
    win->killTimer(win->refreshTimerId);
    button(win, QStringLiteral("Select serial port"))->click();
    QVERIFY(port(win)->isOpen());
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    win->statusBar()->clearMessage();
    refresh(win);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    PaintCounter icon, labels, bar;
    win->linkIcon->installEventFilter(&icon);
    win->statusBar()->installEventFilter(&bar);
    for (QLabel *label : win->statusBar()->findChildren<QLabel *>())
        if (label != win->linkIcon)
            label->installEventFilter(&labels);

    QList<qint64> lit, out;
    for (int round = 1; round <= 3; ++round) {
        rig.receiver.sendEpochs(1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.tap.frames.size(), round * 3, time_limit(5000));
        lit.append(win->linkIcon->pixmap().cacheKey());
        refresh(win);
        out.append(win->linkIcon->pixmap().cacheKey());
        QTRY_VERIFY_WITH_TIMEOUT(icon.count >= round, time_limit(5000));
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(lit.first() != out.first());
    QCOMPARE(QSet<qint64>(lit.begin(), lit.end()).size(), 1);
    QCOMPARE(QSet<qint64>(out.begin(), out.end()).size(), 1);
    QCOMPARE(labels.count, 0);
    // The bar paints only what lies under the icon, which draws no
    // background of its own.
    QVERIFY((bar.painted - win->linkIcon->geometry()).isEmpty());
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestReceiverLink)
#include "tst_receiverlink.moc"
