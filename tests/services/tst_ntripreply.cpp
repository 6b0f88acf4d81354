// The caster reply reader, the request texts, the source-table mount points
// and the stored profile record: the parts of the NTRIP client that need no
// window and no caster.
#include "NtripReplyReader.h"
#include "Str2strCaster.h"
#include "ntrip_profile.h"
#include "ntrip_request.h"
#include "rtcm3_header.h"
#include "rtcm3_single_pass.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// An RTCM3 frame of type and station (or whatever the type holds in those
// twelve bits) with a payload of size bytes (at least 3), filled with fill.
QByteArray rtcm3Frame(int type, int station, int size, const QByteArray &fill = "\x11")
{
    QByteArray payload =
        bytes({type >> 4, (type & 0x0F) << 4 | (station >> 8 & 0x0F), station & 0xFF});
    payload += fill.repeated((size - 3) / fill.size() + 1).left(size - 3);
    return Str2strCaster::rtcm3Frame(payload);
}

// CRC-24Q as RTCM 10403 defines it, a bit at a time (generator 0x1864CFB,
// seed 0): only to find the frames of a real stream, whose CRCs the station
// computed; the station's CRCs check this in turn, as only the right
// polynomial finds its frames.
uint32_t crc24qByDefinition(const QByteArray &bytes)
{
    uint32_t crc = 0;
    for (const char c : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = (uchar(c) >> bit & 1) != (crc >> 23 & 1);
            crc = crc << 1 & 0xFFFFFF;
            if (in)
                crc ^= 0x864CFB;
        }
    }
    return crc;
}

QStringList scanLines(NtripReplyReader &reader, const QByteArray &chunk)
{
    QString log;
    reader.scan(chunk, log);
    return log.isEmpty() ? QStringList() : log.split(QLatin1Char('\n'));
}

} // namespace

class TestNtripReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerDecode();
    void statusLine_data();
    void statusLine();
    void statusLineHeldAcrossChunks();
    void statusLineBound();
    void headerLinesAreNoData_data();
    void headerLinesAreNoData();
    void scanWalksFrames_data();
    void scanWalksFrames();
    void scanHoldsLessThanAFrame();
    void framesOnceAcrossChunks_data();
    void framesOnceAcrossChunks();
    void scanMatchesSinglePass_data();
    void scanMatchesSinglePass();
    void leadBeforeTheFirstFrame_data();
    void leadBeforeTheFirstFrame();
    void realStationFrames();
    void requests();
    void requestFields_data();
    void requestFields();
    void sourceTableMounts();
    void profileRecord();
};

void TestNtripReply::headerDecode()
{
    const QByteArray frame = bytes({0xD3, 0x00, 0x13, 0x3E, 0xD0, 0x00, 1, 2, 3, 4});
    rtcm3_header h;
    rtcm3_header_decode(h, reinterpret_cast<const unsigned char *>(frame.constData()));
    QCOMPARE(h.preamble, uint8_t(0xD3));
    QCOMPARE(h.reserved, uint8_t(0));
    QCOMPARE(h.length, uint16_t(19));
    QCOMPARE(h.message_type, 1005u);
    QCOMPARE(h.station_id, 0u);

    // Every field at its widest: ten bits of length, twelve of type and id.
    const QByteArray wide = bytes({0xD3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    rtcm3_header_decode(h, reinterpret_cast<const unsigned char *>(wide.constData()));
    QCOMPARE(h.reserved, uint8_t(0x3F));
    QCOMPARE(h.length, uint16_t(1023));
    QCOMPARE(h.message_type, 4095u);
    QCOMPARE(h.station_id, 4095u);
}

void TestNtripReply::statusLine_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("icy") << QByteArray("ICY 200 OK\r\n") << true << QString();
    QTest::newRow("http 1.0") << QByteArray("HTTP/1.0 200 OK\r\n") << true << QString();
    QTest::newRow("http 1.1 bare LF") << QByteArray("HTTP/1.1 200\n") << true << QString();
    QTest::newRow("401") << QByteArray("HTTP/1.0 401 Unauthorized\r\n") << false
                         << QStringLiteral("HTTP/1.0 401 Unauthorized");
    QTest::newRow("source table") << QByteArray("SOURCETABLE 200 OK\r\nServer: x\r\n") << false
                                  << QStringLiteral("SOURCETABLE 200 OK");
    QTest::newRow("icy 2000") << QByteArray("ICY 2000 OK\r\n") << false
                              << QStringLiteral("ICY 2000 OK");
    QTest::newRow("http 2") << QByteArray("HTTP/2 200\r\n") << false
                            << QStringLiteral("HTTP/2 200");
    QTest::newRow("not printable") << QByteArray("HTTP/1.0 403\x1b[2J\tNo\x7f\r\n") << false
                                   << QStringLiteral("HTTP/1.0 403[2JNo");
    QTest::newRow("empty line") << QByteArray("\r\nICY 200 OK\r\n") << false << QString();
}

void TestNtripReply::statusLine()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QFETCH(QString, refusal);

    NtripReplyReader reader;
    const QByteArray out = reader.take(reply);
    QCOMPARE(reader.status(), accepted ? NtripReplyReader::Accepted : NtripReplyReader::Refused);
    QCOMPARE(out, QByteArray());
    if (!accepted)
        QCOMPARE(reader.statusLine(), refusal);
    // What follows goes on whole after an acceptance, never after a refusal.
    const QByteArray more("\xD3 more");
    QCOMPARE(reader.take(more), accepted ? more : QByteArray());

    reader.reset();
    QCOMPARE(reader.status(), NtripReplyReader::Waiting);
    QVERIFY(reader.statusLine().isEmpty());
}

