/*
 * Feeds built frames through the parser and checks which signals come out, in which order and with
 * which values. A payload is built at fixed offsets, wrapped by keobin_make_frame and pushed byte
 * by byte through a reader into the parser, while a recorder attached to that parser collects the
 * signals for the assertions. A good frame first gives the message and length signals, then
 * whatever its class and sub id decode to. Satellite messages also build on a table that outlives
 * a single frame, so the order of sends within those tests matters.
 */
#include "KeobinParser.h"
#include "SignalRecorder.h"
#include "gnss_clock.h"
#include "gnss_numbering.h"
#include "rtcm3_mixed_streams.h"

#include <QScopeGuard>
#include <QtEndian>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// Milliseconds read by the parser only while infoAgeing has test_clock installed. The start value
// lies far from zero, so setting the clock back by 2200 keeps it positive.
int64_t g_now = 5000000;
int64_t test_clock()
{
    return g_now;
}

// Neighbouring bytes differ by 7 modulo 256, so a record read at a shifted offset does not compare
// equal. For example pattern(4, 3) starts at 3 * 13 + 1 = 40 and gives 28 2F 36 3D.
QByteArray pattern(int size, int seed)
{
    QByteArray p(size, '\0');
    for (int i = 0; i < size; ++i)
        p[i] = char((i * 7 + seed * 13 + 1) & 0xFF);
    return p;
}

// The template argument fixes how many bytes are written, so callers name it: put<uint16_t>(p, 12,
// 2345) stores 29 09 at offsets 12 and 13. Nothing checks the range, so offset plus sizeof(T) must
// lie within the payload.
template <typename T> void put(QByteArray &payload, int offset, T value)
{
    qToLittleEndian<T>(value, payload.data() + offset);
}

// One parser, one reader and a recorder of every signal.
struct Fixture
{
    // The parser is declared before the recorder because members are built in this order and the
    // recorder's initialiser takes the parser's address. Destruction runs the other way, so the
    // recorder goes first.
    KeobinParser parser;
    SignalRecorder recorder{&parser};
    std::unique_ptr<keobin_reader> reader{new keobin_reader};

    Fixture() { keobin_reader_clear(*reader); }

    void feed(const QByteArray &bytes)
    {
        for (char c : bytes)
            parser.parseByte(*reader, static_cast<uchar>(c));
    }
    void send(int cls, int sub, const QByteArray &payload)
    {
        feed(keobin_make_frame(cls, sub, payload));
    }

    // Names of the signals of the last frame after the message and length.
    QList<QByteArray> decoded() const
    {
        // Searches backwards for the last message signal and skips it and the length signal after
        // it, which leaves the decoded signals of that frame. With no message recorded the whole
        // list comes back.
        QList<QByteArray> names = recorder.names();
        const int start = int(names.lastIndexOf("broadcastKeobinMessage"));
        return start < 0 ? names : names.mid(start + 2);
    }
    template <typename T> T last(const QByteArray &name, int arg = 0) const
    {
        // The requested type must be the one the signal carries: a QVariant that cannot convert
        // yields a default-constructed value, so a wrong T or argument index shows up as zeros and
        // not as an error.
        return recorder.last(name).args.value(arg).template value<T>();
    }
    gnss_sate_table table() const { return last<gnss_sate_table>("broadcastGnssSatellites"); }
};

// Empty pieces are dropped, so a trailing or doubled space adds no name, and an empty string gives
// an empty list.
QList<QByteArray> names(const char *list)
{
    QList<QByteArray> out;
    for (const QByteArray &n : QByteArray(list).split(' '))
        if (!n.isEmpty())
            out << n;
    return out;
}

// 12-byte satellite records of NAV-xxxINFO (offsets 1 svid, 2 flags, 4 cn0,
// 5 elevation, 6 azimuth) and NAV2-SAT (1 svid, 2 constellation, 3 flags,
// 5 cn0, 6 signal index, 7 elevation, 8 azimuth).
QByteArray infoRecord(int svid, int cn0, int flags = 1, int elev = 30, int azim = 200)
{
    QByteArray r(12, '\0');
    r[1] = char(svid);
    r[2] = char(flags);
    r[4] = char(cn0);
    r[5] = char(elev);
    put<uint16_t>(r, 6, uint16_t(azim));
    return r;
}

// Unlike the INFO record this one names its constellation, so one message can mix systems. Several
// records may also describe one satellite, each with its own signal index.
QByteArray nav2SatRecord(int svid, int constellation, int cn0, int sigid, int flags = 1,
                         int elev = 45, int azim = 100)
{
    QByteArray r(12, '\0');
    r[1] = char(svid);
    r[2] = char(constellation);
    r[3] = char(flags);
    r[5] = char(cn0);
    r[6] = char(sigid);
    r[7] = char(elev);
    put<uint16_t>(r, 8, uint16_t(azim));
    return r;
}

