// UBF files: the writer's bytes and codes, and the readers, which must take
// every good file and refuse every broken one with its reason before a
// byte of it is sent.
#include "ubf_fixtures.h"
#include "ubf_section_table.h"

#include <QTest>

#include <memory>

using namespace ubf_fixture;

namespace {

using table_ptr = std::unique_ptr<ubf_section_table, void (*)(ubf_section_table *)>;

// The deleter hands the table back through its own destroy function, even when a failed QCOMPARE
// returns early from a test.
table_ptr ubfTable()
{
    return {ubf_section_table::create(), ubf_section_table::destroy};
}

// The size travels with the pointer, so NUL bytes inside a file do not cut it short. A temporary
// may be passed as the file, because the sections are read from the table's copy afterwards.
ubf_parse_result parse(ubf_section_table *t, const QByteArray &file, bool korva)
{
    return korva ? ubf_section_table::parseKorva(t, file.constData(), file.size())
                 : ubf_section_table::parseGnss(t, file.constData(), file.size());
}

// Reads a fixed-width header field up to its first NUL, or to its full width when it has none.
// Nothing checks the range here, so at + size must lie within the file.
QByteArray text(const QByteArray &file, int at, int size)
{
    return ubf_text(file.constData() + at, size);
}

} // namespace

// Qt Test runs a slot once for every row its _data partner adds, and passes the values on through
// QFETCH by column name. A column's name and type must therefore match in both functions.
class TestUbf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void crc32();
    void writerCodes_data();
    void writerCodes();
    void kindWords_data();
    void kindWords();
    void headerTexts();
    void imageTrailer();
    void gnssSections_data();
    void gnssSections();
    void korvaSlots_data();
    void korvaSlots();
    void hostileFiles_data();
    void hostileFiles();
    void refusalEmptiesTable();
    void reasonsName_data();
    void reasonsName();
};

void TestUbf::crc32()
{
    // The register is stored without the final inversion.
    const QByteArray check("123456789");
    // CBF43926 is the well-known CRC-32 check value of these nine digits. Without the final
    // inversion the register holds its complement, 340BC6D9.
    QCOMPARE(ubf_crc32_update(UBF_CRC_INIT, reinterpret_cast<const uint8_t *>(check.constData()),
                              check.size()),
             ~0xCBF43926u);
    // Every length and split through the eight-byte steps.
    const QByteArray data = param(100, 7);
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    // Lengths up to 40 give zero to five whole eight-byte steps with every possible remainder. The
    // cut at a third makes the second call start off an eight-byte boundary: 40 splits into 13 and
    // 27, which leave remainders of 5 and 3.
    for (int n = 0; n <= 40; ++n) {
        QCOMPARE(ubf_crc32_update(UBF_CRC_INIT, p, n), ~standard_crc32(data.left(n)));
        const uint32_t split =
            ubf_crc32_update(ubf_crc32_update(UBF_CRC_INIT, p, n / 3), p + n / 3, n - n / 3);
        QCOMPARE(split, ~standard_crc32(data.left(n)));
    }
    // With nothing to read, the register must come back as it was passed. 0x1234 is not the
    // initial value, so a function that started afresh would be caught.
    QCOMPARE(ubf_crc32_update(0x1234, p, 0), 0x1234u);
    QCOMPARE(ubf_crc32_update(0x1234, p, -5), 0x1234u);
}

