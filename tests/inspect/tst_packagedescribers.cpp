/*
 * Checks the name and detail text that PackageView writes for a message, and the messages for
 * which it writes none. Tables of rows build complete messages with the small helpers below, and a
 * test function then sends each one in its direction and reads the view's pending records straight
 * away. Nothing here runs the event loop or flushes the view, so a record's index is its order of
 * arrival. Since every row starts with a fresh rig, the counts start at zero and can be compared
 * exactly.
 */
#include "PackageView.h"
#include "inspect_window_rig.h"
#include "keobin_reader.h"
#include "nmea_test_support.h"

#include <QtEndian>
#include <QTest>

// Each row is one message through real parsers: incoming bytes through the
// window's parsers, outgoing ones through the window's send-road signal into
// the view's own parsers. The view keeps the described line pending until
// its flush, which is where these rows read it.
class TestPackageDescribers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void describe_data();
    void describe();
    void noLine_data();
    void noLine();
    void fieldsAreCut();

private:
    // Owned here: made in init(), deleted in cleanup().
    InspectWindowRig *rig = nullptr;
    // Comes from the rig and is not deleted here; use it only between init() and cleanup().
    PackageView *view = nullptr;
};

namespace {

// A payload of size bytes with little-endian values at payload offsets.
struct Payload
{
    // Starts as all zeros, so a field that a row doesn't set reads as 0 and shows that way, like
    // t_acc=0.000000us in the NAV-CLOCK row.
    QByteArray bytes;
    explicit Payload(int size) : bytes(size, '\0') {}
    // T is written out at each call because it decides how many bytes are stored: at<double>(24,
    // x) fills bytes 24 to 31. There is no bounds check, so offset + sizeof(T) must not exceed the
    // size given to the constructor. The offset needs no alignment. Returning the object lets
    // calls be chained on a temporary, which lives until the surrounding frame() call is done.
    template <typename T> Payload &at(int offset, T value)
    {
        qToLittleEndian<T>(value, bytes.data() + offset);
        return *this;
    }
    // Copies the characters without their NUL; the zeros from the constructor end the text if room
    // is left after it.
    Payload &text(int offset, const char *s)
    {
        std::memcpy(bytes.data() + offset, s, std::strlen(s));
        return *this;
    }
};

QByteArray frame(int cls, int sub, const Payload &p)
{
    return keobin_make_frame(cls, sub, p.bytes);
}

// Takes the body without the leading '$' and the checksum, which the helper adds along with the
// line end. Rows that must keep a sentence exactly as given pass the raw bytes instead.
QByteArray nmea(const char *body)
{
    return nmea_test_sentence(body);
}

} // namespace

// Qt Test calls this before every data row, not just once per function. A failed check here keeps
// the row from running with a null view.
void TestPackageDescribers::init()
{
    rig = new InspectWindowRig;
    view = rig->open<PackageView>(14);
    QVERIFY(view);
}

void TestPackageDescribers::cleanup()
{
    delete rig;
    rig = nullptr;
}