void TestNtripReply::statusLineHeldAcrossChunks()
{
    NtripReplyReader reader;
    QCOMPARE(reader.take("IC"), QByteArray());
    QCOMPARE(reader.take("Y 200 OK\r"), QByteArray());
    QCOMPARE(reader.status(), NtripReplyReader::Waiting);
    // The status line is no data; what follows it in the chunk is.
    QCOMPARE(reader.take(QByteArray("\n\xD3\x00\x13", 4)), QByteArray("\xD3\x00\x13", 3));
    QCOMPARE(reader.statusLine(), QStringLiteral("ICY 200 OK"));
    QCOMPARE(reader.take(QByteArray(1, '\0')), QByteArray(1, '\0'));
}

void TestNtripReply::headerLinesAreNoData_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("data");

    const QByteArray frame = rtcm3Frame(1005, 0, 19);
    QTest::newRow("icy, data right after") << QList<QByteArray>{"ICY 200 OK\r\n" + frame} << frame;
    QTest::newRow("icy, empty line") << QList<QByteArray>{"ICY 200 OK\r\n\r\n" + frame} << frame;
    QTest::newRow("icy with header lines")
        << QList<QByteArray>{"ICY 200 OK\r\nServer: NTRIP Caster 2.0\r\nDate: today\r\n\r\n" +
                             frame}
        << frame;
    QTest::newRow("http 1.1 with headers, in pieces")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Ty", "pe: gnss/data\r",
                             "\nCache-Control: no-store\r\n\r", "\n" + frame.left(5), frame.mid(5)}
        << frame;
    QTest::newRow("http 1.0, bare LF")
        << QList<QByteArray>{"HTTP/1.0 200 OK\nServer: x\n\n" + frame} << frame;
    QTest::newRow("text data that is no header line")
        << QList<QByteArray>{"ICY 200 OK\r\n", "abc", " def\r\n\r\n"}
        << QByteArray("abc def\r\n\r\n");
    const QByteArray letters(100, 'x');
    QTest::newRow("letters longer than a field name")
        << QList<QByteArray>{"ICY 200 OK\r\n", letters.left(60), letters.mid(60)} << letters;
    QTest::newRow("empty line held at a lone CR")
        << QList<QByteArray>{"ICY 200 OK\r\n\r", "\n" + frame} << frame;
}

void TestNtripReply::headerLinesAreNoData()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, data);

    NtripReplyReader reader;
    QByteArray passed;
    for (const QByteArray &chunk : chunks)
        passed += reader.take(chunk);
    QCOMPARE(passed, data);
    QCOMPARE(reader.status(), NtripReplyReader::Accepted);
    QVERIFY(reader.streaming());
    QVERIFY(reader.statusLine().endsWith(QStringLiteral("200 OK")));

    // Header lines without end are refused at their bound.
    reader.reset();
    reader.take("HTTP/1.1 200 OK\r\n");
    for (int i = 0; i < NtripReplyReader::HeaderBound / 10 + 1; ++i)
        QCOMPARE(reader.take("X-Pad: 1\r\n"), QByteArray());
    QCOMPARE(reader.status(), NtripReplyReader::Refused);
    QVERIFY(reader.statusLine().contains(QStringLiteral("header longer than")));
}

