#include "KeobinParser.h"
#include "NmeaParser.h"
#include "SignalRecorder.h"
#include "gnss_clock.h"
#include "gnss_numbering.h"
#include "nmea_test_support.h"
#include "receive_road.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

namespace {
int64_t satellitesNow = 1000000;
int g_clockReads = 0;
int64_t satellitesClock()
{
    ++g_clockReads;
    return satellitesNow;
}
} // namespace

class TestNmeaSatellites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<nmea_reader> m_reader;
    NmeaParser *m_parser = nullptr;

    nmea_reader &reader() { return *m_reader; }
    const gnss_sate &sate(int index) const { return m_reader->sate_table.sates[index]; }
    void feed(const char *body) { nmea_test_feed(*m_parser, reader(), nmea_test_sentence(body)); }
    QList<QByteArray> gsvNames(const SignalRecorder &rec)
    {
        QList<QByteArray> out;
        for (const QByteArray &n : rec.names())
            if (n == "broadcastNmeaGSV" || n == "broadcastGnssSatellites")
                out.append(n);
        return out;
    }
    int usedCount() const
    {
        int n = 0;
        for (const gnss_sate &s : m_reader->sate_table.sates)
            n += s.used;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        nmea_test_register_formatters();
        gnss_set_clock(satellitesClock);
    }
    void cleanupTestCase() { gnss_set_clock(nullptr); }
    void init()
    {
        satellitesNow = 1000000;
        m_reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(reader());
        m_parser = new NmeaParser(this);
    }
    void cleanup() { delete m_parser; }

    void tablePublishedAfterLastSentenceOfGroup()
    {
        SignalRecorder rec(m_parser);
        feed("GPGSV,3,1,10,01,10,020,30,02,11,021,31,03,12,022,32,04,13,023,33,1");
        feed("GPGSV,3,2,10,05,10,020,30,06,11,021,31,07,12,022,32,08,13,023,33,1");
        QCOMPARE(rec.count("broadcastGnssSatellites"), 0);
        feed("GPGSV,3,3,10,09,10,020,30,10,11,021,31,1");
        QCOMPARE(gsvNames(rec), (QList<QByteArray>{"broadcastNmeaGSV", "broadcastNmeaGSV",
                                                   "broadcastNmeaGSV", "broadcastGnssSatellites"}));
        QCOMPARE(rec.names().last(), QByteArray("broadcastGnssSatellites"));
        const auto table = rec.last("broadcastGnssSatellites").args.at(0).value<gnss_sate_table>();
        for (int i = 1; i <= 10; ++i) {
            QCOMPARE(table.sates[i].valid, uint8_t(1));
            QCOMPARE(table.sates[i].signals[1].valid, uint8_t(1));
            QCOMPARE(table.sates[i].time, satellitesNow);
        }
        QCOMPARE(table.sates[11].valid, uint8_t(0));
        QCOMPARE(rec.last("broadcastNmeaGSV").text,
                 QString("broadcastNmeaGSV(GPGSV,3,3,10,[3/3 n2],09,10,020,30,10,11,021,31,null,"
                         "null,null,null,null,null,null,null, 0)"));
    }

    void emptyGroupPublishesWithoutInvalidating()
    {
        feed("GPGSV,1,1,01,05,10,020,30,1");
        SignalRecorder rec(m_parser);
        feed("GPGSV,1,1,00,1");
        QCOMPARE(rec.names().mid(2),
                 (QList<QByteArray>{"broadcastNmeaGSV", "broadcastGnssSatellites"}));
        QCOMPARE(sate(5).signals[1].valid, uint8_t(1));
    }

    void talkers_data()
    {
        QTest::addColumn<QByteArray>("talker");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("constellation");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("prn");
        QTest::newRow("GP") << QByteArray("GP") << 5 << 0 << 5 << 5;
        QTest::newRow("GP SBAS") << QByteArray("GP") << 40 << 0 << 40 << 127;
        QTest::newRow("GN GLONASS old numbering") << QByteArray("GN") << 70 << 0 << 70 << 6;
        QTest::newRow("GL") << QByteArray("GL") << 5 << 2 << 69 << 5;
        QTest::newRow("GL old numbering") << QByteArray("GL") << 70 << 2 << 70 << 6;
        QTest::newRow("GA") << QByteArray("GA") << 12 << 3 << 112 << 12;
        QTest::newRow("GB") << QByteArray("GB") << 7 << 1 << 207 << 7;
        QTest::newRow("BD") << QByteArray("BD") << 64 << 1 << 264 << 64;
        QTest::newRow("GQ") << QByteArray("GQ") << 3 << 4 << 195 << 195;
        QTest::newRow("QZ") << QByteArray("QZ") << 2 << 4 << 194 << 194;
        QTest::newRow("GI") << QByteArray("GI") << 4 << 6 << 269 << 4;
        QTest::newRow("IR") << QByteArray("IR") << 4 << 6 << 269 << 4;
        // A QZSS number without an entry of its own must not land on BDS.
        QTest::newRow("QZ beyond 8") << QByteArray("QZ") << 12 << 4 << -1 << 0;
    }

    void talkers()
    {
        QFETCH(QByteArray, talker);
        QFETCH(int, number);
        QFETCH(int, constellation);
        QFETCH(int, index);
        QFETCH(int, prn);
        QSignalSpy gsv(m_parser, &NmeaParser::broadcastNmeaGSV);
        int groups = -1;
        connect(m_parser, &NmeaParser::broadcastNmeaGSV, this,
                [&groups](const nmea_gsv &msg) { groups = msg.group_count; });
        const QByteArray body =
            talker + QString::asprintf("GSV,1,1,01,%02d,45.7,-20,37,7", number).toLatin1();
        feed(body.constData());
        QCOMPARE(gsv.count(), 1);
        QCOMPARE(gsv.at(0).at(1).toInt(), constellation);
        QCOMPARE(groups, 1); // carried in the record whether or not the table has it
        int valid = 0;
        for (const gnss_sate &s : reader().sate_table.sates)
            valid += s.valid;
        QCOMPARE(valid, index < 0 ? 0 : 1);
        if (index < 0)
            return;
        const gnss_sate &s = sate(index);
        QCOMPARE(int(s.prn), prn);
        QCOMPARE(int(s.elevation), 45);
        QCOMPARE(int(s.azimuth), -20);
        QCOMPARE(int(s.cn0), 37);
        QCOMPARE(s.updated, uint8_t(1));
        QCOMPARE(s.signals[7].valid, uint8_t(1));
        QCOMPARE(int(s.signals[7].id), 7);
        QCOMPARE(int(s.signals[7].cn0), 37);
    }

    // The receiver's own width rules: an elevation of -5 is kept as 251.
    void valuesStoredInFieldWidth()
    {
        feed("GPGSV,1,1,02,05,-5,400,,06,90,359.9,99.9,1");
        QCOMPARE(int(sate(5).elevation), 251);
        QCOMPARE(int(sate(5).azimuth), 400);
        QCOMPARE(int(sate(5).cn0), 0);
        QCOMPARE(int(sate(6).azimuth), 359);
        QCOMPARE(int(sate(6).cn0), 99);
    }

    void signalSlots()
    {
        feed("GPGSV,1,1,02,05,10,020,30,06,11,021,31,1");
        feed("GPGSV,1,1,01,05,10,020,42,7");
        QCOMPARE(sate(5).signals[1].valid, uint8_t(1));
        QCOMPARE(int(sate(5).signals[1].cn0), 30);
        QCOMPARE(sate(5).signals[7].valid, uint8_t(1));
        QCOMPARE(int(sate(5).signals[7].cn0), 42);
        QCOMPARE(int(sate(5).cn0), 42); // the entry holds the last report
        // A GLONASS id-1 group does not touch GPS slots.
        feed("GLGSV,1,1,01,05,10,020,30,1");
        QCOMPARE(sate(5).signals[1].valid, uint8_t(1));
        // The next GPS id-1 group without satellite 5: that signal is gone.
        feed("GPGSV,1,1,01,06,11,021,31,1");
        QCOMPARE(sate(5).signals[1].valid, uint8_t(0));
        QCOMPARE(sate(5).signals[7].valid, uint8_t(1));
        QCOMPARE(sate(5).valid, uint8_t(1));
        QCOMPARE(sate(6).signals[1].valid, uint8_t(1));
    }

    void signalIdField_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("slot");
        QTest::newRow("lower-case a") << QByteArray("GPGSV,1,1,01,05,10,020,30,a") << 10;
        QTest::newRow("upper-case A") << QByteArray("GPGSV,1,1,01,05,10,020,30,A") << 10;
        QTest::newRow("F") << QByteArray("GPGSV,1,1,01,05,10,020,30,F") << 15;
        QTest::newRow("none (NMEA 3)") << QByteArray("GPGSV,1,1,01,05,10,020,30") << 0;
        // In-view 1 but two groups listed: the id is read where examining
        // stopped, the second satellite's number.
        QTest::newRow("in-view short")
            << QByteArray("GPGSV,1,1,01,05,10,020,30,36,11,021,31,1") << 3;
    }

    void signalIdField()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, slot);
        feed(body.constData());
        for (int i = 0; i < 16; ++i)
            QCOMPARE(sate(5).signals[i].valid, uint8_t(i == slot));
        QCOMPARE(sate(36).valid, uint8_t(0));
    }

    void inViewLimitsExaminedSlots()
    {
        SignalRecorder rec(m_parser);
        feed("GPGSV,1,1,02,01,10,020,30,02,11,021,31,03,12,022,32,04,13,023,33,1");
        QCOMPARE(sate(1).valid, uint8_t(1));
        QCOMPARE(sate(2).valid, uint8_t(1));
        QCOMPARE(sate(3).valid, uint8_t(0));
        QCOMPARE(sate(4).valid, uint8_t(0));
        QCOMPARE(sate(1).signals[0].valid, uint8_t(1)); // "03" gives id 0
        QVERIFY(
            rec.last("broadcastNmeaGSV").text.contains("[1/1 n2],01,10,020,30,02,11,021,31,null"));
        QCOMPARE(int(reader().gsv_sate_count), 2);
    }

    // Without a signal id the sentence ends with the last C/N0, empty for a
    // satellite in view that is not tracked.
    void untrackedLastSatelliteIsInView()
    {
        SignalRecorder rec(m_parser);
        feed("GPGSV,1,1,02,31,58,140,35,27,56,093,");
        QCOMPARE(sate(27).valid, uint8_t(1));
        QCOMPARE(int(sate(27).elevation), 56);
        QCOMPARE(int(sate(27).azimuth), 93);
        QCOMPARE(int(sate(27).cn0), 0);
        QCOMPARE(sate(27).signals[0].valid, uint8_t(1));
        QCOMPARE(sate(31).signals[0].valid, uint8_t(1));
        QVERIFY(
            rec.last("broadcastNmeaGSV").text.contains("[1/1 n2],31,58,140,35,27,56,093,~,null"));
        QCOMPARE(int(reader().gsv_sate_count), 2);
        // An azimuth cut short is still no satellite.
        feed("GPGSV,1,1,01,09,44,");
        QCOMPARE(sate(9).valid, uint8_t(0));
    }

    void unusableNumberIsNotCarried()
    {
        SignalRecorder rec(m_parser);
        feed("GPGSV,1,1,04,01,10,020,30,,11,021,31,03,12,022,32,04,13,023,33,1");
        QVERIFY(rec.last("broadcastNmeaGSV")
                    .text.contains("[1/1 n3],01,10,020,30,03,12,022,32,04,13,023,33,null"));
        QCOMPARE(sate(3).valid, uint8_t(1));
        QCOMPARE(sate(4).valid, uint8_t(1));
        QCOMPARE(int(reader().gsv_sate_count), 4);
    }

    void interruptedAndOutOfOrderGroups()
    {
        SignalRecorder rec(m_parser);
        // A group whose last sentence never comes is not published; message 1
        // restarts the group.
        feed("GPGSV,3,1,09,01,10,020,30,02,11,021,31,03,12,022,32,04,13,023,33,1");
        feed("GPGSV,3,2,09,05,10,020,30,06,11,021,31,07,12,022,32,08,13,023,33,1");
        feed("GPGSV,2,1,05,11,10,020,30,12,11,021,31,13,12,022,32,14,13,023,33,1");
        QCOMPARE(rec.count("broadcastGnssSatellites"), 0);
        feed("GPGSV,2,2,05,15,10,020,30,1");
        QCOMPARE(rec.count("broadcastGnssSatellites"), 1);
        // Satellites of the abandoned group stay in the table, but their id-1
        // signal was not in the completed group.
        QCOMPARE(sate(1).valid, uint8_t(1));
        QCOMPARE(sate(1).signals[1].valid, uint8_t(0));
        QCOMPARE(sate(15).signals[1].valid, uint8_t(1));
        // A last sentence without its first still publishes; its satellites
        // count on from the previous group (5 examined), so in-view must be
        // larger for them to be taken.
        feed("GLGSV,2,2,05,05,10,020,30,2");
        QCOMPARE(rec.count("broadcastGnssSatellites"), 2);
        QCOMPARE(sate(69).valid, uint8_t(0));
        feed("GLGSV,2,2,09,05,10,020,30,2");
        QCOMPARE(rec.count("broadcastGnssSatellites"), 3);
        QCOMPARE(sate(69).signals[2].valid, uint8_t(1));
    }

    void ageing()
    {
        feed("GPGSA,A,3,05,,,,,,,,,,,,1.0,1.0,1.0,1");
        feed("GPGSV,1,1,01,05,10,020,30,1");
        QCOMPARE(sate(5).used, uint8_t(1));
        satellitesNow += 2000;
        feed("GLGSV,1,1,01,05,10,020,30,1"); // exactly two seconds: kept
        QCOMPARE(sate(5).valid, uint8_t(1));
        QCOMPARE(sate(5).signals[1].valid, uint8_t(1));
        QCOMPARE(sate(5).updated, uint8_t(0)); // not in the current group
        satellitesNow += 1;
        feed("GLGSV,1,1,01,05,10,020,30,1");
        const gnss_sate &s = sate(5);
        QCOMPARE(s.valid, uint8_t(0));
        QCOMPARE(int(s.prn), 0);
        QCOMPARE(int(s.cn0), 0);
        QCOMPARE(int(s.elevation), 0);
        QCOMPARE(s.time, int64_t(0));
        QCOMPARE(s.signals[1].valid, uint8_t(0));
        QCOMPARE(s.used, uint8_t(1)); // only GSA changes it
        QCOMPARE(sate(69).valid, uint8_t(1));
        // Only a group start ages: a second sentence of a group does not.
        satellitesNow += 5000;
        feed("GLGSV,2,2,05,06,10,020,30,1");
        QCOMPARE(sate(69).valid, uint8_t(1));
        // An aged-out satellite comes back with only its new signal.
        feed("GPGSV,1,1,01,05,12,030,40,7");
        QCOMPARE(sate(5).valid, uint8_t(1));
        QCOMPARE(int(sate(5).elevation), 12);
        for (int id = 0; id < 16; ++id)
            QCOMPARE(sate(5).signals[id].valid, uint8_t(id == 7));
        satellitesNow += 2001;
        feed("GPGSV,1,1,00");
        QCOMPARE(sate(5).valid, uint8_t(0));
        QCOMPARE(sate(5).signals[7].valid, uint8_t(0));
        QCOMPARE(sate(5).signals[7].time, int64_t(0));
    }

    // A block of the receive road reads the clock once for all its satellite
    // reports; bytes fed one at a time read it for each GSV sentence.
    void oneClockReadingPerBlock()
    {
        const QByteArray epoch = nmea_test_sentence("GPGSV,2,1,05,01,10,020,30,02,11,021,31,"
                                                    "03,12,022,32,04,13,023,33,1") +
                                 nmea_test_sentence("GPGSV,2,2,05,05,14,024,34,1") +
                                 nmea_test_sentence("GLGSV,1,1,01,05,15,025,35,1");
        KeobinParser keobin;
        keobin_reader frames{};
        g_clockReads = 0;
        receive_road_feed(*m_parser, reader(), keobin, frames, epoch.constData(), epoch.size());
        QCOMPARE(g_clockReads, 1);
        QCOMPARE(sate(1).time, satellitesNow);
        QCOMPARE(sate(69).time, satellitesNow);

        // The next block reads the clock afresh.
        satellitesNow += 1000;
        receive_road_feed(*m_parser, reader(), keobin, frames, epoch.constData(), epoch.size());
        QCOMPARE(g_clockReads, 2);
        QCOMPARE(sate(5).time, satellitesNow);

        g_clockReads = 0;
        feed("GPGSV,1,1,01,05,10,020,30,1");
        feed("GLGSV,1,1,01,05,15,025,35,1");
        QCOMPARE(g_clockReads, 2);
    }

    void signalSlotAgesOnItsOwn()
    {
        feed("GPGSV,1,1,01,05,10,020,30,1");
        satellitesNow += 1500;
        feed("GPGSV,1,1,01,05,10,020,31,7");
        satellitesNow += 1000; // 2500 ms after the id-1 report, 1000 after id 7
        feed("GAGSV,1,1,01,05,10,020,30,7");
        QCOMPARE(sate(5).valid, uint8_t(1));
        QCOMPARE(sate(5).signals[1].valid, uint8_t(0));
        QCOMPARE(sate(5).signals[7].valid, uint8_t(1));
    }

    void gsaUsedFlags()
    {
        SignalRecorder rec(m_parser);
        feed("GPGSA,A,3,01,02,,,,,,,,,,,1.5,0.9,1.2,1");
        QCOMPARE(
            rec.texts().mid(2),
            (QStringList{"broadcastGnssNavMode(3)", "broadcastGnssPDop(1.5)",
                         "broadcastGnssHDop(0.9)", "broadcastGnssVDop(1.2)",
                         "broadcastNmeaGSA(GPGSA,A,3,[12],01,02,,,,,,,,,,,1.5,0.9,1.2,1, 0)"}));
        feed("GLGSA,A,3,66,01,,,,,,,,,,,1.5,0.9,1.2,2");
        feed("GAGSA,A,3,01,x1,0,,,,,,,,,,1.5,0.9,1.2,3");
        QCOMPARE(usedCount(), 5);
        QCOMPARE(sate(65).used, uint8_t(1));
        QCOMPARE(sate(66).used, uint8_t(1));
        QCOMPARE(sate(101).used, uint8_t(1));
        // The first GSA after another sentence starts afresh.
        feed("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
        feed("GPGSA,A,3,03,,,,,,,,,,,,1.5,0.9,1.2,1");
        QCOMPARE(usedCount(), 1);
        QCOMPARE(sate(3).used, uint8_t(1));
        // No fix: nothing marked, but still cleared after another sentence.
        rec.clear();
        feed("GPGSA,A,1,04,,,,,,,,,,,,1.5,0.9,1.2,1");
        QCOMPARE(usedCount(), 1);
        QCOMPARE(rec.last("broadcastNmeaGSA").text,
                 QString("broadcastNmeaGSA(GPGSA,A,1,[0],null,null,null,null,null,null,null,null,"
                         "null,null,null,null,1.5,0.9,1.2,1, 0)"));
        feed("GPZDA,201530.00,04,07,2002,00,00");
        feed("GPGSA,A,1,04,,,,,,,,,,,,1.5,0.9,1.2,1");
        QCOMPARE(usedCount(), 0);
    }

    void gsaSystemId_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("constellation");
        QTest::addColumn<int>("index");
        QTest::newRow("0 QZSS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,0") << 4 << 194;
        QTest::newRow("1 GPS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,1") << 0 << 2;
        QTest::newRow("2 GLN") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,2") << 2 << 66;
        QTest::newRow("3 GAL") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,3") << 3 << 102;
        QTest::newRow("4 BDS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,4") << 1 << 202;
        QTest::newRow("4 BDS 64") << QByteArray("GNGSA,A,3,64,,,,,,,,,,,,1,1,1,4") << 1 << 264;
        QTest::newRow("5 QZSS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,5") << 4 << 194;
        QTest::newRow("6 IRNSS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,6") << 6 << 267;
        QTest::newRow("7 talker") << QByteArray("GLGSA,A,3,02,,,,,,,,,,,,1,1,1,7") << 2 << 66;
        QTest::newRow("none, talker") << QByteArray("GBGSA,A,3,02,,,,,,,,,,,,1,1,1") << 1 << 202;
        // Without a system id a GN talker's satellites are in its single
        // numbering, whose ranges name the system; the table is as before.
        QTest::newRow("none, GN GPS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1") << 0 << 2;
        QTest::newRow("none, GN GLONASS") << QByteArray("GNGSA,A,3,70,,,,,,,,,,,,1,1,1") << 2 << 70;
        QTest::newRow("none, GN BDS") << QByteArray("GNGSA,A,3,201,,,,,,,,,,,,1,1,1") << 1 << 201;
        QTest::newRow("none, GN Galileo")
            << QByteArray("GNGSA,A,3,105,,,,,,,,,,,,1,1,1") << 3 << 105;
        QTest::newRow("none, GN SBAS counts with GPS")
            << QByteArray("GNGSA,A,3,40,,,,,,,,,,,,1,1,1") << 0 << 40;
        QTest::newRow("empty, GN GLONASS")
            << QByteArray("GNGSA,A,3,70,,,,,,,,,,,,1,1,1,") << 2 << 70;
        QTest::newRow("7, GN GLONASS") << QByteArray("GNGSA,A,3,70,,,,,,,,,,,,1,1,1,7") << 2 << 70;
        // A fourth DOP where the id would stand, as a BeiDou/GPS receiver
        // sends it, or anything else not a whole number of the range: the
        // talker or the numbers decide.
        QTest::newRow("DOP 3.3, GN GPS")
            << QByteArray("GNGSA,A,3,22,,,,,,,,,,,,2.5,1.2,2.2,3.3") << 0 << 22;
        QTest::newRow("DOP 3.3, GB talker")
            << QByteArray("GBGSA,A,3,02,,,,,,,,,,,,2.5,1.2,2.2,3.3") << 1 << 202;
        QTest::newRow("2x, GN GPS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,2x") << 0 << 2;
        QTest::newRow("16, GN GLONASS")
            << QByteArray("GNGSA,A,3,70,,,,,,,,,,,,1,1,1,16") << 2 << 70;
        QTest::newRow("-1, GN GPS") << QByteArray("GNGSA,A,3,02,,,,,,,,,,,,1,1,1,-1") << 0 << 2;
    }

    void gsaSystemId()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, constellation);
        QFETCH(int, index);
        QSignalSpy gsa(m_parser, &NmeaParser::broadcastNmeaGSA);
        feed(body.constData());
        QCOMPARE(gsa.at(0).at(1).toInt(), constellation);
        QCOMPARE(usedCount(), 1);
        QCOMPARE(sate(index).used, uint8_t(1));
    }

    // A GN GSA that lists satellites of two systems speaks for the one most
    // of them belong to; each satellite keeps its own entry.
    void gsaMixedNumbersTakeTheMostCommonSystem()
    {
        QSignalSpy gsa(m_parser, &NmeaParser::broadcastNmeaGSA);
        feed("GNGSA,A,3,05,70,71,,,,,,,,,,1,1,1");
        feed("GNGSA,A,3,05,06,70,,,,,,,,,,1,1,1");
        QCOMPARE(gsa.at(0).at(1).toInt(), 2);
        QCOMPARE(gsa.at(1).at(1).toInt(), 0);
        QCOMPARE(usedCount(), 4);
        for (int index : {5, 6, 70, 71})
            QCOMPARE(sate(index).used, uint8_t(1));
    }

    void publishedTableIsACopy()
    {
        gnss_sate_table kept;
        connect(m_parser, &NmeaParser::broadcastGnssSatellites, this,
                [&kept](const gnss_sate_table &t) { kept = t; });
        feed("GPGSV,1,1,01,05,10,020,30,1");
        feed("GPGSV,1,1,01,06,10,020,30,1");
        QCOMPARE(kept.sates[6].valid, uint8_t(1));
        QCOMPARE(kept.sates[5].signals[1].valid, uint8_t(0));
        nmea_reader_clear(reader());
        QCOMPARE(kept.sates[6].valid, uint8_t(1));
    }

    // A receiver that keeps the table it was handed, to draw it later, finds
    // it as published while the reader takes in the next epoch's first
    // sentences or is cleared; the next publication brings what changed,
    // satellites gone included.
    void publishedTableHoldsUntilTheNextOne()
    {
        const gnss_sate_table *held = nullptr;
        connect(m_parser, &NmeaParser::broadcastGnssSatellites, this,
                [&held](const gnss_sate_table &t) { held = &t; });
        feed("GPGSA,A,3,05,06,,,,,,,,,,,1,1,1");
        feed("GPGSV,1,1,02,05,10,020,30,06,11,021,31,1");
        QVERIFY(held);
        const gnss_sate_table published = *held;
        QCOMPARE(published.sates[5].used, uint8_t(1));

        // The next epoch, three seconds on: the used set starts afresh and
        // the first sentence of a group ages out satellite 5.
        satellitesNow += 3000;
        feed("GPGSA,A,3,07,,,,,,,,,,,,1,1,1");
        feed("GPGSV,2,1,05,06,12,022,32,07,13,023,33,08,14,024,34,09,15,025,35,1");
        QCOMPARE(sate(5).valid, uint8_t(0));
        QCOMPARE(std::memcmp(held, &published, sizeof published), 0);
        nmea_reader_clear(reader());
        QCOMPARE(std::memcmp(held, &published, sizeof published), 0);

        feed("GPGSV,1,1,01,07,13,023,33,1");
        QCOMPARE(held->sates[7].valid, uint8_t(1));
        QCOMPARE(held->sates[7].cn0, uint8_t(33));
        for (int index : {5, 6})
            QCOMPARE(held->sates[index].valid, uint8_t(0));
        for (int index = 0; index < GNSS_SATE_TABLE_SIZE; ++index)
            if (held->sates[index].valid)
                QCOMPARE(std::memcmp(&held->sates[index], &sate(index), sizeof(gnss_sate)), 0);
    }
};

QTEST_GUILESS_MAIN(TestNmeaSatellites)
#include "tst_nmeasatellites.moc"
