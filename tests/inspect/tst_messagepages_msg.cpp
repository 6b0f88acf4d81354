/*
 * Checks the pages for ephemerides, subframes, UTC and ionosphere parameters, mainly how
 * satellites are cached, ordered and aged into table columns. A hand-set clock supplies the
 * arrival times: a test sets the time, sends a payload through the rig and reads the cells, so
 * ageing is tested without waiting. Moving the clock changes nothing on a page by itself; old
 * satellites drop out when the next message of the same kind arrives. The clock is created before
 * the view and destroyed after it. The final test gives up both and takes over the rig from the
 * shared recorded run.
 */
#include "ManualGnssClock.h"
#include "MessageView.h"
#include "message_page_rig.h"

#include <QTableWidget>
#include <QtEndian>
#include <QTest>
#include <memory>

namespace {

// T decides how many bytes are written, so callers name it explicitly: put<qint16> writes two
// bytes, a plain int would write four and spoil the next field. Nothing checks the offset against
// the array, so the payload must already be large enough.
template <typename T> void put(QByteArray &p, int offset, T value)
{
    qToLittleEndian(value, p.data() + offset);
}

const int Cls = 0x08;
// The start time of every test in milliseconds; the tests express their times as offsets from it,
// and 10000 more is 10 s later.
const qint64 T0 = 1700000000000;

// Payloads with the satellite number at its offset and one marker value.
QByteArray gpsEph(int svid, qint32 m0 = 0)
{
    QByteArray p(72, '\0');
    put<qint32>(p, 16, m0);
    p[68] = char(svid);
    p[69] = 1;
    return p;
}

QByteArray bdsEph(int svid)
{
    QByteArray p(92, '\0');
    p[88] = char(svid);
    return p;
}

QByteArray glnEph(int svid)
{
    QByteArray p(68, '\0');
    p[62] = char(svid);
    return p;
}

// A 4-byte head is followed by 32-bit words: 44 bytes for the 10 words of GPS and BDS, 16 bytes
// for the 3 of GLONASS. The head bytes fill table rows 0 to 3, so the satellite number is found in
// row 1 and word i in row 4 + i.
QByteArray subframe(int svid, int words, int freqByte = 0, quint32 word0 = 0)
{
    QByteArray p(4 + 4 * words, '\0');
    p[0] = 4;
    p[1] = char(svid);
    p[2] = 3;
    p[3] = char(freqByte);
    put<quint32>(p, 4, word0);
    return p;
}

} // namespace

// Each test starts with empty caches and the clock at T0, because init() rebuilds both the rig and
// the clock for every function and data row.
class TestMessagePagesMsg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ephemerisColumnsInSatelliteOrder();
    void ephemerisEvictionAfterTenSeconds();
    void repeatReplacesInPlace();
    void svidOutsideOneTo64StoresNothing_data();
    void svidOutsideOneTo64StoresNothing();
    void clockSetBackClearsTheOthers();
    void systemsAreIndependent();
    void eachMessageMarksItsItem_data();
    void eachMessageMarksItsItem();
    void ephemerisFormats();
    void ephemerisTablesShape();
    void offScreenPageShowsItsCacheWhenShown();

    void subframeColumnsAndTwoSecondLimit();
    void subframeWordsAndFrequency_data();
    void subframeWordsAndFrequency();
    void utcLabelsPerSystem();
    void utcAndIonosphereValues();

    void looksFinished_data();
    void looksFinished();

private:
    // Declared before the rig, so that it is also destroyed after it if the members are ever
    // released by the destructor rather than by cleanup().
    std::unique_ptr<ManualGnssClock> clock;
    std::unique_ptr<MessagePageRig> probe;
    // The reference and the tables reached through it belong to the current rig and end with it,
    // so they must be fetched again once probe is replaced.
    const MessagePages &pages() const { return probe->view->pageWidgets(); }
    // The "Svid" row (or another) of the first n columns.
    QStringList row(QTableWidget *table, int r, int n) const;
    int firstEmptyColumn(QTableWidget *table) const;
};

void TestMessagePagesMsg::init()
{
    // The clock comes first so that it is in place when the view is built.
    clock = std::make_unique<ManualGnssClock>();
    probe = std::make_unique<MessagePageRig>();
    QVERIFY(probe->view);
    ManualGnssClock::set(T0);
}

