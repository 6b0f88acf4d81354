// The position views fed by the NMEA parser, wired the way the view factory
// wires them: a short recording of three epochs at 1 Hz.

#include "BasicView.h"
#include "DataView.h"
#include "FixView.h"
#include "nmea_test_support.h"

#include <QLabel>
#include <QSettings>
#include <QTableWidgetItem>
#include <QTest>

namespace {

QByteArray recording()
{
    QByteArray data;
    const char *epochs[][2] = {
        {"GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,",
         "GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A"},
        {"GPGGA,092751.000,5321.6803,N,00630.3371,W,2,8,1.03,61.8,M,55.2,M,,",
         "GPRMC,092751.000,A,5321.6803,N,00630.3371,W,0.10,31.66,280511,,,D"},
        {"GPGGA,092752.000,5321.6801,N,00630.3373,W,2,9,0.95,61.6,M,55.2,M,,",
         "GPRMC,092752.000,A,5321.6801,N,00630.3373,W,1.00,31.66,280511,,,D"},
    };
    for (const auto &e : epochs) {
        data += nmea_test_sentence(e[0]);
        data += nmea_test_sentence(e[1]);
        data += nmea_test_sentence("GPGSA,A,3,10,07,05,02,29,04,08,13,,,,,1.72,1.03,1.38");
        data += nmea_test_sentence("GPGSV,1,1,03,10,63,137,17,07,61,098,15,05,59,290,20");
    }
    return data;
}

void wire(NmeaParser &parser, DataView &data, BasicView &basic, FixView &fix)
{
    QObject::connect(&parser, &NmeaParser::broadcastGnssLatlong, &data, &DataView::onGnssLatlong);
    QObject::connect(&parser, &NmeaParser::broadcastGnssAltitude, &data, &DataView::onGnssAltitude);
    QObject::connect(&parser, &NmeaParser::broadcastGnssTime, &data, &DataView::onGnssTime);
    QObject::connect(&parser, &NmeaParser::broadcastGnssDate, &data, &DataView::onGnssDate);
    QObject::connect(&parser, &NmeaParser::broadcastGnssVelocity, &data, &DataView::onGnssVelocity);
    QObject::connect(&parser, &NmeaParser::broadcastGnssSatellites, &data,
                     &DataView::onGnssSatesInfo);
    QObject::connect(&parser, &NmeaParser::broadcastGnssHDop, &data, &DataView::onGnssHDop);
    QObject::connect(&parser, &NmeaParser::broadcastGnssPDop, &data, &DataView::onGnssPDop);
    QObject::connect(&parser, &NmeaParser::broadcastGnssVDop, &data, &DataView::onGnssVDop);
    QObject::connect(&parser, &NmeaParser::broadcastGnssFixQuality, &data,
                     &DataView::onGnssFixQuality);
    QObject::connect(&parser, &NmeaParser::broadcastGnssFixMode, &data, &DataView::onGnssFixMode);
    QObject::connect(&parser, &NmeaParser::broadcastGnssLatlong, &basic, &BasicView::onGnssLatlong);
    QObject::connect(&parser, &NmeaParser::broadcastGnssTime, &basic, &BasicView::onGnssTime);
    QObject::connect(&parser, &NmeaParser::broadcastGnssDate, &basic, &BasicView::onGnssDate);
    QObject::connect(&parser, &NmeaParser::broadcastGnssAltitude, &basic, &BasicView::onAltitude);
    QObject::connect(&parser, &NmeaParser::broadcastGnssTime, &fix, &FixView::onGnssTime);
    QObject::connect(&parser, &NmeaParser::broadcastGnssFixQuality, &fix,
                     &FixView::onGnssFixQuality);
    QObject::connect(&parser, &NmeaParser::broadcastGnssLatlong, &fix, &FixView::onGnssLatlong);
    QObject::connect(&parser, &NmeaParser::broadcastGnssFixMode, &fix, &FixView::onGnssFixMode);
    QObject::connect(&parser, &NmeaParser::broadcastGnssAltitude, &fix, &FixView::onGnssAltitude);
    QObject::connect(&parser, &NmeaParser::broadcastGnssVelocity, &fix, &FixView::onGnssVelocity);
    QObject::connect(&parser, &NmeaParser::broadcastNumSvInUse, &fix, &FixView::onNumSvInUse);
}

QString label(QWidget &w, const char *name)
{
    return w.findChild<QLabel *>(name)->text();
}

} // namespace

