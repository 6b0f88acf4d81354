// The KML writer: epochs from the parser's generic signals, the document's
// templates, descriptions, styles and ellipses, checked as text and with
// xmllint.
#include "FileSizeLimit.h"
#include "KmlCreator.h"
#include "NMEAtoKMLDialog.h"
#include "NmeaParser.h"
#include "kml_test_support.h"
#include "nmea_reader.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The choices a test passes to convert(). The first four go to the writer's constructor, and
// color, icon and caq go to setStyle(). The defaults describe a plain-text document in one colour,
// with satellites and errors, so a test sets only the fields it is about.
struct Options
{
    bool satellites = true;
    bool ascii = true;
    bool errors = true;
    QString tag = QStringLiteral("roof");
    QColor color = QColor(231, 76, 60);
    int icon = 0;
    // False gives the whole track the one colour above; true picks a style for each placemark from
    // its fix quality.
    bool caq = false;
};

// What the dialog does with one log, without the dialog.
QByteArray convert(const QString &path, const QByteArray &log, const Options &o = Options())
{
    // The order matters: the reader is cleared before its first byte, the document is begun before
    // setStyle() writes into it, and the signals are connected before any byte is parsed, since a
    // signal emitted earlier would reach no slot.
    NmeaParser parser;
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    KmlCreator writer(path, o.satellites, o.ascii, o.errors, o.tag);
    // A document that can't be begun gives an empty array, so a caller that compares the result
    // with an expected text fails rather than passing by accident.
    if (!writer.begin())
        return QByteArray();
    writer.setStyle(o.color, o.icon, o.caq);
    nmea_to_kml_connect(&parser, &writer);
    for (char c : log)
        parser.parseByte(*reader, c);
    // Closes the epoch still open after the last byte and ends the document. The file is read back
    // while the writer still exists, so end() itself has to have put everything on disk.
    writer.end();
    return kml_read(path);
}

// The UTC lines of the plain-text descriptions, in document order.
QStringList utcTimes(const QByteArray &doc)
{
    QStringList times;
    // The leading space is part of the plain-text layout, so HTML descriptions, which have a Time
    // row instead, give no match. An epoch without a time is captured as the word NULL.
    static const QRegularExpression utc(QStringLiteral(" UTC: (\\S+)"));
    for (const QRegularExpressionMatch &m : utc.globalMatch(QString::fromUtf8(doc)))
        times.append(m.captured(1));
    return times;
}

// Splits milliseconds since midnight into the fields of a gnss_time: 45296789 becomes 12, 34, 56
// and 789. The callers keep ms between 0 and 86399999, as nothing here wraps at a day. With valid
// 0 the fields are still filled, which lets a test show that the writer goes by the flag and not
// by the numbers.
gnss_time timeOfDay(int ms, int valid = 1)
{
    return gnss_time{ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000, valid};
}

// KML puts longitude before latitude, the reverse of gnss_latlong. The eight decimals have to
// match the writer's, because the tests compare coordinates as text: 120 and 30 give
// "120.00000000,30.00000000".
QString coordinate(double lon, double lat)
{
    return QString::asprintf("%.8f,%.8f", lon, lat);
}

} // namespace

// Most tests here run a data table through the writer and read the finished file back. Some feed
// whole logs through the parser with convert(); others call the writer's slots or helpers
// directly, where the exact time, position or quality matters more than the sentences it came
// from.
class TestKmlCreator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void goldenDocuments_data();
    void goldenDocuments();
    void fixRates_data();
    void fixRates();
    void epochEdges_data();
    void epochEdges();
    void fixtureCases_data();
    void fixtureCases();
    void colourTexts_data();
    void colourTexts();
    void styleIds_data();
    void styleIds();
    void descriptionsOfAnEmptyEpoch();
    void satellitesAddUpOverGroups();
    void ellipseAndCrossLine_data();
    void ellipseAndCrossLine();
    void localIcon();
    void beginFailsOnAnUnwritablePath();
    void stoppedDocumentIsClosed();
    void fullDiskIsReported();

