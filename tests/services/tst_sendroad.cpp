// What reaches the receiver through the window's send road while a real
// caster (rtklib's str2str on loopback) streams corrections: the real main
// window on a socat pseudo-terminal, its far end read by the test, the NTRIP
// view and the AGNSS view side by side. Frames arrive whole and in order,
// whatever else goes out at the same time, from the first whole one on; a
// port or a network source slower than the stream keeps only a few seconds
// of corrections waiting, and says so once for a spell of drops.
#include "AGNSSView.h"
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "MonotonicTimer.h"
#include "NtripView.h"
#include "ServerDrain.h"
#include "Str2strCaster.h"
#include "agnss_fixtures.h"
#include "dialog_hooks.h"
#include "ntrip_view_rig.h"
#include "rtcm3_header.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <sys/socket.h>

namespace {

// What the user is promised: corrections never wait longer than three
// seconds of the link's rate, and the port is handed at most half a second
// ahead. Written out here rather than read from the window, so that a
// changed bound fails these cases.
constexpr qint64 CorrectionsWaitMs = LinkPace::CorrectionWaitMs;
constexpr qint64 PortAheadMs = 500;

// The whole RTCM3 frames of a stream, in order; empty when any byte lies
// outside a whole frame with a good CRC.
QList<QByteArray> rtcmFrames(const QByteArray &stream)
{
    QList<QByteArray> frames;
    const auto *data = reinterpret_cast<const unsigned char *>(stream.constData());
    for (qsizetype p = 0; p < stream.size();) {
        if (stream.size() - p < 3 || !rtcm3_header_at(data + p))
            return {};
        const int size = rtcm3_frame_size(data + p);
        if (stream.size() - p < size || !rtcm3_frame_crc_ok(data + p))
            return {};
        frames.append(stream.mid(p, size));
        p += size;
    }
    return frames;
}

// A real base station's stream: the corrections of the test data from its
// first whole frame on (the capture begins inside one), without the file's
// "#" header lines.
QByteArray realCorrections()
{
    QFile f(QStringLiteral(ORBALYX_TEST_DATA "/rtcm3/rtcm3.2.log"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = f.readAll();
    while (bytes.startsWith('#'))
        bytes.remove(0, bytes.indexOf('\n') + 1);
    for (qsizetype p = bytes.indexOf('\xD3'); p >= 0; p = bytes.indexOf('\xD3', p + 1))
        if (!rtcmFrames(bytes.mid(p)).isEmpty())
            return bytes.mid(p);
    return QByteArray();
}

// The assisted-GNSS data service: each connection gets the reply.
struct AidService
{
    QTcpServer server;
    QByteArray reply;

    bool listen()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                s->readAll();
                s->write(reply);
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
        return server.listen(QHostAddress::LocalHost);
    }
};

int countOf(QWidget *view, const QString &line)
{
    return int(logText(view).count(line));
}

} // namespace

class TestSendRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void framesMeetOnlyBetweenFrames();
    void slowPortDropsOldestCorrections();
    void spellOfDropsEndsAfterQuietSeconds();
    void joinedMidFrameTheReceiverGetsWholeFrames();
    void slowNetworkReaderStaysTimely();
    void networkSpellSaidOnceThroughItsBursts();

private:
    // The window's network source connected to a server on loopback at
    // port, no serial port open, and the NTRIP view of that window on the
    // caster's stream.
    bool startOnNetwork(NtripRig &rig, quint16 port);
    // The rig on the caster's MP1, its stream saved to a file so that the
    // test can tell when the view has read what was fed. A steady clock of
    // the test's own is the view's before it connects: the view times the
    // caster's silence from the connection on, on that clock.
    bool startStream(NtripRig &rig, std::function<qint64()> steady = {});
    // The same for a view of a window the test made.
    bool connectStream(NtripView *view);
    // Feeds bytes and waits until the view has read all fed so far.
    bool feedAndWait(const QByteArray &bytes);
    // The stream's frames from..to, fed 200 at a time.
    bool feedFrames(int from, int to);