// The count in byte 4 is written as given and not derived from the records, so a test can claim
// more than it sends. The full message of 392 bytes is this 8-byte header and 32 records of 12.
QByteArray infoPayload(int n, const QByteArray &records)
{
    QByteArray p(8, '\0');
    p[4] = char(n);
    return p + records;
}

// The header is 4 bytes longer than in infoPayload, with the count again at byte 4 and independent
// of the records. The full message of 2412 bytes is 12 plus 200 records of 12.
QByteArray nav2SatPayload(int n, const QByteArray &records)
{
    QByteArray p(12, '\0');
    p[4] = char(n);
    return p + records;
}

} // namespace

// Each test method makes its own parser, so satellites left in one table cannot reach another test
// or another data row.
class TestKeobinParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dispatchTable_data();
    void dispatchTable();
    void badFramesAreSilent();
    void framesAmongOtherProtocolsInAnyBlocks_data();
    void framesAmongOtherProtocolsInAnyBlocks();
    void fixQuality_data();
    void fixQuality();
    void positionAndVelocity_data();
    void positionAndVelocity();
    void timeValidity_data();
    void timeValidity();
    void counts_data();
    void counts();
    void emptyNavPvAfterClear();
    void infoUpdatesTable();
    void infoAgeing();
    void nav2SatRebuildsTable();
    void satelliteLoopsStayInsidePayload();
};