private:
    // Replaced in init() before each test and each data row, so no row can find a document left by
    // another.
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const char *name) const { return dir->filePath(QLatin1String(name)); }
};

// The filter rules hold for the whole process, so setting them once before the first test is
// enough.
void TestKmlCreator::initTestCase()
{
    // The writer's diagnostics (a line per style block and per cross line).
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

// The process also moves into the new directory, because the writer copies its local icon into the
// current one. Without this the copy would land wherever the tests were started.
void TestKmlCreator::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QDir::setCurrent(dir->path());
}

// Whole documents, byte for byte: the one-colour style with plain text,
// errors and satellites, and the per-quality style with HTML and a tag that
// needs escaping.
void TestKmlCreator::goldenDocuments_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<bool>("caq");
    QTest::addColumn<QString>("tag");
    QTest::newRow("ascii, one colour, errors") << "ascii_errors.kml" << true << false << "roof";
    // The tag holds "]]>", which ends a CDATA section. Written raw into a description it would
    // close the section early and break the document, so this row covers more than the usual
    // markup characters.
    QTest::newRow("html, quality colours") << "html_quality.kml" << false << true << "<&]]>";
}

void TestKmlCreator::goldenDocuments()
{
    QFETCH(QString, golden);
    QFETCH(bool, ascii);
    QFETCH(bool, caq);
    QFETCH(QString, tag);
    // Both gst and gsv are set, so the log also carries the data behind the error and satellite
    // parts of the documents.
    kml_fixture f;
    f.epochs = 3;
    f.gst = true;
    f.gsv = true;
    Options o;
    o.ascii = ascii;
    o.caq = caq;
    o.tag = tag;
    const QString out = path("out.kml");
    const QByteArray doc = convert(out, kml_fixture_log(f), o);
    const QByteArray expected =
        kml_read(QStringLiteral(ORBALYX_SOURCE_DIR "/tests/analysis/data/") + golden);
    // A golden file that can't be read gives an empty array, and so does a conversion that fails
    // to begin. Without this check the two would compare equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(doc, expected);
    QString errors;
    QVERIFY2(kml_well_formed(out, &errors), qPrintable(errors));
    QCOMPARE(kml_points(out), 3);
}

// Placemarks open when the time moves more than 0.5 s from the time that
// opened the epoch, and the epoch open at the end of the log is written too.
void TestKmlCreator::fixRates_data()
{
    QTest::addColumn<int>("hz");
    QTest::addColumn<int>("epochs");
    QTest::addColumn<QStringList>("times");
    QTest::newRow("1 Hz") << 1 << 3 << QStringList{"12:00:00.000", "12:00:01.000", "12:00:02.000"};
    // Epochs are 0.5 s apart here. Exactly 0.5 s does not open a placemark, so every second epoch
    // joins the one before it and six epochs give three placemarks.
    QTest::newRow("2 Hz") << 2 << 6 << QStringList{"12:00:00.000", "12:00:01.000", "12:00:02.000"};
    // Steps of 0.2 s: 0.2 and 0.4 stay with 0.0, and 0.6 is the first time past the limit.
    // Counting restarts from 0.6, so the next ones open at 1.2 and 1.8. The last is written only
    // because the end of the log closes it.
    QTest::newRow("5 Hz") << 5 << 10
                          << QStringList{"12:00:00.000", "12:00:00.600", "12:00:01.200",
                                         "12:00:01.800"};
    // Steps of 0.1 s reach 0.5 exactly, which still stays, so the openings fall on the same times
    // as at 5 Hz. The final epoch, at 1.9 s, belongs to the placemark opened at 1.8 s.
    QTest::newRow("10 Hz") << 10 << 20
                           << QStringList{"12:00:00.000", "12:00:00.600", "12:00:01.200",
                                          "12:00:01.800"};
}

