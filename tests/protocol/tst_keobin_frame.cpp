#include "keobin_reader.h"
#include "rtcm3_mixed_streams.h"

#include <QTest>

#include <memory>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

struct Reader
{
    std::unique_ptr<keobin_reader> r{new keobin_reader};
    Reader() { keobin_reader_clear(*r); }

    // Feeds the bytes; returns the positions (1-based) of the bytes that
    // completed a good frame.
    QList<int> feed(const QByteArray &bytes)
    {
        QList<int> completed;
        for (int i = 0; i < bytes.size(); ++i)
            if (keobin_reader_push(*r, static_cast<uint8_t>(bytes.at(i))))
                completed << i + 1;
        return completed;
    }
    // Feeds the bytes as a byte source does, taking every frame ready after
    // a byte (and noting the byte's index in `at`); and at the end of the
    // input, with finish, what it holds.
    QList<QByteArray> frames(const QByteArray &bytes, bool finish, QList<int> *at = nullptr)
    {
        QList<QByteArray> found;
        for (int i = 0; i < bytes.size(); ++i)
            if (keobin_reader_push(*r, static_cast<uint8_t>(bytes[i])))
                do {
                    found << frame();
                    if (at)
                        *at << i;
                } while (keobin_reader_next(*r));
        while (finish && keobin_reader_finish(*r))
            found << frame();
        return found;
    }
    QByteArray frame() const
    {
        return QByteArray(reinterpret_cast<const char *>(r->buf), r->count);
    }
};

// The index of each frame's last byte in the stream, the frames in order.
QList<int> lastBytes(const QByteArray &bytes, const QList<QByteArray> &frames)
{
    QList<int> ends;
    qsizetype from = 0;
    for (const QByteArray &f : frames) {
        from = bytes.indexOf(f, from) + f.size();
        ends << int(from - 1);
    }
    return ends;
}

} // namespace

class TestKeobinFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void makeFrame_data();
    void makeFrame();
    void framesInStream_data();
    void framesInStream();
    void lengthLimit();
    void longUnsynchronisedInput();
    void shortFrameCarriesNoStaleBytes();
    void checksumCoversWholeWordsOnly();
    void framesAmongOtherProtocols_data();
    void framesAmongOtherProtocols();
    void falseStartRunningPastTheInput();
    void frameWholeInsideAGoodFrame();
    void denseFalseStartsBeforeAFrame();
};

void TestKeobinFrame::makeFrame_data()
{
    QTest::addColumn<int>("cls");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("poll MON-VER") << 0x0A << 0x04 << QByteArray()
                                  << hex("BA CE 00 00 0A 04 00 00 0A 04");
    QTest::newRow("CFG-MSG 01020304")
        << 0x06 << 0x01 << hex("01 02 03 04") << hex("BA CE 04 00 06 01 01 02 03 04 05 02 09 05");
    QTest::newRow("class and sub id cut to 8 bits")
        << 0x10A << 0x204 << QByteArray() << hex("BA CE 00 00 0A 04 00 00 0A 04");
    QTest::newRow("carry across bytes")
        << 0x06 << 0x01 << hex("FF FF FF FF 01 00 00 00")
        << hex("BA CE 08 00 06 01 FF FF FF FF 01 00 00 00 08 00 06 01");
}

void TestKeobinFrame::makeFrame()
{
    QFETCH(int, cls);
    QFETCH(int, sub);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    const QByteArray made = keobin_make_frame(cls, sub, payload);
    QCOMPARE(made.toHex(' '), frame.toHex(' '));

    // A reader accepts exactly on the last byte.
    Reader reader;
    QCOMPARE(reader.feed(made), QList<int>{int(made.size())});
    QCOMPARE(reader.frame(), made);
    QVERIFY(keobin_reader_checksum_ok(*reader.r));
}

void TestKeobinFrame::framesInStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<int>>("completedAt");
    QTest::addColumn<QByteArray>("lastFrame");

    const QByteArray a = keobin_make_frame(0x01, 0x03, hex("11 22 33 44 55 66 77 88"));
    const QByteArray b = keobin_make_frame(0x05, 0x01, hex("06 01 00 00"));
    // Sync and escape-like bytes inside the payload are ordinary data.
    const QByteArray withSync = keobin_make_frame(0x0A, 0x20, hex("BA CE BA CE BA 00 CE BA"));
    QByteArray corrupted = a;
    corrupted[8] = char(corrupted[8] ^ 0x01);

    QTest::newRow("garbage then frame")
        << (hex("00 13 CE 24 FF") + a) << QList<int>{5 + int(a.size())} << a;
    QTest::newRow("0xBA without 0xCE does not synchronise")
        << (hex("BA 00 04 00 01 03") + a) << QList<int>{6 + int(a.size())} << a;
    QTest::newRow("lone 0xBA then frame") << (hex("BA") + a) << QList<int>{1 + int(a.size())} << a;
    QTest::newRow("sync bytes inside the payload")
        << withSync << QList<int>{int(withSync.size())} << withSync;
    QTest::newRow("back to back") << (a + b) << QList<int>{int(a.size()), int(a.size() + b.size())}
                                  << b;
    QTest::newRow("changed payload byte drops only that frame")
        << (corrupted + b) << QList<int>{int(corrupted.size() + b.size())} << b;
    // A frame that lost a byte swallows the start of the next one: once it
    // fails, the next one is found among the bytes it took, and the frames
    // after it as they come.
    const int lost = int(a.size() - 1 + b.size());
    QTest::newRow("lost byte")
        << (a.left(9) + a.mid(10) + b + b + a)
        << QList<int>{lost, lost + int(b.size()), lost + int(b.size() + a.size())} << a;
}