void TestUbf::writerCodes_data()
{
    QTest::addColumn<QByteArray>("input");
    // The result is the size of the finished file, or a negative code for a refused input. The
    // extra 264 bytes are the 256-byte header, the CRC-32 and the XOR word, so 32 bytes become
    // 296. The type column has no meaning in rows with a negative result.
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("type");
    QTest::newRow("31 bytes") << param(31) << -1 << 0;
    QTest::newRow("32 bytes marked") << param(32) << 32 + 264 << 3;
    QTest::newRow("32 bytes unmarked") << QByteArray(32, 'x') << -2 << 0;
    QTest::newRow("5535 marked") << param(5535) << 5535 + 264 << 3;
    QByteArray unmarked = param(5535);
    // Index 5534 is the last byte, and changing it alone spoils the end mark. At this length no
    // descriptor is looked for, so the code is -2 and not -3.
    unmarked[5534] = 0;
    QTest::newRow("5535 unmarked") << unmarked << -2 << 0;
    // Past 5535 bytes only the descriptor counts, never the end mark.
    QTest::newRow("5536 marked, descriptor cut") << param(5536) << -3 << 0;
    // These two rows stand on either side of the descriptor's end: 5567 bytes miss its last byte,
    // 5568 hold all of it.
    QTest::newRow("5567, descriptor cut") << firmware(5567).left(5567) << -3 << 0;
    QTest::newRow("5568, whole descriptor") << firmware(5568) << 5568 + 264 << 1;
    QByteArray badVersion = firmware(6000);
    // One zeroed word in an otherwise good descriptor is enough for a refusal. At 6000 bytes the
    // input is past the range where an end mark could save it.
    put_u32(badVersion, UBF_INFO_OFFSET + 4, 0);
    QTest::newRow("version check") << badVersion << -3 << 0;
    QByteArray badKind = firmware(6000);
    put_u32(badKind, UBF_INFO_OFFSET + 12, 0);
    QTest::newRow("kind check") << badKind << -3 << 0;
}

void TestUbf::writerCodes()
{
    QFETCH(QByteArray, input);
    QFETCH(int, result);
    QFETCH(int, type);
    // An exact-size copy, so that a read past the input would be one past
    // the allocation.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[input.size()]);
    memcpy(exact.get(), input.constData(), input.size());
    // The filler shows which bytes the writer touched. A refusal must leave all of it in place,
    // and the zero fields checked below must have been written as zeros, not merely left alone.
    QByteArray out(int(ubf_file_size(input.size())), char(0x5A));
    const int n = ubf_make_file(exact.get(), uint32_t(input.size()), "src", "2026-01-02 03:04:05",
                                reinterpret_cast<uint8_t *>(out.data()));
    QCOMPARE(n, result);
    if (n < 0) {
        QCOMPARE(out, QByteArray(out.size(), char(0x5A))); // nothing written
        return;
    }
    QCOMPARE(out.left(2), QByteArray("VQ"));
    // The length field counts the image and its CRC-32 but not the XOR word behind them: a 32-byte
    // image gives 36.
    QCOMPARE(u32(out, 2), quint32(input.size() + 4));
    QCOMPARE(u32(out, 6), 0u);
    QCOMPARE(u32(out, 10), 256u);
    // The type is 16 bits wide, low byte first. The casts to quint8 keep a byte of 0x80 or more
    // from being sign-extended into the result.
    QCOMPARE(int(quint8(out[14]) | quint8(out[15]) << 8), type);
    QCOMPARE(out.mid(256, input.size()), input);
    QCOMPARE(text(out, 176, 32), QByteArray("2026-01-02 03:04:05"));
    // These zeros fill the header from the end of the time field at 208 to the start of the image
    // at 256.
    QCOMPARE(out.mid(208, 48), QByteArray(48, 0));
    // A parameter file has no descriptor to take a name and version from, so the writer puts in
    // fixed ones.
    if (type == 3) {
        QCOMPARE(text(out, 16, 16), QByteArray("gnss-param"));
        QCOMPARE(text(out, 32, 16), QByteArray("V0.0.0.0"));
    }
}