void TestKeobinParser::dispatchTable_data()
{
    QTest::addColumn<int>("cls");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("payloadSize");
    QTest::addColumn<QList<QByteArray>>("signalNames");
    QTest::addColumn<int>("recordSize"); // 0: no typed record

    struct Row
    {
        int cls, sub, bytes;
        const char *signalNames;
    };
    // The third number serves twice: as the payload size of the whole row and as the expected size
    // of the typed record. Signal names stand in the order of emission with the typed record
    // first, because dispatchTable compares the list in order and takes the record from the first
    // decoded signal.
    static const Row rows[] = {
        {0x01, 0x00, 80, "broadcastNavStatus broadcastGnssFixQuality"},
        {0x01, 0x01, 28, "broadcastNavDop broadcastGnssPDop broadcastGnssHDop broadcastGnssVDop"},
        {0x01, 0x02, 72, "broadcastNavSol"},
        {0x01, 0x03, 80,
         "broadcastNavPv broadcastGnssLatlong broadcastGnssAltitude broadcastGnssLocation "
         "broadcastGnssPDop broadcastGnssVelocity"},
        {0x01, 0x06, 32, "broadcastNavImuAtt"},
        {0x01, 0x10, 24, "broadcastNavTimeUtc broadcastGnssDate broadcastGnssTime"},
        {0x01, 0x11, 64, "broadcastNavClock"},
        {0x01, 0x13, 20, "broadcastNavClockB"},
        {0x01, 0x20, 392, "broadcastNavGpsInfo broadcastGnssSatellites"},
        {0x01, 0x21, 392, "broadcastNavBdsInfo broadcastGnssSatellites"},
        {0x01, 0x22, 392, "broadcastNavGlnInfo broadcastGnssSatellites"},
        {0x01, 0x30, 80, "broadcastNavPt"},
        {0x01, 0x31, 48, "broadcastNavSuv"},
        {0x01, 0x32, 780, "broadcastNavSatInfo"},
        {0x01, 0x33, 24, "broadcastNavSvt"},
        {0x02, 0x00, 24, "broadcastTimTp"},
        {0x02, 0x30, 32, "broadcastTimDtSys"},
        {0x03, 0x07, 1040, "broadcastRxmSensor"},
        {0x03, 0x10, 1040, "broadcastRxmMeasX"},
        {0x03, 0x11, 1552, "broadcastRxmSvPos"},
        {0x05, 0x00, 4, "broadcastAckNAck"},
        {0x05, 0x01, 4, "broadcastAckAck"},
        {0x06, 0x00, 8, "broadcastCfgPrt"},
        {0x06, 0x01, 4, "broadcastCfgMsg"},
        {0x06, 0x03, 16, "broadcastCfgTp"},
        {0x06, 0x06, 40, "broadcastCfgTMode"},
        {0x06, 0x07, 44, "broadcastCfgNavX"},
        {0x06, 0x11, 4, "broadcastCfgRestart"},
        {0x06, 0x12, 20, "broadcastCfgTpx"},
        {0x06, 0x13, 4, "broadcastCfgSys"},
        {0x06, 0x14, 4, "broadcastCfgWnRef"},
        {0x06, 0x15, 24, "broadcastCfgNavLmt"},
        {0x06, 0x20, 8, "broadcastCfgTpGrp"},
        {0x06, 0x21, 52, "broadcastCfgSat"},
        {0x06, 0xF0, 64, "broadcastCfgRf"},
        {0x06, 0xF1, 64, "broadcastCfgAna"},
        {0x08, 0x00, 20, "broadcastMsgBdsUtc"},
        {0x08, 0x01, 16, "broadcastMsgBdsIon"},
        {0x08, 0x02, 92, "broadcastMsgBdsEph"},
        {0x08, 0x05, 20, "broadcastMsgGpsUtc"},
        {0x08, 0x06, 16, "broadcastMsgGpsIon"},
        {0x08, 0x07, 72, "broadcastMsgGpsEph"},
        {0x08, 0x08, 68, "broadcastMsgGlnEph"},
        {0x08, 0x20, 44, "broadcastMsgSfGps"},
        {0x08, 0x21, 44, "broadcastMsgSfBds"},
        {0x08, 0x22, 16, "broadcastMsgSfGln"},
        {0x0A, 0x00, 132, "broadcastMonCwi"},
        {0x0A, 0x04, 64, "broadcastMonVer"},
        {0x0A, 0x09, 80, "broadcastMonHw"},
        {0x0A, 0x0A, 28, "broadcastMonVer1"},
        {0x0A, 0x20, 1028, "broadcastMonFlash"},
        {0x0A, 0x21, 1028, "broadcastMonBRam"},
        {0x0A, 0x30, 1028, "broadcastMonHist"},
        {0x0A, 0x31, 524, "broadcastMonSpectrum"},
        {0x0B, 0x01, 56, "broadcastAidIni"},
        {0x0B, 0x05, 2312, "broadcastAidLtoData"},
        {0x11, 0x01, 28, "broadcastNav2Dop broadcastGnssPDop broadcastGnssHDop broadcastGnssVDop"},
        {0x11, 0x02, 80, "broadcastNav2Sol"},
        {0x11, 0x03, 80,
         "broadcastNav2Pvh broadcastGnssLatlong broadcastGnssAltitude broadcastGnssLocation "
         "broadcastGnssVelocity"},
        {0x11, 0x04, 2412, "broadcastNav2Sat broadcastGnssSatellites"},
        {0x11, 0x05, 24, "broadcastNav2TimeUtc broadcastGnssDate broadcastGnssTime"},
        {0x11, 0x07, 312, "broadcastNav2Clk"},
        {0x11, 0x08, 44, "broadcastNav2Tp"},
    };
    for (const Row &r : rows) {
        // Whole payloads, and short ones whose records end in checksum and zeros.
        QTest::addRow("%02X-%02X", r.cls, r.sub)
            << r.cls << r.sub << r.bytes << names(r.signalNames) << r.bytes;
        // Four payload bytes exercise the padding: for the 28-byte 01-01 record they are followed
        // by 4 checksum bytes and 20 zeros. Where the record itself has 4 bytes, as in 05-00, both
        // rows send the same frame.
        QTest::addRow("%02X-%02X short", r.cls, r.sub)
            << r.cls << r.sub << 4 << names(r.signalNames) << r.bytes;
    }

    // Polls, unknown messages and the silent ones.
    QTest::newRow("CFG poll of a known message")
        << 0x06 << 0x21 << 0 << names("broadcastCfgQuery") << 0;
    // Sub id 0x02 has no entry among the rows above, yet an empty payload in class 0x06 still
    // counts as a query. The next row sends the same id with 4 bytes, and that is reported as
    // unknown.
    QTest::newRow("CFG poll without a row") << 0x06 << 0x02 << 0 << names("broadcastCfgQuery") << 0;
    QTest::newRow("CFG-RST with payload")
        << 0x06 << 0x02 << 4 << names("broadcastKeobinUnknown") << 0;
    QTest::newRow("NAV unknown sub") << 0x01 << 0x05 << 8 << names("broadcastKeobinUnknown") << 0;
    QTest::newRow("RXM2") << 0x13 << 0x10 << 8 << names("broadcastKeobinUnknown") << 0;
    QTest::newRow("NMEA class") << 0x4E << 0x00 << 4 << names("broadcastKeobinUnknown") << 0;
    QTest::newRow("class 0") << 0x00 << 0x00 << 0 << names("broadcastKeobinUnknown") << 0;
    // An empty list means that only the message and length signals appear: the id is neither
    // decoded nor reported as unknown.
    QTest::newRow("NAV2 sub without decoder") << 0x11 << 0x06 << 8 << QList<QByteArray>() << 0;
    // Only class 0x06 treats an empty payload as a query. Here the usual record is published, made
    // of the checksum 00 00 11 01 and 24 zeros.
    QTest::newRow("NAV2 poll")
        << 0x11 << 0x01 << 0
        << names("broadcastNav2Dop broadcastGnssPDop broadcastGnssHDop broadcastGnssVDop") << 28;
    QTest::newRow("AID-HUI") << 0x0B << 0x03 << 16 << QList<QByteArray>() << 0;
}

