// The NMEA sentence pages: sentences made with nmea_make_sentence go through
// the window's parser into a message view opened by the view factory; the
// page is brought on screen and read cell by cell.

#include "MessageView.h"
#include "inspect_window_rig.h"
#include "message_page_probe.h"
#include "nmea_reader.h"

#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <memory>

using namespace message_page_probe;

namespace {

// The body is passed here without the leading dollar sign or the checksum, so a test spells just
// the comma-separated fields.
QByteArray sentence(const QByteArray &body)
{
    return nmea_make_sentence(body);
}

// A GSV group of count satellites numbered first, first + 1, ...: elevation
// 10 + i, azimuth 100 + i, C/N0 30 + i for satellite i of the group.
QList<QByteArray> gsvGroup(const char *talker, int count, int first = 1)
{
    // The satellite count is rounded up to whole sentences of four: 11 gives (11 + 3) / 4 = 3 and
    // 24 gives 6. A count of 0 still yields one sentence, which carries no satellites.
    QList<QByteArray> out;
    const int total = qMax(1, (count + 3) / 4);
    for (int n = 1; n <= total; ++n) {
        QByteArray body = QByteArray(talker) + "GSV," + QByteArray::number(total) + ',' +
                          QByteArray::number(n) + ',' + QByteArray::number(count);
        // Sentence n takes group indexes 4(n - 1) up to, but not including, the smaller of count
        // and 4n. For 11 satellites the third sentence runs from 8 to 10. Each satellite brings
        // its own leading comma, which leaves none at the end.
        for (int i = (n - 1) * 4; i < qMin(count, n * 4); ++i)
            body += ',' + QByteArray::number(first + i) + ',' + QByteArray::number(10 + i) + ',' +
                    QByteArray::number(100 + i) + ',' + QByteArray::number(30 + i);
        out.append(sentence(body));
    }
    return out;
}

// The PRN column of rows 0 to 19, "" for an empty row.
QStringList prnColumn(QTableWidget *table)
{
    // The table must already hold an item in column 0 of these 20 rows, as the text is read
    // straight through it. An emptied row is one whose item has empty text, not one whose item is
    // gone.
    QStringList prns;
    for (int r = 0; r < 20; ++r)
        prns.append(table->item(r, 0)->text());
    return prns;
}

// first, first + 1, ... count numbers, then empty rows up to 20.
QStringList rows(int first, int count, int filled = 20)
{
    // filled is a minimum length, not a cut. rows(5, 7, 7) gives 5 to 11 with no padding and
    // rows(0, 0) gives 20 empty texts; a shorter filled lets a test join two runs into one column.
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::number(first + i));
    while (out.size() < filled)
        out.append(QString());
    return out;
}

} // namespace

// Tests feed sentences, then bring a page on screen or call refreshPage, and read cells after
// that, so they do not rely on a table changing during the feed itself.
class TestMessagePagesNmea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tokenTexts();
    void cells_data();
    void cells();
    void tablesAsSetUp();
    void gsvGroupsFillAndClear();
    void gsvLongGroupWraps();
    void gsvWithoutItsFirstSentence();
    void gsvLabelAndOtherSystems();
    void gsvAddressShownAsText();
    void otherSystemsChangeNothing_data();
    void otherSystemsChangeNothing();

private:
    void feed(const QByteArray &bytes) { rig->feed(bytes); }
    void feed(const QList<QByteArray> &sentences)
    {
        // Order matters: the GSV pages keep a running row counter from one sentence to the next.
        for (const QByteArray &s : sentences)
            rig->feed(s);
    }
    // Owns the window that view belongs to, so view may be used only while rig is set; cleanup
    // clears both together.
    std::unique_ptr<InspectWindowRig> rig;
    MessageView *view = nullptr;
};