void TestUbf::kindWords_data()
{
    QTest::addColumn<quint32>("kind");
    QTest::addColumn<int>("type");
    QTest::newRow("0") << 0u << 1;
    // This is the last kind of the range that gives type 1. From FE000000 on, a kind must match a
    // known word exactly: FEFEFEFE is type 2, while its neighbour FEFEFEFF gets 0.
    QTest::newRow("FDFFFFFF") << 0xFDFFFFFFu << 1;
    QTest::newRow("FE000000") << 0xFE000000u << 0;
    QTest::newRow("FEFEFEEB") << 0xFEFEFEEBu << 4;
    QTest::newRow("FEFEFEF3") << 0xFEFEFEF3u << 4;
    QTest::newRow("FEFEFEE1") << 0xFEFEFEE1u << 5;
    QTest::newRow("FEFEFE10") << 0xFEFEFE10u << 7;
    QTest::newRow("FEFEFEFE") << 0xFEFEFEFEu << 2;
    QTest::newRow("FEFEFEFF") << 0xFEFEFEFFu << 0;
    QTest::newRow("FFFFFFFF") << 0xFFFFFFFFu << 0;
}

void TestUbf::kindWords()
{
    QFETCH(quint32, kind);
    QFETCH(int, type);
    QCOMPARE(ubf_type_of_kind(kind), type);
    // The same mapping is checked through a whole file. A kind without a type does not stop the
    // writer; the file is made with 0 in its type field.
    const QByteArray f = file(firmware(6000, kind));
    QCOMPARE(int(quint8(f[14]) | quint8(f[15]) << 8), type);
}

void TestUbf::headerTexts()
{
    // A 16-character name without NUL keeps its first 15; the version is
    // printed most significant byte first; long texts are cut to their
    // fields, always ending in NUL.
    const QByteArray source(200, 's');
    const QByteArray time(40, 't');
    const QByteArray f = file(firmware(6000, 1, 0, 0x0A14FF00, "ABCDEFGHIJKLMNOP"),
                              source.constData(), time.constData());
    QCOMPARE(text(f, 16, 16), QByteArray("ABCDEFGHIJKLMNO"));
    QCOMPARE(f[31], '\0');
    // The version word 0A14FF00 splits into 0A, 14, FF and 00, which print as 10, 20, 255 and 0.
    QCOMPARE(text(f, 32, 16), QByteArray("V10.20.255.0"));
    QCOMPARE(text(f, 48, 128), QByteArray(127, 's'));
    QCOMPARE(text(f, 176, 32), QByteArray(31, 't'));
    const QByteArray widest = file(firmware(6000, 1, 0, 0xFFFFFFFF));
    QCOMPARE(text(widest, 32, 16), QByteArray("V255.255.255.25"));
    QCOMPARE(text(file(firmware(6000, 1, 0, 0x01020304)), 32, 16), QByteArray("V1.2.3.4"));
    QCOMPARE(text(file(param(40), ""), 48, 128), QByteArray());

    // Sections read their texts within the fields, NUL or not.
    QByteArray full = file(param(64));
    // The fields are overfilled after the file is made, because the writer itself would end them
    // with NUL. The file stays good, since the CRC-32 covers the image and not the header.
    full.replace(32, 16, QByteArray(16, 'v'));
    full.replace(48, 128, QByteArray(128, 'n'));
    auto t = ubfTable();
    QCOMPARE(parse(t.get(), full, false).status, UBF_OK);
    QCOMPARE(ubf_text(t->sections[0].version, 16), QByteArray(16, 'v'));
    QCOMPARE(ubf_text(t->sections[0].source_name, 128), QByteArray(128, 'n'));
}

