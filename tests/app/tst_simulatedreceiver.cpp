// The simulated receiver is the stand-in for hardware in the link tests, so
// its output must be what a real receiver sends, to the byte.
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "PtyPair.h"
#include "SimulatedReceiver.h"
#include "SimulatedStream.h"
#include "time_limits.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <memory>

// Checks the simulated stream on its own, then through a pseudo terminal and a TCP socket.
// SimulatedStream builds epochs of NMEA sentences and binary frames and records both; the tests
// hold that record against the raw bytes and against what the parsers announce. SimulatedReceiver
// sends such epochs over a link and records what it sent; the link tests drain the other end until
// it has as many bytes, then want the two equal. The link is set up before sending begins, and a
// timed stream is stopped before it is compared, so that sent() no longer grows.
class TestSimulatedReceiver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keobinFrame_data();
    void keobinFrame();
    void sentencesAreWellFormed();
    void epochsFollowTheRate();
    void parsersAcceptEverything();
    void ptyCarriesBothDirections();
    void tcpStreamsPacedEpochs();
    void byteRateEndsOnWholeEpoch();
};

void TestSimulatedReceiver::keobinFrame_data()
{
    QTest::addColumn<int>("cls");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // With no payload the sum is the header word alone, so the last four bytes repeat length,
    // class and id.
    QTest::newRow("poll") << 0x0A << 0x04 << QByteArray()
                          << QByteArray::fromHex("bace00000a04"
                                                 "00000a04");
    // After ba ce come the payload length (two bytes, low byte first), class, id, payload and a
    // four-byte sum. The sum starts from length, class and id read as one little-endian word and
    // adds each whole payload word: 0x01060004 + 0x04030201 = 0x05090205, sent as 05 02 09 05.
    QTest::newRow("one word") << 0x06 << 0x01 << QByteArray::fromHex("01020304")
                              << QByteArray::fromHex("bace0400060101020304"
                                                     "05020905");
    // The tail bytes past the last whole word are not summed.
    QTest::newRow("tail") << 0x06 << 0x01 << QByteArray::fromHex("0102030405")
                          << QByteArray::fromHex("bace050006010102030405"
                                                 "06020905");
}

void TestSimulatedReceiver::keobinFrame()
{
    QFETCH(int, cls);
    QFETCH(int, id);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QCOMPARE(SimulatedStream::keobinFrame(quint8(cls), quint8(id), payload).toHex(), frame.toHex());
}

void TestSimulatedReceiver::sentencesAreWellFormed()
{
    SimulatedStream stream(10);
    QByteArray all;
    for (int i = 0; i < 20; ++i)
        all += stream.nextEpoch();
    // The number of sentences is only bounded from below, twelve an epoch; the binary frames are
    // exactly three an epoch.
    QVERIFY(stream.sentences().size() >= 20 * 12);
    QCOMPARE(stream.frames().size(), 20 * 3);

    QSet<QByteArray> kinds;
    for (const QByteArray &s : stream.sentences()) {
        QVERIFY2(s.startsWith('$') && s.endsWith("\r\n"), s.constData());
        // NMEA 0183 allows a sentence 82 characters, the $ and the line end included.
        QVERIFY2(s.size() <= 82, s.constData());
        const int star = s.lastIndexOf('*');
        // The checksum is the XOR of the characters between $ and *, both left out. It is written
        // as two upper-case hex digits, so a sum of 10 must read 0A.
        quint8 sum = 0;
        for (int i = 1; i < star; ++i)
            sum ^= quint8(s.at(i));
        QCOMPARE(s.mid(star + 1, 2), QByteArray::number(sum, 16).toUpper().rightJustified(2, '0'));
        // Skips the $ and the two-letter talker: $GNGGA gives GGA.
        kinds.insert(s.mid(3, 3));
        QVERIFY(all.contains(s));
    }
    QCOMPARE(kinds, (QSet<QByteArray>{"GGA", "GSA", "GSV", "RMC", "VTG", "ZDA"}));
    // Degrees and minutes are run together: 31.2304167 degrees is 31 degrees and 0.2304167 * 60 =
    // 13.825002 minutes, hence 3113.825002.
    QVERIFY(stream.sentences().first().startsWith("$GNGGA,080000.00,3113.825002,N,12128.422060,E"));
}

void TestSimulatedReceiver::epochsFollowTheRate()
{
    SimulatedStream stream(10);
    QByteArray first = stream.nextEpoch();
    QByteArray second = stream.nextEpoch();
    // At rate 10 an epoch lasts 100 ms, so the second one reads .10 and epoch 10 falls a full
    // second after epoch 0.
    QVERIFY(first.contains("$GNZDA,080000.00,14,03,2026,00,00*"));
    QVERIFY(second.contains("$GNZDA,080000.10,14,03,2026,00,00*"));
    QCOMPARE(stream.epochTime(10), stream.epochTime(0).addSecs(1));
}