void TestKeobinFrame::framesInStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<int>, completedAt);
    QFETCH(QByteArray, lastFrame);

    Reader reader;
    QCOMPARE(reader.feed(stream), completedAt);
    QCOMPARE(reader.frame().toHex(' '), lastFrame.toHex(' '));
}

void TestKeobinFrame::lengthLimit()
{
    // L = 8192 is the largest frame; it completes normally.
    const QByteArray big = keobin_make_frame(0x0A, 0x20, QByteArray(8192, '\x5A'));
    QCOMPARE(big.size(), 8202);
    Reader reader;
    QCOMPARE(reader.feed(big), QList<int>{8202});
    QCOMPARE(reader.r->count, 8202);

    // L = 8193 is refused at its fourth byte; the rest is unsynchronised
    // input, and the frame after it is received.
    const QByteArray tooBig = keobin_make_frame(0x0A, 0x20, QByteArray(8193, '\x5A'));
    Reader refused;
    QCOMPARE(refused.feed(tooBig.left(4)), QList<int>{});
    QCOMPARE(refused.r->failed, 1u);
    QVERIFY(keobin_reader_between_frames(*refused.r));
    const QByteArray next = keobin_make_frame(0x05, 0x01, hex("0A 20 00 00"));
    QCOMPARE(refused.feed(tooBig.mid(4) + next), QList<int>{int(tooBig.size() - 4 + next.size())});
    QCOMPARE(refused.frame(), next);
}

void TestKeobinFrame::longUnsynchronisedInput()
{
    Reader reader;
    const QByteArray garbage(3 * KEOBIN_MAX_FRAME + 17, '\x42');
    QCOMPARE(reader.feed(garbage), QList<int>{});
    QVERIFY(reader.r->count >= 0 && reader.r->count < KEOBIN_MAX_FRAME);
    const QByteArray frame = keobin_make_frame(0x01, 0x00, hex("01 02 03 04"));
    QCOMPARE(reader.feed(frame), QList<int>{int(frame.size())});
}

void TestKeobinFrame::shortFrameCarriesNoStaleBytes()
{
    // A long frame, then garbage, then a short frame: past the short frame's
    // checksum the buffer holds zeros, never the bytes that came before.
    Reader reader;
    reader.feed(keobin_make_frame(0x0A, 0x20, QByteArray(2000, '\x77')));
    reader.feed(QByteArray(300, '\x66'));
    const QByteArray poll = keobin_make_frame(0x01, 0x03, QByteArray());
    QCOMPARE(reader.feed(poll), QList<int>{int(poll.size())});
    const QByteArray zeros(KEOBIN_MAX_FRAME - poll.size(), '\0');
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reader.r->buf) + poll.size(), zeros.size()),
             zeros);
}

void TestKeobinFrame::checksumCoversWholeWordsOnly()
{
    // The tail bytes of a payload that is not a multiple of 4 are outside
    // the sum: changing them keeps the frame good.
    QByteArray frame = keobin_make_frame(0x0B, 0x01, hex("01 02 03 04 05 06"));
    QCOMPARE(frame.toHex(' '), QByteArray("ba ce 06 00 0b 01 01 02 03 04 05 06 07 02 0e 05"));
    frame[10] = 0x55;
    frame[11] = 0x66;
    Reader reader;
    QCOMPARE(reader.feed(frame), QList<int>{int(frame.size())});
}

void TestKeobinFrame::framesAmongOtherProtocols_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<int>("falseStarts");
    QTest::addColumn<QByteArray>("tail");
    QVERIFY(rtcm3_station_frames().size() > 150);
    for (const keobin_among_rtcm3 &c : keobin_among_rtcm3_cases())
        QTest::newRow(c.name) << c.bytes << c.frames << c.falseStarts << c.tail;
}