void TestUbf::imageTrailer()
{
    // 4097 bytes: the CRC-32 covers them all, the XOR word the first 1024
    // words only.
    const QByteArray in = param(4097);
    const QByteArray f = file(in);
    QCOMPARE(f.size(), 4097 + 264);
    // The file stores the register as the update function leaves it, so the standard CRC-32 has to
    // be inverted before comparing. Both trailer words start at an odd offset here, as no padding
    // follows the image.
    QCOMPARE(u32(f, 256 + 4097), ~standard_crc32(in));
    quint32 x = 0;
    for (int i = 0; i + 4 <= 4096; i += 4)
        x ^= u32(in, i);
    QCOMPARE(u32(f, 256 + 4097 + 4), x);

    auto t = ubfTable();
    QCOMPARE(parse(t.get(), f, false).status, UBF_OK);
    const ubf_section &s = t->sections[0];
    // A section's size includes the CRC-32, as the header's length field does: 4097 + 4.
    QCOMPARE(s.size, 4101u);
    // The package count is rounded up: 4101 bytes fill four packages of 1024 and leave 5 bytes for
    // a fifth.
    QCOMPARE(int(s.package_count), 5);
    QCOMPARE(int(s.package_length), 1024);
    QCOMPARE(int(s.package_number), 1);
    QCOMPARE(int(s.type), 3);
    // data_end points one past the CRC-32, which leaves the XOR word outside the section.
    QCOMPARE(s.data_end - s.data_begin, 4101);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.data_begin), 4097), in);
    QCOMPARE(ubf_text(s.version, 16), QByteArray("V0.0.0.0"));
    QCOMPARE(ubf_text(s.source_name, 128), QByteArray("fw"));
    // The table keeps its own copy.
    QVERIFY(s.data_begin >= t->file_data && s.data_end <= t->file_end);
}

void TestUbf::gnssSections_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("sizes"); // image sizes of the sections taken
    const QByteArray a = file(param(100));
    const QByteArray b = file(firmware(6000));
    // A kind of FEFEFEFE makes a type 2 section, which this reader steps over.
    const QByteArray skipped = file(firmware(5700, 0xFEFEFEFE));
    QTest::newRow("one") << a << QList<int>{100};
    QTest::newRow("joined") << a + b << QList<int>{100, 6000};
    QTest::newRow("type 2 between") << b + skipped + a << QList<int>{6000, 100};
    QByteArray ten;
    QList<int> eight;
    for (int i = 0; i < 10; ++i) {
        ten += file(param(40 + i));
        if (i < 8)
            eight.append(40 + i);
    }
    // The last two of the ten are left out without a refusal. The next row cuts the joined file
    // exactly behind the eighth section: eight times 264 bytes, plus images of 40 to 47 bytes,
    // which add up to 8 * 40 + 28 = 348, make 2460.
    QTest::newRow("ten") << ten << eight;
    // Headers past the eighth are not walked, so what follows does not matter.
    QTest::newRow("junk after eight")
        << ten.left(8 * 264 + 8 * 40 + 28) + QByteArray(7, 'x') << eight;
    // The XOR word is never sent and never checked.
    QByteArray wrongXor = a;
    put_u32(wrongXor, wrongXor.size() - 4, 0x12345678);
    QTest::newRow("wrong XOR word") << wrongXor << QList<int>{100};
    // The last section is complete once its CRC-32 is there, so a file may end without the four
    // bytes behind it.
    QTest::newRow("last XOR word missing") << a + a.left(a.size() - 4) << QList<int>{100, 100};
    // The image is found through the header size field and not at a fixed 256: the 44 extra bytes
    // move it to 300.
    QTest::newRow("header size 300") << [&] {
        QByteArray f = a.left(256) + QByteArray(44, 'h') + a.mid(256);
        put_u32(f, 10, 300);
        return f;
    }() << QList<int>{100};
}

void TestUbf::gnssSections()
{
    // From here on the name hides the fixture function that makes files, so this body cannot call
    // it.
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, sizes);
    auto t = ubfTable();
    const ubf_parse_result r = parse(t.get(), file, false);
    QCOMPARE(r.status, UBF_OK);
    // Sections are packed without gaps. With a type 2 section in the middle, the two around it
    // land in slots 0 and 1.
    QCOMPARE(t->count, sizes.size());
    for (int i = 0; i < UBF_MAX_SECTIONS; ++i) {
        const ubf_section &s = t->sections[i];
        if (i >= sizes.size()) {
            QVERIFY(!s.data_begin);
            continue;
        }
        QCOMPARE(int(s.size), sizes[i] + 4);
        // Each section's CRC-32 follows its image, inside the copy.
        QCOMPARE(ubf_u32(s.data_end - 4), ubf_crc32_update(UBF_CRC_INIT, s.data_begin, sizes[i]));
    }
}