void TestKmlCreator::fixRates()
{
    QFETCH(int, hz);
    QFETCH(int, epochs);
    QFETCH(QStringList, times);
    kml_fixture f;
    f.hz = hz;
    f.epochs = epochs;
    const QString out = path("rate.kml");
    const QByteArray doc = convert(out, kml_fixture_log(f));
    QCOMPARE(utcTimes(doc), times);
    QVERIFY(kml_well_formed(out));
    QCOMPARE(kml_points(out), int(times.size()));
    // One track segment between consecutive placemarks.
    QCOMPARE(kml_count(out, "count(//Placemark[LineString])"), int(times.size()) - 1);
}

// The slots alone: times and positions, each epoch keeping its first position.
void TestKmlCreator::epochEdges_data()
{
    // The three lists go together: entry i of msOfDay and valid makes one time, followed by a
    // position that encodes i. The list placedFixes names the entries whose positions must appear
    // as placemarks.
    QTest::addColumn<QList<int>>("msOfDay");
    QTest::addColumn<QList<int>>("valid");
    QTest::addColumn<QList<int>>("placedFixes");
    const int noon = 12 * 3600 * 1000;
    QTest::newRow("0.5 s stays") << QList<int>{noon, noon + 500} << QList<int>{1, 1}
                                 << QList<int>{0};
    QTest::newRow("0.501 s closes")
        << QList<int>{noon, noon + 501} << QList<int>{1, 1} << QList<int>{0, 1};
    // The invalid time at 2 s leaves the noon epoch open, so position 1 arrives in an epoch that
    // already has one and is dropped. The valid time at 2.4 s then closes it, and position 2 is
    // placed.
    QTest::newRow("invalid time neither closes nor enters")
        << QList<int>{noon, noon + 2000, noon + 2400} << QList<int>{1, 0, 1} << QList<int>{0, 2};
    // The distance is taken without its sign: 600 ms back counts like 600 ms forward.
    QTest::newRow("backward jump closes")
        << QList<int>{noon, noon - 600} << QList<int>{1, 1} << QList<int>{0, 1};
    // Going from 23:59:59.800 to 00:00:00.000 is 0.2 s of real time but almost a day as time of
    // day, so the epoch closes. The time 200 ms later stays in the new epoch, and position 2 is
    // not placed.
    QTest::newRow("midnight closes")
        << QList<int>{86399800, 0, 200} << QList<int>{1, 1, 1} << QList<int>{0, 1};
    // The first time is compared with 00:00:00.000.
    QTest::newRow("start within 0.5 s of midnight")
        << QList<int>{300, 1300} << QList<int>{1, 1} << QList<int>{0, 1};
}

void TestKmlCreator::epochEdges()
{
    QFETCH(QList<int>, msOfDay);
    QFETCH(QList<int>, valid);
    QFETCH(QList<int>, placedFixes);
    const QString out = path("edges.kml");
    {
        // Satellites and errors are off, so the document has no ellipses. The inner block destroys
        // the writer before the file is read.
        KmlCreator writer(out, false, true, false, QString());
        QVERIFY(writer.begin());
        writer.setStyle(Qt::red, 0, false);
        for (int i = 0; i < msOfDay.size(); ++i) {
            // Time goes before position, as the time decides which epoch the position falls into.
            // In the opposite order each position would go to the epoch before.
            writer.onGnssTime(timeOfDay(msOfDay[i], valid[i]));
            writer.onGnssLatlong(gnss_latlong{30.0 + i, 120.0 + i, 1});
        }
        writer.end();
    }
    const QByteArray doc = kml_read(out);
    QStringList expected;
    for (int i : placedFixes)
        expected.append(coordinate(120.0 + i, 30.0 + i));
    QStringList placed;
    // Matching the Point element with its line breaks and tabs leaves out the coordinates of the
    // track segments, which sit in LineString elements.
    static const QRegularExpression point(
        QStringLiteral("<Point>\r\n\t\t<coordinates>([^<]*)</coordinates>"));
    for (const QRegularExpressionMatch &m : point.globalMatch(QString::fromUtf8(doc)))
        placed.append(m.captured(1));
    QCOMPARE(placed, expected);
    QVERIFY(kml_well_formed(out));
}