void TestKeobinParser::dispatchTable()
{
    QFETCH(int, cls);
    QFETCH(int, sub);
    QFETCH(int, payloadSize);
    QFETCH(QList<QByteArray>, signalNames);
    QFETCH(int, recordSize);

    // The 3000 bytes sent first reach beyond the largest record in the table, 2412 bytes, so stale
    // input would show at whatever offset a short record is padded.
    Fixture f;
    // Earlier input in the reader must not show through a short frame.
    f.send(0x0A, 0x20, QByteArray(3000, '\x5A'));
    // Drops the signals of the filler frame, so that the indices 0, 1 and 2 used below belong to
    // the frame under test.
    f.recorder.clear();

    const QByteArray payload = pattern(payloadSize, cls + sub);
    const QByteArray frame = keobin_make_frame(cls, sub, payload);
    f.feed(frame);

    const QList<QByteArray> all = f.recorder.names();
    // This check comes before the indexed reads, since at() must not be called beyond the end of
    // the list.
    QVERIFY2(all.size() >= 2, "every good frame is published and measured");
    QCOMPARE(all.at(0), QByteArray("broadcastKeobinMessage"));
    QCOMPARE(all.at(1), QByteArray("broadcastKeobinLength"));
    QCOMPARE(f.recorder.records().at(1).args.at(0).toUInt(), uint(frame.size()));
    const keobin_reader copy = f.recorder.records().at(0).args.at(0).value<keobin_reader>();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(copy.buf), copy.count), frame);
    // Comparing the whole remainder fails on an extra, missing or reordered signal alike.
    QCOMPARE(all.mid(2), signalNames);

    if (recordSize > 0) {
        // The typed record is the first recordSize bytes from the payload on:
        // the payload, then the checksum, then zeros.
        const SignalRecorder::Record &typed = f.recorder.records().at(2);
        const QVariant &rec = typed.args.at(0);
        // The size is compared first because the last comparison reads recordSize bytes straight
        // from the variant's storage; a smaller type would be read past its end.
        QCOMPARE(int(rec.metaType().sizeOf()), recordSize);
        // The 6 bytes skipped are sync, length, class and sub id. For a whole payload left() cuts
        // the checksum off again; for a short one the checksum stays in and zeros make up the
        // rest.
        QByteArray expected = frame.mid(6).left(recordSize);
        expected += QByteArray(recordSize - expected.size(), '\0');
        QCOMPARE(QByteArray(static_cast<const char *>(rec.constData()), recordSize).toHex(),
                 expected.toHex());
    }
    if (signalNames == names("broadcastCfgQuery"))
        QCOMPARE(f.last<int>("broadcastCfgQuery"), sub);
    if (signalNames == names("broadcastKeobinUnknown")) {
        QCOMPARE(f.last<int>("broadcastKeobinUnknown", 0), cls);
        QCOMPARE(f.last<int>("broadcastKeobinUnknown", 1), sub);
    }
}

// Two kinds of refusal: a payload bit that breaks the checksum, and a length of 8193, one above
// the limit, cut to 64 bytes because its header alone decides. Not even the message and length
// signals may appear.
void TestKeobinParser::badFramesAreSilent()
{
    Fixture f;
    QByteArray bad = keobin_make_frame(0x01, 0x03, pattern(80, 1));
    bad[20] = char(bad[20] ^ 0x10);
    QByteArray tooLong = keobin_make_frame(0x01, 0x03, QByteArray(8193, '\0')).left(64);
    f.feed(bad + tooLong);
    QCOMPARE(f.recorder.records().size(), 0);
}

void TestKeobinParser::framesAmongOtherProtocolsInAnyBlocks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("frames");
    for (const keobin_among_rtcm3 &c : keobin_among_rtcm3_cases())
        QTest::newRow(c.name) << c.bytes << c.frames;
}