void TestMessagePagesMsg::cleanup()
{
    // Reverse order of init(): the view goes while the clock still exists.
    probe.reset();
    clock.reset();
}

QStringList TestMessagePagesMsg::row(QTableWidget *table, int r, int n) const
{
    QStringList cells;
    for (int c = 0; c < n; ++c)
        cells.append(MessagePageRig::text(table, r, c));
    return cells;
}

// The first column whose every cell is empty, checking that all after it are.
int TestMessagePagesMsg::firstEmptyColumn(QTableWidget *table) const
{
    int first = -1;
    for (int c = 0; c < table->columnCount(); ++c) {
        bool empty = true;
        for (int r = 0; r < table->rowCount(); ++r)
            empty = empty && MessagePageRig::text(table, r, c).isEmpty();
        if (empty && first < 0)
            first = c;
        if (!empty && first >= 0)
            return -2; // a filled column after an empty one
    }
    return first;
}

// ------------------------------------------------------------- ephemerides

void TestMessagePagesMsg::ephemerisColumnsInSatelliteOrder()
{
    probe->show("MSG > GPSEPH");
    QTableWidget *t = pages().tableWidgetMsgGpsEph;
    const int svidRow = 25;
    QCOMPARE(t->verticalHeaderItem(svidRow)->text(), QStringLiteral("Svid"));
    // The arrival times are T0 + 850, T0 + 150 and T0 + 250, so the order by number differs from
    // both the order of arrival and the order by time. The clock steps back by 700 ms here, which
    // is too little to drop satellite 17.
    for (int sv : {17, 3, 5}) {
        ManualGnssClock::set(T0 + 50 * sv);
        probe->send(Cls, 0x07, gpsEph(sv));
    }
    QCOMPARE(row(t, svidRow, 3), QStringList({"3", "5", "17"}));
    QCOMPARE(firstEmptyColumn(t), 3);
    // The headers number the columns and do not follow the satellites: column 2 is headed 3
    // although it holds satellite 17.
    QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("3"));
}

void TestMessagePagesMsg::ephemerisEvictionAfterTenSeconds()
{
    probe->show("MSG > GPSEPH");
    QTableWidget *t = pages().tableWidgetMsgGpsEph;
    probe->send(Cls, 0x07, gpsEph(3));
    probe->send(Cls, 0x07, gpsEph(5));
    // Satellite 17 arrives 5 s after the other two, so that they reach the limit while it is still
    // fresh.
    ManualGnssClock::set(T0 + 5000);
    probe->send(Cls, 0x07, gpsEph(17));
    // Exactly 10 s is not yet more than 10 s.
    ManualGnssClock::set(T0 + 10000);
    probe->send(Cls, 0x07, gpsEph(17));
    QCOMPARE(row(t, 25, 3), QStringList({"3", "5", "17"}));
    ManualGnssClock::set(T0 + 10500);
    // Satellites 3 and 5 are both 10.5 s old at this moment. The message renews 5, so only 3 drops
    // out; 17 was renewed 500 ms earlier.
    probe->send(Cls, 0x07, gpsEph(5));
    QCOMPARE(row(t, 25, 2), QStringList({"5", "17"}));
    QCOMPARE(firstEmptyColumn(t), 2);
}

void TestMessagePagesMsg::repeatReplacesInPlace()
{
    probe->show("MSG > GPSEPH");
    QTableWidget *t = pages().tableWidgetMsgGpsEph;
    const int m0Row = 3;
    QCOMPARE(t->verticalHeaderItem(m0Row)->text(), QStringLiteral("M0"));
    probe->send(Cls, 0x07, gpsEph(3, 30));
    probe->send(Cls, 0x07, gpsEph(5, 50));
    probe->send(Cls, 0x07, gpsEph(17, 170));
    // The newer ephemeris of satellite 5 must overwrite its own column: -51 stands between the
    // untouched 30 and 170, and no fourth column appears.
    probe->send(Cls, 0x07, gpsEph(5, -51));
    QCOMPARE(row(t, 25, 3), QStringList({"3", "5", "17"}));
    QCOMPARE(row(t, m0Row, 3), QStringList({"30", "-51", "170"}));
    QCOMPARE(firstEmptyColumn(t), 3);
}

void TestMessagePagesMsg::svidOutsideOneTo64StoresNothing_data()
{
    QTest::addColumn<int>("svid");
    // The rows sit just outside both ends of the valid range and at the largest value a byte can
    // hold.
    QTest::newRow("0") << 0;
    QTest::newRow("65") << 65;
    QTest::newRow("255") << 255;
}

