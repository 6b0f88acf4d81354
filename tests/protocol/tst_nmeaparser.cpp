/*
 * Checks what a framed sentence turns into: which signals the parser emits, in what order and with
 * what values. A line goes through nmea_test_feed() with the test's own reader, and
 * SignalRecorder, QSignalSpy or a connected lambda collects the signals. The checksum switch and
 * the Qt message handler are global, so both are put back after a test changes them. Other tests
 * call the field conversions directly, compare them with strtod, or run captured and generated
 * streams through the same path.
 */
#include "../bench/NmeaStreamGenerator.h"
#include "NmeaParser.h"
#include "SignalRecorder.h"
#include "gnss_numbering.h"
#include "nmea_fields.h"
#include "nmea_test_support.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Debug lines of the parser, kept while a test listens.
static QStringList &debugLines()
{
    // A message handler is a plain function without a context pointer, so the lines it keeps have
    // to live in static storage.
    static QStringList lines;
    return lines;
}

static void keepDebugLine(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Warnings and other message types are left out, so the list compared in realCaptures() holds
    // debug output alone.
    if (type == QtDebugMsg)
        debugLines().append(text);
}

class TestNmeaParser : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<nmea_reader> m_reader;
    nmea_reader &reader() { return *m_reader; }

    // Feeds the sentence of body and returns the recorded texts after the
    // framing's message and the length signal, which it checks.
    QStringList parse(NmeaParser &parser, const QByteArray &line)
    {
        // The recorder is attached before the feed, and each call makes a new one, so the texts
        // belong to this sentence alone.
        SignalRecorder rec(&parser);
        nmea_test_feed(parser, reader(), line);
        QStringList texts = rec.texts();
        const QString message =
            QStringLiteral("broadcastNmeaMessage(%1)").arg(QString::fromLatin1(line));
        // The length counts the whole line, with "$", checksum and line end.
        const QString length = QStringLiteral("broadcastNmeaLength(%1)").arg(line.size());
        // The size is tested first so that at(0) and at(1) stay in range. On a mismatch the full
        // list is returned behind a marker, which makes the caller's comparison fail and print
        // what really came.
        if (texts.size() < 2 || texts.at(0) != message || texts.at(1) != length)
            return QStringList{QStringLiteral("unexpected start:")} + texts;
        // Drops the message and the length, so the rows below list only what the parser made of
        // the fields.
        return texts.mid(2);
    }

