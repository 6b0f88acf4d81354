// The VQBUP frames to the byte: what the builder makes, what the receiver
// accepts, and the package steps of the section table.
#include "ubf_fixtures.h"
#include "ubf_section_table.h"
#include "vqbup.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A negative length stands for the payload's own size. The null flag passes no pointer while
// keeping the length, to show which of the two the builder goes by.
QByteArray build(int command, const QByteArray &payload, bool null = false, int length = -1)
{
    QByteArray out(VQBUP_FRAME_MAX, 0);
    const int n = vqbup_make_frame(
        command, null ? nullptr : reinterpret_cast<const uint8_t *>(payload.constData()),
        length < 0 ? int(payload.size()) : length, reinterpret_cast<uint8_t *>(out.data()));
    return out.left(n);
}

// Cleared before it is handed out, so each test starts from an empty buffer.
std::unique_ptr<vqbup_receiver> receiver()
{
    std::unique_ptr<vqbup_receiver> r(new vqbup_receiver);
    r->clear();
    return r;
}

// Pushes bytes the way the updater does and returns the replies taken.
QList<vqbup_reply> receive(vqbup_receiver &r, const QByteArray &bytes)
{
    QList<vqbup_reply> replies;
    for (char c : bytes) {
        r.push(uint8_t(c));
        // Escaping keeps 0xDE out of the frame body, so each one seen here closes a frame.
        if (uint8_t(c) != VQBUP_END)
            continue;
        r.unescape();
        vqbup_reply reply;
        if (r.reply(reply))
            replies.append(reply);
        // Cleared after good and bad frames alike, so a rejected one cannot spill into the next.
        r.clear();
    }
    return replies;
}

std::unique_ptr<ubf_section_table, void (*)(ubf_section_table *)> vqbupTable()
{
    return {ubf_section_table::create(), ubf_section_table::destroy};
}

} // namespace

class TestVqbup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builder_data();
    void builder();
    void largestPackageFrame();
    void receiverReplies_data();
    void receiverReplies();
    void receiverWrapsWithoutStart();
    void randomRoundTrip();
    void sectionPackages_data();
    void sectionPackages();
    void commandFramesOfSection();
};

void TestVqbup::builder_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("null");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("wire");
    // Spaces in the strings are skipped by fromHex.
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    // The length field counts the payload and three more bytes, here 0 + 3. The checksum is the
    // XOR of everything between the start byte and itself: 03 ^ 00 ^ 01 ^ 06 = 04.
    QTest::newRow("reboot") << 6 << QByteArray() << false << 0 << hex("DB03000106 04DE");
    QTest::newRow("rate index 5") << 1 << hex("05") << false << 1 << hex("DB0400010105 01DE");
    QTest::newRow("rate index 9") << 1 << hex("09") << false << 1 << hex("DB0400010109 0DDE");
    // Ten payload bytes give length 0x0D. Type 3, size 0x1000 and address 0x3E000 go out low byte
    // first.
    QTest::newRow("options type 3") << 2 << hex("03000010000000E00300") << false << 10
                                    << hex("DB0D0001020300001000 0000E00300FEDE");
    // A 0xDB in the data goes out as DC CB, but the length 0x0A counts it as one byte and the
    // checksum 0xD4 is taken over the unescaped value.
    QTest::newRow("package of 0xDB")
        << 5 << hex("010001000100DB") << false << 7 << hex("DB0A000105010001000100DCCBD4DE");
    // Null payload: no payload whatever the length says; only the low byte
    // of the command is sent.
    QTest::newRow("null payload") << 0x106 << QByteArray() << true << 5 << hex("DB03000106 04DE");
    QTest::newRow("0xDD unescaped") << 1 << hex("DD") << false << 1 << hex("DB04000101DDD9DE");
    // Here 04 ^ 01 ^ 01 ^ DF gives 0xDB, so the checksum itself has to be escaped.
    QTest::newRow("checksum escaped") << 1 << hex("DF") << false << 1 << hex("DB04000101DFDCCBDE");
    // L = 0xDB: the length field is escaped; the checksum comes out 0xDB too.
    QTest::newRow("escapes in length")
        << 1 << QByteArray(0xD8, '\x11') << false << 0xD8
        << hex("DBDCCB000101") + QByteArray(0xD8, '\x11') + hex("DCCBDE");
    // The payload and five bytes of framing make 32768, one more than a signed 16-bit count holds.
    // The builder then leaves a bare start and end byte.
    QTest::newRow("32768 raw bytes")
        << 1 << QByteArray(32763, 'x') << false << 32763 << hex("DBDE");
    QTest::newRow("negative length") << 1 << hex("01") << false << -1 << hex("DBDE");
}