// Every frame among RTCM3 and false starts is published once, in order,
// whether the bytes come one at a time, whole or in blocks of any size, each
// with its own last byte, whatever claim is still open around it.
void TestKeobinParser::framesAmongOtherProtocolsInAnyBlocks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, frames);

    KeobinParser parser;
    QList<QByteArray> published;
    QList<qsizetype> publishedAt;
    qsizetype at = 0;
    // The lambda runs inside parseByte, as sender and receiver live in one thread, and captures
    // the index by reference. It therefore records the byte being fed at the moment of
    // publication, which is why the loops below reuse the outer variable and declare none of their
    // own.
    connect(&parser, &KeobinParser::broadcastKeobinMessage, &parser,
            [&](const keobin_reader &r) {
                published << QByteArray(reinterpret_cast<const char *>(r.buf), r.count);
                publishedAt << at;
            });
    auto byteReader = std::make_unique<keobin_reader>();
    keobin_reader_clear(*byteReader);
    for (at = 0; at < bytes.size(); ++at)
        parser.parseByte(*byteReader, uchar(bytes[at]));
    QCOMPARE(published, frames);
    QList<qsizetype> lastBytes;
    // The search starts one past the previous frame's last byte, so a frame that occurs twice in
    // the stream is matched to its own occurrence and not to the first one again.
    for (const QByteArray &f : frames)
        lastBytes << bytes.indexOf(f, lastBytes.isEmpty() ? 0 : lastBytes.last() + 1) + f.size() - 1;
    QCOMPARE(publishedAt, lastBytes);

    auto blockReader = std::make_unique<keobin_reader>();
    // Passes 1 to 63 use that number as the block size, and pass 64 hands over the whole input at
    // once. Positions are checked only in the byte-wise run, since here the index moves a block at
    // a time.
    for (int block = 1; block <= 64; ++block) {
        const int size = block == 64 ? int(bytes.size()) : block;
        published.clear();
        keobin_reader_clear(*blockReader);
        // The last block is cut to what is left: 100 bytes in blocks of 30 arrive as 30, 30, 30
        // and 10.
        for (at = 0; at < bytes.size(); at += size)
            parser.parseBlock(*blockReader, bytes.constData() + at,
                              std::min<qsizetype>(size, bytes.size() - at));
        QCOMPARE(published, frames);
        // The whole struct is compared, unused buffer bytes included, so parseBlock has to leave
        // exactly the state that parseByte leaves, and keobin_reader_clear has to wipe what the
        // previous pass left.
        QVERIFY2(std::memcmp(blockReader.get(), byteReader.get(), sizeof(keobin_reader)) == 0,
                 qPrintable(QString::number(size)));
    }
}

// The quality is a digit character, not a number, so '0' is 0x30. Modes 3 and 5 report '0' just
// like the invalid mode 0.
void TestKeobinParser::fixQuality_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<char>("quality");
    QTest::newRow("4 reckoned") << 4 << '6';
    QTest::newRow("5 fast") << 5 << '0';
    QTest::newRow("6 2D") << 6 << '1';
    QTest::newRow("7 3D") << 7 << '1';
    QTest::newRow("8 GNSS+DR") << 8 << '2';
    QTest::newRow("3 hold") << 3 << '0';
    QTest::newRow("0 invalid") << 0 << '0';
}

void TestKeobinParser::fixQuality()
{
    QFETCH(int, mode);
    QFETCH(char, quality);
    Fixture f;
    QByteArray p(80, '\0');
    p[6] = char(mode);
    f.send(0x01, 0x00, p);
    QCOMPARE(f.last<char>("broadcastGnssFixQuality"), quality);
}

// Class and sub id share one number, split again when sending: 0x1103 >> 8 is 0x11 and 0x1103 &
// 0xFF is 0x03. The two messages agree in the position fields and differ in where the speed lies.
void TestKeobinParser::positionAndVelocity_data()
{
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("speedOffset");
    QTest::newRow("NAV-PV") << 0x0103 << 64;
    QTest::newRow("NAV2-PVH") << 0x1103 << 56;
}

void TestKeobinParser::positionAndVelocity()
{
    QFETCH(int, sub);
    QFETCH(int, speedOffset);
    QByteArray p(80, '\0');
    // The two fix modes differ on purpose: position results must carry 7 and velocity 6, so taking
    // validity from the wrong byte fails.
    p[4] = 7;                  // position fix mode
    p[5] = 6;                  // velocity fix mode
    put<float>(p, 12, 1.25f);  // NAV-PV position DOP
    put<double>(p, 16, 8.5);   // longitude
    put<double>(p, 24, 47.25); // latitude
    // 499.5, like the other fractions stored as float here, is exact in binary, so widening it to
    // double still compares equal.
    put<float>(p, 32, 499.5f);
    put<float>(p, speedOffset, 1.0f);
    put<float>(p, speedOffset + 4, 77.5f);

    Fixture f;
    f.send(sub >> 8, sub & 0xFF, p);
    const gnss_latlong ll = f.last<gnss_latlong>("broadcastGnssLatlong");
    QCOMPARE(ll.lat, 47.25);
    QCOMPARE(ll.lon, 8.5);
    QCOMPARE(ll.valid, 7);
    const gnss_altitude alt = f.last<gnss_altitude>("broadcastGnssAltitude");
    QCOMPARE(alt.altitude, 499.5);
    QCOMPARE(alt.valid, 7);
    QCOMPARE(f.last<gnss_latlong>("broadcastGnssLocation", 0).lat, 47.25);
    QCOMPARE(f.last<gnss_altitude>("broadcastGnssLocation", 1).altitude, 499.5);
    const gnss_velocity v = f.last<gnss_velocity>("broadcastGnssVelocity");
    // The record holds metres per second and the signal knots: 1 m/s is 3600 / 1852, about
    // 1.9438444 knots.
    QCOMPARE(v.speed, 1.9438444f);
    QCOMPARE(v.course, 77.5f);
    QCOMPARE(v.valid, 6);
    // The DOP bytes are written for both messages, but NAV2-PVH publishes no such signal.
    if (sub == 0x0103)
        QCOMPARE(f.last<double>("broadcastGnssPDop"), 1.25);
}