class TestPositionViewsNmea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().clear(); }
    void recordingThroughTheParser();
    void rtkFixesKeepThePosition();
};

void TestPositionViewsNmea::recordingThroughTheParser()
{
    QSettings().setValue("DataView/LatlongFormat", 1);
    QSettings().setValue("DataView/SpeedUnit", 0);
    NmeaParser parser;
    nmea_reader reader{};
    DataView data;
    BasicView basic;
    FixView fix;
    wire(parser, data, basic, fix);
    nmea_test_feed(parser, reader, recording());

    QCOMPARE(label(data, "labelLat"), QString::fromUtf8(" 53°21.680100'N"));
    QCOMPARE(label(data, "labelLong"), QString::fromUtf8("  6°30.337300'W"));
    QCOMPARE(label(data, "labelAlt"), "61.6m");
    QCOMPARE(label(data, "labelTime"), "09:27:52.000");
    QCOMPARE(label(data, "labelDate"), "2011-05-28");
    QCOMPARE(label(data, "labelSpeed"), "0.51m/s");
    QCOMPARE(label(data, "labelFixQuality"), "2(Differential)");
    QCOMPARE(label(data, "labelHDOP"), "1.0");
    QCOMPARE(label(data, "labelSvInUseView"), "3/3");
    QCOMPARE(data.cell(0, 0)->text(), "G05");
    QCOMPARE(data.cell(0, 4)->text(), "20");
    QCOMPARE(data.cell(2, 0)->text(), "G10");
    QCOMPARE(label(basic, "labelLat"), QString::fromUtf8(" 53°21'40.8060\"N"));
    QCOMPARE(label(basic, "labelTime"), "09:27:52.000");

    // One point per epoch, each keeping its GGA quality.
    QCOMPARE(fix.pointCount(), size_t(3));
    QCOMPARE(fix.point(0).quality, '1');
    QCOMPARE(fix.point(1).quality, '2');
    QCOMPARE(fix.point(2).latlong.lat, 53 + 21.6801 / 60);
    QCOMPARE(label(fix, "labelNumSvInUse"), "9");
}

void TestPositionViewsNmea::rtkFixesKeepThePosition()
{
    // An RTK receiver: GGA quality 5 (float) with RMC and GLL mode F, then
    // quality 4 (fixed) with mode R. The RMC and GLL after each GGA must not
    // take the position away again.
    QSettings().setValue("DataView/LatlongFormat", 2);
    NmeaParser parser;
    nmea_reader reader{};
    DataView data;
    BasicView basic;
    FixView fix;
    wire(parser, data, basic, fix);
    const struct
    {
        const char *gga, *rmc, *gll, *mode;
    } epochs[] = {
        {"GNGGA,081203.00,3150.7282,N,11711.9280,E,5,12,0.8,36.2,M,-0.5,M,1.0,0000",
         "GNRMC,081203.00,A,3150.7282,N,11711.9280,E,0.01,0.0,121226,,,F,V",
         "GNGLL,3150.7282,N,11711.9280,E,081203.00,A,F", "F(RTK Float)"},
        {"GNGGA,081204.00,3150.7283,N,11711.9281,E,4,12,0.8,36.2,M,-0.5,M,1.0,0000",
         "GNRMC,081204.00,A,3150.7283,N,11711.9281,E,0.01,0.0,121226,,,R,V",
         "GNGLL,3150.7283,N,11711.9281,E,081204.00,A,R", "R(RTK Fix)"},
    };
    for (const auto &e : epochs) {
        nmea_test_feed(parser, reader,
                       nmea_test_sentence(e.gga) + nmea_test_sentence(e.rmc) +
                           nmea_test_sentence(e.gll));
        QVERIFY(!label(data, "labelLat").isEmpty());
        QVERIFY(!label(data, "labelLong").isEmpty());
        QVERIFY(!label(basic, "labelLat").isEmpty());
        QVERIFY(!label(basic, "labelLon").isEmpty());
        QCOMPARE(label(data, "labelFixMode"), QString::fromLatin1(e.mode));
    }
    QCOMPARE(label(data, "labelFixQuality"), "4(RTK Fix)");
    QCOMPARE(label(data, "labelLong"), QString::fromUtf8("117°11'55.6860\"E"));
    QCOMPARE(fix.pointCount(), size_t(2));
    QCOMPARE(fix.point(0).quality, '5');
}

QTEST_MAIN(TestPositionViewsNmea)
#include "tst_positionviews_nmea.moc"