void TestMessagePagesMsg::svidOutsideOneTo64StoresNothing()
{
    QFETCH(int, svid);
    probe->show("MSG > GPSEPH");
    QTableWidget *t = pages().tableWidgetMsgGpsEph;
    probe->send(Cls, 0x07, gpsEph(3));
    ManualGnssClock::set(T0 + 6000);
    // 64 is the highest number accepted, so it must get a column while the invalid number sent
    // next must not.
    probe->send(Cls, 0x07, gpsEph(64));
    probe->send(Cls, 0x07, gpsEph(svid));
    QCOMPARE(row(t, 25, 2), QStringList({"3", "64"}));
    QCOMPARE(firstEmptyColumn(t), 2);
    // Still ages and re-packs the others.
    ManualGnssClock::set(T0 + 10001);
    // Satellite 3 is now 10001 ms old and goes, 64 is 4001 ms old and stays. The invalid message
    // still marks its item in the tree.
    probe->send(Cls, 0x07, gpsEph(svid));
    QVERIFY(probe->lit("MSG > GPSEPH"));
    QCOMPARE(row(t, 25, 1), QStringList({"64"}));
    QCOMPARE(firstEmptyColumn(t), 1);
}

void TestMessagePagesMsg::clockSetBackClearsTheOthers()
{
    probe->show("MSG > BDSEPH");
    QTableWidget *t = pages().tableWidgetMsgBdsEph;
    const int svidRow = 26;
    QCOMPARE(t->verticalHeaderItem(svidRow)->text(), QStringLiteral("Svid"));
    probe->send(Cls, 0x02, bdsEph(3));
    probe->send(Cls, 0x02, bdsEph(40));
    // Both stored satellites now lie 10001 ms in the future. They count as out of date just like
    // old ones, since otherwise they would stay until the clock had caught up.
    ManualGnssClock::set(T0 - 10001);
    probe->send(Cls, 0x02, bdsEph(50));
    QCOMPARE(row(t, svidRow, 1), QStringList({"50"}));
    QCOMPARE(firstEmptyColumn(t), 1);
}

void TestMessagePagesMsg::systemsAreIndependent()
{
    probe->show("MSG > GPSEPH");
    probe->send(Cls, 0x07, gpsEph(3));
    probe->send(Cls, 0x08, glnEph(7));
    // GPS and GLONASS are 20 s old now, but only BDS messages follow. Each cache is aged by its
    // own messages alone, so satellites 3 and 7 must remain.
    ManualGnssClock::set(T0 + 20000);
    probe->send(Cls, 0x02, bdsEph(9));
    probe->send(Cls, 0x21, subframe(4, 10));
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgGpsEph, 25, 0), QStringLiteral("3"));
    // Turning to a page does not age its cache either: satellite 7 is shown although it is twice
    // as old as the limit.
    probe->show("MSG > GLNEPH");
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgGlnEph, 28, 0), QStringLiteral("7"));
    probe->show("MSG > BDSEPH");
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgBdsEph, 26, 0), QStringLiteral("9"));
}

void TestMessagePagesMsg::eachMessageMarksItsItem_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("path");
    // Apart from the ephemerides and subframes, which carry satellite 1, the payloads are all
    // zero; only their length and id matter for the mark.
    QTest::newRow("BDSUTC") << 0x00 << QByteArray(20, '\0') << "MSG > BDSUTC";
    QTest::newRow("BDSION") << 0x01 << QByteArray(16, '\0') << "MSG > BDSION";
    QTest::newRow("BDSEPH") << 0x02 << bdsEph(1) << "MSG > BDSEPH";
    QTest::newRow("GPSUTC") << 0x05 << QByteArray(20, '\0') << "MSG > GPSUTC";
    QTest::newRow("GPSION") << 0x06 << QByteArray(16, '\0') << "MSG > GPSION";
    QTest::newRow("GPSEPH") << 0x07 << gpsEph(1) << "MSG > GPSEPH";
    QTest::newRow("GLNEPH") << 0x08 << glnEph(1) << "MSG > GLNEPH";
    QTest::newRow("SFGPS") << 0x20 << subframe(1, 10) << "MSG > SFGPS";
    QTest::newRow("SFBDS") << 0x21 << subframe(1, 10) << "MSG > SFBDS";
    QTest::newRow("SFGLN") << 0x22 << subframe(1, 3) << "MSG > SFGLN";
}