void TestMessagePagesNmea::initTestCase()
{
    // Set before the first window is built, since a default-constructed QSettings takes its
    // location from these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

// One window for the table of cells (each case writes what it reads); a
// fresh one for every other test.
void TestMessagePagesNmea::init()
{
    // init also runs before each data row. When cleanup has kept the rig after a row of cells, the
    // same window and view go on being used.
    if (rig)
        return;
    rig = std::make_unique<InspectWindowRig>();
    view = rig->open<MessageView>(8);
    QVERIFY(view);
}

void TestMessagePagesNmea::cleanup()
{
    // currentDataTag is null in a test without data rows, so the pointer is tested before its
    // first character. The function name is compared as well because otherSystemsChangeNothing has
    // data rows too and expects tables nothing was written to.
    if (QTest::currentDataTag() && *QTest::currentDataTag() &&
        QTest::currentTestFunction() == QLatin1String("cells"))
        return;
    rig.reset();
    view = nullptr;
}

// A field's text is its bytes as "%.*s" prints them: up to a NUL, as UTF-8;
// a null span (GSA satellites the record does not carry) is empty.
void TestMessagePagesNmea::tokenTexts()
{
    // Offsets: a and b at 0 and 1, the NUL at 2, c and d at 3 and 4, the comma at 5, and the two
    // UTF-8 bytes of the degree sign at 6 and 7. A span's end is one past its last byte.
    const char bytes[] = "ab\0cd,\xc2\xb0";
    QCOMPARE(MessageView::tokenText({nullptr, nullptr}), QString());
    QCOMPARE(MessageView::tokenText({bytes, bytes}), QString());
    QCOMPARE(MessageView::tokenText({bytes, bytes + 2}), QStringLiteral("ab"));
    QCOMPARE(MessageView::tokenText({bytes, bytes + 5}), QStringLiteral("ab"));
    QCOMPARE(MessageView::tokenText({bytes + 6, bytes + 8}), QStringLiteral("\u00b0"));
    QCOMPARE(MessageView::tokenText(nmea_token_absent_view()), QString());
}

void TestMessagePagesNmea::cells_data()
{
    // row is the table row read in column 0. For GGA, GLL, GSA, VTG, ZDA and DHV it equals the
    // field's index in the sentence, with the address as field 0; RMC and GST leave some fields
    // out.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");

    const QByteArray gga = "GPGGA,092725.00,4717.11399,N,00833.91590,E,1,08,1.01,499.6,M,48.0,M,,";
    const QByteArray gll = "GNGLL,4717.11364,N,00833.91565,E,092321.00,V,N";
    const QByteArray gsa = "GNGSA,A,3,02,05,11,12,20,24,,,,,,,1.3,0.9,0.9,1";
    const QByteArray rmc = "GNRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,D,V";
    const QByteArray vtg = "GNVTG,77.52,T,,M,0.004,N,0.008,K,E";
    const QByteArray zda = "GNZDA,082710.00,16,09,2002,00,00";
    const QByteArray dhv = "GNDHV,021150.000,0.03,0.006,-0.001,0.000,0.03";
    const QByteArray gst = "GNGST,082356.00,1.8,,,,1.7,1.3,2.2";
    // text is a QString because one expected value contains a NUL character, which would end a
    // string converted from a C literal.
    const auto row = [](const char *name, const QByteArray &body, const char *table, int r,
                        const QString &text) {
        QTest::newRow(name) << body << QString::fromLatin1(table) << r << text;
    };
    const char *ggaTable = "tableWidgetNmeaGGA";
    row("gga id", gga, ggaTable, 0, "GPGGA");
    row("gga time", gga, ggaTable, 1, "092725.00");
    row("gga longitude hemi", gga, ggaTable, 5, "E");
    row("gga quality 1", gga, ggaTable, 6, "1(Autonomous)");
    row("gga quality 9", "GPGGA,092725.00,4717.11399,N,00833.91590,E,9,08,1.01,499.6,M,48.0,M,,",
        ggaTable, 6, "9(Other)");
    // The quality cell shows the one byte found where the field starts. With nothing between the
    // two separators that byte is the following comma, hence the comma before the fallback text.
    row("gga quality empty", "GPGGA,092725.00,4717.11399,N,00833.91590,E,,08,1.01,499.6,M,48.0,M,,",
        ggaTable, 6, ",(Other)");
    // Here the sentence stops after field 5. The expected first character is NUL, with the text
    // for no fix, unlike the empty field above.
    row("gga ends before quality", "GPGGA,092725.00,4717.11399,N,00833.91590,E", ggaTable, 6,
        QString(QChar(0)) + QStringLiteral("(Not Fix)"));
    row("gga short sentence empty rows", "GPGGA,092725.00,4717.11399,N,00833.91590,E", ggaTable, 7,
        "");
    row("gga altitude units", gga, ggaTable, 10, "M");
    row("gga sep units", gga, ggaTable, 12, "M");
    // Field 11 is +1e3 and must come out unchanged: the page neither parses nor reformats the
    // receiver's characters.
    row("gga as received", "GPGGA,1,2,3,4,5,6,07,x.y,-0,m,+1e3,q", ggaTable, 11, "+1e3");

    const char *gllTable = "tableWidgetNmeaGLL";
    row("gll time", gll, gllTable, 5, "092321.00");
    row("gll status V", gll, gllTable, 6, "V(Invalid)");
    row("gll mode N", gll, gllTable, 7, "N(Not Fix)");
    row("gll status A", "GNGLL,4717.11364,N,00833.91565,E,092321.00,A,A", gllTable, 6, "A(Valid)");
    row("gll status empty", "GNGLL,4717.11364,N,00833.91565,E,092321.00,,A", gllTable, 6,
        ",(Unknown)");

    const char *gsaGps = "tableWidgetNmeaGSA_GPS";
    row("gsa id", gsa, gsaGps, 0, "GNGSA");
    row("gsa smode", gsa, gsaGps, 1, "A");
    row("gsa nav mode 3", gsa, gsaGps, 2, "3(3D)");
    row("gsa svid1", gsa, gsaGps, 3, "02");
    row("gsa svid6", gsa, gsaGps, 8, "24");
    // Six satellites fill rows 3 to 8. The other six of the twelve places are empty fields and
    // stay blank, so PDOP is at row 15.
    row("gsa svid7 empty", gsa, gsaGps, 9, "");
    row("gsa pdop", gsa, gsaGps, 15, "1.3");
    row("gsa system id", gsa, gsaGps, 18, "1");
    row("gsa nav mode empty", "GNGSA,A,,,,,,,,,,,,,,,,,1", gsaGps, 2, ",(Unknown)");
    // With navigation mode 1 the satellite cells stay blank even though the sentence lists 02, 05
    // and 11.
    row("gsa no fix no satellites", "GNGSA,A,1,02,05,11,,,,,,,,,,9.9,9.9,9.9,1", gsaGps, 3, "");
    row("gsa no fix mode", "GNGSA,A,1,02,05,11,,,,,,,,,,9.9,9.9,9.9,1", gsaGps, 2, "1(No fix)");
    // The talker GN does not name one system, so the last field picks the page: 1 led to the GPS
    // table above, 4 leads to the BDS table.
    row("gsa bds by system id", "GNGSA,A,2,03,06,14,,,,,,,,,,1.3,0.9,0.9,4",
        "tableWidgetNmeaGSA_BDS", 2, "2(2D)");
    // No system field follows the DOP values here, so the talker GL alone picks the page.
    row("gsa gln by talker", "GLGSA,A,3,66,75,,,,,,,,,,,1.3,0.9,0.9", "tableWidgetNmeaGSA_GLN", 4,
        "75");

    const char *rmcTable = "tableWidgetNmeaRMC";
    row("rmc valid", rmc, rmcTable, 2, "A(Valid)");
    row("rmc speed", rmc, rmcTable, 7, "0.004");
    row("rmc date", rmc, rmcTable, 9, "091202");
    // Fields 10 and 11 have no row in this table, so row 10 shows field 12 and row 11 shows field
    // 13.
    row("rmc mode is field 12", rmc, rmcTable, 10, "D(Differential)");
    row("rmc nav status", rmc, rmcTable, 11, "V");
    row("rmc status unknown", "GNRMC,083559.00,X,,,,,,,,,,E,V", rmcTable, 2, "X(Unknown)");

    const char *vtgTable = "tableWidgetNmeaVTG";
    row("vtg cog", vtg, vtgTable, 1, "77.52");
    row("vtg magnetic empty", vtg, vtgTable, 3, "");
    row("vtg kph", vtg, vtgTable, 7, "0.008");
    row("vtg mode", vtg, vtgTable, 9, "E(Estimated)");

    row("zda year", zda, "tableWidgetNmeaZDA", 4, "2002");
    row("zda day", zda, "tableWidgetNmeaZDA", 2, "16");
    row("dhv ground speed", dhv, "tableWidgetNmeaDHV", 6, "0.03");
    row("dhv speed y", dhv, "tableWidgetNmeaDHV", 4, "-0.001");
    // Row 1 takes field 2 and row 2 jumps to field 6, past the three fields left empty in this
    // sentence; row 4 is then field 8.
    row("gst rms is field 2", gst, "tableWidgetNmeaGST", 1, "1.8");
    row("gst std lat is field 6", gst, "tableWidgetNmeaGST", 2, "1.7");
    row("gst std alt", gst, "tableWidgetNmeaGST", 4, "2.2");
}

void TestMessagePagesNmea::cells()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, text);
    // The probe functions are called by their full names because the fetched variables table and
    // text hide them.
    QTableWidget *t = message_page_probe::table(view, table);
    QVERIFY(t);
    // Off screen while it arrives; the page keeps the sentence's bytes.
    show(view, view->pageWidgets().tableWidgetAckAck);
    feed(sentence(body));
    show(view, t);
    QCOMPARE(message_page_probe::text(t, row, 0), text);
}