void TestUbf::korvaSlots_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("chipsImage"); // image size in slots 0 and 1, 0 for none
    QTest::addColumn<int>("controllerImage");
    const QByteArray chips = file(firmware(6000, 1, 7));
    // Four bytes more than the first chips image, so the size alone tells which of the two a slot
    // holds.
    const QByteArray chips2 = file(firmware(6004, 1, 7));
    const QByteArray controller = file(firmware(5800, 1, UBF_CONTROLLER_CHIP));
    const QByteArray paramFile = file(param(64));
    // It names a chip, but its type is 4 and this reader takes type 1 only.
    const QByteArray typeFour = file(firmware(5900, 0xFEFEFEEB, 865));
    QTest::newRow("controller only") << controller << 0 << 5800;
    QTest::newRow("chips only") << chips << 6000 << 0;
    QTest::newRow("both") << chips + controller << 6000 << 5800;
    // Replacement goes by class: the second chips image takes the place of the first, and the
    // controller image between them stays.
    QTest::newRow("later replaces") << chips + controller + chips2 << 6004 << 5800;
    QTest::newRow("others passed over") << paramFile + typeFour + chips << 6000 << 0;
}

void TestUbf::korvaSlots()
{
    QFETCH(QByteArray, file);
    QFETCH(int, chipsImage);
    QFETCH(int, controllerImage);
    auto t = ubfTable();
    QCOMPARE(parse(t.get(), file, true).status, UBF_OK);
    // The count is 3 even when a class is absent from the file. Whether a slot holds an image is
    // told by data_begin, not by the count.
    QCOMPARE(t->count, 3);
    // Slots 0 and 1 point at the same bytes, not at two copies. Without a chips image both are
    // null, and the comparison holds as well.
    QCOMPARE(t->sections[0].data_begin, t->sections[1].data_begin);
    QCOMPARE(int(t->sections[0].size), chipsImage ? chipsImage + 4 : 0);
    QCOMPARE(int(t->sections[1].size), chipsImage ? chipsImage + 4 : 0);
    QCOMPARE(bool(t->sections[0].data_begin), chipsImage > 0);
    QCOMPARE(int(t->sections[2].size), controllerImage ? controllerImage + 4 : 0);
    QCOMPARE(bool(t->sections[2].data_begin), controllerImage > 0);
    for (int i = 3; i < UBF_MAX_SECTIONS; ++i)
        QVERIFY(!t->sections[i].data_begin);
}