void TestMessagePagesMsg::eachMessageMarksItsItem()
{
    QFETCH(int, id);
    QFETCH(QByteArray, payload);
    QFETCH(QString, path);
    const QStringList all = {"MSG > BDSUTC", "MSG > BDSION", "MSG > BDSEPH", "MSG > GPSUTC",
                             "MSG > GPSION", "MSG > GPSEPH", "MSG > GLNEPH", "MSG > SFGPS",
                             "MSG > SFBDS",  "MSG > SFGLN"};
    probe->send(Cls, id, payload);
    // Checks all ten items, so a message that marks a second item fails as well as one that marks
    // none.
    for (const QString &p : all)
        QCOMPARE(probe->lit(p), p == path);
}

void TestMessagePagesMsg::ephemerisFormats()
{
    QByteArray gps = gpsEph(2);
    // The same byte 0xFF goes into two fields: Af2 is signed and must read -1, Ura is unsigned and
    // must read 255.
    gps[62] = char(0xFF); // Af2
    gps[66] = char(0xFF); // Ura
    put<qint16>(gps, 36, -2);
    put<quint16>(gps, 48, 0xFFFF); // Toe
    probe->show("MSG > GPSEPH");
    probe->send(Cls, 0x07, gps);
    QTableWidget *g = pages().tableWidgetMsgGpsEph;
    QCOMPARE(g->verticalHeaderItem(20)->text(), QStringLiteral("Af2"));
    QCOMPARE(MessagePageRig::text(g, 20, 0), QStringLiteral("-1"));
    QCOMPARE(g->verticalHeaderItem(23)->text(), QStringLiteral("Ura"));
    QCOMPARE(MessagePageRig::text(g, 23, 0), QStringLiteral("255"));
    QCOMPARE(MessagePageRig::text(g, 9, 0), QStringLiteral("-2"));     // Cuc, 16-bit
    QCOMPARE(MessagePageRig::text(g, 15, 0), QStringLiteral("65535")); // Toe

    QByteArray bds = bdsEph(2);
    put<quint32>(bds, 60, 0xFFFFFFFFu); // Toe
    // -70000 does not fit into 16 bits, so reading Cuc with the width of the GPS field would give
    // another number. Toe is likewise 32 bits wide here and 16 bits for GPS.
    put<qint32>(bds, 36, -70000);       // Cuc, 32-bit
    bds[85] = 9;                        // Iode
    probe->show("MSG > BDSEPH");
    probe->send(Cls, 0x02, bds);
    QTableWidget *b = pages().tableWidgetMsgBdsEph;
    QCOMPARE(b->verticalHeaderItem(15)->text(), QStringLiteral("Toe"));
    QCOMPARE(MessagePageRig::text(b, 15, 0), QStringLiteral("4294967295"));
    QCOMPARE(MessagePageRig::text(b, 9, 0), QStringLiteral("-70000"));
    QCOMPARE(b->verticalHeaderItem(23)->text(), QStringLiteral("Iode"));
    QCOMPARE(MessagePageRig::text(b, 23, 0), QStringLiteral("9"));

    QByteArray gln = glnEph(2);
    gln[46] = char(0x80); // Ddx
    // 40000 is above 32767, so a signed 16-bit reading would turn negative.
    put<quint16>(gln, 42, 40000);
    probe->show("MSG > GLNEPH");
    probe->send(Cls, 0x08, gln);
    QTableWidget *n = pages().tableWidgetMsgGlnEph;
    QCOMPARE(n->verticalHeaderItem(12)->text(), QStringLiteral("Ddx"));
    QCOMPARE(MessagePageRig::text(n, 12, 0), QStringLiteral("-128"));
    QCOMPARE(MessagePageRig::text(n, 10, 0), QStringLiteral("40000")); // Tk
}