// Fixture logs of the special cases, by what their documents must show.
void TestKmlCreator::fixtureCases_data()
{
    QTest::addColumn<int>("startMs");
    QTest::addColumn<char>("quality");
    QTest::addColumn<char>("mode");
    QTest::addColumn<bool>("caq");
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("contains");
    // Without a fix nothing is placed, but the document must still be complete and well formed.
    QTest::newRow("no fix") << 12 * 3600000 << '0' << 'N' << false << 0 << QStringList();
    // Position from RMC; the quality character 0 is stored as "?".
    QTest::newRow("empty quality")
        << 12 * 3600000 << char(0) << 'A' << true << 3
        << QStringList{"<styleUrl>#mark_OTHERS</styleUrl>", "FLAG: ?(Other)"};
    // The first time, 00:00:00.200, is too close to zero to be taken, so its placemark shows NULL.
    // One second later 00:00:01.200 is past the limit and is shown. Both placemarks keep their
    // positions, so the count remains three.
    QTest::newRow("first epoch after midnight has no time")
        << 200 << '4' << 'A' << true << 3
        << QStringList{" UTC: NULL\n", " UTC: 00:00:01.200\n", "<styleUrl>#mark_RTKFIX</styleUrl>"};
}

void TestKmlCreator::fixtureCases()
{
    QFETCH(int, startMs);
    QFETCH(char, quality);
    QFETCH(char, mode);
    QFETCH(bool, caq);
    QFETCH(int, points);
    QFETCH(QStringList, contains);
    kml_fixture f;
    f.startMs = startMs;
    f.quality = quality;
    f.mode = mode;
    Options o;
    o.caq = caq;
    const QString out = path("case.kml");
    const QByteArray doc = convert(out, kml_fixture_log(f), o);
    QVERIFY(kml_well_formed(out));
    QCOMPARE(kml_points(out), points);
    for (const QString &text : contains)
        QVERIFY2(doc.contains(text.toUtf8()), qPrintable(text));
}

void TestKmlCreator::colourTexts_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    // KML orders a colour as alpha, blue, green, red, in hexadecimal. Red 231 is E7, green 76 is
    // 4C and blue 60 is 3C, so the opaque colour reads FF3C4CE7.
    QTest::newRow("first row colour") << QColor(231, 76, 60) << "FF3C4CE7";
    // Alpha 51 is 33 in hexadecimal and comes first; the other three pairs do not change.
    QTest::newRow("translucent") << QColor(231, 76, 60, 51) << "333C4CE7";
    QTest::newRow("AUTO") << QColor(46, 204, 113) << "FF71CC2E";
    QTest::newRow("DIFF") << QColor(52, 152, 219) << "FFDB9834";
    QTest::newRow("PPS") << QColor(143, 86, 59) << "FF3B568F";
    QTest::newRow("RTKFIX") << QColor(155, 89, 182) << "FFB6599B";
    QTest::newRow("RTKFLOAT") << QColor(241, 196, 15) << "FF0FC4F1";
    QTest::newRow("ESTI") << QColor(211, 84, 0) << "FF0054D3";
    QTest::newRow("OTHERS") << QColor(149, 165, 166) << "FFA6A595";
}

void TestKmlCreator::colourTexts()
{
    QFETCH(QColor, color);
    QFETCH(QString, text);
    QCOMPARE(kmlColor(color), text);
}