    Str2strCaster m_caster;
    QTemporaryDir m_dir;
    QString m_saveName;
    qint64 m_fed = 0;
};

void TestSendRoad::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(start_test_caster(m_caster));
}

void TestSendRoad::init()
{
    QSettings().clear();
    m_fed = 0;
}

void TestSendRoad::cleanup()
{
    dialog_hooks::setSaveFileHook(nullptr);
}

bool TestSendRoad::startStream(NtripRig &rig, std::function<qint64()> steady)
{
    if (!rig.start())
        return false;
    if (steady)
        rig.view->setSteadyClock(std::move(steady));
    return connectStream(rig.view);
}

bool TestSendRoad::connectStream(NtripView *view)
{
    setServer(view, QStringLiteral("127.0.0.1"), m_caster.port());
    setCredentials(view, QStringLiteral("user"), QStringLiteral("pw"));
    setMountPoints(view, {QStringLiteral("MP1")});
    m_saveName = m_dir.filePath(QStringLiteral("%1.bin").arg(QTest::currentTestFunction()));
    const QString name = m_saveName;
    dialog_hooks::setSaveFileHook(
        [name](QWidget *, const QString &, const QString &, const QString &) { return name; });
    child<QPushButton>(view, "pushButtonAutoSave")->click();
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    return QTest::qWaitFor(
        [&] { return logText(view).contains(QStringLiteral("Caster accepted: ICY 200 OK")); },
        time_limit(5000));
}

bool TestSendRoad::feedAndWait(const QByteArray &bytes)
{
    if (!m_caster.feed(bytes))
        return false;
    m_fed += bytes.size();
    return QTest::qWaitFor([&] { return QFileInfo(m_saveName).size() == m_fed; }, time_limit(5000));
}