void TestSimulatedReceiver::parsersAcceptEverything()
{
    SimulatedStream stream(5);
    QByteArray all;
    for (int i = 0; i < 10; ++i)
        all += stream.nextEpoch();
    NmeaParser nmea;
    KeobinParser keobin;
    QSignalSpy sentences(&nmea, &NmeaParser::broadcastNmeaMessage);
    QSignalSpy badSentences(&nmea, &NmeaParser::broadcastNmeaChecksumError);
    QSignalSpy frames(&keobin, &KeobinParser::broadcastKeobinMessage);
    QSignalSpy fixes(&keobin, &KeobinParser::broadcastGnssLatlong);
    auto nmeaReader = std::make_unique<nmea_reader>();
    keobin_reader keobinReader;
    // The parse state lives in these readers, not in the parsers, so both are cleared before the
    // first byte.
    nmea_reader_clear(*nmeaReader);
    keobin_reader_clear(keobinReader);
    // Both parsers get the whole mixed stream, and each must pick out its own part.
    for (char c : all) {
        nmea.parseByte(*nmeaReader, c);
        keobin.parseByte(keobinReader, uchar(c));
    }
    // Binary frames may hold a line feed; what the NMEA side collects of them
    // fails the checksum, but no sentence does.
    for (const QList<QVariant> &bad : badSentences)
        QVERIFY(!bad.at(0).toByteArray().startsWith('$'));
    QCOMPARE(sentences.size(), stream.sentences().size());
    QCOMPARE(frames.size(), stream.frames().size());
    QCOMPARE(fixes.size(), 10);
    const auto latlong = fixes.last().at(0).value<gnss_latlong>();
    // The position moves one step an epoch and the tenth fix is epoch 9: 31.2304167 + 0.000009 =
    // 31.2304257. QCOMPARE lets doubles differ by about one part in 10^12, far less than a step.
    QCOMPARE(latlong.lat, 31.2304167 + 9 * 1.0e-6);
    QCOMPARE(latlong.lon, 121.4737010 + 9 * 1.5e-6);
}

void TestSimulatedReceiver::ptyCarriesBothDirections()
{
    PtyPair pty;
    QVERIFY(pty.start());
    SimulatedReceiver receiver(10);
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    receiver.setResponder([](SimulatedReceiver &rx, const QByteArray &block) {
        if (block.contains("PING"))
            rx.send("PONG");
    });

    QSerialPort app(pty.appEnd());
    QVERIFY(app.open(QIODevice::ReadWrite));
    receiver.sendEpochs(3);
    QByteArray got;
    // The macro evaluates its condition repeatedly, so each try appends what has arrived since the
    // last.
    QTRY_VERIFY_WITH_TIMEOUT((got += app.readAll()).size() >= receiver.sent().size(),
                             time_limit(5000));
    QCOMPARE(got, receiver.sent());

    app.write("PING");
    QVERIFY(receiver.waitForReceived(4));
    QCOMPARE(receiver.received(), QByteArray("PING"));
    // The epochs were read out completely above, so what comes now is the answer alone.
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT((answer += app.readAll()).size() >= 4, time_limit(5000));
    QCOMPARE(answer, QByteArray("PONG"));
}

void TestSimulatedReceiver::tcpStreamsPacedEpochs()
{
    SimulatedReceiver receiver(10);
    QVERIFY(receiver.listenTcp());
    QTcpSocket app;
    app.connectToHost(QHostAddress::LocalHost, receiver.tcpPort());
    // connectToHost() returns at once; the connection is completed while this macro runs the event
    // loop.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.isConnected(), time_limit(5000));
    receiver.start();
    QTRY_VERIFY_WITH_TIMEOUT(receiver.stream().epochCount() >= 4, time_limit(5000));
    receiver.stop();
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += app.readAll()).size() >= receiver.sent().size(),
                             time_limit(5000));
    QCOMPARE(got, receiver.sent());

    receiver.detach();
    QTRY_COMPARE_WITH_TIMEOUT(app.state(), QAbstractSocket::UnconnectedState, time_limit(5000));
}

void TestSimulatedReceiver::byteRateEndsOnWholeEpoch()
{
    PtyPair pty;
    QVERIFY(pty.start());
    SimulatedReceiver receiver(10);
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    QSerialPort app(pty.appEnd());
    QVERIFY(app.open(QIODevice::ReadWrite));
    const int rate = 20000;
    receiver.setByteRate(rate);
    // The rate holds against the time that really passed: a loaded machine
    // may turn the event loop late, but the receiver never runs ahead.
    QElapsedTimer clock;
    // Started before the receiver, so the measured time is never shorter than the time spent
    // sending.
    clock.start();
    receiver.start();
    // A fifth of a second's worth: 4000 bytes, which at 20000 bytes a second may not take less
    // than 200 ms.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.sent().size() >= rate / 5, time_limit(5000));
    receiver.stop();
    const qint64 ms = clock.elapsed();
    // Taken before finishEpoch(), whose remaining bytes would otherwise count against the rate.
    const qsizetype paced = receiver.sent().size();
    QVERIFY2(paced * 1000 <= rate * ms,
             qPrintable(QStringLiteral("%1 bytes in %2 ms").arg(paced).arg(ms)));
    // Whole epochs only.
    receiver.finishEpoch();
    // An epoch ends with its last binary frame, so a stream broken off midway fails here.
    QVERIFY(receiver.sent().endsWith(receiver.stream().frames().last()));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += app.readAll()).size() >= receiver.sent().size(),
                             time_limit(5000));
    QCOMPARE(got, receiver.sent());
}

// Serial ports, sockets and timers need an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestSimulatedReceiver)
#include "tst_simulatedreceiver.moc"