// A sync pair among another protocol's bytes begins a false frame; every
// frame among the bytes its length claims is found at its own last byte,
// with no byte after it.
void TestKeobinFrame::framesAmongOtherProtocols()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(int, falseStarts);
    QFETCH(QByteArray, tail);

    Reader live;
    QList<int> at;
    QCOMPARE(live.frames(bytes, false, &at), frames);
    QCOMPARE(at, lastBytes(bytes, frames));

    // At the end of the input the claims still open are given up, and the
    // reader starts afresh.
    QVERIFY(!live.frames({}, true).size());
    QCOMPARE(live.r->failed, uint32_t(falseStarts));
    QVERIFY(!keobin_reader_pending(*live.r));
    QCOMPARE(live.frames(frames.first(), false), frames.mid(0, 1));

    // Bytes that complete every claim bring out nothing more, and leave the
    // reader waiting for a sync byte.
    Reader going;
    QCOMPARE(going.frames(bytes + tail, false), frames);
    QCOMPARE(going.r->failed, uint32_t(falseStarts));
    QVERIFY(keobin_reader_between_frames(*going.r));

    // A byte source that asks for no more than one frame a byte gets them
    // all the same.
    Reader oneAByte;
    QList<QByteArray> found;
    for (const char c : bytes + tail + frames.first())
        if (keobin_reader_push(*oneAByte.r, uint8_t(c)))
            found << oneAByte.frame();
    QCOMPARE(found, frames + frames.mid(0, 1));
}

// A false start whose claim runs past the bytes received so far holds no
// frame after it: each is found at its last byte, the claim waiting behind
// them within a frame's worth of bytes until it fails.
void TestKeobinFrame::falseStartRunningPastTheInput()
{
    const QByteArray a = keobin_make_frame(0x01, 0x03, QByteArray(64, '\x11'));
    const QByteArray b = keobin_make_frame(0x03, 0x10, QByteArray(400, '\x22'));
    const QByteArray claim = rtcm3_false_keobin_start(KEOBIN_MAX_PAYLOAD);
    const QByteArray before = a + claim + b + b + a;
    Reader reader;
    QList<int> at;
    QCOMPARE(reader.frames(before, false, &at), (QList<QByteArray>{a, b, b, a}));
    QCOMPARE(at, lastBytes(before, {a, b, b, a}));
    QVERIFY(keobin_reader_pending(*reader.r));
    QVERIFY(reader.r->count > 0 && reader.r->count <= KEOBIN_MAX_FRAME);
    QCOMPARE(reader.r->failed, 0u);

    // A frame that begins inside the claim and ends after it, and the frames
    // after that: each at its own last byte, the claim failing between.
    const int inside = int(claim.size() - claim.indexOf("\xBA\xCE") + 2 * b.size() + a.size());
    const QByteArray more(KEOBIN_MAX_FRAME - inside - 10, '\x5A');
    const QByteArray c = keobin_make_frame(0x0A, 0x04, QByteArray(40, '\x33'));
    at.clear();
    QCOMPARE(reader.frames(more + c + a, false, &at), (QList<QByteArray>{c, a}));
    QCOMPARE(at, lastBytes(more + c + a, {c, a}));
    QCOMPARE(reader.r->failed, 1u);
    QVERIFY(keobin_reader_between_frames(*reader.r));
}

// A good frame's payload may hold a whole frame: it is reported at its own
// last byte, before the frame around it is known to be one, and the frame
// around it at its own. A sync pair in a reported frame's payload is no
// false start.
void TestKeobinFrame::frameWholeInsideAGoodFrame()
{
    const QByteArray inner = keobin_make_frame(0x05, 0x01, hex("06 01 00 00"));
    const QByteArray payload = QByteArray(8, '\x44') + inner + hex("BA CE FF FF BA CE 08 00") +
                               QByteArray(2, '\x44');
    const QByteArray outer = keobin_make_frame(0x0A, 0x20, payload);
    const QByteArray after = keobin_make_frame(0x01, 0x03, QByteArray(8, '\x55'));
    const QByteArray stream = outer + after;
    Reader reader;
    QList<int> at;
    QCOMPARE(reader.frames(stream, false, &at), (QList<QByteArray>{inner, outer, after}));
    QCOMPARE(at, (QList<int>{int(6 + 8 + inner.size() - 1), int(outer.size() - 1),
                             int(stream.size() - 1)}));
    QCOMPARE(reader.r->failed, 0u);
}

// A flood of sync pairs, each claiming nearly the longest frame and each one
// inside the claims of all before it, holds back no frame after it.
void TestKeobinFrame::denseFalseStartsBeforeAFrame()
{
    const QByteArray flood = QByteArray("\xBA\xCE\xFF\x1F", 4).repeated(3000);
    const QByteArray a = keobin_make_frame(0x01, 0x03, QByteArray(80, '\x11'));
    Reader reader;
    QList<int> at;
    QCOMPARE(reader.frames(flood + a + a, false, &at), (QList<QByteArray>{a, a}));
    QCOMPARE(at, lastBytes(flood + a + a, {a, a}));
    QVERIFY(reader.r->count <= KEOBIN_MAX_FRAME);
}

QTEST_GUILESS_MAIN(TestKeobinFrame)
#include "tst_keobin_frame.moc"