void TestMessagePagesNmea::tablesAsSetUp()
{
    const MessagePages &p = view->pageWidgets();
    const struct
    {
        QTableWidget *table;
        int rows, columns;
        const char *lastRow, *column;
    } shapes[] = {
        {p.tableWidgetNmeaGGA, 13, 1, "SepUnits", "Value"},
        {p.tableWidgetNmeaGLL, 8, 1, "FixMode", "Value"},
        {p.tableWidgetNmeaGSA_GPS, 19, 1, "SVSflag", "Value"},
        {p.tableWidgetNmeaGSA_GLN, 19, 1, "SVSflag", "Value"},
        {p.tableWidgetNmeaGSV_BDS, 20, 4, "20", "PRN"},
        {p.tableWidgetNmeaRMC, 12, 1, "NavStatus", "Value"},
        {p.tableWidgetNmeaVTG, 10, 1, "FixMode", "ID"},
        {p.tableWidgetNmeaZDA, 5, 1, "Year", "Value"},
        {p.tableWidgetNmeaDHV, 7, 1, "GDSpeed", "Value"},
        {p.tableWidgetNmeaGST, 5, 1, "StdAlt", "Value"},
    };
    // Checking the last row's heading along with the row count catches a heading list that has
    // shifted against the rows.
    for (const auto &s : shapes) {
        QCOMPARE(s.table->rowCount(), s.rows);
        QCOMPARE(s.table->columnCount(), s.columns);
        QCOMPARE(s.table->verticalHeaderItem(s.rows - 1)->text(), QString::fromLatin1(s.lastRow));
        QCOMPARE(s.table->horizontalHeaderItem(0)->text(), QString::fromLatin1(s.column));
    }
    // Twelve satellites occupy rows 3 to 14, after the address and the two modes.
    QCOMPARE(p.tableWidgetNmeaGSA_BDS->verticalHeaderItem(14)->text(), QStringLiteral("SVID12"));
    QCOMPARE(p.tableWidgetNmeaGSV_GPS->horizontalHeaderItem(3)->text(), QStringLiteral("CN0"));
    QCOMPARE(p.tableWidgetNmeaGSV_GPS->columnWidth(3), 40);
    QCOMPARE(p.tableWidgetNmeaGGA->columnWidth(0), 120);
    QCOMPARE(p.tableWidgetNmeaGSV_GLN->item(19, 3)->textAlignment(),
             int(Qt::AlignCenter | Qt::AlignVCenter));
    QCOMPARE(p.tableWidgetNmeaRMC->item(0, 0)->textAlignment(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!(p.tableWidgetNmeaZDA->item(0, 0)->flags() & Qt::ItemIsEditable));
}

// 3 sentences of 11 satellites fill rows 0 to 10 and, with the third,
// empty the rows below; a group of 6 overwrites rows 0 to 5 and empties the
// rest with its last sentence, not before.
void TestMessagePagesNmea::gsvGroupsFillAndClear()
{
    // The table is on screen throughout, so each read follows a refreshPage that brings it up to
    // date with the feeds.
    QTableWidget *gps = view->pageWidgets().tableWidgetNmeaGSV_GPS;
    show(view, gps);
    feed(gsvGroup("GP", 24, 101)); // every row filled, then 4 wrapped
    const QList<QByteArray> eleven = gsvGroup("GP", 11);
    QCOMPARE(eleven.size(), 3);
    feed(eleven.mid(0, 2));
    view->refreshPage();
    QCOMPARE(prnColumn(gps).mid(0, 8), rows(1, 8, 8));
    QCOMPARE(gps->item(8, 0)->text(), QString()); // emptied by the 24 group's end
    feed(eleven.at(2));
    view->refreshPage();
    QCOMPARE(prnColumn(gps), rows(1, 11));
    // Row 10 is the satellite with index 10 in the group, so gsvGroup gave it 10 + 10, 100 + 10
    // and 30 + 10.
    QCOMPARE(gps->item(10, 1)->text(), QStringLiteral("20"));
    QCOMPARE(gps->item(10, 2)->text(), QStringLiteral("110"));
    QCOMPARE(gps->item(10, 3)->text(), QStringLiteral("40"));

    const QList<QByteArray> six = gsvGroup("GP", 6, 51);
    feed(six.at(0));
    view->refreshPage();
    // 51 to 54 from the new sentence in rows 0 to 3, then 5 to 11 in rows 4 to 10, and nine empty
    // rows to make 20.
    QStringList expected = rows(51, 4, 4) + rows(5, 7, 7);
    while (expected.size() < 20)
        expected.append(QString());
    QCOMPARE(prnColumn(gps), expected); // rows 4 to 10 still the older group's
    feed(six.at(1));
    view->refreshPage();
    QCOMPARE(prnColumn(gps), rows(51, 6));
    QCOMPARE(gps->item(6, 3)->text(), QString());
}

// 6 sentences of 24: the first five fill rows 0 to 19, the sixth writes
// satellites 21 to 24 into rows 0 to 3 and empties rows 4 to 19.
void TestMessagePagesNmea::gsvLongGroupWraps()
{
    QTableWidget *gps = view->pageWidgets().tableWidgetNmeaGSV_GPS;
    const QList<QByteArray> group = gsvGroup("GP", 24);
    QCOMPARE(group.size(), 6);
    feed(group.mid(0, 5));
    show(view, gps);
    QCOMPARE(prnColumn(gps), rows(1, 20));
    feed(group.at(5));
    view->refreshPage();
    QCOMPARE(prnColumn(gps), rows(21, 4));
    // A sentence that starts at row 18 writes two satellites and loses two;
    // the next one, numbered 3, starts again at the top.
    feed(gsvGroup("GP", 18));
    // The group of 18 leaves the counter at 18. This sentence is 2 of 9, so it neither restarts
    // the counter nor clears rows: 31 and 32 land in rows 18 and 19, while 33 and 34 fall past the
    // table.
    feed(sentence("GPGSV,9,2,40,31,1,1,1,32,2,2,2,33,3,3,3,34,4,4,4"));
    feed(sentence("GPGSV,9,3,40,41,1,1,1"));
    view->refreshPage();
    QStringList expected = rows(1, 18, 18) + QStringList{"31", "32"};
    // The counter also counted the two lost satellites: 18 + 4 = 22, and 22 modulo 20 is row 2.
    // Rows 0 and 1 keep satellites 1 and 2.
    expected[2] = QStringLiteral("41");
    QCOMPARE(prnColumn(gps), expected);
}

// Sentence 2 without its sentence 1 continues from where the previous group
// left the counter, modulo 20.
void TestMessagePagesNmea::gsvWithoutItsFirstSentence()
{
    QTableWidget *bds = view->pageWidgets().tableWidgetNmeaGSV_BDS;
    feed(gsvGroup("GB", 11)); // the counter stays at 11
    feed(sentence("GBGSV,3,2,15,61,1,2,3,62,4,5,6"));
    show(view, bds);
    // Eleven older entries, then 61 and 62 in rows 11 and 12. Sentence 2 of 3 is not the last one,
    // so it clears nothing.
    QCOMPARE(prnColumn(bds), rows(1, 11, 11) + rows(61, 2, 9));
    feed(gsvGroup("GB", 20)); // counter 20
    feed(sentence("GBGSV,3,2,30,71,1,2,3"));
    view->refreshPage();
    // 20 modulo 20 is 0, so 71 replaces the first satellite while row 1 keeps the second.
    QCOMPARE(bds->item(0, 0)->text(), QStringLiteral("71"));
    QCOMPARE(bds->item(1, 0)->text(), QStringLiteral("2"));
}

void TestMessagePagesNmea::gsvLabelAndOtherSystems()
{
    const MessagePages &p = view->pageWidgets();
    const QList<QByteArray> gln = gsvGroup("GL", 7, 65);
    feed(gln.at(0));
    show(view, p.tableWidgetNmeaGSV_GLN);
    // Seven is the count the sentence declares, although just four satellites have arrived so far.
    QCOMPARE(p.labelNmeaGSV_GLN->text(),
             QStringLiteral("ID:\t\tGLGSV\nNo.Sentences:\t2\nNo.Satellites:\t7"));
    // This closing sentence declares 8 instead of 7, to show that the label follows the latest
    // sentence. Its one satellite lands in row 4, behind 65 to 68.
    feed(sentence("GLGSV,2,2,8,69,1,2,3"));
    view->refreshPage();
    QCOMPARE(p.labelNmeaGSV_GLN->text(),
             QStringLiteral("ID:\t\tGLGSV\nNo.Sentences:\t2\nNo.Satellites:\t8"));
    QCOMPARE(prnColumn(p.tableWidgetNmeaGSV_GLN), rows(65, 5));
    // The GPS and BDS pages saw nothing.
    for (QTableWidget *t : {p.tableWidgetNmeaGSV_GPS, p.tableWidgetNmeaGSV_BDS}) {
        show(view, t);
        QCOMPARE(prnColumn(t), rows(0, 0));
    }
    QVERIFY(p.labelNmeaGSV_GPS->text().isEmpty());
    // AgeRole is -1 on an item that has had no message and 0 right after one arrived.
    QCOMPARE(item(view, "NMEA > GSV > BDS")->data(0, MessageView::AgeRole).toInt(), -1);
    QCOMPARE(item(view, "NMEA > GSV > GLN")->data(0, MessageView::AgeRole).toInt(), 0);
}

// The address field is the receiver's text; tags in it are shown as typed.
void TestMessagePagesNmea::gsvAddressShownAsText()
{
    QLabel *label = view->pageWidgets().labelNmeaGSV_GPS;
    feed(sentence("GPGSV<b>big</b>,1,1,1,07,40,120,44"));
    show(view, label);
    // In its default AutoText mode a QLabel could take the tags for markup and hide them.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY2(label->text().startsWith(QStringLiteral("ID:\t\tGPGSV<b>big</b>\n")),
             qPrintable(label->text()));
    QCOMPARE(view->pageWidgets().tableWidgetNmeaGSV_GPS->item(0, 0)->text(), QStringLiteral("07"));
}