void TestMessagePagesMsg::ephemerisTablesShape()
{
    struct shape
    {
        QTableWidget *table;
        int rows;
        const char *first;
        const char *last;
    };
    // A subframe table has 4 head rows and one row per word, numbered from 0: 4 + 10 = 14 ends at
    // Subf9, 4 + 3 = 7 ends at Subf2.
    const shape shapes[] = {{pages().tableWidgetMsgBdsEph, 28, "Sqra", "Valid"},
                            {pages().tableWidgetMsgGpsEph, 27, "Sqra", "Valid"},
                            {pages().tableWidgetMsgGlnEph, 31, "Taon", "Valid"},
                            {pages().tableWidgetMsgSfGps, 14, "Chn", "Subf9"},
                            {pages().tableWidgetMsgSfBds, 14, "Chn", "Subf9"},
                            {pages().tableWidgetMsgSfGln, 7, "Chn", "Subf2"}};
    for (const shape &s : shapes) {
        QCOMPARE(s.table->rowCount(), s.rows);
        // One column for each valid satellite number, so even 64 satellites at once find room.
        QCOMPARE(s.table->columnCount(), 64);
        QCOMPARE(s.table->verticalHeaderItem(0)->text(), QString::fromLatin1(s.first));
        QCOMPARE(s.table->verticalHeaderItem(s.rows - 1)->text(), QString::fromLatin1(s.last));
        QCOMPARE(s.table->horizontalHeaderItem(63)->text(), QStringLiteral("64"));
    }
    QCOMPARE(pages().tableWidgetMsgGpsEph->item(0, 0)->textAlignment(),
             int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(pages().tableWidgetMsgSfGps->item(0, 0)->textAlignment(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(pages().tableWidgetMsgGpsUtc->item(0, 0)->textAlignment(),
             int(Qt::AlignRight | Qt::AlignVCenter));
}

// A page off screen keeps no cells up to date, but its cache ages with
// every message and the page shows it when the user turns to it.
void TestMessagePagesMsg::offScreenPageShowsItsCacheWhenShown()
{
    probe->show("MSG > GPSUTC");
    probe->send(Cls, 0x07, gpsEph(3));
    probe->send(Cls, 0x07, gpsEph(5));
    ManualGnssClock::set(T0 + 10500);
    probe->send(Cls, 0x07, gpsEph(9));
    // The message was taken into the cache, but the table of a hidden page is left alone.
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgGpsEph, 25, 0), QString());
    probe->show("MSG > GPSEPH");
    // Satellites 3 and 5 were 10.5 s old when 9 arrived and left the cache while the page was
    // hidden, so they must not appear now.
    QCOMPARE(row(pages().tableWidgetMsgGpsEph, 25, 1), QStringList({"9"}));
    QCOMPARE(firstEmptyColumn(pages().tableWidgetMsgGpsEph), 1);
}

// -------------------------------------------------------------- subframes

void TestMessagePagesMsg::subframeColumnsAndTwoSecondLimit()
{
    probe->show("MSG > SFGPS");
    QTableWidget *t = pages().tableWidgetMsgSfGps;
    probe->send(Cls, 0x20, subframe(12, 10));
    ManualGnssClock::set(T0 + 500);
    probe->send(Cls, 0x20, subframe(7, 10));
    QCOMPARE(row(t, 1, 2), QStringList({"7", "12"}));
    // 1999 ms is kept, 2000 ms is not.
    ManualGnssClock::set(T0 + 1999);
    probe->send(Cls, 0x20, subframe(7, 10));
    QCOMPARE(row(t, 1, 2), QStringList({"7", "12"}));
    // Satellite 12 has not been heard for 2500 ms and goes; satellite 7 is renewed by this very
    // message.
    ManualGnssClock::set(T0 + 2500);
    probe->send(Cls, 0x20, subframe(7, 10));
    QCOMPARE(row(t, 1, 1), QStringList({"7"}));
    QCOMPARE(firstEmptyColumn(t), 1);
    // 2.5 s after satellite 7's last one, satellite 12 takes column 1 alone.
    ManualGnssClock::set(T0 + 5000);
    probe->send(Cls, 0x20, subframe(12, 10));
    QCOMPARE(row(t, 1, 1), QStringList({"12"}));
    QCOMPARE(firstEmptyColumn(t), 1);
    // A GPS subframe never touches the BDS or GLONASS pages.
    probe->send(Cls, 0x21, subframe(30, 10));
    probe->send(Cls, 0x22, subframe(2, 3));
    // The BDS and GLONASS subframes are now 4 s old, twice the limit, yet only a GPS one follows,
    // so both must still be shown.
    ManualGnssClock::set(T0 + 9000);
    probe->send(Cls, 0x20, subframe(1, 10));
    probe->show("MSG > SFBDS");
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgSfBds, 1, 0), QStringLiteral("30"));
    probe->show("MSG > SFGLN");
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgSfGln, 1, 0), QStringLiteral("2"));
}

