/*
 * Exercises how KeobinSender walks a byte buffer of binary frames: start loads the data,
 * sendNextPackage emits the first frame, and from then on a matching answer or a timeout brings
 * out the next. Two frames with different ids and sizes serve as input, whole, damaged or mixed
 * with stray bytes. Signal spies record the frames sent and the progress reported, so the tests
 * compare both the order of frames and the position reached in the buffer.
 */
#include "KeobinSender.h"
#include "time_limits.h"
#include "timer_turns.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The two frames differ in ids and in payload size, so a mixed-up answer, frame or progress
// position shows up in the comparisons.
const QByteArray frameA = keobin_make_frame(0x0B, 0x05, QByteArray(16, '\x11'));
const QByteArray frameB = keobin_make_frame(0x08, 0x07, QByteArray(8, '\x22'));

AckAck ackFor(int cls, int sub)
{
    // Zeroed first, so fields other than the two ids hold no stray values.
    AckAck ack = {};
    ack.ClassId = static_cast<uint8_t>(cls);
    ack.SubClassId = static_cast<uint8_t>(sub);
    return ack;
}

AckNAck nackFor(int cls, int sub)
{
    AckNAck nack = {};
    nack.ClassId = static_cast<uint8_t>(cls);
    nack.SubClassId = static_cast<uint8_t>(sub);
    return nack;
}

using Progress = QList<QVariant>;
// QSignalSpy stores an emission as a list of QVariants, so the expected position and total are
// packed the same way. Callers cast sizes to int because the byte array's size type depends on the
// Qt version.
Progress progress(int pos, int total)
{
    return Progress{pos, total};
}

} // namespace

// Every test builds its own sender, so no position or running timer passes from one to the next.
class TestKeobinSender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAdvance_data();
    void answersAdvance();
    void foreignAckIgnoredUntilTimeout();
    void garbageIsSkipped();
    void noFrameAtAll();
    void framesInsideAFalseStart();
    void idleAfterStop();
};

void TestKeobinSender::answersAdvance_data()
{
    // One flow serves both rows: a refusal moves the transfer on exactly as an acceptance does.
    QTest::addColumn<bool>("refuse");
    QTest::newRow("ACK-ACK") << false;
    QTest::newRow("ACK-NACK is not resent") << true;
}

void TestKeobinSender::answersAdvance()
{
    QFETCH(bool, refuse);
    KeobinSender sender;
    // Checks the default before anything changes it. The tests that keep this long interval
    // advance by direct calls and answers alone.
    QCOMPARE(sender.timeoutInterval(), 10000);
    QSignalSpy sent(&sender, &KeobinSender::sendMessage);
    QSignalSpy progressSpy(&sender, &KeobinSender::reportProgress);
    const QByteArray data = frameA + frameB;
    const int total = int(data.size());

    sender.start(data);
    QCOMPARE(sent.count(), 0); // start alone sends nothing
    // The ids are logged in decimal, so 0x0B and 0x05 appear as 11 and 5. An announced message
    // that never arrives fails the test, so this also checks the log.
    QTest::ignoreMessage(QtDebugMsg, "Send Aid message 11 5");
    sender.sendNextPackage();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toByteArray(), frameA);
    // takeFirst removes the entry, which is why the count of reports can be checked against 0 at
    // the end.
    QCOMPARE(progressSpy.takeFirst(), progress(int(frameA.size()), total));

    // Both messages come out of the single answer below: it sends frame B, finds nothing after it
    // and stops the sender.
    QTest::ignoreMessage(QtDebugMsg, "Send Aid message 8 7");
    QTest::ignoreMessage(QtDebugMsg, "Aid sender stopped");
    if (refuse)
        sender.onRecvAckNAck(nackFor(0x0B, 0x05));
    else
        sender.onRecvAckAck(ackFor(0x0B, 0x05));
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(0).toByteArray(), frameB);
    QCOMPARE(progressSpy.takeFirst(), progress(total, total));

    // The last frame ended the transfer: its acknowledgement changes nothing.
    sender.onRecvAckAck(ackFor(0x08, 0x07));
    sender.sendNextPackage();
    QCOMPARE(sent.count(), 2);
    QCOMPARE(progressSpy.count(), 0);
}

void TestKeobinSender::foreignAckIgnoredUntilTimeout()
{
    KeobinSender sender;
    // Short, so that the wait below ends quickly.
    sender.setTimeoutInterval(20);
    QSignalSpy sent(&sender, &KeobinSender::sendMessage);
    sender.start(frameA + frameB);
    sender.sendNextPackage();
    QCOMPARE(sent.count(), 1);

    // Answers to other messages, with class and sub id swapped among them.
    sender.onRecvAckAck(ackFor(0x05, 0x0B));
    // These are the ids of frame B, which has not gone out yet; the sender is still waiting for 11
    // and 5.
    sender.onRecvAckNAck(nackFor(0x08, 0x07));
    // No event loop has run since the first send, so a timer cannot have added a frame here.
    QCOMPARE(sent.count(), 1);

    // No answer: after the timeout the next frame goes out.
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 2, time_limit(2000));
    QCOMPARE(sent.at(1).at(0).toByteArray(), frameB);
}