void TestKeobinParser::timeValidity_data()
{
    QTest::addColumn<int>("cls");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("byte21");
    QTest::addColumn<int>("byte22");
    QTest::addColumn<int>("byte23");
    QTest::addColumn<int>("timeValid");
    QTest::addColumn<int>("dateValid");
    // NAV-TIMEUTC reports bytes 21 and 23 unchanged as time and date validity. NAV2-TIME-UTC takes
    // both from byte 22, bit 0 for the time and bit 1 for the date, which keeps its value 2: 0xFE
    // gives 0 and 2. Bytes that must not matter hold 0xFF or contradict the expected result.
    QTest::newRow("NAV-TIMEUTC whole bytes") << 0x01 << 0x10 << 0x07 << 0xFF << 0x02 << 7 << 2;
    QTest::newRow("NAV2-TIME-UTC both") << 0x11 << 0x05 << 0xFF << 0x03 << 0xFF << 1 << 2;
    QTest::newRow("NAV2-TIME-UTC none") << 0x11 << 0x05 << 0xFF << 0x00 << 0xFF << 0 << 0;
    QTest::newRow("NAV2-TIME-UTC date only") << 0x11 << 0x05 << 0x00 << 0xFE << 0x00 << 0 << 2;
}

void TestKeobinParser::timeValidity()
{
    QFETCH(int, cls);
    QFETCH(int, sub);
    QFETCH(int, byte21);
    QFETCH(int, byte22);
    QFETCH(int, byte23);
    QFETCH(int, timeValid);
    QFETCH(int, dateValid);

    QByteArray p(24, '\0');
    put<uint16_t>(p, 12, 2345); // millisecond field, reported modulo 1000
    put<uint16_t>(p, 14, 2026);
    p[16] = 12;
    p[17] = 24;
    p[18] = 23;
    p[19] = 59;
    p[20] = 58;
    p[21] = char(byte21);
    p[22] = char(byte22);
    p[23] = char(byte23);
    Fixture f;
    f.send(cls, sub, p);
    const gnss_date d = f.last<gnss_date>("broadcastGnssDate");
    const gnss_time t = f.last<gnss_time>("broadcastGnssTime");
    QCOMPARE(QList<int>({d.year, d.month, d.day, d.valid}), QList<int>({2026, 12, 24, dateValid}));
    QCOMPARE(QList<int>({t.hour, t.minute, t.second, t.millisecond, t.valid}),
             QList<int>({23, 59, 58, 345, timeValid}));
}

// The NAV-CLOCK counts fit (length - 16) / 16 in integer division: 48 gives 2, 8 gives 0 because
// -8 / 16 truncates towards zero, and 0 gives -1. The count follows the received length even when
// that exceeds the 64-byte record, as 80 does. The other two fit length / 4, so 10 gives 2.
void TestKeobinParser::counts_data()
{
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("count");
    QTest::newRow("NAV-CLOCK 48") << 0x0111 << 48 << QByteArray("broadcastNavClock") << 2;
    QTest::newRow("NAV-CLOCK 80") << 0x0111 << 80 << QByteArray("broadcastNavClock") << 4;
    QTest::newRow("NAV-CLOCK 8") << 0x0111 << 8 << QByteArray("broadcastNavClock") << 0;
    QTest::newRow("NAV-CLOCK 0") << 0x0111 << 0 << QByteArray("broadcastNavClock") << -1;
    QTest::newRow("CFG-RF 10") << 0x06F0 << 10 << QByteArray("broadcastCfgRf") << 2;
    QTest::newRow("CFG-ANA 56") << 0x06F1 << 56 << QByteArray("broadcastCfgAna") << 14;
}

void TestKeobinParser::counts()
{
    QFETCH(int, sub);
    QFETCH(int, length);
    QFETCH(QByteArray, signal);
    QFETCH(int, count);
    Fixture f;
    f.send(sub >> 8, sub & 0xFF, pattern(length, 3));
    QCOMPARE(f.recorder.count(signal), 1);
    QCOMPARE(f.last<int>(signal, 1), count);
}

void TestKeobinParser::emptyNavPvAfterClear()
{
    Fixture f;
    const QByteArray frame = keobin_make_frame(0x01, 0x03, QByteArray());
    f.feed(frame);
    QCOMPARE(f.decoded().first(), QByteArray("broadcastNavPv"));
    const NavPv pv = f.last<NavPv>("broadcastNavPv");
    QByteArray expected = frame.right(4) + QByteArray(76, '\0');
    // The record is 80 bytes: 4 of checksum and 76 zeros. The fix mode at offset 4 lies just
    // behind the checksum, so validity reads as zero.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&pv), sizeof pv), expected);
    // The checksum bytes 00 00 01 03 land on RunTime; the values are zero.
    QCOMPARE(f.last<gnss_latlong>("broadcastGnssLatlong").valid, 0);
    QCOMPARE(f.last<gnss_latlong>("broadcastGnssLatlong").lat, 0.0);
    QCOMPARE(f.last<gnss_velocity>("broadcastGnssVelocity").speed, 0.0f);
}

