// NMEA logs no receiver should write, through the parser into the KML
// writer as the converter wires them: each conversion ends within seconds
// and leaves a well-formed document (xmllint), whatever the log holds.
#include "KmlCreator.h"
#include "NmeaParser.h"
#include "cpu_time.h"
#include "kml_test_support.h"
#include "nmea_reader.h"
#include "time_limits.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// GGA at second s of 12:00 at the given position fields, then GST with the
// given deviations.
QByteArray epoch(int s, const char *lat, const char *lon, const char *stdLat = "1.5",
                 const char *stdLon = "1.5")
{
    char gga[160], gst[160];
    std::snprintf(gga, sizeof gga, "GPGGA,1200%02d.00,%s,N,%s,E,1,08,0.9,10.0,M,0,M,,", s, lat,
                  lon);
    std::snprintf(gst, sizeof gst, "GPGST,1200%02d.00,1.0,0.5,0.4,30,%s,%s,2.0", s, stdLat, stdLon);
    return nmea_make_sentence(gga) + nmea_make_sentence(gst);
}

QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator random(40);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

class TestHostileKml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hostileLogs_data();
    void hostileLogs();
    void undefinedDeviationKeepsTheCrossLine();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestHostileKml::initTestCase()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QDir::setCurrent(dir->path());
}

void TestHostileKml::hostileLogs_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QByteArray>("absent"); // text the document must not hold

    QByteArray nanStd;
    for (int s = 0; s < 4; ++s)
        nanStd += epoch(s, "3113.8250", "12128.4220", "nan", s % 2 ? "1.0" : "-inf");
    // No ellipse has an undefined size.
    QTest::newRow("nan and infinite deviations") << nanStd << false << QByteArray("#poly_style");
    QTest::newRow("nan deviations, plain text") << nanStd << true << QByteArray("#poly_style");

    QByteArray far = epoch(0, "inf", "12128.4220") + epoch(1, "3113.8260", "-inf") +
                     epoch(2, "1e300", "-1e300") + epoch(3, "nan", "nan") +
                     epoch(4, "999999999999999", "-99999999999999") +
                     epoch(5, "3113.8270", "12128.4240");
    QTest::newRow("positions beyond the earth") << far << false << QByteArray();

    QByteArray extremes;
    for (int s = 0; s < 3; ++s) {
        extremes += epoch(s, "8959.9999999999", "17959.99999999");
        extremes += nmea_make_sentence(
            "GPGSV,1,1,99,999,99,999,999,000,-9,-99,99,2147483647,90,360,2147483648");
        extremes += nmea_make_sentence("GPRMC,1200" + QByteArray::number(10 + s) +
                                       ".00,A,0000.0000,S,00000.0000,W,1e308,-1e308,999999,,,A");
        extremes += nmea_make_sentence("GPZDA,999999.99,99,99,-999,99,99");
    }
    QTest::newRow("every field at its extreme") << extremes << false << QByteArray();

    QByteArray longLine = epoch(0, "3113.8250", "12128.4220");
    longLine += "$GPGGA," + QByteArray(4 * 1024 * 1024, '7');
    longLine += epoch(1, "3113.8260", "12128.4230");
    QTest::newRow("a 4 MiB line without an end") << longLine << true << QByteArray();

    QByteArray mixed = noise(1 << 20);
    for (int i = 0; i < 200; ++i)
        mixed.insert(i * 5000, epoch(i % 60, "3113.8250", "12128.4220", "inf", "nan"));
    QTest::newRow("a mebibyte of noise between fixes")
        << mixed << false << QByteArray("#poly_style");

    QFile sample(QStringLiteral(ORBALYX_SOURCE_DIR "/samples/simulated-1hz-3min.log"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QByteArray noisy = sample.readAll();
    for (qsizetype at = noisy.size() - 2000; at > 0; at -= 2000)
        noisy.insert(at, noise(40));
    QTest::newRow("the sample log with noise in its lines") << noisy << false << QByteArray();
}

void TestHostileKml::hostileLogs()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, ascii);
    QFETCH(QByteArray, absent);

    const QString out = dir->filePath(QStringLiteral("hostile.kml"));
    const CpuStopwatch cpu;
    {
        NmeaParser parser;
        auto reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(*reader);
        KmlCreator writer(out, true, ascii, true, QStringLiteral("<hostile>"));
        QVERIFY(writer.begin());
        writer.setStyle(Qt::red, 0, true);
        nmea_to_kml_connect(&parser, &writer);
        for (const char c : log)
            parser.parseByte(*reader, c);
        writer.end();
        QVERIFY(!writer.writeFailed());
    }
    QVERIFY2(cpu.within(10000), qPrintable(cpu.text()));
    QString errors;
    QVERIFY2(kml_well_formed(out, &errors), qPrintable(errors));
    const QByteArray doc = kml_read(out);
    QVERIFY(doc.endsWith("</Document>\r\n</kml>\r\n"));
    if (!absent.isEmpty())
        QVERIFY(!doc.contains(absent));
    // With ORBALYX_SCREENSHOT_DIR set the documents are kept there, to be
    // looked at in a viewer.
    const QString keep = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (!keep.isEmpty())
        QFile::copy(out, QDir(keep).filePath(QString::fromLatin1(QTest::currentDataTag())
                                                 .replace(QLatin1Char(' '), QLatin1Char('_')) +
                                             QStringLiteral(".kml")));
}

void TestHostileKml::undefinedDeviationKeepsTheCrossLine()
{
    // An undefined deviation, or a step to infinity, once must not spoil the
    // cross lines after it: each still joins two points of its own ellipse.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const gnss_latlong a{30.0, 120.0, 1}, b{30.0, 120.0001, 1}, c{30.0001, 120.0002, 1};
    const gnss_latlong far{30.0, std::numeric_limits<double>::infinity(), 1};
    QBuffer buffer;
    {
        KmlCreator writer(&buffer, false, true, true, QString());
        QVERIFY(writer.begin());
        writer.putPoly(b, nan, nan, a);
        writer.putPoly(far, 1.0, 1.0, b);
        writer.putPoly(c, 1.0, 1.0, b);
        writer.closeDocument();
    }
    const QByteArray doc = buffer.data();
    const qsizetype ringAt = doc.lastIndexOf("<coordinates>", doc.lastIndexOf("#line_style"));
    const qsizetype lineAt = doc.lastIndexOf("<coordinates>");
    QVERIFY(ringAt > 0 && lineAt > ringAt);
    auto coordinates = [&](qsizetype at) {
        const qsizetype from = at + int(strlen("<coordinates>"));
        return doc.mid(from, doc.indexOf("</coordinates>", from) - from);
    };
    const QByteArray ring = coordinates(ringAt);
    const QList<QByteArray> ends = coordinates(lineAt).split(' ');
    QCOMPARE(ends.size(), 2);
    for (const QByteArray &end : ends)
        QVERIFY2(ring.contains(end + ",0 "), end.constData());
}

QTEST_GUILESS_MAIN(TestHostileKml)
#include "tst_hostilekml.moc"