// Calls the builder directly rather than through build(), which would replace the negative length
// by the payload's size and whose buffer is fixed.
void TestVqbup::builder()
{
    QFETCH(int, command);
    QFETCH(QByteArray, payload);
    QFETCH(bool, null);
    QFETCH(int, length);
    QFETCH(QByteArray, wire);
    // Room for the worst case: payload and five framing bytes, all doubled by escaping, plus start
    // and end, so 2 * (n + 5) + 2 = 2n + 12.
    QByteArray out(2 * payload.size() + 12, 0);
    const int n = vqbup_make_frame(
        command, null ? nullptr : reinterpret_cast<const uint8_t *>(payload.constData()), length,
        reinterpret_cast<uint8_t *>(out.data()));
    QCOMPARE(out.left(n).toHex(' '), wire.toHex(' '));
}

void TestVqbup::largestPackageFrame()
{
    // 1024 data bytes that all need escaping: the largest frame an update
    // builds fills the buffer exactly.
    const QByteArray head = QByteArray::fromHex("010001000004");
    const QByteArray data(1024, char(0xDE));
    // The 16 spare bytes hold a known pattern, so a write past the end of the frame shows up in
    // the last check.
    std::vector<uint8_t> out(VQBUP_FRAME_MAX + 16, 0xAA);
    // Header and data are passed as two pieces but framed as one payload: 6 + 1024 + 3 gives the
    // length 0x0409.
    const int n =
        vqbup_make_frame2(5, reinterpret_cast<const uint8_t *>(head.constData()), 6,
                          reinterpret_cast<const uint8_t *>(data.constData()), 1024, out.data());
    // Start, length 09 04, 01, 05, the six header bytes, 1024 escaped bytes,
    // the checksum 0x0D (the data bytes cancel out) and the end.
    QCOMPARE(n, 1 + 4 + 6 + 2048 + 1 + 1);
    QVERIFY(n <= VQBUP_FRAME_MAX);
    QCOMPARE(out[n - 1], uint8_t(VQBUP_END));
    QCOMPARE(out[n - 2], uint8_t(0x0D));
    QCOMPARE(out[n], uint8_t(0xAA));
}

void TestVqbup::receiverReplies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("command"); // -1: no reply
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("ack");
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    QTest::newRow("package 1 ack 0") << hex("DB06000105010000 03DE") << 5 << 1 << 0;
    QTest::newRow("check 0") << hex("DB04000186 0083DE") << 0x86 << 0 << 0;
    // The result is a signed byte: 0xFE reads as -2 and fills both value and ack.
    QTest::newRow("check error -2") << hex("DB04000186FE7DDE") << 0x86 << -2 << -2;
    // The value byte is signed as well, and the ack follows it.
    QTest::newRow("rate reply") << build(1, hex("FF03")) << 1 << -1 << 3;
    QTest::newRow("options reply") << build(2, hex("000000")) << 2 << 0 << 0;
    QTest::newRow("reboot reply") << build(6, hex("01")) << 6 << 0 << 1;
    // The package number takes two bytes, so DB 00 is 219 and not a negative byte. Its first byte
    // also travels escaped.
    QTest::newRow("escaped package number") << build(5, hex("DB0002")) << 5 << 0xDB << 2;
    QTest::newRow("negative package number") << build(5, hex("FFFF00")) << 5 << -1 << 0;
    QTest::newRow("other command") << build(0x33, QByteArray()) << 0x33 << 0 << 0;
    // An unescaped start byte throws away what came before it, so the cut frame in front does not
    // spoil the reply.
    QTest::newRow("restart inside") << hex("DB0102030405DB06000105010000 03DE") << 5 << 1 << 0;
    QTest::newRow("noise before") << QByteArray("$GPTXT,x*00\r\n") + hex("DB04000186 0083DE")
                                  << 0x86 << 0 << 0;
    QTest::newRow("three bytes") << hex("DB01DE") << -1 << 0 << 0;
    QTest::newRow("bad checksum") << hex("DB06000105010000 04DE") << -1 << 0 << 0;
    // Passes the checksum, but the fields of a package reply are missing:
    // read as zeros this was package 222 accepted.
    QTest::newRow("cut package reply") << hex("DB00000505DE") << -1 << 0 << 0;
    QTest::newRow("options without ack") << build(2, hex("0000")) << -1 << 0 << 0;
    QTest::newRow("rate without ack") << build(1, hex("00")) << -1 << 0 << 0;
    QTest::newRow("check without result") << build(0x86, QByteArray()) << -1 << 0 << 0;
    // The checksum is right, 02 ^ 01 = 03, but there is no command byte to report.
    QTest::newRow("no command") << hex("DB02000103DE") << -1 << 0 << 0;
}