// The quality names of the style ids, and the quality block that defines
// them with their colours.
void TestKmlCreator::styleIds_data()
{
    QTest::addColumn<char>("quality");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::newRow("1") << '1' << "AUTO"
                       << "FF71CC2E";
    QTest::newRow("2") << '2' << "DIFF"
                       << "FFDB9834";
    QTest::newRow("3") << '3' << "PPS"
                       << "FF3B568F";
    QTest::newRow("4") << '4' << "RTKFIX"
                       << "FFB6599B";
    QTest::newRow("5") << '5' << "RTKFLOAT"
                       << "FF0FC4F1";
    QTest::newRow("6") << '6' << "ESTI"
                       << "FF0054D3";
    // The characters 0, 7, ? and NUL all fall back to OTHERS, so a placemark with an unknown
    // quality still refers to a style that exists.
    QTest::newRow("0") << '0' << "OTHERS"
                       << "FFA6A595";
    QTest::newRow("7") << '7' << "OTHERS"
                       << "FFA6A595";
    QTest::newRow("?") << '?' << "OTHERS"
                       << "FFA6A595";
    QTest::newRow("NUL") << char(0) << "OTHERS"
                         << "FFA6A595";
}

void TestKmlCreator::styleIds()
{
    QFETCH(char, quality);
    QFETCH(QString, name);
    QFETCH(QString, color);
    QCOMPARE(QString::fromLatin1(kml_quality_name(quality)), name);

    const QString out = path("styles.kml");
    {
        KmlCreator writer(out, false, true, false, QString());
        QVERIFY(writer.begin());
        // Red is passed as the single colour, but with the last argument true the styles must
        // carry the quality colours of the table instead.
        writer.setStyle(Qt::red, 0, true);
        // One second is more than 0.5 s from 00:00:00.000, so this time opens an epoch. The
        // quality may follow the position, because the placemark is written only when end() closes
        // the epoch.
        writer.onGnssTime(timeOfDay(1000));
        writer.onGnssLatlong(gnss_latlong{30, 120, 1});
        writer.onGnssFixQuality(quality);
        writer.end();
    }
    const QByteArray doc = kml_read(out);
    // A placemark names a StyleMap, "mark_AUTO" for quality 1, while the colour sits in the style
    // "AUTO_n". All the ids must be built from the same quality name or the reference leads
    // nowhere.
    QVERIFY(doc.contains(QStringLiteral("<styleUrl>#mark_%1</styleUrl>").arg(name).toUtf8()));
    QVERIFY(doc.contains(QStringLiteral("<Style id=\"%1_n\"><IconStyle><color>%2</color>")
                             .arg(name, color)
                             .toUtf8()));
    QVERIFY(doc.contains(QStringLiteral("<StyleMap id=\"mark_%1\">").arg(name).toUtf8()));
    QVERIFY(kml_well_formed(out));
}

// A field without its bit shows NULL (or nothing, in the plain text's
// optional lines); the heading falls back to "GNSS".
void TestKmlCreator::descriptionsOfAnEmptyEpoch()
{
    // The document is never begun: the description functions need only the node, so no file is
    // written.
    KmlCreator writer(path("unused.kml"), true, true, true, QString());
    auto node = std::make_unique<kml_node>();
    // Clearing the whole node clears each field's presence bit, which is the state an epoch is in
    // before any data arrives.
    std::memset(node.get(), 0, sizeof(kml_node));
    QCOMPARE(writer.getDescriptionAsciiLite(node.get()),
             QStringLiteral("<![CDATA[<body><pre style=\"font-family: Courier, Hack, Mono\">GNSS"
                            "\n\n UTC: NULL\nDATE: NULL\n LAT: NULL\nLONG: NULL\n ALT: \nHDOP: "
                            "\nVELO: \nSATE: 0/0\nFLAG: \n\nSVID F C/N0\n</pre></body>]]>"));
    const QString html = writer.getDescription(node.get());
    QVERIFY(
        html.startsWith(QStringLiteral("<![CDATA[<link rel=\"stylesheet\" href=\"data:text/css,")));
    QVERIFY(html.endsWith(QStringLiteral(
        "<style>table{width:100%;border-collapse:collapse;}tr:nth-child(even){"
        "background-color: #e2e2e2;}</style><h3>GNSS:</h3><table "
        "border=1><tr><th>Time</th><td>NULL</td></tr><tr><th>Date</th><td>NULL</"
        "td></tr><tr><th>Latitude</th><td>NULL</td></tr><tr><th>Longitude</"
        "th><td>NULL</td></tr><tr><th>Altitude</th><td>NULL</td></tr><tr><th>HDOP</"
        "th><td>NULL</td></tr><tr><th>Speed</th><td>NULL</td></tr><tr><th>Heading</"
        "th><td>NULL</td></tr><tr><th>SvInUse</th><td>NULL</td></tr><tr><th>SvInView</"
        "th><td>NULL</td></tr><tr><th>Quality</th><td>NULL</td></tr><tr><th>FixMode</"
        "th><td>NULL</td></tr></table>]]>")));
    // The stylesheet is inline and defines every class the bars use.
    for (const char *cls :
         {".w3-light-grey{", ".w3-container{", ".w3-left{", ".w3-blue{", ".w3-grey{"})
        QVERIFY2(html.contains(QLatin1String(cls)), cls);
    // No address may appear in the text, so the description displays without a network connection.
    QVERIFY(!html.contains(QLatin1String("http")));
}