void TestSendRoad::framesMeetOnlyBetweenFrames()
{
    // A real base station's stream fed to str2str in uneven pieces, cut
    // anywhere in its frames, while aid data goes out again
    // and again: at the receiver every RTCM3 frame and every KEOBIN frame is
    // whole and each stream is in its order, and the two did meet.
    const QByteArray corrections = realCorrections();
    const QList<QByteArray> sentFrames = rtcmFrames(corrections);
    QVERIFY(sentFrames.size() > 150);
    NtripRig rig;
    QVERIFY(startStream(rig));
    // Fast enough that the corrections never wait long enough to be
    // dropped, however long the line stalls: the aid data keeps to two
    // seconds of it, the whole correction stream is less than one.
    rig.main->onBaudrateChanged(460800);

    QMetaObject::invokeMethod(rig.main.get(), "onSubwndToolbtnClicked", Q_ARG(int, 9));
    auto *aid = rig.main->findChild<AGNSSView *>();
    QVERIFY(aid);
    const QByteArray aidData = agnss_data_part(600);
    AidService service;
    service.reply = agnss_reply_header(aidData.size()) + aidData;
    QVERIFY(service.listen());
    child<QLineEdit>(aid, "lineEditServer")->setText(QStringLiteral("127.0.0.1"));
    child<QSpinBox>(aid, "spinBoxPort")->setValue(service.server.serverPort());
    QComboBox *type = child<QComboBox>(aid, "comboBoxDatatype");
    type->setCurrentIndex(type->findText(QStringLiteral("aid")));
    child<QLineEdit>(aid, "lineEditSaveName")->setText(m_dir.filePath(QStringLiteral("aid.aid")));
    QVERIFY(child<QCheckBox>(aid, "checkBoxAutoSend")->isChecked());
    const QString allOut = QStringLiteral("All aid data has gone out to the receiver.");

    // Each download empties the log; the next starts once the last one's
    // data has all gone out and a whole correction frame has come in since,
    // so that the stream meets each download on both sides whatever the
    // pieces and however soon the aid service answers (the first download
    // starts before the stream). The stream goes round again until three
    // downloads have gone out beside it, the last followed by a frame.
    QVector<qsizetype> frameEnds;
    for (const QByteArray &frame : sentFrames)
        frameEnds.append((frameEnds.isEmpty() ? 0 : frameEnds.last()) + frame.size());
    QRandomGenerator random(66);
    int downloads = 0;
    int rounds = 0;
    int framesFed = 0;
    int framesWhenDone = -1; // framesFed when the last download was seen out
    const auto done = [&] { return logText(aid).endsWith(allOut); };
    const auto followed = [&] {
        if (framesWhenDone < 0 && done())
            framesWhenDone = framesFed;
        return framesWhenDone >= 0 && framesFed > framesWhenDone;
    };
    while (downloads < 3 || rounds == 0 || !followed()) {
        QVERIFY(rounds < 50);
        ++rounds;
        for (qsizetype at = 0; at < corrections.size();) {
            if (downloads == 0 || (followed() && downloads < 6)) {
                child<QPushButton>(aid, "pushButtonAGNSS")->click();
                ++downloads;
                framesWhenDone = -1;
            }
            const qsizetype piece =
                std::min<qsizetype>(random.bounded(1, 700), corrections.size() - at);
            QVERIFY(feedAndWait(corrections.mid(at, piece)));
            framesFed += int(std::upper_bound(frameEnds.begin(), frameEnds.end(), at + piece) -
                             std::upper_bound(frameEnds.begin(), frameEnds.end(), at));
            at += piece;
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(done(), time_limit(20000));
    const qsizetype total = rounds * corrections.size() + downloads * aidData.size();
    QTRY_COMPARE_WITH_TIMEOUT(rig.received.size(), total, time_limit(10000));

    // Split what arrived into the frames of each kind, each whole.
    const auto *data = reinterpret_cast<const unsigned char *>(rig.received.constData());
    QByteArray rtcm;
    QByteArray keobin;
    int meetings = 0;
    bool lastRtcm = true;
    for (qsizetype p = 0; p < rig.received.size();) {
        const bool isRtcm = data[p] == 0xD3;
        qsizetype size = 0;
        if (isRtcm) {
            QVERIFY2(rtcm3_header_at(data + p), qPrintable(QString::number(p)));
            size = rtcm3_frame_size(data + p);
            QVERIFY2(rtcm3_frame_crc_ok(data + p), qPrintable(QString::number(p)));
            rtcm += rig.received.mid(p, size);
        } else {
            QVERIFY2(data[p] == 0xBA && data[p + 1] == 0xCE, qPrintable(QString::number(p)));
            size = 10 + (data[p + 2] | data[p + 3] << 8);
            keobin += rig.received.mid(p, size);
        }
        if (p > 0 && isRtcm != lastRtcm)
            ++meetings;
        lastRtcm = isRtcm;
        p += size;
    }
    QVERIFY(rtcm == corrections.repeated(rounds));
    QVERIFY(keobin == aidData.repeated(downloads));
    QVERIFY2(meetings >= 2 * downloads - 1, qPrintable(QString::number(meetings)));
}

void TestSendRoad::slowPortDropsOldestCorrections()
{
    // 9600 baud carry 960 bytes a second; the caster brings far more, and
    // the line takes nothing while it does (socat held still). What waits stays
    // within a few seconds at the port's rate, the oldest frames dropped,
    // said once for the spell and shown with their count while it lasts.
    // Letting the stream go leaves only what the port already held, at
    // most half a second of it, and the frame it had begun.
    NtripRig rig;
    QVERIFY(startStream(rig));
    QCOMPARE(rig.main->serialPortObject()->baudRate(), 9600);
    rig.pty.pause();
    qint64 handed = 0;
    QObject::connect(rig.main.get(), &ShellWindow::broadcastSendToReceiver, rig.main.get(),
                     [&](const QByteArray &b) { handed += b.size(); });

    QList<QByteArray> frames;
    for (int i = 0; i < 8000; ++i)
        frames.append(Str2strCaster::rtcm1005(i % 4096));
    for (int i = 0; i < frames.size(); i += 200) {
        QByteArray piece;
        for (int j = i; j < i + 200; ++j)
            piece += frames.at(j);
        QVERIFY(feedAndWait(piece));
        const qint64 bound = 960 * CorrectionsWaitMs / 1000;
        QVERIFY2(rig.main->sendBacklog() <= bound,
                 qPrintable(QString::number(rig.main->sendBacklog())));
    }
    const QString slow = QStringLiteral("Port too slow for the corrections: ");
    QCOMPARE(countOf(rig.view, slow), 1);
    QLabel *state = child<QLabel>(rig.view, "labelDelivery");
    QVERIFY(!state->isHidden());
    QVERIFY2(state->text().startsWith(slow) && state->text().endsWith(" frames dropped."),
             qPrintable(state->text()));
    const int dropped = state->text().mid(slow.size()).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY(dropped > 1000);

    // Let go: nothing more is handed to the port but the rest of the frame
    // it had begun (shown sent once whole); what the port holds is half a second at its rate.
    QSerialPort *port = rig.main->serialPortObject();
    QVERIFY(port->bytesToWrite() <= 960 * PortAheadMs / 1000);
    child<QPushButton>(rig.view, "pushButtonGetRTCM")->click();
    QVERIFY(rig.main->sendBacklog() - port->bytesToWrite() < frames.first().size());
    QVERIFY(state->isHidden());
    const qint64 handedAtRelease = handed;

    rig.pty.resume();
    QTRY_COMPARE_WITH_TIMEOUT(rig.received.size(), handed, time_limit(10000));
    QTRY_VERIFY_WITH_TIMEOUT(rig.main->sendBacklog() == 0, time_limit(10000));
    QCOMPARE(rig.received.size(), handed);
    QVERIFY(handed - handedAtRelease <= frames.first().size());

    // Whole frames, each in its place: the oldest were dropped, not some
    // bytes of them.
    const QList<QByteArray> got = rtcmFrames(rig.received);
    QVERIFY(!got.isEmpty());
    qsizetype next = 0;
    for (const QByteArray &frame : got) {
        while (next < frames.size() && frames.at(next) != frame)
            ++next;
        QVERIFY(next < frames.size());
        ++next;
    }
    // Every frame reached the receiver, was dropped for the slow port, or
    // still waited when the stream was let go: no more than the bound.
    const qsizetype waited = frames.size() - got.size() - dropped;
    QVERIFY2(waited >= 0 &&
                 waited * frames.first().size() <= 960 * CorrectionsWaitMs / 1000,
             qPrintable(QString::number(waited)));
}

bool TestSendRoad::feedFrames(int from, int to)
{
    for (int i = from; i < to; i += 200) {
        QByteArray piece;
        for (int j = i; j < std::min(i + 200, to); ++j)
            piece += Str2strCaster::rtcm1005(j % 4096);
        if (!feedAndWait(piece))
            return false;
    }
    return true;
}

void TestSendRoad::spellOfDropsEndsAfterQuietSeconds()
{
    // A steady overload that drops now and then, with chunks that pass in
    // between, is one spell: said once, its count growing over all of it.
    // Only a few quiet seconds (on the view's clock, stepped here) end it.
    NtripRig rig;
    qint64 steady = 1000000;
    QVERIFY(startStream(rig, [&steady] { return steady; }));
    QLabel *state = child<QLabel>(rig.view, "labelDelivery");
    const QString slow = QStringLiteral("Port too slow for the corrections: ");
    const auto shownCount = [&] {
        return state->isHidden() ? 0 : state->text().mid(slow.size()).section(' ', 0, 0).toInt();
    };
    // Held still, the line takes nothing: the first frames wait, those
    // past the bound go. Let go, it drains. Returns once both are done.
    // Says what did not come, or nothing.
    const auto overload = [&](int from) -> QString {
        rig.pty.pause();
        // A few frames that fit: a chunk that drops nothing.
        if (!feedFrames(from, from + 10) || !feedFrames(from + 10, from + 3000))
            return QStringLiteral("the stream from frame %1 never reached the save file").arg(from);
        rig.pty.resume();
        if (!QTest::qWaitFor([&] { return rig.main->sendBacklog() == 0; }, time_limit(10000)))
            return QStringLiteral("%1 bytes still wait for the port").arg(rig.main->sendBacklog());
        return QString();
    };
    const auto verifyOverload = [&](int from) {
        const QString fault = overload(from);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    };

    verifyOverload(0);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(countOf(rig.view, slow), 1);
    const int first = shownCount();
    QVERIFY2(first > 100, qPrintable(QString::number(first)));
    steady += NtripView::SlowQuietMs - 100;
    rig.view->tick();
    QCOMPARE(shownCount(), first);
    verifyOverload(3000);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(countOf(rig.view, slow), 1);
    const int second = shownCount();
    QVERIFY2(second > first + 100, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));

    // Quiet long enough: the spell is over, the next one is said anew.
    steady += NtripView::SlowQuietMs;
    rig.view->tick();
    QVERIFY(state->isHidden());
    verifyOverload(6000);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(countOf(rig.view, slow), 2);
    QVERIFY2(shownCount() > 100 && shownCount() < second,
             qPrintable(QString::number(shownCount())));
}

void TestSendRoad::joinedMidFrameTheReceiverGetsWholeFrames()
{
    // The stream is joined where the caster is inside a frame: the tail of
    // that frame is no correction; the receiver's first byte begins a frame.
    const QByteArray corrections = realCorrections();
    const QList<QByteArray> frames = rtcmFrames(corrections);
    QVERIFY(frames.size() > 20);
    NtripRig rig;
    QVERIFY(startStream(rig));
    rig.main->onBaudrateChanged(460800);
    QByteArray whole;
    for (int i = 1; i < 20; ++i)
        whole += frames.at(i);
    QVERIFY(frames.at(0).size() > 22);
    QVERIFY(feedAndWait(frames.at(0).right(22) + whole));
    QTRY_COMPARE_WITH_TIMEOUT(rig.received.size(), whole.size(), time_limit(5000));
    QCOMPARE(rig.received, whole);
}

namespace {

// A receiver server whose line to the receiver carries 960 bytes a second
// (9600 baud): it takes 96 bytes off its socket every 100 ms of the stepped
// clock, with little room of its own in between, and notes when each byte
// arrived on that clock.
struct SlowReader
{
    QTcpServer server;
    QPointer<QTcpSocket> socket;
    QByteArray received;
    QList<qint64> arrivedMs; // for each byte

    bool listen()
    {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        // Taken over by the accepted socket: a small receive window.
        const int room = 1024;
        ::setsockopt(int(server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            socket->setReadBufferSize(96);
        });
        return true;
    }

    void take()
    {
        if (!socket)
            return;
        const QByteArray bytes = socket->read(96);
        received += bytes;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            arrivedMs.append(MonotonicTimer::now());
    }
};

} // namespace

void TestSendRoad::slowNetworkReaderStaysTimely()
{
    // The receiver sits behind a network source as slow as a 9600-baud
    // line; the caster brings 3000 bytes a second. What reaches it is never
    // more than the road's few seconds old, the oldest frames dropped and
    // said once; after the stream is let go no more arrives than the link
    // then held. Time is the stepped clock the road reads: the caster's
    // pace, the reader's and the road's bound are all on it, whatever the
    // machine's load.
    ManualMonotonicClock monotonic;
    SlowReader reader;
    QVERIFY(reader.listen());
    NtripRig rig; // its view and window only, no serial port
    QVERIFY(startOnNetwork(rig, reader.server.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(reader.socket, time_limit(5000));
    qint64 handed = 0;
    QObject::connect(rig.main.get(), &ShellWindow::broadcastSendToReceiver, rig.main.get(),
                     [&](const QByteArray &b) { handed += b.size(); });

    // 100 ms of the stepped clock: the reader's socket fills from the system
    // and the road hands on what the link took, then the reader takes its
    // share.
    const auto step = [&] {
        monotonic.advance(100);
        if (!let_earlier_timers_fire(30))
            return false;
        reader.take();
        return true;
    };
    // 12 frames of 25 bytes every 100 ms for 15 s, each noted when fed.
    QHash<QByteArray, qint64> fedMs;
    const int total = 1800;
    const qint64 startMs = MonotonicTimer::now();
    qint64 mostWaiting = 0;
    for (int next = 0; next < total;) {
        QByteArray piece;
        for (int i = 0; i < 12; ++i, ++next) {
            const QByteArray frame = Str2strCaster::rtcm1005(next);
            fedMs.insert(frame, MonotonicTimer::now());
            piece += frame;
        }
        QVERIFY(feedAndWait(piece));
        QVERIFY(step());
        // Once the road has seen the link drain for its window, what waits
        // for it holds about its bound at the reader's pace: within a second,
        // as the rate it sees also takes in what the reader's own room took.
        if (MonotonicTimer::now() - startMs > LinkDrainRate::WindowMs)
            mostWaiting = std::max(mostWaiting, rig.main->sendBacklog());
    }
    // The link itself is handed a few KB at least, whatever its pace; the
    // road keeps its few seconds beyond that.
    const qint64 bound = ServerDrain::Least + 960 * (CorrectionsWaitMs + 1000) / 1000;
    QVERIFY2(mostWaiting <= bound,
             qPrintable(QStringLiteral("%1 bytes wait, %2 at most").arg(mostWaiting).arg(bound)));

    // Let go: only what the link held, and the rest of a begun frame.
    const qint64 heldAtRelease = rig.main->sendBacklog();
    const qsizetype receivedAtRelease = reader.received.size();
    const qint64 handedAtRelease = handed;
    child<QPushButton>(rig.view, "pushButtonGetRTCM")->click();
    QVERIFY(rig.main->sendBacklog() <= heldAtRelease);
    // The reader takes the rest at its pace: far fewer steps than these.
    for (int i = 0; rig.main->sendBacklog() > 0 || reader.received.size() < handed; ++i) {
        QVERIFY2(i < 1000, qPrintable(QStringLiteral("%1 of %2 bytes arrived, %3 wait")
                                          .arg(reader.received.size())
                                          .arg(handed)
                                          .arg(rig.main->sendBacklog())));
        QVERIFY(step());
    }
    QCOMPARE(reader.received.size(), handed);
    const int frameSize = int(Str2strCaster::rtcm1005(0).size());
    QVERIFY2(
        handed - handedAtRelease <= frameSize,
        qPrintable(QStringLiteral("%1 %2 %3").arg(handed).arg(handedAtRelease).arg(heldAtRelease)));
    const qsizetype afterRelease = reader.received.size() - receivedAtRelease;
    // The link holds its few KB ahead; the reader's own room is its own.
    QVERIFY2(afterRelease <= ServerDrain::Least + 960 * 4,
             qPrintable(QString::number(afterRelease)));

    // Every frame whole, in order, and never later than the road's bound,
    // plus what the reader's own room holds at its pace.
    const QList<QByteArray> got = rtcmFrames(reader.received);
    QVERIFY(got.size() > 200);
    qsizetype at = 0;
    qint64 latest = 0;
    qint64 lastFed = -1;
    for (const QByteArray &frame : got) {
        QVERIFY(fedMs.contains(frame));
        QVERIFY(fedMs.value(frame) >= lastFed);
        lastFed = fedMs.value(frame);
        at += frame.size();
        latest = std::max(latest, reader.arrivedMs.at(at - 1) - fedMs.value(frame));
    }
    qDebug() << "latest" << latest << "ms; frames" << got.size() << "of" << total
             << "; after release" << afterRelease << "bytes";
    // What the link holds ahead, its few KB at least, goes at the reader's
    // pace on top of the road's own seconds.
    const qint64 linkMs = ServerDrain::Least * 1000 / 960;
    QVERIFY2(latest <= CorrectionsWaitMs + 1000 + linkMs, qPrintable(QString::number(latest)));
    // Dropped, and said once.
    QVERIFY(got.size() < total);
    // A receiver server's link is no port.
    QCOMPARE(countOf(rig.view, QStringLiteral("Link to the receiver server too slow for the corrections: ")), 1);
    QCOMPARE(countOf(rig.view, QStringLiteral("Port too slow")), 0);
}

bool TestSendRoad::startOnNetwork(NtripRig &rig, quint16 port)
{
    QSettings().setValue(QStringLiteral("NetworkAddr"), QStringLiteral("127.0.0.1"));
    QSettings().setValue(QStringLiteral("NetworkPort"), port);
    rig.main = std::make_unique<MainWindow>();
    dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Accepted); });
    window_tool_button(*rig.main, QStringLiteral("Setup receiver server"))->click();
    dialog_hooks::setExecDialogHook(nullptr);
    QMetaObject::invokeMethod(rig.main.get(), "onSubwndToolbtnClicked", Q_ARG(int, 17));
    rig.view = rig.main->findChild<NtripView *>();
    return rig.view && connectStream(rig.view);
}