void TestVqbup::receiverReplies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, command);
    QFETCH(int, value);
    QFETCH(int, ack);
    auto r = receiver();
    const QList<vqbup_reply> replies = receive(*r, bytes);
    // Rows without a reply leave value and ack unused.
    if (command < 0) {
        QVERIFY(replies.isEmpty());
        return;
    }
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].command, command);
    QCOMPARE(replies[0].value, value);
    QCOMPARE(replies[0].ack, ack);
}

void TestVqbup::receiverWrapsWithoutStart()
{
    auto r = receiver();
    for (int i = 0; i < 5000; ++i) {
        // The values stay below 200, so neither a start nor an end byte occurs and only the wrap
        // can bring the count back.
        r->push(uint8_t(i % 200));
        QVERIFY(r->count >= 0 && r->count < VQBUP_RECEIVER_WRAP);
    }
    // With a wrap at 2048 this is 5000 - 2 * 2048 = 904.
    QCOMPARE(int(r->count), 5000 % VQBUP_RECEIVER_WRAP);
    // The reply's own start byte restarts the buffer.
    const QList<vqbup_reply> replies = receive(*r, QByteArray::fromHex("DB06000105020000 00DE"));
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].value, 2);
    // "DB 01 DE": three bytes, dropped.
    r->clear();
    // Pushed by hand instead of through receive(), which would clear the buffer before its count
    // can be read.
    for (char c : QByteArray::fromHex("DB01DE"))
        r->push(uint8_t(c));
    r->unescape();
    QCOMPARE(int(r->count), 3);
    QVERIFY(!r->checksumOk());
}

void TestVqbup::randomRoundTrip()
{
    // The fixed seed gives the same payloads on every run, so a failure can be repeated.
    QRandomGenerator rng(28);
    // Start, end and escape bytes with their neighbours. Half of the payload bytes are drawn from
    // here, because evenly random ones would seldom need escaping.
    const char rich[] = {char(0xDB), char(0xDC), char(0xDE), char(0xDD), char(0xCB), 0};
    auto r = receiver();
    for (int round = 0; round < 400; ++round) {
        // At most 1018 bytes, since the bound is exclusive. That makes 1023 raw bytes and a wire
        // form of up to 2048.
        const int n = int(rng.bounded(1019));
        QByteArray payload(n, 0);
        for (char &c : payload)
            c = rng.bounded(2) ? rich[rng.bounded(6)] : char(rng.bounded(256));
        const int command = int(rng.bounded(256));
        const QByteArray wire = build(command, payload);
        const int raw = n + 5;
        // From no byte escaped to every byte escaped, with the start and end bytes on top.
        QVERIFY(wire.size() >= raw + 2 && wire.size() <= 2 * raw + 2);
        // The receiver wraps at 2048 bytes, so 2047 is the longest wire
        // form it holds whole; replies are a few bytes.
        if (wire.size() >= VQBUP_RECEIVER_WRAP)
            continue;
        // Escaping leaves no 0xDB or 0xDE inside the frame.
        QCOMPARE(wire.mid(1, wire.size() - 2).count(char(VQBUP_START)), 0);
        QCOMPARE(wire.mid(1, wire.size() - 2).count(char(VQBUP_END)), 0);
        for (char c : wire)
            r->push(uint8_t(c));
        r->unescape();
        QVERIFY(r->checksumOk());
        // Unescaping happens in place and keeps the start and end bytes, hence the 2.
        QCOMPARE(int(r->count), raw + 2);
        // Skips the start byte. What follows is length, 01, command, payload and checksum, so the
        // payload begins at offset 4.
        const QByteArray got(reinterpret_cast<const char *>(r->buffer) + 1, raw);
        QCOMPARE(quint8(got[0]) | quint8(got[1]) << 8, n + 3);
        QCOMPARE(quint8(got[2]), quint8(1));
        QCOMPARE(quint8(got[3]), quint8(command));
        QCOMPARE(got.mid(4, n), payload);
        r->clear();
    }
}