// Each GSV group of an epoch adds its satellites; an earlier epoch's do not
// carry over.
void TestKmlCreator::satellitesAddUpOverGroups()
{
    // Two GPS satellites in view, with signal values 40 and 35; the GSA sentence lists only
    // satellite 01 as used.
    const QByteArray gpsGroup = nmea_make_sentence("GPGSV,1,1,02,01,45,090,40,02,30,180,35") +
                                nmea_make_sentence("GPGSA,A,3,01,,,,,,,,,,,,1.5,0.9,1.2");
    // One GLONASS satellite, numbered 65 in the sentence and shown as R1. No GSA sentence lists
    // it, so it must appear as not used.
    const QByteArray glnGroup = nmea_make_sentence("GLGSV,1,1,01,65,20,045,28");
    QByteArray log;
    log += nmea_make_sentence("GPGGA,120000.00,3110.1000,N,12130.2000,E,1,01,0.9,12.3,M,8.0,M,,");
    log += nmea_make_sentence("GPGSA,A,3,01,,,,,,,,,,,,1.5,0.9,1.2") + gpsGroup + glnGroup;
    log += nmea_make_sentence("GPGGA,120001.00,3110.1003,N,12130.2004,E,1,01,0.9,12.3,M,8.0,M,,");
    // The second epoch gets only the GLONASS group. Its count of one in view shows that the three
    // of the first epoch were dropped.
    log += glnGroup;
    Options o;
    o.errors = false;
    for (bool ascii : {true, false}) {
        o.ascii = ascii;
        const QString out = path(ascii ? "sats.kml" : "sats-html.kml");
        const QByteArray doc = convert(out, log, o);
        QVERIFY(kml_well_formed(out));
        if (ascii) {
            QVERIFY(doc.contains("SATE: 1/3\n"));
            // The bars have one mark per 5 units: 40 gives eight and 35 gives seven. The value 28
            // gives six, so the fraction is not cut off. U marks the satellite in use.
            QVERIFY(doc.contains("G1   U 40|========\nG2     35|=======\nR1     28|======\n"));
            QVERIFY(doc.contains("SATE: 1/1\n"));
        } else {
            QVERIFY(doc.contains("<tr><th>SvInView</th><td>3</td></tr>"));
            QVERIFY(doc.contains("<tr><th>SvInView</th><td>1</td></tr>"));
            // The widths fit a full bar of 75: 40 / 75 is 53 % and 28 / 75 is 37 %, both without
            // decimals. A used satellite has a blue bar and an unused one a grey bar.
            QVERIFY(doc.contains("<tr><td>G1</td><td><div class='w3-light-grey'><div "
                                 "class='w3-container w3-left w3-blue' "
                                 "style='width:53%'>40</div></div></td></tr>"));
            QVERIFY(doc.contains("<tr><td>R1</td><td><div class='w3-light-grey'><div "
                                 "class='w3-container w3-left w3-grey' "
                                 "style='width:37%'>28</div></div></td></tr>"));
        }
    }
}