void TestUbf::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("korva");
    QTest::addColumn<int>("status");
    // Sections are numbered from 1 in a refusal. 0 goes with a good file and with reasons that
    // concern the file as a whole.
    QTest::addColumn<int>("section");
    const QByteArray a = file(param(100));
    // The korva reader needs a type 1 image of its own: with the parameter file, its rows would
    // have no section it takes.
    const QByteArray fw = file(firmware(6000, 1, 3));
    const auto with = [](QByteArray f, int at, quint32 v) {
        put_u32(f, at, v);
        return f;
    };
    const auto flipped = [](QByteArray f, int at) {
        f[at] = char(f[at] ^ 0x01);
        return f;
    };
    // The expected reasons fix the order of the checks. A length of 32768 * 1024 also runs past
    // the end of the file, yet the package limit must be named first. A length of 4 is a CRC-32
    // without an image and is refused as a bad length. Bytes behind a good section count as the
    // next section's header, so ten zeros are a cut header in section 2.
    for (bool korva : {false, true}) {
        const QByteArray good = korva ? fw : a;
        // The rows that cut or flip the trailer count from here: the CRC-32 begins at 256 + image.
        // The huge lengths guard the arithmetic, since rounding FFFFFFFF up to whole packages in
        // 32 bits would wrap round to a small number and pass the limit.
        const int image = good.size() - 264;
        const char *reader = korva ? "korva: " : "gnss: ";
        // The row's address is returned because a lambda with a deduced return type would return
        // the row by value, and QTestData cannot be copied.
        const auto row = [&](const char *name) {
            return &QTest::newRow((QByteArray(reader) + name).constData());
        };
        *row("wrong magic") << "VX" + good.mid(2) << korva << int(UBF_NO_MAGIC) << 0;
        *row("empty") << QByteArray() << korva << int(UBF_NO_MAGIC) << 0;
        *row("cut header") << good.left(255) << korva << int(UBF_CUT_HEADER) << 1;
        *row("header size 255") << with(good, 10, 255) << korva << int(UBF_BAD_HEADER_SIZE) << 1;
        *row("header size huge") << with(good, 10, 0xFFFFFFFF) << korva << int(UBF_IMAGE_PAST_END)
                                 << 1;
        *row("length 0") << with(good, 2, 0) << korva << int(UBF_BAD_LENGTH) << 1;
        *row("length 4") << with(good, 2, 4) << korva << int(UBF_BAD_LENGTH) << 1;
        *row("length huge") << with(good, 2, 0xFFFFFFFF) << korva << int(UBF_TOO_MANY_PACKAGES)
                            << 1;
        *row("32768 packages") << with(good, 2, 32768u * 1024) << korva
                               << int(UBF_TOO_MANY_PACKAGES) << 1;
        // 32767 packages are allowed: this one only runs past the end.
        *row("32767 packages") << with(good, 2, 32767u * 1024) << korva << int(UBF_IMAGE_PAST_END)
                               << 1;
        *row("image past end") << good.left(256 + image - 1) << korva << int(UBF_IMAGE_PAST_END)
                               << 1;
        *row("CRC past end") << good.left(256 + image + 2) << korva << int(UBF_IMAGE_PAST_END) << 1;
        *row("flipped image byte")
            << flipped(good, 256 + 10) << korva << int(UBF_CRC_MISMATCH) << 1;
        *row("flipped CRC byte") << flipped(good, 256 + image + 3) << korva << int(UBF_CRC_MISMATCH)
                                 << 1;
        *row("second section broken")
            << good + flipped(good, 300) << korva << int(UBF_CRC_MISMATCH) << 2;
        *row("trailing bytes") << good + QByteArray(10, 0) << korva << int(UBF_CUT_HEADER) << 2;
        *row("second header size")
            << good + with(good, 10, 0) << korva << int(UBF_BAD_HEADER_SIZE) << 2;
    }
    // Each section here is sound, so the refusal names none of them.
    QTest::newRow("gnss: type 2 only")
        << file(firmware(6000, 0xFEFEFEFE)) + file(firmware(5600, 0xFEFEFEFE)) << false
        << int(UBF_NOTHING_TO_SEND) << 0;
    // A type-2 section is not sent, so its CRC-32 is not its concern ...
    QTest::newRow("gnss: broken type 2 skipped")
        << flipped(file(firmware(6000, 0xFEFEFEFE)), 300) + a << false << int(UBF_OK) << 0;
    // ... but a header it cannot walk past still refuses the file.
    QTest::newRow("gnss: type 2 cut")
        << a + file(firmware(6000, 0xFEFEFEFE)).left(3000) << false << int(UBF_IMAGE_PAST_END) << 2;
    QTest::newRow("korva: no type 1")
        << a + file(firmware(6000, 0xFEFEFEEB)) << true << int(UBF_NOTHING_TO_SEND) << 0;
    // The chip field lies behind the part of the descriptor the writer needs. 5571 bytes are
    // enough to make a file but one too few to read the chip, and 5572 is the first length that
    // works.
    QTest::newRow("korva: too short for chip")
        << file(firmware(5571, 1)) << true << int(UBF_NO_CHIP_FIELD) << 1;
    QTest::newRow("korva: chip field fits") << file(firmware(5572, 1)) << true << int(UBF_OK) << 0;
    // An image replaced by a later one of its class is not sent.
    QTest::newRow("korva: replaced image not checked")
        << flipped(fw, 400) + fw << true << int(UBF_OK) << 0;
}