void TestVqbup::sectionPackages_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QList<int>>("lengths");
    // An image size of 0 marks the section that the test sets up by hand.
    QTest::newRow("4 bytes") << 0 << QList<int>{4};
    // The CRC counts as section data: 1020 + 4 fills one package exactly, while one byte more in
    // the next row needs a second package for a single byte.
    QTest::newRow("1020+4") << 1020 << QList<int>{1024};
    QTest::newRow("1021+4") << 1021 << QList<int>{1024, 1};
    QTest::newRow("2049") << 2045 << QList<int>{1024, 1024, 1};
}

void TestVqbup::sectionPackages()
{
    QFETCH(int, imageSize);
    QFETCH(QList<int>, lengths);
    auto t = vqbupTable();
    QByteArray data;
    if (imageSize == 0) {
        // Readers refuse sections of 4 bytes; the steps still cut them.
        static const uint8_t crc[4] = {1, 2, 3, 4};
        t->count = 1;
        t->sections[0].data_begin = crc;
        t->sections[0].data_end = crc + 4;
        t->sections[0].size = 4;
        t->sections[0].package_count = 1;
    } else {
        data = ubf_fixture::file(ubf_fixture::param(imageSize));
        QCOMPARE(ubf_section_table::parseGnss(t.get(), data.constData(), data.size()).status,
                 UBF_OK);
    }
    // A reference into the table, so the steps made by nextPackage show through it.
    const ubf_section &s = t->sections[0];
    QCOMPARE(int(s.package_count), lengths.size());
    t->nextPackage(); // rewind undoes any step
    t->rewind();
    QList<int> got;
    const uint8_t *expected = s.data_begin;
    for (int i = 1; i <= s.package_count; ++i) {
        QCOMPARE(int(s.package_number), i);
        QCOMPARE(s.position, expected);
        got.append(s.package_length);
        expected += s.package_length;
        // Stepping stops at the last package, as in the updater loop; the lengths must then add up
        // to data_end.
        if (i < s.package_count)
            t->nextPackage();
    }
    QCOMPARE(got, lengths);
    QCOMPARE(expected, s.data_end);
}

void TestVqbup::commandFramesOfSection()
{
    // A one-byte package of 0xDB and the options of a type-3 section of
    // 4096 bytes, from the table.
    static const uint8_t byte[1] = {0xDB};
    auto t = vqbupTable();
    t->count = 1;
    ubf_section &s = t->sections[0];
    s.type = 3;
    s.size = 4096;
    s.data_begin = byte;
    s.data_end = byte + 1;
    s.package_count = 1;
    // Called after the fields are filled in, since it sets the table to the first package of the
    // first section.
    t->rewind();
    std::vector<uint8_t> out(VQBUP_FRAME_MAX);
    // The size sent comes from the size field, 4096, although the data behind it is only one byte
    // long; the two frames are checked independently.
    int n = t->optionsPayload(out.data());
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out.data()), n).toHex(' '),
             QByteArray::fromHex("DB0D0001020300001000 0000E00300FEDE").toHex(' '));
    n = t->packagePayload(out.data());
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out.data()), n).toHex(' '),
             QByteArray::fromHex("DB0A000105010001000100DCCBD4DE").toHex(' '));

    // The type goes out sign-extended; other types have no flash address.
    s.type = 0x85;
    n = t->optionsPayload(out.data());
    // Offset 5 passes the start byte, two length bytes, 01 and the command. The ten bytes compared
    // are two of type, four of size and four of address.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out.data()) + 5, 10).toHex(' '),
             QByteArray::fromHex("85FF0010000000000000").toHex(' '));

    // Past the last section there is nothing to build.
    t->current = UBF_MAX_SECTIONS;
    QCOMPARE(t->optionsPayload(out.data()), int16_t(0));
    QCOMPARE(t->packagePayload(out.data()), int16_t(0));
}

// Nothing here needs an event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestVqbup)
#include "tst_vqbup.moc"