// Sixteen points round the position and the first again; with a previous
// placemark, the cross line joins two opposite points across the motion.
void TestKmlCreator::ellipseAndCrossLine_data()
{
    QTest::addColumn<double>("std");
    QTest::addColumn<double>("dLon");
    QTest::addColumn<int>("from");
    // The columns from and to are indexes into the sixteen ring points, counted anticlockwise from
    // east in steps of 22.5 degrees: 0 is east, 4 north, 8 west and 12 south.
    QTest::addColumn<int>("to");
    // Above 50 m the direction keeps its start (0, 0): east-west.
    QTest::newRow("deviations above 50 m") << 80.0 << 0.001 << 0 << 8;
    // Small deviations follow the left-hand normal of an eastward motion: north.
    QTest::newRow("small deviations, moving east") << 2.0 << 0.001 << 4 << 12;
}

void TestKmlCreator::ellipseAndCrossLine()
{
    QFETCH(double, std);
    QFETCH(double, dLon);
    QFETCH(int, from);
    QFETCH(int, to);
    const gnss_latlong prev{30.0, 120.0, 1};
    const gnss_latlong here{30.0, 120.0 + dLon, 1};
    const QString out = path("poly.kml");
    {
        KmlCreator writer(out, false, true, true, QString());
        QVERIFY(writer.begin());
        writer.setStyle(Qt::red, 0, false);
        // Calling putPoly() directly avoids epochs altogether. The same deviation is passed for
        // both axes, so the ellipse is a circle on the ground.
        writer.putPoly(here, std, std, prev);
        writer.closeDocument();
    }
    const QByteArray doc = kml_read(out);
    QString ring;
    QString points[16];
    for (int k = 0; k < 16; ++k) {
        // The expected ring is worked out separately from the writer. Metres become degrees at
        // 111000 m per degree; for longitude the result is also divided by the cosine of the
        // latitude, as meridians draw closer. With 80 m at 30 degrees north that is about 0.00072
        // degrees of latitude and 0.00083 of longitude.
        const double theta = 2 * k * M_PI * 0.0625;
        const double lat = here.lat + std / 111000 * std::sin(theta);
        const double lon =
            here.lon + std / 111000 / std::cos(here.lat * 0.017453292519943295) * std::cos(theta);
        points[k] = coordinate(lon, lat);
        ring += points[k] + QStringLiteral(",0 ");
    }
    // A KML LinearRing has to end on the point it began with, hence seventeen coordinates from
    // sixteen points.
    ring += points[0] + QStringLiteral(",0 ");
    QVERIFY(doc.contains(
        QStringLiteral("<Placemark>\r\n\t<styleUrl>#poly_style</styleUrl>\r\n\t<Polygon>\r\n\t\t<"
                       "tessellate>1</tessellate>\r\n\t\t<outerBoundaryIs>\r\n\t\t\t<LinearRing>"
                       "\r\n\t\t\t\t<coordinates>%1</coordinates>\r\n\t\t\t</LinearRing>\r\n\t\t</"
                       "outerBoundaryIs>\r\n\t</Polygon>\r\n</Placemark>\r\n")
            .arg(ring)
            .toUtf8()));
    QVERIFY(doc.contains(QStringLiteral("<Placemark>\r\n\t<styleUrl>#line_style</"
                                        "styleUrl>\r\n\t<LineString>\r\n\t\t<coordinates>%1 %2</"
                                        "coordinates>\r\n\t</LineString>\r\n</Placemark>\r\n")
                             .arg(points[from], points[to])
                             .toUtf8()));
    QVERIFY(kml_well_formed(out));
}

