// The send road's queue: blocks leave in their order and whole, and only
// corrections not yet begun are dropped, oldest first, or a replay's echo
// not yet begun when the replay stops; a block is called back by its number
// only before it has begun, and the bytes ahead of a number are what may go
// while later blocks are held.
#include "SendQueue.h"

#include <QTest>

class TestSendQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trimDropsOldestCorrectionsOnly_data();
    void trimDropsOldestCorrectionsOnly();
    void blocksLeaveWholeInOrder();
    void numberedBlocksAreCalledBackAndHeldBehind();
};

void TestSendQueue::trimDropsOldestCorrectionsOnly_data()
{
    // Blocks pushed: 'a' aid data (never dropped), 'c' corrections; begun:
    // bytes of the head block already handed on; bound and what the port
    // holds ahead; what is left to hand on afterwards.
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<int>("begun");
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("ahead");
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<int>("dropped");
    QTest::newRow("within the bound") << "ccc" << 0 << 30 << 0 << QByteArray("000011112222") << 0;
    // Each block is four bytes of its index.
    QTest::newRow("oldest first") << "cccc" << 0 << 8 << 1 << QByteArray("3333") << 3;
    QTest::newRow("an idle port's next block stays")
        << "cccc" << 0 << 8 << 0 << QByteArray("00003333") << 2;
    QTest::newRow("the port's bytes count") << "cccc" << 0 << 8 << 4 << QByteArray("3333") << 3;
    QTest::newRow("aid data stays") << "acac" << 0 << 4 << 1 << QByteArray("00002222") << 2;
    QTest::newRow("a begun block goes on to its end")
        << "ccc" << 2 << 2 << 0 << QByteArray("00") << 2;
    QTest::newRow("nothing droppable") << "aa" << 0 << 1 << 0 << QByteArray("00001111") << 0;
}

void TestSendQueue::trimDropsOldestCorrectionsOnly()
{
    QFETCH(QString, blocks);
    QFETCH(int, begun);
    QFETCH(int, bound);
    QFETCH(int, ahead);
    QFETCH(QByteArray, left);
    QFETCH(int, dropped);
    SendQueue queue;
    for (int i = 0; i < blocks.size(); ++i)
        queue.push(QByteArray(4, char('0' + i)), blocks.at(i) == QLatin1Char('c')
                                                     ? SendQueue::Kind::Correction
                                                     : SendQueue::Kind::Plain);
    const QByteArray handed = queue.take(begun);
    QList<QByteArray> gone;
    QCOMPARE(queue.trim(bound, ahead, [&](const QByteArray &b) { gone.append(b); }), dropped);
    QCOMPARE(gone.size(), dropped);
    for (const QByteArray &b : gone)
        QCOMPARE(b.size(), 4); // whole blocks only
    QCOMPARE(queue.bytes(), left.size());
    QCOMPARE(handed + queue.take(1 << 20), begun > 0 ? QByteArray(begun, '0') + left : left);
    QVERIFY(queue.isEmpty());
}

void TestSendQueue::blocksLeaveWholeInOrder()
{
    // Taken a few bytes at a time, the blocks come out as pushed; dropping
    // the corrections, or a replay's echo, takes those not begun and leaves
    // the begun one whole.
    using Kind = SendQueue::Kind;
    SendQueue queue;
    queue.push("aaaa", Kind::Plain);
    queue.push("cccc", Kind::Correction);
    queue.push("dddd", Kind::Correction);
    queue.push("eeee", Kind::Plain);
    queue.push("ffff", Kind::Echo);
    queue.push("gggg", Kind::Echo);
    queue.push("hhhh", Kind::Plain);
    queue.push("iiii", Kind::Echo);
    QList<QByteArray> ended;
    QCOMPARE(queue.take(3, &ended), QByteArray("aaa"));
    QVERIFY(ended.isEmpty());
    // The run up to the echo.
    QVERIFY(!queue.headIsEcho());
    QCOMPARE(queue.headRun(), 13);
    QCOMPARE(queue.take(3, &ended), QByteArray("acc"));
    QCOMPARE(ended, QList<QByteArray>{"aaaa"});
    QCOMPARE(queue.dropCorrections(), 1);
    QCOMPARE(queue.bytes(), 22);
    QCOMPARE(queue.take(7), QByteArray("cceeeef"));
    // The run of echo ahead: the rest of the begun block and the next one.
    QVERIFY(queue.headIsEcho());
    QCOMPARE(queue.headRun(), 7);
    QCOMPARE(queue.dropEcho(), 2);
    QCOMPARE(queue.take(100), QByteArray("fffhhhh"));
    QCOMPARE(queue.take(100), QByteArray());
    queue.push(QByteArray(), Kind::Correction);
    QVERIFY(queue.isEmpty());
}

void TestSendQueue::numberedBlocksAreCalledBackAndHeldBehind()
{
    SendQueue queue;
    for (quint64 number = 1; number <= 4; ++number)
        queue.push(QByteArray(4, char('0' + number)), SendQueue::Kind::Plain, number);
    QCOMPARE(queue.take(2), QByteArray("11"));
    // Before the first block: none; before the third: the rest of the begun
    // one and all of the second.
    QCOMPARE(queue.bytesBefore(1), 0);
    QCOMPARE(queue.bytesBefore(3), 6);
    QCOMPARE(queue.bytesBefore(9), 14);
    // The begun block goes on; a later one goes whole, once; an unknown
    // number drops nothing.
    QVERIFY(!queue.dropNumber(1));
    QVERIFY(queue.dropNumber(3));
    QVERIFY(!queue.dropNumber(3));
    QVERIFY(!queue.dropNumber(7));
    QCOMPARE(queue.bytesBefore(4), 6);
    QCOMPARE(queue.take(100), QByteArray("1122224444"));
}

QTEST_GUILESS_MAIN(TestSendQueue)
#include "tst_sendqueue.moc"