void TestSendRoad::networkSpellSaidOnceThroughItsBursts()
{
    // A receiver server that takes nothing for a while, then all at once,
    // then nothing again, as one whose far end's buffers open in bursts:
    // its overload is one spell, said once, its count growing over all of
    // it, though the drops stayed away for longer than a serial port's
    // spell may rest. Time is the stepped clock the road and the view read.
    ManualMonotonicClock monotonic;
    SlowReader reader;
    QVERIFY(reader.listen());
    NtripRig rig;
    QVERIFY(startOnNetwork(rig, reader.server.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(reader.socket, time_limit(5000));
    reader.socket->setReadBufferSize(4096);
    rig.view->setSteadyClock([] { return MonotonicTimer::now(); });
    QSignalSpy drops(rig.main.get(), &ShellWindow::broadcastCorrectionDropped);
    QLabel *state = child<QLabel>(rig.view, "labelDelivery");
    const QString slow =
        QStringLiteral("Link to the receiver server too slow for the corrections: ");
    const auto shownCount = [&] {
        return state->isHidden() ? 0 : state->text().mid(slow.size()).section(' ', 0, 0).toInt();
    };
    // 100 ms of the stepped clock; the reader takes all it has when asked.
    const auto step = [&](bool take) {
        monotonic.advance(100);
        if (!let_earlier_timers_fire(30))
            return false;
        while (take && reader.socket->bytesAvailable() > 0)
            reader.socket->readAll();
        return true;
    };

    // Nothing taken: once the link has been seen to take nothing for a
    // while, frames are dropped, and said.
    QVERIFY(feedFrames(0, 3000));
    for (int i = 0; drops.isEmpty(); ++i) {
        QVERIFY2(i < 100, "nothing dropped");
        QVERIFY(step(false));
    }
    QVERIFY(step(false));
    QCOMPARE(countOf(rig.view, slow), 1);
    const int first = shownCount();
    QVERIFY2(first > 100, qPrintable(QString::number(first)));

    // All taken, and what comes then is taken as it comes: no drop for well
    // over a serial port's quiet seconds.
    const int dropsBefore = int(drops.size());
    for (int i = 0; rig.main->sendBacklog() > 0; ++i) {
        QVERIFY2(i < 100, qPrintable(QString::number(rig.main->sendBacklog())));
        QVERIFY(step(true));
    }
    const qint64 quietFrom = MonotonicTimer::now();
    for (int frame = 3000; MonotonicTimer::now() - quietFrom <= 2 * NtripView::SlowQuietMs;) {
        QVERIFY(feedFrames(frame, frame + 1));
        ++frame;
        QVERIFY(step(true));
    }
    rig.view->tick();
    QCOMPARE(int(drops.size()), dropsBefore);

    // Nothing taken again: once what the link may hold ahead is full,
    // frames are dropped again, in the same spell.
    for (int from = 4000; int(drops.size()) == dropsBefore; from += 3000) {
        QVERIFY2(from < 4000 + 3000 * 100, "nothing dropped");
        QVERIFY(feedFrames(from, from + 3000));
        QVERIFY(step(false));
    }
    QCOMPARE(countOf(rig.view, slow), 1);
    QVERIFY2(shownCount() > first, qPrintable(QStringLiteral("%1 %2").arg(first).arg(shownCount())));
}

QTEST_MAIN(TestSendRoad)
#include "tst_sendroad.moc"