// The local icon is copied beside the process and referenced by its path,
// escaped for XML.
void TestKmlCreator::localIcon()
{
    // The ampersand in the folder name forces the escaping: unescaped, the icon's path would make
    // the document malformed.
    const QString folder = path("a&b");
    QVERIFY(QDir().mkpath(folder));
    QDir::setCurrent(folder);
    const QString out = path("icon.kml");
    {
        KmlCreator writer(out, false, true, false, QString());
        QCOMPARE(
            writer.iconUrl(0),
            QStringLiteral("https://maps.google.com/mapfiles/kml/shapes/placemark_circle.png"));
        QVERIFY(writer.begin());
        writer.setStyle(Qt::red, 1, false);
        writer.end();
    }
    const QString icon = folder + QStringLiteral("/kmlnode.png");
    QFile resource(QStringLiteral(":/gfx/kmlnode.png"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    // The copy must equal the embedded resource byte for byte, so a file that merely exists or was
    // cut short does not pass.
    QCOMPARE(kml_read(icon), resource.readAll());
    QVERIFY(kml_read(out).contains(
        QStringLiteral("<href>%1</href>").arg(icon.toHtmlEscaped()).toUtf8()));
    QVERIFY(kml_well_formed(out));
}

void TestKmlCreator::beginFailsOnAnUnwritablePath()
{
    KmlCreator writer(path("missing/out.kml"), true, true, true, QString());
    QVERIFY(!writer.begin());
    writer.end(); // nothing to close
    QVERIFY(!QFile::exists(path("missing/out.kml")));
}

// A stopped conversion still ends its document.
void TestKmlCreator::stoppedDocumentIsClosed()
{
    const QString out = path("stopped.kml");
    kml_fixture f;
    f.epochs = 4;
    const QByteArray log = kml_fixture_log(f);
    {
        NmeaParser parser;
        auto reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(*reader);
        KmlCreator writer(out, true, true, true, QString());
        QVERIFY(writer.begin());
        writer.setStyle(Qt::red, 0, false);
        nmea_to_kml_connect(&parser, &writer);
        // With four epochs, half the log plus ten bytes ends inside the third epoch's first
        // sentence, before its time is known. The second epoch's time has closed the first, and
        // the second is still open.
        for (char c : log.left(log.size() / 2 + 10))
            parser.parseByte(*reader, c);
        // Unlike end(), closeDocument() does not write the open epoch; it only finishes the
        // document.
        writer.closeDocument();
        QVERIFY(!writer.writeFailed());
    }
    QVERIFY(kml_read(out).endsWith("</Document>\r\n</kml>\r\n"));
    QVERIFY(kml_well_formed(out));
    QCOMPARE(kml_points(out), 1); // the open epoch is left out
}

// A full disk is reported and leaves no document behind; a device such as
// /dev/full is not a file to write a document into.
void TestKmlCreator::fullDiskIsReported()
{
    QVERIFY(!KmlCreator(QStringLiteral("/dev/full"), true, false, true, QString()).begin());
    kml_fixture f;
    f.epochs = 50;
    f.gsv = true;
    NmeaParser parser;
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    const QString out = path("full.kml");
    KmlCreator writer(out, true, false, true, QString());
    QVERIFY(writer.begin());
    {
        // The limit starts after begin() has succeeded, so the failure comes while writing. It is
        // lifted at the end of the block, before the results are checked.
        const FileSizeLimit full(1024);
        writer.setStyle(Qt::red, 0, false);
        nmea_to_kml_connect(&parser, &writer);
        // Parsing carries on after writes begin to fail; the writer remembers the failure, and the
        // test asks for it once at the end.
        for (char c : kml_fixture_log(f))
            parser.parseByte(*reader, c);
        writer.end();
    }
    QVERIFY(writer.writeFailed());
    QVERIFY(!QFile::exists(out));
    // Partial output under a hidden name beginning with ".full.kml" must be gone as well. Names
    // with a leading dot are listed only with QDir::Hidden, so without that flag the check would
    // pass whatever was left.
    QCOMPARE(QDir(QFileInfo(out).absolutePath()).entryList({QStringLiteral(".full.kml*")},
                                                            QDir::Files | QDir::Hidden),
             QStringList());
}

QTEST_MAIN(TestKmlCreator)
#include "tst_kmlcreator.moc"