void TestKeobinParser::infoUpdatesTable()
{
    Fixture f;
    // Forty records claimed and carried: only the first 32 enter.
    QByteArray records;
    for (int i = 1; i <= 40; ++i)
        records += infoRecord(i > 32 ? i + 100 : i, 40, i & 1);
    // Records 33 to 40 carry the numbers 133 to 140, so if they entered they would fill further
    // entries and raise the count above 32 instead of overwriting earlier ones. The flag is the
    // lowest bit of i, which makes odd satellites used.
    f.send(0x01, 0x20, infoPayload(40, records));
    gnss_sate_table t = f.table();
    int valid = 0;
    for (const gnss_sate &s : t.sates)
        valid += s.valid != 0;
    QCOMPARE(valid, 32);
    QCOMPARE(t.sates[1].prn, uint8_t(1));
    QCOMPARE(t.sates[1].used, uint8_t(1));
    QCOMPARE(t.sates[2].used, uint8_t(0));
    QCOMPARE(t.sates[1].elevation, uint8_t(30));
    QCOMPARE(t.sates[1].azimuth, int16_t(200));
    QCOMPARE(t.sates[1].signals[0].valid, uint8_t(1));

    // C/N0 falls: the entry keeps its highest value, the signal slot follows.
    f.send(0x01, 0x20, infoPayload(1, infoRecord(1, 45)));
    // Satellite 1 has now been sent with 40, 45 and 30, so its entry keeps 45 while the signal
    // slot shows 30. Real time applies here, so these sends must stay within the ageing limit for
    // satellite 2 to remain.
    f.send(0x01, 0x20, infoPayload(1, infoRecord(1, 30)));
    t = f.table();
    QCOMPARE(t.sates[1].cn0, uint8_t(45));
    QCOMPARE(t.sates[1].signals[0].cn0, uint8_t(30));
    QCOMPARE(t.sates[1].updated, uint8_t(1));
    QCOMPARE(t.sates[2].updated, uint8_t(0)); // not in the last message
    QCOMPARE(t.sates[2].valid, uint8_t(1));   // but not aged out yet

    // BDS numbering, and satellite number 0 skipped.
    f.send(0x01, 0x21, infoPayload(2, infoRecord(0, 33) + infoRecord(5, 33)));
    t = f.table();
    QCOMPARE(t.sates[0].valid, uint8_t(0));
    QCOMPARE(t.sates[gnss_svid_to_index(1, 5)].valid, uint8_t(1));
}

void TestKeobinParser::infoAgeing()
{
    const gnss_clock_fn previous = gnss_set_clock(&test_clock);
    // The guard puts the previous clock back on every way out, including the early return of a
    // failing QCOMPARE.
    const auto restore = qScopeGuard([previous] { gnss_set_clock(previous); });
    Fixture f;
    f.send(0x01, 0x20, infoPayload(2, infoRecord(3, 40) + infoRecord(4, 40)));
    g_now += 900;
    f.send(0x01, 0x22, infoPayload(1, infoRecord(1, 40))); // GLONASS keeps GPS alive
    f.send(0x01, 0x20, infoPayload(1, infoRecord(3, 41)));
    g_now += 600;
    // Satellite 4 is now exactly 1.5 s old: kept.
    f.send(0x01, 0x21, infoPayload(0, QByteArray()));
    // An INFO message without satellites still runs the ageing, and over all systems: a BDS
    // message decides here about a GPS entry. Counted from the first send, satellite 4 was stamped
    // at 0 and satellite 3 again at 900, and the clock stands at 1500.
    QCOMPARE(f.table().sates[4].valid, uint8_t(1));
    g_now += 1;
    f.send(0x01, 0x21, infoPayload(0, QByteArray()));
    gnss_sate_table t = f.table();
    QCOMPARE(t.sates[4].valid, uint8_t(0));
    QCOMPARE(t.sates[4].signals[0].valid, uint8_t(0));
    QCOMPARE(t.sates[3].valid, uint8_t(1)); // 0.6 s old

    // A clock set back by more than 1.5 s ages the table as well.
    g_now -= 2200;
    // The clock now stands at -699 on that scale and satellite 3 was stamped at 900. The distance
    // of 1599 ms exceeds the limit although it points into the future.
    f.send(0x01, 0x21, infoPayload(0, QByteArray()));
    t = f.table();
    QCOMPARE(t.sates[3].valid, uint8_t(0));
}