// The values streamed into a row must follow the order and types of these columns. Plain string
// literals become QString, but the message bytes have to be a QByteArray.
void TestPackageDescribers::describe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("outgoing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("detail");

    const QByteArray gga = nmea("GNGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    QTest::newRow("GGA") << gga << false << "GGA"
                         << "fixed=yes(1) utc=123519.00 lat=4807.038N lon=01131.000E alt=545.4";
    QTest::newRow("GGA, empty N/S and quality 0")
        << nmea("GPGGA,1,4807.038,,01131.000,E,0,08,0.9,5,M,,,,") << false << "GGA"
        << "fixed=no(0) utc=1 lat=4807.038, lon=01131.000E alt=5";
    QTest::newRow("GLL") << nmea("GPGLL,4916.45,N,12311.12,W,225444,A,A") << false << "GLL"
                         << "fixed=yes(A) utc=225444 lat=4916.45N lon=12311.12W";
    QTest::newRow("GSA nav mode 1") << nmea("GPGSA,A,1,,,,,,,,,,,,,9.9,9.9,9.9,1") << false << "GSA"
                                    << "sv_sys=GPS sv_count=0 pdop=9.9 hdop=9.9 vdop=9.9";
    // The sentence carries its total before its number, 3 then 1, and the detail turns them round
    // to [1/3]. sv_total is the 11 from the header, while sv_count is the four satellite groups in
    // this sentence.
    QTest::newRow("GSV") << nmea("GBGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00")
                         << false << "GSV"
                         << "[1/3] sv_sys=BDS sv_total=11 sv_count=4";
    QTest::newRow("RMC mode D")
        << nmea("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,D") << false
        << "RMC"
        << "fixed=Y(D) utc=123519 lat=4807.038N lon=01131.000E date=230394 speed=022.4 "
           "heading=084.4";
    // A void status is no fix whatever the mode letter says (a real
    // receiver's sentence); without a mode letter the status decides.
    QTest::newRow("RMC void, mode A")
        << QByteArray("$GPRMC,095255.810,V,2712.6404,S,15303.1201,E,0.00,0.00,080407,,,A*6E\r\n")
        << false << "RMC"
        << "fixed=N(A) utc=095255.810 lat=2712.6404S lon=15303.1201E date=080407 speed=0.00 "
           "heading=0.00";
    QTest::newRow("GLL without mode")
        << nmea("GPGLL,4916.45,N,12311.12,W,225444,A") << false << "GLL"
        << "fixed=yes(";
    QTest::newRow("GSA of GN without system id, GLONASS")
        << QByteArray("$GNGSA,A,3,87,78,88,77,71,79,65,81,,,,,1.1,0.6,0.9*21\r\n") << false << "GSA"
        << "sv_sys=GLN sv_count=12 pdop=1.1 hdop=0.6 vdop=0.9";
    QTest::newRow("RMC mode N")
        << nmea("GNRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,,,N") << false << "RMC"
        << "fixed=N(N) utc=123519 lat=4807.038N lon=01131.000E date=230394 speed=022.4 "
           "heading=084.4";
    // The speed is the value before N, 005.5, and not the 010.2 before K. The heading is the first
    // value, 054.7, not the second one.
    QTest::newRow("VTG") << nmea("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A") << false << "VTG"
                         << "speed=005.5 heading=054.7";
    // The sentence gives day, month, year and the detail gives year, month, day. The digits are
    // carried over as text, so 03 keeps its zero, unlike the numbers of NAV-TIMEUTC below.
    QTest::newRow("ZDA") << nmea("GNZDA,080259.00,14,03,2026,00,00") << false << "ZDA"
                         << "utc=080259.00 year=2026 mon=03 day=14";
    // The three empty fields after 1.2 are passed over; the deviations are the last three fields.
    QTest::newRow("GST") << nmea("GNGST,080259.00,1.2,,,,0.5,0.6,0.9") << false << "GST"
                         << "pr_rms=1.2 std_lat=0.5 std_lon=0.6 std_alt=0.9";
    QTest::newRow("TXT") << nmea("GPTXT,01,01,02,ANTENNA OPEN") << false << "TXT"
                         << "ANTENNA OPEN";
    // Without a describer of its own, a sentence is named by its whole address, and the detail
    // takes two tokens only: the c is left out.
    QTest::newRow("unknown sentence") << nmea("GPXYZ,a,b,c") << false << "GPXYZ"
                                      << "cmd=GPXYZ tok1=a tok2=b";

    // Proprietary commands, as the workbench sends them.
    QTest::newRow("PKEO01,5") << nmea("PKEO01,5") << true << "PKEO01"
                              << "set baudrate=115200";
    // Index 5 above gives 115200; index 6, and a command with no argument at all, give 0.
    QTest::newRow("PKEO01,6") << nmea("PKEO01,6") << true << "PKEO01"
                              << "set baudrate=0";
    QTest::newRow("PKEO01 bare") << nmea("PKEO01") << true << "PKEO01"
                                 << "set baudrate=0";
    QTest::newRow("PKEO04,3") << nmea("PKEO04,3") << true << "PKEO04"
                              << "set sv_sys=GPS+BDS (3)";
    // A value without a name still shows its number in parentheses.
    QTest::newRow("PKEO04,9") << nmea("PKEO04,9") << true << "PKEO04"
                              << "set sv_sys=UNKNOWN (9)";
    QTest::newRow("PKEO10,1") << nmea("PKEO10,1") << true << "PKEO10"
                              << "reboot=warm";
    QTest::newRow("PKEO20") << QByteArray("$PKEO20*13\r\n") << true << "PKEO20"
                            << "enter update state";
    QTest::newRow("PKEO02") << nmea("PKEO02,200") << true << "PKEO02"
                            << "set update rate=200ms";
    QTest::newRow("PKEO30 answer") << nmea("PKEO30,3") << false << "PKEO30"
                                   << "cmd=PKEO30";

    QTest::newRow("NAV-STATUS") << frame(0x01, 0x00,
                                         Payload(16).at<uint8_t>(6, 7).at<uint8_t>(7, 9))
                                << false << "NAV-STATUS"
                                << "pos_valid=3D(7) vel_valid=Unknown(9)";
    // Longitude lies before latitude in the payload but after it in the text, and the two values
    // differ, so a swap would fail. The floats are exact in binary, which keeps rounding out of
    // the expected text.
    QTest::newRow("NAV-PV") << frame(0x01, 0x03,
                                     Payload(80)
                                         .at<uint8_t>(4, 7)
                                         .at<uint8_t>(7, 12)
                                         .at<double>(16, 8.5)
                                         .at<double>(24, 47.25)
                                         .at<float>(32, 499.5f)
                                         .at<float>(64, 1.5f)
                                         .at<float>(68, 77.5f))
                            << false << "NAV-PV"
                            << "pos_valid=3D(7) num_sv=12 lat=47.25000000 lon=8.50000000 "
                               "height=499.5 speed2d=1.5 heading=77.5";
    // Hour, minute and second are padded to two digits, month and day are not: 8, 4, 9 become
    // 08:04:09, while 3 and 5 stay as they are.
    QTest::newRow("NAV-TIMEUTC") << frame(0x01, 0x10,
                                          Payload(24)
                                              .at<uint16_t>(14, 2024)
                                              .at<uint8_t>(16, 3)
                                              .at<uint8_t>(17, 5)
                                              .at<uint8_t>(18, 8)
                                              .at<uint8_t>(19, 4)
                                              .at<uint8_t>(20, 9))
                                 << false << "NAV-TIMEUTC"
                                 << "date=2024-3-5 time=08:04:09";
    // Angles are integers in steps of 0.00001 degree: 2500000 gives 25.000.
    QTest::newRow("NAV-IMUATT") << frame(0x01, 0x06,
                                         Payload(20).at<uint8_t>(6, 3).at<int32_t>(8, 2500000))
                                << false << "NAV-IMUATT"
                                << "tow=0 week=0 flag=invalid(0x03) roll=25.000 pitch=0.000 "
                                   "heading=0.000";
    // The bias is a speed in the payload and is shown relative to the speed of light: 299.792458 /
    // 299792458 is one millionth, hence 1.000000ppm.
    QTest::newRow("NAV-CLOCK") << frame(0x01, 0x11, Payload(16).at<float>(4, 299.792458f)) << false
                               << "NAV-CLOCK"
                               << "freq_bias=1.000000ppm t_acc=0.000000us f_acc=0.000000ppm";
    // The two payload bytes are the class and sub-id of the acknowledged message; 6 and 1 are
    // those of the CFG-MSG frame further down.
    QTest::newRow("ACK-ACK") << frame(0x05, 0x01, Payload(4).at<uint8_t>(0, 6).at<uint8_t>(1, 1))
                             << false << "ACK-ACK"
                             << "CFG-MSG";
    QTest::newRow("MSG-GPSEPH out")
        << frame(0x08, 0x07, Payload(72).at<uint8_t>(68, 17).at<uint8_t>(69, 1)) << true
        << "MSG-GPSEPH"
        << "svid=17 valid=1";
    QTest::newRow("MSG-GLNEPH out")
        << frame(0x08, 0x08, Payload(68).at<uint8_t>(62, 5).at<uint8_t>(64, 1)) << true
        << "MSG-GLNEPH"
        << "svid=5 valid=1";
    // The week number sits far behind the four doubles, at offset 52, and the detail begins with
    // the time of week although the payload has it fourth.
    QTest::newRow("AID-INI out") << frame(0x0B, 0x01,
                                          Payload(56)
                                              .at<double>(0, 31.5)
                                              .at<double>(8, 121.25)
                                              .at<double>(16, 14.0)
                                              .at<double>(24, 302400.5)
                                              .at<uint16_t>(52, 2300))
                                 << true << "MSG-AIDINI"
                                 << "tow=302400.500 wn=2300 x-lat=31.500000 y-lon=121.250000 "
                                    "z-alt=14.000000";
    QTest::newRow("CFG-PRT in") << frame(0x06, 0x00,
                                         Payload(8).at<uint8_t>(0, 1).at<uint32_t>(4, 115200))
                                << false << "CFG-PRT"
                                << "port=1 baudrate=115200";
    // Bytes 0 and 1 name the message whose rate is set, so 1 and 3 show as NAV-PV, the class and
    // sub-id used in that row above.
    QTest::newRow("CFG-MSG out")
        << frame(0x06, 0x01, Payload(4).at<uint8_t>(0, 1).at<uint8_t>(1, 3).at<uint16_t>(2, 1))
        << true << "CFG-MSG"
        << "msg=NAV-PV rate=1";
    QTest::newRow("CFG-TMODE out")
        << frame(
               0x06, 0x06,
               Payload(28).at<uint32_t>(0, 2).at<double>(4, -2.5e6).at<double>(12, 4.5).at<double>(
                   20, 0.0))
        << true << "CFG-TMODE"
        << "mode=2 x=-2.5e+06 y=4.5 z=0";
    // An outgoing CFG frame with an empty payload is described as a query. The same class and
    // sub-id with four bytes of payload is the CFG-MSG setting above.
    QTest::newRow("CFG poll of MSG") << frame(0x06, 0x01, Payload(0)) << true << "CFG-QUERY"
                                     << "query: CFG-?? sub-id=01";
    QTest::newRow("CFG poll of RST2") << frame(0x06, 0x11, Payload(0)) << true << "CFG-QUERY"
                                      << "query: CFG-RST2";
    QTest::newRow("unknown frame") << frame(0x1A, 0x0B, Payload(2)) << false << "0x1A-0B"
                                   << "cls_id=0x1a sub_id=0x0b";
}

void TestPackageDescribers::describe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, outgoing);
    QFETCH(QString, name);
    QFETCH(QString, detail);
    // Both roads have to deliver before they return, because the count is read on the next
    // statement without running any events.
    if (outgoing)
        Q_EMIT rig->window->broadcastSendToReceiver(bytes);
    else
        rig->feed(bytes);
    QCOMPARE(view->pendingCount(), 1);
    const package_record &r = view->pendingRecord(0);
    QCOMPARE(QString::fromUtf8(r.name), name);
    QCOMPARE(QString::fromUtf8(r.detail), detail);
    QCOMPARE(int(r.outgoing), int(outgoing));
    // Kind is 0 for a sentence and 1 for a binary frame, which the first byte tells apart.
    QCOMPARE(int(r.kind), bytes.startsWith('$') ? 0 : 1);
    // The length is that of the whole message as sent, framing and line end included, not of its
    // payload.
    QCOMPARE(int(r.length), int(bytes.size()));
}