void TestKeobinSender::garbageIsSkipped()
{
    KeobinSender sender;
    QSignalSpy sent(&sender, &KeobinSender::sendMessage);
    QSignalSpy progressSpy(&sender, &KeobinSender::reportProgress);
    // The bytes 0xBA and 0xCE both occur but never side by side, so they form no sync pair. The
    // length is given explicitly.
    const QByteArray garbage("\x01\xBA\x02\xCE", 4);
    const QByteArray data = garbage + frameA + garbage + frameB + garbage;
    const int total = int(data.size());

    sender.start(data);
    sender.sendNextPackage();
    sender.onRecvAckAck(ackFor(0x0B, 0x05));
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).at(0).toByteArray(), frameA);
    QCOMPARE(sent.at(1).at(0).toByteArray(), frameB);
    // The position is the end of the frame just sent and includes the bytes skipped before it.
    // After frame B only the last 4 garbage bytes remain, hence total minus 4.
    QCOMPARE(progressSpy.at(1), progress(total - int(garbage.size()), total));

    // The trailing garbage goes with the next step, which sends nothing.
    sender.onRecvAckAck(ackFor(0x08, 0x07));
    QCOMPARE(sent.count(), 2);
    QCOMPARE(progressSpy.count(), 3);
    QCOMPARE(progressSpy.at(2), progress(total, total));
    // The same answer once more: the transfer is over, so not even progress is reported.
    sender.onRecvAckAck(ackFor(0x08, 0x07));
    QCOMPARE(progressSpy.count(), 3);
}

void TestKeobinSender::noFrameAtAll()
{
    KeobinSender sender;
    QSignalSpy sent(&sender, &KeobinSender::sendMessage);
    QSignalSpy progressSpy(&sender, &KeobinSender::reportProgress);
    QByteArray broken = frameA;
    // Inverting one byte leaves the size and the sync pair alone but makes the frame invalid. A
    // single step then runs through the whole buffer and reports its end without sending.
    broken[7] = char(broken[7] ^ 0xFF);
    sender.start(broken);
    sender.sendNextPackage();
    QCOMPARE(sent.count(), 0);
    QCOMPARE(progressSpy.count(), 1);
    QCOMPARE(progressSpy.at(0), progress(int(broken.size()), int(broken.size())));
}

// A sync pair among the data claims more bytes than are left: the frames
// among them still go out, one an answer, and the transfer ends with the last.
void TestKeobinSender::framesInsideAFalseStart()
{
    KeobinSender sender;
    QSignalSpy sent(&sender, &KeobinSender::sendMessage);
    QSignalSpy progressSpy(&sender, &KeobinSender::reportProgress);
    const QByteArray data = frameA + QByteArray("\xBA\xCE\x40\x00", 4) + frameB + frameA + frameB;
    const int total = int(data.size());

    sender.start(data);
    sender.sendNextPackage();
    // Bytes 4 and 5 of a frame hold its class and sub id. The first call sent one frame and each
    // of these three answers releases another, which makes four.
    for (const QByteArray &answered : {frameA, frameB, frameA})
        sender.onRecvAckAck(ackFor(answered[4], answered[5]));
    QCOMPARE(sent.count(), 4);
    const QList<QByteArray> order{frameA, frameB, frameA, frameB};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sent.at(i).at(0).toByteArray(), order[i]);
    // One report per frame: the four bytes of the false start get none of their own.
    QCOMPARE(progressSpy.count(), 4);
    QCOMPARE(progressSpy.last(), progress(total, total));

    // Stopped with the last frame.
    sender.onRecvAckAck(ackFor(frameB[4], frameB[5]));
    QCOMPARE(sent.count(), 4);
    QCOMPARE(progressSpy.count(), 4);
}

void TestKeobinSender::idleAfterStop()
{
    KeobinSender sender;
    sender.setTimeoutInterval(10);
    QSignalSpy sent(&sender, &KeobinSender::sendMessage);
    QSignalSpy progressSpy(&sender, &KeobinSender::reportProgress);
    sender.start(frameA);
    sender.sendNextPackage();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(progressSpy.count(), 1);

    // Stopped with the last frame: no timeout, answer or call does anything.
    QVERIFY(let_earlier_timers_fire());
    sender.onRecvAckAck(ackFor(0x0B, 0x05));
    sender.sendNextPackage();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(progressSpy.count(), 1);

    // Never started: nothing either.
    KeobinSender idle;
    QSignalSpy idleSent(&idle, &KeobinSender::sendMessage);
    idle.sendNextPackage();
    // Zero ids are what an unset expectation might hold, so this checks that such an answer starts
    // nothing.
    idle.onRecvAckAck(ackFor(0, 0));
    QCOMPARE(idleSent.count(), 0);
}

// Supplies a QCoreApplication, whose event loop the timeout tests need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestKeobinSender)
#include "tst_keobin_sender.moc"