void TestMessagePagesNmea::otherSystemsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("GAGSA") << QByteArray("GAGSA,A,3,01,02,,,,,,,,,,,1.3,0.9,0.9");
    // GN leaves the choice to the last field, and system 3 has no page. The GA and GQ bodies have
    // no such field, so there the talker has to rule them out.
    QTest::newRow("GNGSA system 3") << QByteArray("GNGSA,A,3,01,02,,,,,,,,,,,1.3,0.9,0.9,3");
    QTest::newRow("GQGSA") << QByteArray("GQGSA,A,3,193,,,,,,,,,,,,1.3,0.9,0.9");
    QTest::newRow("GAGSV") << QByteArray("GAGSV,1,1,2,01,40,120,44,02,30,200,40");
    QTest::newRow("GQGSV") << QByteArray("GQGSV,1,1,1,193,40,120,44");
}

// Galileo and QZSS have no GSA or GSV page: nothing is written or lit.
void TestMessagePagesNmea::otherSystemsChangeNothing()
{
    QFETCH(QByteArray, body);
    const MessagePages &p = view->pageWidgets();
    feed(sentence(body));
    // Each page is brought on screen before it is read, because a sentence kept for it would be
    // written at that moment; reading the hidden table would miss it.
    for (QTableWidget *t :
         {p.tableWidgetNmeaGSA_GPS, p.tableWidgetNmeaGSA_BDS, p.tableWidgetNmeaGSA_GLN,
          p.tableWidgetNmeaGSV_GPS, p.tableWidgetNmeaGSV_BDS, p.tableWidgetNmeaGSV_GLN}) {
        show(view, t);
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                QVERIFY2(t->item(r, c)->text().isEmpty(), qPrintable(t->objectName()));
    }
    // The parent items are checked too, since one could light up without any table changing.
    for (const char *path :
         {"NMEA", "NMEA > GSA", "NMEA > GSV", "NMEA > GSA > GPS", "NMEA > GSV > GPS"})
        QCOMPARE(item(view, path)->data(0, MessageView::AgeRole).toInt(), -1);
    QVERIFY(p.labelNmeaGSV_GPS->text().isEmpty());
}

QTEST_MAIN(TestMessagePagesNmea)
#include "tst_messagepages_nmea.moc"