// Apart from MON-VER, these are messages that do get a line in describe() when they travel the
// other way, so the rows pin the direction filter.
void TestPackageDescribers::noLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("outgoing");
    QTest::newRow("outgoing GGA") << nmea("GNGGA,1,2,N,3,E,1,08,0.9,5,M,,,,") << true;
    QTest::newRow("incoming MSG-GLNEPH") << frame(0x08, 0x08, Payload(68)) << false;
    QTest::newRow("incoming CFG-MSG") << frame(0x06, 0x01, Payload(4)) << false;
    QTest::newRow("incoming MON-VER") << frame(0x0A, 0x04, Payload(64).text(0, "FW")) << false;
    QTest::newRow("outgoing NAV-PV") << frame(0x01, 0x03, Payload(80)) << true;
    QTest::newRow("outgoing unknown frame") << frame(0x1A, 0x0B, Payload(2)) << true;
}

// A message that a parser rejects would also leave no record, so a new row needs a well-formed
// message to prove anything.
void TestPackageDescribers::noLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, outgoing);
    if (outgoing)
        Q_EMIT rig->window->broadcastSendToReceiver(bytes);
    else
        rig->feed(bytes);
    QCOMPARE(view->pendingCount(), 0);
}

void TestPackageDescribers::fieldsAreCut()
{
    // Fields longer than a line's detail are cut, and the name to 31.
    const QByteArray text(220, '9');
    // Uncut, this detail would have 274 characters: 21 up to "lat=", the 220 nines and 33 after
    // them. It must stop at 255.
    rig->feed(nmea(("GNRMC,1,A," + text + ",N,2,E,3,4,5,,,A").constData()));
    QCOMPARE(int(std::strlen(view->pendingRecord(0).detail)), 255);
    // The address has 44 characters, PKEO and 40 digits.
    rig->feed(nmea("PKEO0123456789012345678901234567890123456789,1"));
    QCOMPARE(int(std::strlen(view->pendingRecord(1).name)), 31);
    // A MON-VER version text fills its 32 bytes without a NUL: read no further.
    QMetaObject::invokeMethod(view, [this] {
        // Called directly because a MON-VER frame arriving from the receiver gives no line, as
        // noLine() shows. The view lives in this thread, so the lambda has run by the time
        // invokeMethod returns.
        MonVer ver;
        // Leaves no NUL anywhere in the struct, so a plain string read of the first text would run
        // on into the second.
        std::memset(&ver, 'A', sizeof ver);
        view->recvMonVer(ver);
    });
    QCOMPARE(QString::fromUtf8(view->pendingRecord(2).detail),
             "sw=" + QString(32, 'A') + " hw=" + QString(32, 'A'));
    // A proprietary sentence whose address is "PKEO" alone.
    QMetaObject::invokeMethod(view, [this] {
        // Fields are pairs of pointers into the sentence, the end being one past the last
        // character: sentence + 4 is the comma. The text must therefore outlive every use of the
        // fields.
        static const char sentence[] = "PKEO,1";
        nmea_common common{};
        // The address is also field 0, so arguments start at field 1.
        common.address = common.fields[0] = {sentence, sentence + 4};
        common.fields[1] = {sentence + 5, sentence + 6};
        view->recvNmeaPKEO(common);
    });
    // With nothing after PKEO there is no command number to look up, so the detail is the same
    // fallback as for the PKEO30 answer.
    QCOMPARE(QString::fromUtf8(view->pendingRecord(3).name), QStringLiteral("PKEO"));
    QCOMPARE(QString::fromUtf8(view->pendingRecord(3).detail), QStringLiteral("cmd=PKEO"));
}

QTEST_MAIN(TestPackageDescribers)
#include "tst_packagedescribers.moc"
