// What a receiver server holds unread behind a slow reader, as the drain
// judges it from its looks: the same whether looks come every millisecond
// or every fifty, as a busy or an idle window makes them.
#include "ServerDrain.h"

#include <QTest>

class TestServerDrain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldFollowsTheReader_data();
    void heldFollowsTheReader();
};

void TestServerDrain::heldFollowsTheReader_data()
{
    QTest::addColumn<int>("stepMs");
    QTest::newRow("every millisecond") << 1;
    QTest::newRow("every 3 ms") << 3;
    QTest::newRow("every 20 ms") << 20;
    QTest::newRow("every 50 ms") << 50;
}

// A server whose 4 KB buffer its reader empties at 960 B/s, kept about
// 2 KB full: its window tells exactly what it holds. Once the reader is
// found behind and its pace learned, what the drain takes as unread stays
// what the server holds, however often it looks.
void TestServerDrain::heldFollowsTheReader()
{
    QFETCH(int, stepMs);
    constexpr qint64 Widest = 2896;
    constexpr qint64 Segment = 1448;
    constexpr qint64 ReadPerSecond = 960;
    constexpr qint64 Kept = 2000;
    ServerDrain drain;
    qint64 acknowledged = 0;
    // What the server holds, in thousandths of a byte.
    qint64 heldMilli = 0;
    qint64 worstOff = 0;
    for (qint64 now = 0; now <= 30000; now += stepMs) {
        heldMilli = std::max<qint64>(0, heldMilli - ReadPerSecond * stepMs);
        // The road keeps it about Kept full, in whole bytes, at once.
        const qint64 more = std::max<qint64>(0, Kept - heldMilli / 1000);
        acknowledged += more;
        heldMilli += more * 1000;
        ServerDrain::Look look;
        look.nowMs = now;
        look.acknowledged = acknowledged;
        look.onTheWay = 100;
        look.window = now == 0 ? Widest : Widest - heldMilli / 1000;
        look.congestion = 64 * 1024;
        look.roundTripMs = 50;
        look.segment = Segment;
        drain.look(look);
        if (now >= 10000)
            worstOff = std::max(worstOff, qAbs(drain.unread() - heldMilli / 1000));
    }
    QVERIFY(drain.readerBehind());
    QVERIFY(drain.paceKnown());
    QVERIFY2(qAbs(drain.pace() - ReadPerSecond) <= ReadPerSecond / 20,
             qPrintable(QString::number(drain.pace())));
    // A byte or so a look, lost to whole bytes, would be hundreds of bytes
    // a second here.
    QVERIFY2(worstOff <= 100, qPrintable(QStringLiteral("unread off by %1 B").arg(worstOff)));
}

QTEST_GUILESS_MAIN(TestServerDrain)
#include "tst_serverdrain.moc"