void TestUbf::hostileFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, korva);
    QFETCH(int, status);
    QFETCH(int, section);
    // Exactly as large as the file, so the sanitizers see any read past it.
    std::unique_ptr<char[]> exact(new char[qMax<qsizetype>(1, file.size())]);
    memcpy(exact.get(), file.constData(), file.size());
    auto t = ubfTable();
    // The readers are called directly, because the parse helper would pass the QByteArray's own
    // buffer, where a short read past the end can land in its terminating NUL and go unnoticed.
    const ubf_parse_result r =
        korva ? ubf_section_table::parseKorva(t.get(), exact.get(), file.size())
              : ubf_section_table::parseGnss(t.get(), exact.get(), file.size());
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.section, section);
    if (status != UBF_OK) {
        // The rule holds for a fault in a later section too: the good one before it must not stay
        // in the table.
        QCOMPARE(t->count, 0);
        QVERIFY(!t->file_data);
    }
}

void TestUbf::refusalEmptiesTable()
{
    // A refused file leaves nothing behind to send, not even an earlier one.
    auto t = ubfTable();
    const QByteArray good = file(param(100));
    QCOMPARE(parse(t.get(), good, false).status, UBF_OK);
    QCOMPARE(t->count, 1);
    QCOMPARE(parse(t.get(), "nothing", false).status, UBF_NO_MAGIC);
    QCOMPARE(t->count, 0);
    QVERIFY(!t->file_data && !t->sections[0].data_begin);
    // The same file that loaded above is refused here, because a parameter file is not type 1.
    QCOMPARE(parse(t.get(), good, true).status, UBF_NOTHING_TO_SEND);
    QCOMPARE(t->count, 0);
    // A good load replaces the copy.
    QCOMPARE(parse(t.get(), good + good, false).status, UBF_OK);
    QCOMPARE(t->count, 2);
    // The copy is the whole file, headers and XOR words included: two files of 364 bytes give 728.
    QCOMPARE(t->file_end - t->file_data, 2 * good.size());
}

void TestUbf::reasonsName_data()
{
    QTest::addColumn<int>("status");
    // A text begins with the section number only for reasons tied to a section; the rows with
    // section 0 show none.
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << int(UBF_OK) << 0 << "The file is good.";
    QTest::newRow("magic") << int(UBF_NO_MAGIC) << 0 << "Not a UBF file: no \"VQ\" at its start.";
    QTest::newRow("crc") << int(UBF_CRC_MISMATCH) << 3 << "Section 3: the image fails its CRC-32.";
    QTest::newRow("chip") << int(UBF_NO_CHIP_FIELD) << 1
                          << "Section 1: the image is too short for its chip.";
    QTest::newRow("nothing") << int(UBF_NOTHING_TO_SEND) << 0 << "The file holds nothing to send.";
}

void TestUbf::reasonsName()
{
    QFETCH(int, status);
    QFETCH(int, section);
    // This local hides the text helper at the top of the file, which takes a field out of a
    // header.
    QFETCH(QString, text);
    QCOMPARE(ubf_parse_result_text({ubf_status(status), section}), text);
}

// The tests need no window, so a core application is enough and no display is required. The moc
// include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestUbf)
#include "tst_ubf.moc"