void TestNtripReply::statusLineBound()
{
    // A line ended within the bound is read; one that is not is refused as
    // soon as the bound is reached, with no end of line needed.
    NtripReplyReader reader;
    const QByteArray longOk = "ICY 200 " + QByteArray(NtripReplyReader::StatusLineBound - 10, 'x');
    QCOMPARE(reader.take(longOk + "\r\n\xD3"), QByteArray("\xD3"));
    QCOMPARE(reader.status(), NtripReplyReader::Accepted);

    reader.reset();
    QByteArray endless = "ICY 200 " + QByteArray(NtripReplyReader::StatusLineBound, 'x');
    QCOMPARE(reader.take(endless.left(3000)), QByteArray());
    QCOMPARE(reader.status(), NtripReplyReader::Waiting);
    QCOMPARE(reader.take(endless.mid(3000) + "\r\n"), QByteArray());
    QCOMPARE(reader.status(), NtripReplyReader::Refused);
    QCOMPARE(reader.statusLine().size(), NtripReplyReader::StatusLineBound);
}

void TestNtripReply::scanWalksFrames_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("lines");

    const auto line = [](int length, int type, int station = -1) {
        QString l = QString::asprintf("Receive RTCM: Length(%3d) Type(%d)", length, type);
        return station < 0 ? l : l + QStringLiteral(" Station(%1)").arg(station);
    };
    QTest::newRow("station position") << rtcm3Frame(1005, 0, 19) << QStringList{line(19, 1005, 0)};
    // A preamble, a length and a type inside a message are no frame of their
    // own: D3 00 BB DA 9F A9 would read as length 187, type 3497, station
    // 4009.
    const QByteArray inside = bytes({0xD3, 0x00, 0xBB, 0xDA, 0x9F, 0xA9});
    QTest::newRow("preamble inside an MSM7 payload")
        << rtcm3Frame(1077, 4001, 300, QByteArray("\x55\x66", 2) + inside) + rtcm3Frame(1005, 9, 19)
        << QStringList{line(300, 1077, 4001), line(19, 1005, 9)};
    QTest::newRow("ephemerides hold a satellite, not a station")
        << rtcm3Frame(1019, 0x150, 61) + rtcm3Frame(1020, 0x150, 45) + rtcm3Frame(1042, 0x150, 64) +
               rtcm3Frame(1044, 0x150, 61) + rtcm3Frame(1045, 0x150, 62) +
               rtcm3Frame(1046, 0x150, 63) + rtcm3Frame(1033, 7, 20)
        << QStringList{line(61, 1019), line(45, 1020), line(64, 1042),   line(61, 1044),
                       line(62, 1045), line(63, 1046), line(20, 1033, 7)};
    QTest::newRow("observations, legacy and MSM, carry a station")
        << rtcm3Frame(1004, 1, 30) + rtcm3Frame(1012, 2, 30) + rtcm3Frame(1087, 3, 40) +
               rtcm3Frame(1127, 4, 40) + rtcm3Frame(1230, 5, 10) + rtcm3Frame(4073, 6, 10)
        << QStringList{line(30, 1004, 1), line(30, 1012, 2), line(40, 1087, 3),
                       line(40, 1127, 4), line(10, 1230, 5), line(10, 4073)};
    QByteArray broken = rtcm3Frame(1005, 1, 19);
    broken[broken.size() - 1] = char(broken.back() ^ 0x01);
    QTest::newRow("bad CRC, then a good frame")
        << broken + rtcm3Frame(1005, 2, 19) << QStringList{line(19, 1005, 2)};
    QTest::newRow("noise with preambles between frames")
        << QByteArray("\xD3\xD3\x00\x05xyz\xD3\x04\x13", 11) + rtcm3Frame(1074, 8, 50) +
               QByteArray("\x00\xD3\x00\x00", 4) + rtcm3Frame(1005, 3, 19)
        << QStringList{line(50, 1074, 8), line(19, 1005, 3)};
    // Reserved bits set: no frame, even with its CRC right.
    QByteArray reserved = rtcm3Frame(1005, 1, 19);
    reserved[1] = char(0x04);
    const uint32_t crc = rtcm3_crc24q(reinterpret_cast<const uchar *>(reserved.constData()), 22);
    reserved[22] = char(crc >> 16);
    reserved[23] = char(crc >> 8);
    reserved[24] = char(crc);
    QTest::newRow("reserved bits set") << reserved << QStringList();
    // Frames too short to hold a type are walked past without a line.
    QTest::newRow("empty and one-byte messages")
        << Str2strCaster::rtcm3Frame(QByteArray()) + Str2strCaster::rtcm3Frame("\x3E") +
               rtcm3Frame(1006, 4, 21)
        << QStringList{line(21, 1006, 4)};
}