void TestMessagePagesMsg::subframeWordsAndFrequency_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("words");
    QTest::addColumn<QString>("freq");
    // The frequency byte 0xF9 reads 249 as unsigned for GPS and BDS but -7 as signed for GLONASS,
    // where frequency channels can be negative.
    QTest::newRow("GPS") << 0x20 << "MSG > SFGPS" << 10 << "249";
    QTest::newRow("BDS") << 0x21 << "MSG > SFBDS" << 10 << "249";
    QTest::newRow("GLN") << 0x22 << "MSG > SFGLN" << 3 << "-7";
}

void TestMessagePagesMsg::subframeWordsAndFrequency()
{
    QFETCH(int, id);
    QFETCH(QString, path);
    QFETCH(int, words);
    QFETCH(QString, freq);
    QTableWidget *tables[] = {pages().tableWidgetMsgSfGps, pages().tableWidgetMsgSfBds,
                              pages().tableWidgetMsgSfGln};
    // The ids 0x20, 0x21 and 0x22 follow each other in the order of the array, so the id gives the
    // index directly.
    QTableWidget *t = tables[id - 0x20];
    probe->show(path);
    // 0x8B needs leading zeros to fill eight hex digits, which checks the padding.
    QByteArray p = subframe(9, words, 0xF9, 0x8B);
    // The last word starts at 4 + 4 * 9 = 40 for ten words and at 4 + 4 * 2 = 12 for three, the
    // end of the payload in both cases.
    put<quint32>(p, 4 + 4 * (words - 1), 0xFFFFFFFFu);
    // With fewer than three words, the second word would also be the last and overwrite the marker
    // just written. The four bytes of 0xABCDEF01 all differ, so a wrong byte order shows.
    if (words > 2)
        put<quint32>(p, 8, 0xABCDEF01u);
    probe->send(Cls, id, p);
    QCOMPARE(row(t, 0, 1), QStringList({"4"}));
    QCOMPARE(MessagePageRig::text(t, 1, 0), QStringLiteral("9"));
    QCOMPARE(MessagePageRig::text(t, 2, 0), QStringLiteral("3"));
    QCOMPARE(MessagePageRig::text(t, 3, 0), freq);
    QCOMPARE(MessagePageRig::text(t, 4, 0), QStringLiteral("0x0000008B"));
    QCOMPARE(MessagePageRig::text(t, 5, 0), QStringLiteral("0xABCDEF01"));
    // Word i is in row 4 + i, so the last one, words - 1, is in row 3 + words: 13 for GPS and BDS,
    // 6 for GLONASS.
    QCOMPARE(MessagePageRig::text(t, 3 + words, 0), QStringLiteral("0xFFFFFFFF"));
}

// --------------------------------------------------------- UTC, ionosphere

void TestMessagePagesMsg::utcLabelsPerSystem()
{
    const QStringList bds = {"A0UTC", "A1UTC", "Dtls", "Dtlf", "Res2",
                             "Res3",  "Wnlsf", "Dn",   "Valid"};
    // The two UTC tables differ only in rows 4 and 5, so the GPS list starts as a copy; the
    // ionosphere labels are shared as they are.
    QStringList gps = bds;
    gps[4] = QStringLiteral("Tot");
    gps[5] = QStringLiteral("Wnt");
    const QStringList ion = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Beta0",
                             "Beta1",  "Beta2",  "Beta3",  "Valid"};
    const std::pair<QTableWidget *, QStringList> tables[] = {{pages().tableWidgetMsgBdsUtc, bds},
                                                             {pages().tableWidgetMsgGpsUtc, gps},
                                                             {pages().tableWidgetMsgBdsIon, ion},
                                                             {pages().tableWidgetMsgGpsIon, ion}};
    for (const auto &[table, labels] : tables) {
        QCOMPARE(table->rowCount(), 9);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
        for (int r = 0; r < 9; ++r)
            QCOMPARE(table->verticalHeaderItem(r)->text(), labels[r]);
    }
}