private Q_SLOTS:
    void initTestCase() { nmea_test_register_formatters(); }
    void cleanup() { nmea_set_checksum_check(true); }
    void init()
    {
        m_reader = std::make_unique<nmea_reader>();
        // The reader also keeps state between sentences, such as last_id and the satellite table,
        // so each row starts from a cleared one.
        nmea_reader_clear(reader());
        nmea_set_checksum_check(true);
    }

    void emissions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // Coordinates are degrees followed by minutes: 4807.038 is 48 + 7.038 / 60 = 48.1173, and
        // 01131.000 is 11 + 31 / 60 = 11.5166667. In the expected texts "v1" and "v0" show the
        // valid flag. The lists are compared in order, so the order of emission is part of the
        // test.
        QTest::newRow("GGA fix")
            << QByteArray("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")
            << QStringList{
                   "broadcastNmeaGGA(GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M)",
                   "broadcastGnssTime(12:35:19.000 v1)",
                   "broadcastGnssFixQuality(1)",
                   "broadcastGnssLatlong(48.1173000,11.5166667 v1)",
                   "broadcastGnssAltitude(545.4 v1)",
                   "broadcastGnssHDop(0.9)",
                   "broadcastNumSvInUse(8)",
                   "broadcastGnssLocation(48.1173000,11.5166667 v1, 545.4 v1)"};
        // S and W negate the values. Quality 0 clears the valid flags of position and altitude but
        // still passes the numbers on, and an empty satellite count reads as 0.
        QTest::newRow("GGA no fix, south-west, empty satellites")
            << QByteArray("GPGGA,123519,4807.038,S,01131.000,W,0,,0.9,545.4,M,46.9,M,,")
            << QStringList{
                   "broadcastNmeaGGA(GPGGA,123519,4807.038,S,01131.000,W,0,,0.9,545.4,M,46.9,M)",
                   "broadcastGnssTime(12:35:19.000 v1)",
                   "broadcastGnssFixQuality(0)",
                   "broadcastGnssLatlong(-48.1173000,-11.5166667 v0)",
                   "broadcastGnssAltitude(545.4 v0)",
                   "broadcastGnssHDop(0.9)",
                   "broadcastNumSvInUse(0)",
                   "broadcastGnssLocation(-48.1173000,-11.5166667 v0, 545.4 v0)"};
        // A trailing comma opens no further field, so the last one prints as "~" for absent and
        // not as empty. The count 0A holds a non-digit and gives -1, unlike the empty count above,
        // and an empty quality makes the position invalid.
        QTest::newRow("GGA empty quality, letter in satellites, trailing comma")
            << QByteArray("GPGGA,123519,,,,,,0A,,,,,")
            << QStringList{"broadcastNmeaGGA(GPGGA,123519,,,,,,0A,,,,,~)",
                           "broadcastGnssTime(12:35:19.000 v1)",
                           "broadcastGnssFixQuality(NUL)",
                           "broadcastGnssLatlong(0.0000000,0.0000000 v0)",
                           "broadcastGnssAltitude(0 v0)",
                           "broadcastGnssHDop(0)",
                           "broadcastNumSvInUse(-1)",
                           "broadcastGnssLocation(0.0000000,0.0000000 v0, 0 v0)"};
        // A number of 16 characters is too long for the conversion and becomes 0, as
        // fieldConversions() also checks. The valid flag follows the fix quality alone, so the
        // position stays valid with latitude 0.
        QTest::newRow("GGA latitude of 16 characters")
            << QByteArray("GNGGA,123519,4807.03800000000,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,")
            << QStringList{"broadcastNmeaGGA(GNGGA,123519,4807.03800000000,N,01131.000,E,2,08,0."
                           "9,545.4,M,46.9,M)",
                           "broadcastGnssTime(12:35:19.000 v1)",
                           "broadcastGnssFixQuality(2)",
                           "broadcastGnssLatlong(0.0000000,11.5166667 v1)",
                           "broadcastGnssAltitude(545.4 v1)",
                           "broadcastGnssHDop(0.9)",
                           "broadcastNumSvInUse(8)",
                           "broadcastGnssLocation(0.0000000,11.5166667 v1, 545.4 v1)"};
        // A two-digit year is added to 2000, so 230394 is 2094-03-23. The magnetic variation,
        // 020.3,E, is left out of the record, where the mode letter follows the date directly.
        QTest::newRow("RMC full")
            << QByteArray("GPRMC,225446.33,A,4916.45,N,12311.12,W,000.5,054.7,230394,020.3,E,A,V")
            << QStringList{"broadcastNmeaRMC(GPRMC,225446.33,A,4916.45,N,12311.12,W,000.5,054.7,"
                           "230394,A,V)",
                           "broadcastGnssTime(22:54:46.330 v1)",
                           "broadcastGnssFixMode(A)",
                           "broadcastGnssDate(2094-03-23 v1)",
                           "broadcastGnssLatlong(49.2741667,-123.1853333 v1)",
                           "broadcastGnssVelocity(0.5/54.7 v1)"};
        // Before NMEA 2.3 there is no mode letter: the status alone tells a fix.
        QTest::newRow("RMC without mode, empty course, short date")
            << QByteArray("GPRMC,225446,A,4916.45,N,12311.12,W,000.5,,2303")
            << QStringList{"broadcastNmeaRMC(GPRMC,225446,A,4916.45,N,12311.12,W,000.5,,2303,~,~)",
                           "broadcastGnssTime(22:54:46.000 v1)",
                           "broadcastGnssFixMode(NUL)",
                           "broadcastGnssDate(0000-00-00 v0)",
                           "broadcastGnssLatlong(49.2741667,-123.1853333 v1)",
                           "broadcastGnssVelocity(0.5/0 v0)"};
        // Status V makes the position invalid, while the velocity keeps its own flag, which
        // depends on speed and course being present.
        QTest::newRow("RMC void without mode")
            << QByteArray("GPRMC,225446,V,4916.45,N,12311.12,W,000.5,054.7,230394,020.3,E")
            << QStringList{"broadcastNmeaRMC(GPRMC,225446,V,4916.45,N,12311.12,W,000.5,054.7,"
                           "230394,~,~)",
                           "broadcastGnssTime(22:54:46.000 v1)",
                           "broadcastGnssFixMode(NUL)",
                           "broadcastGnssDate(2094-03-23 v1)",
                           "broadcastGnssLatlong(49.2741667,-123.1853333 v0)",
                           "broadcastGnssVelocity(0.5/54.7 v1)"};
        // Mode N overrules status A: when a mode letter is present, the status alone does not make
        // a fix.
        QTest::newRow("RMC mode N")
            << QByteArray("GNRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,230394,,,N")
            << QStringList{
                   "broadcastNmeaRMC(GNRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,230394,N,~)",
                   "broadcastGnssTime(22:54:46.000 v1)",
                   "broadcastGnssFixMode(N)",
                   "broadcastGnssDate(2094-03-23 v1)",
                   "broadcastGnssLatlong(49.2741667,-123.1853333 v0)",
                   "broadcastGnssVelocity(0.5/54.7 v1)"};
        // A date with a non-digit is not a valid date; an empty speed leaves
        // the velocity empty even with a course.
        QTest::newRow("RMC non-digit date, empty speed")
            << QByteArray("GNRMC,225446,A,4916.45,N,12311.12,W,,054.7,23O394,,,D")
            << QStringList{
                   "broadcastNmeaRMC(GNRMC,225446,A,4916.45,N,12311.12,W,,054.7,23O394,D,~)",
                   "broadcastGnssTime(22:54:46.000 v1)",
                   "broadcastGnssFixMode(D)",
                   "broadcastGnssDate(0000-00-00 v0)",
                   "broadcastGnssLatlong(49.2741667,-123.1853333 v1)",
                   "broadcastGnssVelocity(0/0 v0)"};
        // Of the two speeds the one in knots is used, 005.5 and not 010.2, together with the true
        // course 054.7.
        QTest::newRow("VTG") << QByteArray("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A")
                             << QStringList{
                                    "broadcastNmeaVTG(GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A)",
                                    "broadcastGnssVelocity(5.5/54.7 v1)"};
        // For GLL the whole record comes last, after the values taken from it, while GGA and RMC
        // send the record first. Receivers that combine both have to allow for either order.
        QTest::newRow("GLL") << QByteArray("GPGLL,4916.45,N,12311.12,W,201530.125,A,A")
                             << QStringList{"broadcastGnssTime(20:15:30.125 v1)",
                                            "broadcastGnssFixMode(A)",
                                            "broadcastGnssLatlong(49.2741667,-123.1853333 v1)",
                                            "broadcastNmeaGLL(GPGLL,4916.45,N,12311.12,W,201530."
                                            "125,A,A)"};
        // Four digits are too short for a time, so it comes out as zero and invalid; the position
        // is invalid for a separate reason, mode N.
        QTest::newRow("GLL short time, mode N")
            << QByteArray("GPGLL,4916.45,N,12311.12,W,2015,A,N")
            << QStringList{"broadcastGnssTime(00:00:00.000 v0)", "broadcastGnssFixMode(N)",
                           "broadcastGnssLatlong(49.2741667,-123.1853333 v0)",
                           "broadcastNmeaGLL(GPGLL,4916.45,N,12311.12,W,2015,A,N)"};
        // An absent mode letter leaves the decision to status A, so the position is valid; the fix
        // mode itself is sent as NUL.
        QTest::newRow("GLL without mode")
            << QByteArray("GPGLL,4916.45,N,12311.12,W,201530,A")
            << QStringList{"broadcastGnssTime(20:15:30.000 v1)", "broadcastGnssFixMode(NUL)",
                           "broadcastGnssLatlong(49.2741667,-123.1853333 v1)",
                           "broadcastNmeaGLL(GPGLL,4916.45,N,12311.12,W,201530,A,~)"};
        // The reverse of the mode N row: a good mode letter does not make up for status V.
        QTest::newRow("GLL void, mode A")
            << QByteArray("GPGLL,4916.45,N,12311.12,W,201530,V,A")
            << QStringList{"broadcastGnssTime(20:15:30.000 v1)", "broadcastGnssFixMode(A)",
                           "broadcastGnssLatlong(49.2741667,-123.1853333 v0)",
                           "broadcastNmeaGLL(GPGLL,4916.45,N,12311.12,W,201530,V,A)"};
        QTest::newRow("GLL .9995 s rounds to 1000 ms")
            << QByteArray("GPGLL,,,,,235959.9995,V")
            << QStringList{"broadcastGnssTime(23:59:59.1000 v1)", "broadcastGnssFixMode(NUL)",
                           "broadcastGnssLatlong(0.0000000,0.0000000 v0)",
                           "broadcastNmeaGLL(GPGLL,,,,,235959.9995,V,~)"};
        // Date and time reach the receiver only inside the record here; no separate time or date
        // signal follows, and the two zone fields are dropped.
        QTest::newRow("ZDA") << QByteArray("GPZDA,201530.00,04,07,2002,00,00")
                             << QStringList{"broadcastNmeaZDA(GPZDA,201530.00,04,07,2002)"};
        QTest::newRow("THS") << QByteArray("GNTHS,77.52,A")
                             << QStringList{"broadcastGnssYaw(77.52)", "broadcastTesselFixMode(A)"};
        // Deviations that are absent from the sentence go out as 0 in the value signal, while the
        // record still shows them as absent.
        QTest::newRow("GST with three fields")
            << QByteArray("GPGST,172814.0,0.006")
            << QStringList{"broadcastPrRMS(0.006)", "broadcastGnssStd(0, 0, 0)",
                           "broadcastNmeaGST(GPGST,0.006,~,~,~)"};
        // The record skips the time and the error ellipse; the last value, 0.031, is the final
        // field of the sentence.
        QTest::newRow("GST") << QByteArray(
                                    "GPGST,172814.0,0.006,0.023,0.020,273.6,0.023,0.020,0.031")
                             << QStringList{"broadcastPrRMS(0.006)",
                                            "broadcastGnssStd(0.023, 0.02, 0.031)",
                                            "broadcastNmeaGST(GPGST,0.006,0.023,0.020,0.031)"};
        QTest::newRow("DHV")
            << QByteArray("GNDHV,021150.000,0.03,0.006,-0.001,0.03,0.01")
            << QStringList{"broadcastNmeaDHV(GNDHV,021150.000,0.03,0.006,-0.001,0.03,0.01)"};
        // Four characters are no full address, so nothing follows the message and the length;
        // emissions() expects the debug line for it.
        QTest::newRow("address too short") << QByteArray("GPGS,1,2") << QStringList{};
        // The banner is looked for in the text of the line before the address counts, so even a
        // sentence too short to be identified reports the restart.
        QTest::newRow("banner in a short sentence")
            << QByteArray("PX,Pemrix GNSS") << QStringList{"broadcastNmeaReboot()"};
        // The restart is announced first, and the sentence is then parsed as usual.
        QTest::newRow("banner in a TXT")
            << QByteArray("GPTXT,01,01,02,Pemrix Kestrel")
            << QStringList{"broadcastNmeaReboot()", "broadcastNmeaTXT(Pemrix Kestrel)"};
        QTest::newRow("no banner in another case")
            << QByteArray("GPTXT,01,01,02,PEMRIX") << QStringList{"broadcastNmeaTXT(PEMRIX)"};
        // A common record prints its address and then 64 fields, the first of which is the address
        // again. The sentence fills four of them, GNGBS, 1, an empty one and 2, so 60 absent ones
        // follow.
        QTest::newRow("unknown") << QByteArray("GNGBS,1,,2")
                                 << QStringList{"broadcastNmeaUnknown(GNGBS,GNGBS,1,,2" +
                                                QString(",~").repeated(60) + ")"};
    }

    void emissions()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        NmeaParser parser;
        // ignoreMessage() has to be set up before the sentence is parsed. It also makes the test
        // fail if the message never comes, so these lines check the debug output as well.
        if (body.startsWith("GPGS,"))
            QTest::ignoreMessage(QtDebugMsg, "Nmea Id too short. GPGS");
        if (body.startsWith("PX,"))
            QTest::ignoreMessage(QtDebugMsg, "Nmea Id too short. PX");
        QCOMPARE(parse(parser, nmea_test_sentence(body)), expected);
    }

    void shortAddressKeepsLastId()
    {
        NmeaParser parser;
        // A full five-letter address sets last_id, the value that the next sentences must leave
        // alone or replace.
        nmea_test_feed(parser, reader(), nmea_test_sentence("GPGSA,A,1,,,,,,,,,,,,,,,,"));
        // The five characters are compared by explicit length, so the test does not depend on a
        // terminator after them.
        QCOMPARE(QByteArray(reader().last_id, 5), QByteArray("GPGSA"));
        QTest::ignoreMessage(QtDebugMsg, "Nmea Id too short. GPGS");
        nmea_test_feed(parser, reader(), nmea_test_sentence("GPGS,1"));
        QCOMPARE(QByteArray(reader().last_id, 5), QByteArray("GPGSA"));
        // An empty line (possible with checking off) has no field at all.
        nmea_set_checksum_check(false);
        // The message ends in a blank because the address behind it is empty.
        QTest::ignoreMessage(QtDebugMsg, "Nmea Id too short. ");
        nmea_test_feed(parser, reader(), QByteArray("\r\n"));
        QCOMPARE(QByteArray(reader().last_id, 5), QByteArray("GPGSA"));
        // A complete address replaces the stored one, which shows that the short lines before it
        // did not block the update.
        nmea_test_feed(parser, reader(), nmea_test_sentence("GNZDA,1"));
        QCOMPARE(QByteArray(reader().last_id, 5), QByteArray("GNZDA"));
    }

    // Sentences of real receivers, copied from public captures: whether
    // each position is a fix, which system each GSA speaks for, and that a
    // well-formed sentence leaves no debug line.
    void realCaptures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // Each entry is a sentence type with the valid flag of its position, or GSA with the
        // constellation name. In this capture the status has to win over the mode letter.
        QTest::newRow("void RMC whose mode says A")
            << "haicom-305N.log" << QStringList{"RMC 0", "RMC 0", "RMC 1", "RMC 1"};
        QTest::newRow("void and valid GLL and RMC")
            << "telit-he910.log" << QStringList{"GLL 0", "RMC 0", "GLL 1", "RMC 1"};
        // The talker GN names no single system and there is no system id, yet each GSA must still
        // be given its own constellation.
        QTest::newRow("GN GSA without system id, GPS and GLONASS")
            << "st-teseo-liv3f.log" << QStringList{"GLL 1", "RMC 1", "GSA GPS", "GSA GLN"};
        QTest::newRow("GN GSA without system id, BDS in the combined numbering")
            << "beidou-gb.log" << QStringList{"GSA GPS", "GSA GPS", "GSA BDS"};
        QTest::newRow("GN GSA without system id, GLONASS")
            << "bu353-glonass.log" << QStringList{"GSA GPS", "GSA GLN", "GSA GLN"};
        QTest::newRow("GSA with system ids")
            << "ublox-neo-m9n-nmea.log" << QStringList{"GSA GPS", "GSA GLN", "GSA GAL", "GSA BDS"};
        // An address such as PSTI has four letters, like the GPGS that is logged as too short
        // elsewhere. These rows need it to pass without that debug line.
        QTest::newRow("four-letter proprietary PSTI")
            << "skytraq-dgps.log" << QStringList{"GGA 1", "GGA 1"};
        // Nothing in this capture may yield a position or a GSA, so the row rests on the empty
        // debug list.
        QTest::newRow("four-letter proprietary PERC")
            << "ericsson-gru04-02-70sec.log" << QStringList{};
    }

    void realCaptures()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        // The data directory is a string literal set by the build and is joined to "/nmea/" at
        // compile time, so the macro has to expand to a quoted string.
        QFile capture(QStringLiteral(ORBALYX_TEST_DATA "/nmea/") + file);
        QVERIFY(capture.open(QIODevice::ReadOnly));
        NmeaParser parser;
        QStringList got;
        QByteArray type;
        // The message signal comes before the values of the same sentence, so the type is already
        // set when the position arrives. mid(3, 3) skips "$" and the talker: "$GNRMC" gives RMC.
        connect(&parser, &NmeaParser::broadcastNmeaMessage, this,
                [&type](const QByteArray &line) { type = line.mid(3, 3); });
        connect(&parser, &NmeaParser::broadcastGnssLatlong, this, [&](const gnss_latlong &pos) {
            got.append(type + ' ' + QString::number(pos.valid));
        });
        connect(&parser, &NmeaParser::broadcastNmeaGSA, this, [&got](const nmea_gsa &, int system) {
            got.append(QStringLiteral("GSA ") + QLatin1String(gnss_constellation_name(system)));
        });
        // The list is static, so lines kept during an earlier row have to be removed first.
        debugLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
        // readLine() keeps the line feed, which the framing needs to recognise the end of a
        // sentence. Lines without a leading "$" are not fed at all.
        while (!capture.atEnd()) {
            const QByteArray line = capture.readLine();
            if (line.startsWith('$'))
                nmea_test_feed(parser, reader(), line);
        }
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the handler installed for the tests that follow.
        qInstallMessageHandler(previous);
        QCOMPARE(got, expected);
        QCOMPARE(debugLines(), QStringList());
    }

    void decodeOption()
    {
        NmeaParser parser;
        // Decoding is off unless asked for, so the positions in the other tests are the plain
        // ones.
        QCOMPARE(parser.decode(), false);
        parser.set_decode(true);
        QSignalSpy latlong(&parser, &NmeaParser::broadcastGnssLatlong);
        QSignalSpy location(&parser, &NmeaParser::broadcastGnssLocation);
        nmea_test_feed(
            parser, reader(),
            nmea_test_sentence("GPGGA,123519,4807.038,N,01131.000,W,1,08,0.9,545.4,M,46.9,M,,"));
        // With decoding on, only the latlong signal carries the changed position; the location
        // signal of the same sentence keeps the plain one. The sample 48.1173, -11.5166667 goes
        // out as 42.3126970, -22.3777066.
        const auto decoded = latlong.at(0).at(0).value<gnss_latlong>();
        QCOMPARE(decoded.valid, 1);
        QVERIFY(qAbs(decoded.lat - 42.3126970) < 1e-6);
        QVERIFY(qAbs(decoded.lon + 22.3777066) < 1e-6);
        const auto plain = location.at(0).at(0).value<gnss_latlong>();
        // 7.038 / 60 is exactly 0.1173, so the latitude can be held to 1e-9. The longitude is
        // written with seven rounded decimals and needs the wider limit.
        QVERIFY(qAbs(plain.lat - 48.1173) < 1e-9);
        QVERIFY(qAbs(plain.lon + 11.5166667) < 1e-6);
    }

    void moreThan64Fields()
    {
        NmeaParser parser;
        QSignalSpy pkeo(&parser, &NmeaParser::broadcastNmeaPKEO);
        // The address and 70 numbers make 71 fields. The finished line has 213 bytes, below the
        // 256 at which the framing wraps, so only the field limit is tested.
        QByteArray body = "PKEO99";
        for (int i = 1; i <= 70; ++i)
            body += "," + QByteArray::number(i);
        nmea_test_feed(parser, reader(), nmea_test_sentence(body));
        QCOMPARE(pkeo.count(), 1);
        // The record is only valid during the emission; check it through a
        // receiver instead of the spy's copy.
        QStringList last;
        connect(&parser, &NmeaParser::broadcastNmeaPKEO, this, [&last](const nmea_common &c) {
            // The texts are copied out while the signal is being handled, since the tokens are
            // just pointers into the line.
            last = {nmea_test_token(c.address), nmea_test_token(c.fields[0]),
                    nmea_test_token(c.fields[1]), nmea_test_token(c.fields[63])};
        });
        nmea_test_feed(parser, reader(), nmea_test_sentence(body));
        // fields[0] is the address, so fields[63] holds the number 63; the numbers 64 to 70 are
        // dropped without an error.
        QCOMPARE(last, (QStringList{"PKEO99", "PKEO99", "1", "63"}));
    }

    void fieldConversions()
    {
        // The token ends before the NUL, and string literals live for the whole program, so the
        // pointers stay valid after the lambda returns.
        const auto tok = [](const char *s) { return nmea_token{s, s + std::strlen(s)}; };
        QCOMPARE(nmea_token_to_int(tok("0815")), 815);
        QCOMPARE(nmea_token_to_int(tok("")), 0);
        QCOMPARE(nmea_token_to_int(nmea_token_absent_view()), 0);
        // Only digits make an integer. A sign or a decimal point gives -1, while an empty or
        // absent field gives 0, so callers can tell bad input from missing input.
        QCOMPARE(nmea_token_to_int(tok("-5")), -1);
        QCOMPARE(nmea_token_to_int(tok("1.5")), -1);
        // The real conversion takes the leading number and ignores the rest, where the integer one
        // rejects the whole field.
        QCOMPARE(nmea_token_to_double(tok("12.5abc")), 12.5);
        QCOMPARE(nmea_token_to_double(tok("abc")), 0.0);
        // Fifteen characters is the longest number that is converted; one more gives 0.
        QCOMPARE(nmea_token_to_double(tok("123456789012345")), 123456789012345.0);
        QCOMPARE(nmea_token_to_double(tok("1234567890123456")), 0.0);
        QCOMPARE(nmea_token_first(tok("")), '\0');
        const char line[] = "A,B";
        // The token is empty but points at the comma, so the function has to look at the length
        // before it reads a character.
        QCOMPARE(nmea_token_first(nmea_token{line + 1, line + 1}), '\0'); // empty, not ","
        const gnss_time longTime = nmea_parse_time(tok("1234567890123456"));
        // The number is too long and reads as 0, but the time still counts as valid: the flag does
        // not depend on the number converting. Four characters, as in the short GLL time, are
        // invalid.
        QCOMPARE(longTime.valid, 1);
        QCOMPARE(longTime.hour, 0);
        // Values beyond int stay defined: an exponent gives an empty valid time.
        const gnss_time huge = nmea_parse_time(tok("9e99000"));
        QCOMPARE(huge.valid, 1);
        QCOMPARE(huge.hour, 0);
        QCOMPARE(huge.second, 0);
        // Day, month and year come in this order, and year 00 is 2000, which must not be taken for
        // an empty date.
        const gnss_date d = nmea_parse_date(tok("010100"));
        QCOMPARE(d.year, 2000);
        QCOMPARE(d.month, 1);
        QCOMPARE(d.day, 1);
    }

    // Plain decimals are converted without strtod; the result must be the
    // same double, bit for bit, and other forms still go through strtod.
    void realsMatchStrtod()
    {
        // The fixed seed gives the same samples on every run, so a failure can be repeated.
        QRandomGenerator rng(20261212);
        // Edge cases the random part does not produce: a missing digit on either side of the
        // point, a lone sign or point, and the exponent, hexadecimal and inf forms that strtod
        // accepts.
        QList<QByteArray> samples = {"1.",
                                     ".5",
                                     "-.5",
                                     "-",
                                     ".",
                                     "+1.5",
                                     " 1.5",
                                     "1e3",
                                     "0x1A",
                                     "inf",
                                     "-0",
                                     "-0.0",
                                     "007.50",
                                     "0.1",
                                     "4807.038",
                                     "99999999999999",
                                     "0.000000000001"};
        for (int i = 0; i < 20000; ++i) {
            QByteArray s;
            if (rng.bounded(4) == 0)
                s += '-';
            // One to eight digits before the point, so with sign and point a sample has at most
            // ten characters here.
            const int whole = 1 + int(rng.bounded(8));
            for (int d = 0; d < whole; ++d)
                s += char('0' + rng.bounded(10));
            if (rng.bounded(5) != 0) {
                s += '.';
                // bounded() excludes its limit, so the total stays at 14 characters at most, and
                // the argument is at least 15 - 10 = 5.
                const int frac = int(rng.bounded(15 - s.size()));
                for (int d = 0; d < frac; ++d)
                    s += char('0' + rng.bounded(10));
            }
            samples.append(s);
        }
        for (const QByteArray &s : samples) {
            // A text of 16 characters would give 0 by rule and not match strtod, so a sample added
            // to the list has to stay below that.
            QVERIFY(s.size() < 16);
            // strtod needs a terminated string, which constData() of a QByteArray provides; the
            // token passes the end explicitly.
            const double expected = std::strtod(s.constData(), nullptr);
            const double got =
                nmea_token_to_double(nmea_token{s.constData(), s.constData() + s.size()});
            // Comparing the bytes tells -0.0 from 0.0 and allows no rounding difference, whereas
            // QCOMPARE on doubles is only approximate.
            QVERIFY2(std::memcmp(&expected, &got, sizeof got) == 0, s.constData());
        }
    }

    // The generated bench stream is what a receiver sends: nothing in it may
    // fail framing or go unrecognised.
    void generatedStream()
    {
        NmeaParser parser;
        QSignalSpy errors(&parser, &NmeaParser::broadcastNmeaChecksumError);
        QSignalSpy unknown(&parser, &NmeaParser::broadcastNmeaUnknown);
        QSignalSpy tables(&parser, &NmeaParser::broadcastGnssSatellites);
        QSignalSpy latlong(&parser, &NmeaParser::broadcastGnssLatlong);
        nmea_test_feed(parser, reader(), NmeaStreamGenerator::generate(10));
        // Errors and unknown sentences are checked first: a rejected sentence would also lower the
        // counts below, and this shows the cause.
        QCOMPARE(errors.count(), 0);
        QCOMPARE(unknown.count(), 0);
        QCOMPARE(tables.count(), 10 * 8); // four constellations, two signals each
        // Two sentences in each of the ten rounds carry a position.
        QCOMPARE(latlong.count(), 10 * 2);
        // The table is read from the reader after the feed, so it shows what was gathered over the
        // whole stream and not a single signal.
        const gnss_sate_table &t = reader().sate_table;
        // The casts give both sides the type of the field, since QCOMPARE does not accept two
        // different types.
        QCOMPARE(t.sates[1].used, uint8_t(1));
        QCOMPARE(t.sates[65].valid, uint8_t(1));             // GLONASS 65
        QCOMPARE(t.sates[101].signals[7].valid, uint8_t(1)); // Galileo E1
        QCOMPARE(t.sates[214].signals[5].valid, uint8_t(1)); // BDS 14 B2a
        // Each system has its own range in the table, so BDS 14 sits at index 214 while prn keeps
        // the satellite's own number, 14.
        QCOMPARE(t.sates[214].prn, uint8_t(14));
    }
};

// The parser needs no window system, so the test runs on a QCoreApplication. The moc file is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNmeaParser)
#include "tst_nmeaparser.moc"