void TestNtripReply::scanWalksFrames()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, lines);
    // Whole, and a byte at a time: the same lines.
    NtripReplyReader reader;
    QCOMPARE(scanLines(reader, stream), lines);
    QCOMPARE(reader.scanBuffer(), QByteArray());
    reader.reset();
    QStringList bytewise;
    for (char c : stream)
        bytewise += scanLines(reader, QByteArray(1, c));
    QCOMPARE(bytewise, lines);
    QCOMPARE(rtcm3_single_pass(stream), lines.join(QLatin1Char('\n')));
}

void TestNtripReply::scanHoldsLessThanAFrame()
{
    NtripReplyReader reader;
    const QByteArray frame = rtcm3Frame(1005, 5, 19);
    // A frame is told once it is whole, and held until then.
    QCOMPARE(scanLines(reader, frame.left(20)), QStringList());
    QCOMPARE(reader.scanBuffer(), frame.left(20));
    QCOMPARE(scanLines(reader, frame.mid(20)),
             QStringList{QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(5)")});
    QCOMPARE(reader.scanBuffer(), QByteArray());

    // Bytes without a preamble are not kept at all.
    QCOMPARE(scanLines(reader, QByteArray(40000, 'x')), QStringList());
    QCOMPARE(reader.scanBuffer(), QByteArray());
    // A preamble that claims the longest frame is held until that many
    // bytes came; then the walk goes on from the byte after it.
    QByteArray claim = bytes({0xD3, 0x03, 0xFF}) + QByteArray(100, 'y');
    QCOMPARE(scanLines(reader, claim), QStringList());
    QCOMPARE(reader.scanBuffer(), claim);
    QCOMPARE(scanLines(reader, QByteArray(1000, 'z') + frame),
             QStringList{QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(5)")});
    QCOMPARE(reader.scanBuffer(), QByteArray());
    reader.reset();
    QCOMPARE(scanLines(reader, bytes({0xD3, 0x03, 0xFF}) + QByteArray(5000, '\xD3')),
             QStringList());
    QVERIFY(reader.scanBuffer().size() < rtcm3_frame_longest);
}

void TestNtripReply::framesOnceAcrossChunks_data()
{
    QTest::addColumn<int>("cut"); // chunk size; 0: one chunk per burst
    QTest::newRow("a burst a chunk") << 0;
    QTest::newRow("chunks of 7 bytes") << 7;
    QTest::newRow("chunks of 100 bytes") << 100;
    QTest::newRow("one chunk") << 100000;
}

void TestNtripReply::framesOnceAcrossChunks()
{
    // A caster sending 1005 and 1077 in each burst: each frame is logged
    // once, in order, however the stream was cut.
    QFETCH(int, cut);
    const QByteArray burst = rtcm3Frame(1005, 7, 19) + rtcm3Frame(1077, 7, 200);
    QList<QByteArray> chunks;
    for (int i = 0; i < 5; ++i)
        chunks.append(burst);
    if (cut > 0) {
        const QByteArray all = burst.repeated(5);
        chunks.clear();
        for (qsizetype i = 0; i < all.size(); i += cut)
            chunks.append(all.mid(i, cut));
    }
    NtripReplyReader reader;
    QStringList lines;
    for (const QByteArray &chunk : chunks)
        lines += scanLines(reader, chunk);
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(7)")
                 << QStringLiteral("Receive RTCM: Length(200) Type(1077) Station(7)");
    QCOMPARE(lines, expected);
}

void TestNtripReply::scanMatchesSinglePass_data()
{
    QTest::addColumn<int>("density"); // one noise byte in density is 0xD3
    QTest::addColumn<int>("maxChunk");
    QTest::newRow("sparse, small chunks") << 200 << 7;
    QTest::newRow("dense, small chunks") << 3 << 12;
    QTest::newRow("sparse, large chunks") << 5000 << 9000;
    QTest::newRow("none, large chunks") << 0 << 5000;
}

void TestNtripReply::scanMatchesSinglePass()
{
    // Noise with preambles in it and real frames between, whose payloads
    // hold preambles too, cut at random: the lines and what is held are
    // those of one pass over the stream so far.
    QFETCH(int, density);
    QFETCH(int, maxChunk);
    QRandomGenerator rng(1234);
    QByteArray stream;
    int frames = 0;
    qsizetype firstFrameAt = 0;
    while (stream.size() < 120000) {
        QByteArray noise(int(rng.bounded(300)), '\0');
        for (char &c : noise) {
            c = char(rng.bounded(256));
            if (c == char(0xD3))
                c = 0;
            if (density && rng.bounded(density) == 0)
                c = char(0xD3);
        }
        stream += noise;
        if (frames == 0)
            firstFrameAt = stream.size();
        const int types[] = {1005, 1019, 1077, 1087, 1127, 1045};
        stream +=
            rtcm3Frame(types[rng.bounded(6)], int(rng.bounded(4096)), 3 + int(rng.bounded(400)),
                       noise.isEmpty() ? QByteArray(1, char(0xD3)) : noise);
        ++frames;
    }
    // Every false start near the end told too.
    stream += QByteArray(rtcm3_frame_longest, 'x');
    QList<QByteArray> chunks;
    for (qsizetype i = 0; i < stream.size();) {
        const qsizetype n = 1 + rng.bounded(maxChunk);
        chunks.append(stream.mid(i, n));
        i += n;
    }
    qsizetype undecided = 0;
    const QString whole = rtcm3_single_pass(stream, &undecided);
    QCOMPARE(whole.count(QLatin1Char('\n')) + 1, frames);

    // What is passed on is all that is decided from the first frame on,
    // each frame a piece of its own, whole.
    NtripReplyReader reader;
    QString log;
    QByteArray seen;
    QList<QByteArray> pieces;
    QByteArray passed;
    for (int i = 0; i < chunks.size(); ++i) {
        reader.scan(chunks.at(i), log, pieces);
        seen += chunks.at(i);
        QVERIFY(reader.scanBuffer().size() < rtcm3_frame_longest);
        if (i == chunks.size() / 2) {
            qsizetype held = 0;
            QCOMPARE(log, rtcm3_single_pass(seen, &held));
            QCOMPARE(reader.scanBuffer(), seen.mid(held));
            QCOMPARE(pieces.join(), seen.mid(firstFrameAt, held - firstFrameAt));
        }
    }
    QCOMPARE(log, whole);
    QCOMPARE(reader.scanBuffer(), stream.mid(undecided));
    QCOMPARE(pieces.join(), stream.mid(firstFrameAt, undecided - firstFrameAt));
    int framePieces = 0;
    for (const QByteArray &piece : pieces) {
        const auto *b = reinterpret_cast<const unsigned char *>(piece.constData());
        if (piece.size() >= 6 && rtcm3_header_at(b) && rtcm3_frame_size(b) == piece.size() &&
            rtcm3_frame_crc_ok(b))
            ++framePieces;
    }
    QCOMPARE(framePieces, frames);
}

void TestNtripReply::leadBeforeTheFirstFrame_data()
{
    // A stream joined inside a frame begins with its tail: no correction.
    // A stream that is no RTCM3 shows no frame within a frame's length: its
    // bytes pass as they are.
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<bool>("passed");
    const QByteArray frame = rtcm3Frame(1077, 5, 400);
    const QByteArray falseStarts = rtcm3Frame(1077, 5, 400, QByteArray("\xD3\x00\x10", 3));
    QTest::newRow("tail of a frame") << frame.right(22) << false;
    QTest::newRow("tail holding preambles") << falseStarts.right(300) << false;
    QTest::newRow("no RTCM3") << QByteArray(rtcm3_frame_longest + 1, 'x') << true;
}

void TestNtripReply::leadBeforeTheFirstFrame()
{
    QFETCH(QByteArray, lead);
    QFETCH(bool, passed);
    const QByteArray frames = rtcm3Frame(1005, 1, 19) + rtcm3Frame(1077, 2, 300);
    const QByteArray stream = lead + frames;
    for (const int chunk : {1, 17, int(stream.size())}) {
        NtripReplyReader reader;
        for (int round = 0; round < 2; ++round) {
            // A new connection joins anew.
            reader.reset();
            QString log;
            QList<QByteArray> pieces;
            for (qsizetype at = 0; at < stream.size(); at += chunk)
                reader.scan(stream.mid(at, chunk), log, pieces);
            QCOMPARE(pieces.join(), passed ? stream : frames);
            // Between frames later on, bytes pass.
            reader.scan(lead + frames, log, pieces);
            QCOMPARE(pieces.join(), (passed ? stream : frames) + lead + frames);
        }
    }
}

void TestNtripReply::realStationFrames()
{
    // A base station's stream: every frame with the CRC the station sent
    // passes the check, the walk and the single pass; the same frame with
    // any one bit flipped does not; and the test caster frames a frame's
    // message as the station did.
    QFile log(QStringLiteral(ORBALYX_TEST_DATA "/rtcm3/rtcm3.2.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray stream = log.readAll();
    QList<QByteArray> frames;
    for (qsizetype p = 0; p + 6 <= stream.size(); ++p) {
        const auto *at = reinterpret_cast<const uchar *>(stream.constData() + p);
        if (!rtcm3_header_at(at) || p + rtcm3_frame_size(at) > stream.size())
            continue;
        const QByteArray frame = stream.mid(p, rtcm3_frame_size(at));
        const QByteArray sent = frame.right(3);
        const uint32_t stored =
            uint32_t(uchar(sent[0])) << 16 | uchar(sent[1]) << 8 | uchar(sent[2]);
        if (crc24qByDefinition(frame.chopped(3)) != stored)
            continue;
        frames.append(frame);
        p += frame.size() - 1;
    }
    QCOMPARE(frames.size(), 192);

    QStringList lines;
    for (const QByteArray &frame : std::as_const(frames)) {
        const auto *at = reinterpret_cast<const uchar *>(frame.constData());
        QVERIFY(rtcm3_frame_crc_ok(at));
        rtcm3_header h;
        rtcm3_header_decode(h, at);
        if (h.length >= 2)
            lines.append(rtcm3_log_line(h));
        QCOMPARE(Str2strCaster::rtcm3Frame(frame.mid(3, h.length)), frame);
        // A bit flipped in the length would make another frame; every other
        // bit of the header, message and CRC is caught.
        for (qsizetype bit = 0; bit < frame.size() * 8; bit += 7) {
            if (bit >= 14 && bit < 24)
                continue;
            QByteArray flipped = frame;
            flipped[bit / 8] = char(flipped[bit / 8] ^ (0x80 >> bit % 8));
            QVERIFY2(
                !rtcm3_frame_crc_ok(reinterpret_cast<const uchar *>(flipped.constData())),
                qPrintable(QStringLiteral("frame %1, bit %2").arg(frames.indexOf(frame)).arg(bit)));
        }
    }
    NtripReplyReader reader;
    QCOMPARE(scanLines(reader, stream), lines);
    QCOMPARE(rtcm3_single_pass(stream), lines.join(QLatin1Char('\n')));
}

void TestNtripReply::requests()
{
    QCOMPARE(ntrip_source_table_request(QStringLiteral("caster.example")),
             QStringLiteral("GET / HTTP/1.1\r\nHost: caster.example\r\nUser-Agent: NTRIP "
                            "Orbalyx3-Ntrip\r\nConnection: close\r\n\r\n"));
    const QString head = QStringLiteral("GET /MP1 HTTP/1.1\r\nHost: h\r\nNtrip-Version: "
                                        "Ntrip/1.0\r\nUser-Agent: NTRIP Orbalyx3-Ntrip\r\n"
                                        "Connection: close");
    QCOMPARE(ntrip_stream_request("MP1", "h", "", ""), head + "\r\n\r\n");
    QCOMPARE(ntrip_stream_request("MP1", "h", "user", ""),
             head + "\r\nAuthorization: Basic dXNlcjo=\r\n\r\n");
    QCOMPARE(ntrip_stream_request("MP1", "h", "", "pw"),
             head + "\r\nAuthorization: Basic OnB3\r\n\r\n");
    QCOMPARE(ntrip_stream_request("MP1", "h", "user", "pw", true),
             head + "\r\nAuthorization: Basic ****\r\n\r\n");
    // Long credentials are encoded whole.
    const QString longUser(2000, QLatin1Char('u'));
    const QByteArray encoded = ntrip_basic_credentials(longUser, QStringLiteral("pw"));
    QCOMPARE(encoded.size(), 2672);
    QCOMPARE(QByteArray::fromBase64(encoded), longUser.toLatin1() + ":pw");
    // Placeholders in the texts are not filled again.
    QVERIFY(
        ntrip_stream_request("%2", "%1", "", "").startsWith("GET /%2 HTTP/1.1\r\nHost: %1\r\n"));
}

void TestNtripReply::requestFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("host") << QStringLiteral("rtk2go.example.com") << true;
    QTest::newRow("address") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blank inside") << QStringLiteral("MP 1") << false;
    QTest::newRow("CR LF") << QStringLiteral("MP1\r\nX-Evil: 1") << false;
    QTest::newRow("tab") << QStringLiteral("MP1\t") << false;
    QTest::newRow("DEL") << QStringLiteral("MP\x7f") << false;
    QTest::newRow("not ASCII") << QStringLiteral("Zürich") << false;
}

void TestNtripReply::requestFields()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(ntrip_request_field_ok(text), ok);
}

void TestNtripReply::sourceTableMounts()
{
    const QString table = QStringLiteral(
        "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n"
        "STR;MP1;Here;RTCM 3.2;1005(10);2;GPS;NET;DEU;50.1;8.6;0;0;x;none;B;N;9600;\r\n"
        "CAS;caster;2101;x\r\n"
        "STR;  MP2 \r\n"
        "str;lower;\r\n"
        "STR\r\n"
        "STR;MP1;\r\n"
        "NET;STR;x\r\n"
        "STR;;\n"
        "ENDSOURCETABLE\r\n");
    QCOMPARE(ntrip_source_table_mounts(table), (QStringList{"MP1", "MP2", "MP1", QString()}));
    QVERIFY(ntrip_source_table_mounts(QString()).isEmpty());
}

void TestNtripReply::profileRecord()
{
    const QString longServer(200, QLatin1Char('s'));
    const ntrip_profile p = ntrip_profile_make(longServer, 2101, "user", "pw");
    const QByteArray raw = ntrip_profile_bytes(p);
    QCOMPARE(raw.size(), 386);
    QCOMPARE(raw.left(128), QByteArray(127, 's') + '\0');
    QCOMPARE(raw.mid(128, 2), bytes({0x35, 0x08})); // 2101, little-endian
    QCOMPARE(raw.mid(130, 128), QByteArray("user") + QByteArray(124, '\0'));
    QCOMPARE(raw.mid(258, 128), QByteArray("pw") + QByteArray(126, '\0'));
    QCOMPARE(ntrip_profile_server(p), QString(127, QLatin1Char('s')));
    QCOMPARE(ntrip_profile_port(p), 2101);

    // A stored record read back with no zero byte in a field stays within it.
    ntrip_profile q;
    QVERIFY(!ntrip_profile_from_bytes(raw.left(385), q));
    QVERIFY(ntrip_profile_from_bytes(QByteArray(386, 'x') + "extra", q));
    QCOMPARE(ntrip_profile_user(q), QString(128, QLatin1Char('x')));

    // The same profile: server and user; port and password do not count.
    QVERIFY(ntrip_profile_same(p, ntrip_profile_make(longServer, 1, "user", "other")));
    QVERIFY(!ntrip_profile_same(p, ntrip_profile_make(longServer, 2101, "user2", "pw")));
    QVERIFY(!ntrip_profile_same(p, ntrip_profile_make("s", 2101, "user", "pw")));

    QCOMPARE(ntrip_profile_menu_text(p), "user@" + QString(127, QLatin1Char('s')) + ":2101");
    QCOMPARE(ntrip_profile_menu_text(ntrip_profile_make("h", 80, "", "")),
             QStringLiteral("anonymous@h:80"));
    QCOMPARE(ntrip_profile_menu_text(ntrip_profile_make("h%2", 80, "%3", "")),
             QStringLiteral("%3@h%2:80"));
}

QTEST_APPLESS_MAIN(TestNtripReply)
#include "tst_ntripreply.moc"