void TestKeobinParser::nav2SatRebuildsTable()
{
    Fixture f;
    // Puts a GPS satellite into the table that the NAV2-SAT message below does not list, to show
    // that this message replaces the table and does not merge into it.
    f.send(0x01, 0x20, infoPayload(1, infoRecord(7, 40)));

    const QByteArray records = nav2SatRecord(3, 0, 41, 0) +    // GPS 3, L1 C/A
                               nav2SatRecord(3, 0, 37, 2, 0) + // GPS 3, L5: second slot
                               nav2SatRecord(0, 0, 20, 30) +   // number 0, index beyond table
                               nav2SatRecord(9, 3, 35, 7);     // Galileo 9, E1
    f.send(0x11, 0x04, nav2SatPayload(4, records));
    gnss_sate_table t = f.table();
    QCOMPARE(t.sates[7].valid, uint8_t(0)); // INFO entries are discarded
    // A reference into t, so it would show the new contents once t is assigned again further down;
    // its checks belong before that.
    const gnss_sate &gps3 = t.sates[gnss_svid_to_index(0, 3)];
    QCOMPARE(gps3.valid, uint8_t(1));
    // The value drops from 41 to 37 here, whereas INFO messages would have kept the higher one.
    // The used flag comes from the last record as well.
    QCOMPARE(gps3.cn0, uint8_t(37)); // the last record for a satellite wins
    QCOMPARE(gps3.used, uint8_t(0));
    QCOMPARE(gps3.elevation, uint8_t(45));
    QCOMPARE(gps3.azimuth, int16_t(100));
    const int l1 = gnss_signal_index_to_nmea_id(0), l5 = gnss_signal_index_to_nmea_id(2);
    // Were both signals in one slot, the second record would overwrite the first, and the checks
    // of 41 and 37 could not both hold.
    QVERIFY(l1 != l5);
    QCOMPARE(gps3.signals[l1].cn0, uint8_t(41));
    QCOMPARE(gps3.signals[l1].reported, uint8_t(1));
    QCOMPARE(gps3.signals[l5].cn0, uint8_t(37));
    QCOMPARE(gps3.signals[l5].id, uint8_t(l5));
    // Satellite number 0 has entry 0, which only NAV2-SAT fills.
    QCOMPARE(gnss_svid_to_index(0, 0), 0);
    QCOMPARE(t.sates[0].valid, uint8_t(1));
    QCOMPARE(t.sates[0].signals[0].cn0, uint8_t(20)); // index 30 maps to slot 0
    QCOMPARE(t.sates[gnss_svid_to_index(3, 9)].valid, uint8_t(1));

    // An empty NAV2-SAT still publishes an all-zero table.
    f.send(0x11, 0x04, nav2SatPayload(0, QByteArray()));
    // One table comes from the INFO message and one from each NAV2-SAT message.
    QCOMPARE(f.recorder.count("broadcastGnssSatellites"), 3);
    t = f.table();
    for (const gnss_sate &s : t.sates)
        QCOMPARE(s.valid, uint8_t(0));
}

void TestKeobinParser::satelliteLoopsStayInsidePayload()
{
    // Counts larger than the payload carries: only the carried records enter,
    // whatever the reader's buffer held from earlier frames.
    Fixture f;
    QByteArray old;
    for (int i = 1; i <= 30; ++i)
        old += nav2SatRecord(i, 0, 44, 0);
    f.send(0x11, 0x04, nav2SatPayload(30, old));
    // The payload holds a 12-byte header and one record, while the buffer was last filled with 30.
    // Trusting the count would bring satellites from the earlier message back and make more than
    // one entry valid.
    f.send(0x11, 0x04, nav2SatPayload(30, nav2SatRecord(5, 0, 30, 0)));
    gnss_sate_table t = f.table();
    int valid = 0;
    for (const gnss_sate &s : t.sates)
        valid += s.valid != 0;
    QCOMPARE(valid, 1);
    QCOMPARE(f.last<nav2_sat>("broadcastNav2Sat").svNumView, uint8_t(30)); // count as received

    QByteArray info;
    for (int i = 1; i <= 20; ++i)
        info += infoRecord(i, 40);
    f.send(0x01, 0x20, infoPayload(20, info));
    // After the 8-byte header come 17 bytes, one whole record and 5 bytes of a second, so one
    // satellite enters. In the frame before, the third record was number 3; reading on into it
    // would set BDS 3, which the last check rules out.
    f.send(0x01, 0x21, infoPayload(25, infoRecord(2, 40) + QByteArray(5, '\0')));
    t = f.table();
    QCOMPARE(t.sates[gnss_svid_to_index(1, 2)].valid, uint8_t(1));
    QCOMPARE(t.sates[gnss_svid_to_index(1, 3)].valid, uint8_t(0));
}

QTEST_GUILESS_MAIN(TestKeobinParser)
#include "tst_keobin_parser.moc"