void TestMessagePagesMsg::utcAndIonosphereValues()
{
    QByteArray utc(20, '\0');
    // The values start at offset 4; the four bytes before it have no row. Two 32-bit numbers come
    // first, then seven single bytes at offsets 12 to 18.
    put<qint32>(utc, 4, -7);
    put<qint32>(utc, 8, 2000000000);
    utc[12] = char(0x12);
    // The single bytes differ in sign: 0xF6 here must read -10, while 200 and 0xFF further down
    // must stay 200 and 255.
    utc[13] = char(0xF6);
    utc[14] = char(200);
    utc[15] = char(17);
    utc[16] = char(0xFF);
    utc[17] = 7;
    utc[18] = 1;
    const QStringList values = {"-7", "2000000000", "18", "-10", "200", "17", "255", "7", "1"};
    probe->show("MSG > GPSUTC");
    probe->send(Cls, 0x05, utc);
    for (int r = 0; r < 9; ++r)
        QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgGpsUtc, r, 0), values[r]);
    probe->show("MSG > BDSUTC");
    // The GPS message must not have filled the BDS table, even after its page has been shown.
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgBdsUtc, 0, 0), QString());
    // The same payload must give the same nine texts, so both systems share one layout although
    // two of their labels differ.
    probe->send(Cls, 0x00, utc);
    for (int r = 0; r < 9; ++r)
        QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgBdsUtc, r, 0), values[r]);

    QByteArray ion(16, '\0');
    // Offsets 4 to 11 hold eight signed bytes for rows 0 to 7, so the byte at offset 11 lands in
    // row 7. The byte at offset 12 is unsigned: 0xFF reads -1 in row 1 but 255 in row 8.
    ion[4] = 3;
    ion[5] = char(0xFF);
    ion[11] = char(0x80);
    ion[12] = char(0xFF);
    probe->show("MSG > BDSION");
    probe->send(Cls, 0x01, ion);
    QTableWidget *t = pages().tableWidgetMsgBdsIon;
    QCOMPARE(MessagePageRig::text(t, 0, 0), QStringLiteral("3"));
    QCOMPARE(MessagePageRig::text(t, 1, 0), QStringLiteral("-1"));
    QCOMPARE(MessagePageRig::text(t, 7, 0), QStringLiteral("-128"));
    QCOMPARE(MessagePageRig::text(t, 8, 0), QStringLiteral("255"));
    QCOMPARE(MessagePageRig::text(pages().tableWidgetMsgGpsIon, 1, 0), QString());
}

void TestMessagePagesMsg::looksFinished_data()
{
    MessagePageRig::addLooksFinishedColumns();
    // The last number of each row equals the row count of the named table as checked in the shape
    // tests above.
    QTest::newRow("GPSEPH") << "MSG > GPSEPH"
                            << "MsgGpsEph" << QByteArray("tableWidgetMsgGpsEph") << 27;
    QTest::newRow("BDSEPH") << "MSG > BDSEPH"
                            << "MsgBdsEph" << QByteArray("tableWidgetMsgBdsEph") << 28;
    QTest::newRow("GLNEPH") << "MSG > GLNEPH"
                            << "MsgGlnEph" << QByteArray("tableWidgetMsgGlnEph") << 31;
    QTest::newRow("SFGPS") << "MSG > SFGPS"
                           << "MsgSfGps" << QByteArray("tableWidgetMsgSfGps") << 14;
    QTest::newRow("SFGLN") << "MSG > SFGLN"
                           << "MsgSfGln" << QByteArray("tableWidgetMsgSfGln") << 7;
    QTest::newRow("GPSUTC") << "MSG > GPSUTC"
                            << "MsgGpsUtc" << QByteArray("tableWidgetMsgGpsUtc") << 9;
    QTest::newRow("BDSION") << "MSG > BDSION"
                            << "MsgBdsIon" << QByteArray("tableWidgetMsgBdsIon") << 9;
}

// The pages after the generated recording (ephemeris burst at second 11,
// subframes every second); under Xvfb with ORBALYX_SCREENSHOT_DIR they are
// saved for a look.
void TestMessagePagesMsg::looksFinished()
{
    // The run returns a rig of its own, so the one from init() is released first and then the
    // manual clock, which would stand still at T0. cleanup() later resets the empty clock pointer,
    // which does nothing.
    probe.reset();
    clock.reset();
    QString fault;
    // The returned rig is kept in the member so that cleanup() destroys it, also when the check
    // below fails.
    probe = MessagePageRig::runLooksFinished(fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestMessagePagesMsg)
#include "tst_messagepages_msg.moc"
