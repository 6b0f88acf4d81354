/*
 * Checks how bytes become whole NMEA lines and how sentences are built, checked and compared. Some
 * tests feed bytes through one nmea_reader into a NmeaParser and look at the signals that come
 * out; others call the reader, token and sentence functions directly. The checksum switch takes no
 * reader, so it is shared by all of them: init() turns it on and gives each test a cleared reader,
 * and cleanup() turns it on again. A function ending in _data runs before its test and supplies
 * the rows that QFETCH reads by column name.
 */
#include "NmeaParser.h"
#include "SignalRecorder.h"
#include "nmea_test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestNmeaFraming : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<nmea_reader> m_reader;

    nmea_reader &reader() { return *m_reader; }

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(reader());
        nmea_set_checksum_check(true);
    }
    // A failing QCOMPARE returns from the test at once, so the switch is reset here and not at the
    // end of the tests that turn it off.
    void cleanup() { nmea_set_checksum_check(true); }

    // Consumers connect by index and by signature: the list is an interface.
    void signalListOrder()
    {
        // The position in this array is the method's index relative to methodOffset(), so a new
        // signal put in the middle shifts every later one and breaks consumers that connect by
        // number.
        static const char *const expected[] = {
            "broadcastNmeaLength(uint)",
            "broadcastNmeaReboot()",
            "broadcastNmeaGGA(nmea_gga)",
            "broadcastNmeaGLL(nmea_gll)",
            "broadcastNmeaGSA(nmea_gsa,int)",
            "broadcastNmeaGSV(nmea_gsv,int)",
            "broadcastNmeaRMC(nmea_rmc)",
            "broadcastNmeaVTG(nmea_vtg)",
            "broadcastNmeaZDA(nmea_zda)",
            "broadcastNmeaGST(nmea_gst)",
            "broadcastNmeaTXT(nmea_txt)",
            "broadcastNmeaDHV(nmea_dhv)",
            "broadcastNmeaPKEO(nmea_common)",
            "broadcastNmeaUnknown(nmea_common)",
            "broadcastGnssCodeVersion(QByteArray)",
            "broadcastBootloaderVersion(QByteArray)",
            "broadcastHardwareType(QByteArray)",
            "broadcastChipId(QByteArray)",
            "broadcastNmeaChecksumError(QByteArray)",
            "broadcastNmeaMessage(QByteArray)",
            "broadcastGnssTime(gnss_time)",
            "broadcastGnssDate(gnss_date)",
            "broadcastGnssLatlong(gnss_latlong)",
            "broadcastGnssAltitude(gnss_altitude)",
            "broadcastGnssLocation(gnss_latlong,gnss_altitude)",
            "broadcastNumSvInUse(int)",
            "broadcastGnssHDop(double)",
            "broadcastGnssVDop(double)",
            "broadcastGnssPDop(double)",
            "broadcastGnssSatellites(gnss_sate_table)",
            "broadcastGnssVelocity(gnss_velocity)",
            "broadcastGnssFixQuality(fix_quality)",
            "broadcastGnssFixMode(fix_mode)",
            "broadcastGnssNavMode(nav_mode)",
            "broadcastGnssYaw(double)",
            "broadcastTesselFixMode(tessel_fix_mode)",
            "broadcastConstellMode(int)",
            "broadcastSignalMask(uint)",
            "broadcastPrRMS(double)",
            "broadcastGnssStd(double,double,double)",
            "broadcast1PPS(pps)",
            "broadcastFigure(figure_s)",
            "broadcastBaudrate(int)",
            "broadcastDynamicModel(int)",
            "broadcastFixFreq(int)",
            "broadcastNmeaVersion(int)",
            "broadcastNmeaSensFreq(nmea_sens_freq)",
            "broadcastEnterUpdate()",
            "broadcastChipSelected(int)",
            "broadcastSendFileAck(char)",
            "set_decode(bool)",
        };
        const QMetaObject &meta = NmeaParser::staticMetaObject;
        // methodOffset() skips the methods inherited from QObject. Comparing the count first keeps
        // the loop in range and catches a method added at the end.
        QCOMPARE(meta.methodCount() - meta.methodOffset(), int(std::size(expected)));
        for (int i = 0; i < int(std::size(expected)); ++i) {
            const QMetaMethod m = meta.method(meta.methodOffset() + i);
            QCOMPARE(m.methodSignature(), QByteArray(expected[i]));
            // Indexes 0 to 49 are the fifty signals; index 50, the last entry, is the slot
            // set_decode(bool). A signal appended to the list has to move this limit too.
            QCOMPARE(m.methodType(), i < 50 ? QMetaMethod::Signal : QMetaMethod::Slot);
        }
    }

    void goodSentenceIsHandedOnWhole()
    {
        NmeaParser parser;
        SignalRecorder rec(&parser);
        const QByteArray gga =
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
        nmea_test_feed(parser, reader(), gga);
        QVERIFY(!rec.records().isEmpty());
        QCOMPARE(rec.records().first().name, QByteArray("broadcastNmeaMessage"));
        // The message carries the raw line, with the "$", the checksum and the CR LF still in
        // place.
        QCOMPARE(rec.records().first().args.at(0).toByteArray(), gga);
        QCOMPARE(rec.count("broadcastNmeaChecksumError"), 0);
    }

    void checksum_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("passes");
        const QByteArray good = nmea_test_sentence("GPGLL,4916.45,N,12311.12,W,225444,A,A");
        QByteArray lower = good;
        // Only the two digits after the star are lowered. The body's checksum is 5C, so the row
        // reads 5c and shows that the comparison is case-sensitive.
        lower.replace(lower.indexOf('*') + 1, 2, lower.mid(lower.indexOf('*') + 1, 2).toLower());
        QVERIFY(lower != good); // the checksum of this body has a hex letter
        QByteArray wrong = good;
        // Changes the second checksum digit to one that surely differs: 5C becomes 50, and a 0
        // would become 1.
        wrong[wrong.indexOf('*') + 2] = wrong.at(wrong.indexOf('*') + 2) == '0' ? '1' : '0';
        const QByteArray noStar = "$GPGLL,4916.45,N,12311.12,W,225444,A,A\r\n";
        const QByteArray shortSum = "$GPGLL,4916.45,N,12311.12,W,225444,A,A*5\r\n";
        QTest::newRow("good, on") << good << true << true;
        QTest::newRow("lower-case, on") << lower << true << false;
        // With checking off even a wrong or missing checksum passes, so each bad line is paired
        // with an "off" row, except the one-digit sum.
        QTest::newRow("lower-case, off") << lower << false << true;
        QTest::newRow("wrong digit, on") << wrong << true << false;
        QTest::newRow("wrong digit, off") << wrong << false << true;
        QTest::newRow("no star, on") << noStar << true << false;
        QTest::newRow("no star, off") << noStar << false << true;
        QTest::newRow("one digit, on") << shortSum << true << false;
        // The line feed alone ends a line; the carriage return is not needed, and neither byte
        // counts towards the checksum.
        QTest::newRow("LF only, on") << QByteArray(good).replace("\r\n", "\n") << true << true;
    }

    void checksum()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, check);
        QFETCH(bool, passes);
        nmea_set_checksum_check(check);
        QCOMPARE(nmea_checksum_check_enabled(), check);
        NmeaParser parser;
        SignalRecorder rec(&parser);
        nmea_test_feed(parser, reader(), line);
        // The first signal decides the case: a line is announced either as a message or as a
        // checksum error, and both carry the unchanged line.
        QCOMPARE(rec.records().first().name, passes ? QByteArray("broadcastNmeaMessage")
                                                    : QByteArray("broadcastNmeaChecksumError"));
        QCOMPARE(rec.records().first().args.at(0).toByteArray(), line);
        if (!passes)
            QCOMPARE(rec.records().size(), 1); // nothing is parsed
        // The same line through the signal-free framing.
        nmea_reader_clear(reader());
        // The parser path has already used this reader, so it is cleared above to start the
        // byte-by-byte pass from nothing.
        int last = -1;
        for (int i = 0; i < line.size(); ++i) {
            // Each byte but the last must give 0, so a line is reported exactly once, on its line
            // feed.
            last = nmea_reader_push(reader(), line.at(i));
            if (i + 1 < line.size())
                QCOMPARE(last, 0);
        }
        QCOMPARE(last, passes ? 1 : 2);
        // The finished line stays in the reader until the next byte arrives. That byte replaces
        // it, so the count is 1 and not the old length plus one.
        QCOMPARE(nmea_reader_push(reader(), '$'), 0); // the next byte starts a new line
        QCOMPARE(reader().count, 1u);
    }

    void fragmentBeforeSentenceDisappears()
    {
        NmeaParser parser;
        QSignalSpy messages(&parser, &NmeaParser::broadcastNmeaMessage);
        QSignalSpy errors(&parser, &NmeaParser::broadcastNmeaChecksumError);
        const QByteArray rmc = nmea_test_sentence(
            "GNRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,A");
        // The "$" of the second sentence restarts the line. The cut-off GGA is dropped without an
        // error signal, and the RMC checksum is not spoilt by the bytes before it.
        nmea_test_feed(parser, reader(), QByteArray("$GPGGA,0835") + rmc);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toByteArray(), rmc);
    }

    void longLinesWrap_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("handedOn");
        // The line position wraps at 256: 300 bytes leave the last 300 - 256 = 44, exactly 256
        // leave an empty line, and 255 still fit whole.
        QTest::newRow("300 bytes") << 300 << 44;
        QTest::newRow("256 bytes") << 256 << 0;
        QTest::newRow("255 bytes") << 255 << 255;
    }

    void longLinesWrap()
    {
        QFETCH(int, length);
        QFETCH(int, handedOn);
        // Nine bytes are fixed, seven for the "$GPTXT," start and two for the line end, so the
        // filler brings the line to the wanted length.
        QByteArray line = "$GPTXT," + QByteArray(length - 9, 'x') + "\r\n";
        // A running alphabet tells the wrapped tail from the start of the line. Since 26 does not
        // divide 256, bytes 256 apart differ: index 7 is h, index 263 is d.
        for (int i = 7; i < length - 2; ++i)
            line[i] = char('a' + i % 26);
        QCOMPARE(line.size(), length);
        // The line has no star, so it could only be handed on with checking off.
        nmea_set_checksum_check(false);
        NmeaParser parser;
        QSignalSpy messages(&parser, &NmeaParser::broadcastNmeaMessage);
        nmea_test_feed(parser, reader(), line);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toByteArray(), line.right(handedOn));
        // With checking on a wrapped line fails the test.
        nmea_set_checksum_check(true);
        QSignalSpy errors(&parser, &NmeaParser::broadcastNmeaChecksumError);
        nmea_test_feed(parser, reader(), line);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toByteArray(), line.right(handedOn));
    }

    void readerTests()
    {
        const QByteArray gn = "$GNGGA,1";
        const QByteArray gp = "$GPGGA,1";
        for (const QByteArray &s : {gn, gp}) {
            nmea_reader_clear(reader());
            for (int i = 0; i < s.size(); ++i) {
                nmea_reader_push(reader(), s.at(i));
                // The type sits in bytes 3 to 5, behind the "$" and the two talker letters, so it
                // matches from the sixth byte on, for GN and GP alike.
                QCOMPARE(nmea_reader_type_is(reader(), "GGA"), i + 1 > 5);
            }
            QVERIFY(!nmea_reader_type_is(reader(), "RMC"));
        }
        nmea_reader_clear(reader());
        for (char c : QByteArray("$VQPPS,"))
            nmea_reader_push(reader(), c);
        // The address test compares from the "$" onwards, while the type test above leaves the
        // talker out.
        QVERIFY(nmea_reader_address_is(reader(), "$VQPPS"));
        QVERIFY(!nmea_reader_address_is(reader(), "$VQPPT"));
        // Bytes outside any "$" line are no sentence of a type.
        nmea_reader_clear(reader());
        for (char c : QByteArray("xxGGAxx"))
            nmea_reader_push(reader(), c);
        QVERIFY(!nmea_reader_type_is(reader(), "GGA"));
    }

    void clearZeroesEverything()
    {
        // Fills the object with a non-zero pattern first; a fresh reader may already be zero and
        // would hide a field that the clear forgets.
        std::memset(&reader(), 0xA5, sizeof(nmea_reader));
        nmea_reader_clear(reader());
        const auto *bytes = reinterpret_cast<const unsigned char *>(&reader());
        QVERIFY(
            std::all_of(bytes, bytes + sizeof(nmea_reader), [](unsigned char b) { return !b; }));
    }

    void tokens()
    {
        const char text[] = "123519,123519,12351";
        // a and b hold the same text at different places, so equality has to come from the content
        // and not from the pointers.
        const nmea_token a{text, text + 6}, b{text + 7, text + 13}, c{text + 14, text + 19};
        QCOMPARE(nmea_token_length(a), 6);
        QCOMPARE(nmea_token_compare(a, b), 0);
        QCOMPARE(nmea_token_compare(a, c), 1);
        const nmea_token absent = nmea_token_absent_view();
        QCOMPARE(nmea_token_length(absent), 0);
        // The absent token still points at a readable NUL, so its first character may be read, and
        // it compares equal to an empty token.
        QCOMPARE(*absent.begin, '\0');
        QCOMPARE(nmea_token_compare(absent, nmea_token{text, text}), 0);
    }

    void makeSentence()
    {
        // The checksum is the XOR of the bytes between "$" and "*". Here it is 0x0B, which is why
        // the expected text needs upper case and padding to two digits.
        unsigned char x = 0;
        for (char ch : QByteArray("PKEO06,0"))
            x ^= uchar(ch);
        const QByteArray expected =
            "$PKEO06,0*" + QByteArray::number(x, 16).toUpper().rightJustified(2, '0') + "\r\n";
        QCOMPARE(nmea_make_sentence("PKEO06,0"), expected);
        // The two zeros cancel in the XOR, which leaves 0x11 from the four letters; an empty body
        // gives 00.
        QCOMPARE(nmea_make_sentence("PKEO00"), QByteArray("$PKEO00*11\r\n"));
        QCOMPARE(nmea_make_sentence(""), QByteArray("$*00\r\n"));
        char buf[64];
        // The returned length leaves out the terminating NUL, which the next line relies on to
        // read the buffer as a string.
        QCOMPARE(nmea_build_sentence("PKEO06,0", buf, sizeof buf), expected.size());
        QCOMPARE(QByteArray(buf), expected);
        QVERIFY(nmea_checksum_ok(buf));
        // The leading "$" is optional for the check, but the star and both digits are required.
        QVERIFY(nmea_checksum_ok(buf + 1));
        QVERIFY(!nmea_checksum_ok("$PKEO06,0"));
        QVERIFY(!nmea_checksum_ok("$PKEO00*1"));
    }
};

QTEST_GUILESS_MAIN(TestNmeaFraming)
#include "tst_nmeaframing.moc"
