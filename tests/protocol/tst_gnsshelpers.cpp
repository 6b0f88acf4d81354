#include "gnss_helpers.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

gnss_time make_time(int h, int m, int s, int ms)
{
    gnss_time t{};
    t.hour = h;
    t.minute = m;
    t.second = s;
    t.millisecond = ms;
    t.valid = 1;
    return t;
}

gnss_sate sate_with_slots(std::initializer_list<int> ids)
{
    gnss_sate s{};
    s.valid = 1;
    for (int id : ids) {
        s.signals[id].id = static_cast<uint8_t>(id);
        s.signals[id].valid = 1;
        s.signals[id].cn0 = static_cast<uint8_t>(20 + id);
    }
    return s;
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QString full_table_text()
{
    char buffer[4096] = "";
    gnss_signal_id_table_text(buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

} // namespace

class TestGnssHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sateTableUpdate();
    // Numbering
    void svidToIndex_data();
    void svidToIndex();
    void roundTripEveryConstellation_data();
    void roundTripEveryConstellation();
    void qzssNeverLandsOnAnotherConstellation();
    void indexToConstellation_data();
    void indexToConstellation();
    void indexToPrn_data();
    void indexToPrn();
    void constellationNames();
    void signalNames_data();
    void signalNames();
    void frequencyAndBand_data();
    void frequencyAndBand();
    void bandNames();
    void sortedSignals_data();
    void sortedSignals();
    void maxCn0IgnoresInvalidSlots();
    void binarySignalIndex_data();
    void binarySignalIndex();
    void sbasSystemNames_data();
    void sbasSystemNames();
    void signalIdTableText();
    void signalIdTableTextIsBounded();

    // Formatting
    void textRingWrapsAfter32();
    void formatCoordinates_data();
    void formatCoordinates();
    void formatDegreesIsBounded();
    void degreesToDms_data();
    void degreesToDms();
    void coordinateRoundTrips_data();
    void coordinateRoundTrips();
    void formatSpeed_data();
    void formatSpeed();
    void formatSpeedIsBounded();
    void convertSpeed_data();
    void convertSpeed();
    void normalizeAngle_data();
    void normalizeAngle();
    void timeDiff_data();
    void timeDiff();
    void tenHertzStepsAreNeverBelowATenth();
    void fixQuality_data();
    void fixQuality();
    void fixMode_data();
    void fixMode();
    void navModeAndStatus();
    void cn0Bar_data();
    void cn0Bar();
    void hexDigit();
    void localDistances();
};

void TestGnssHelpers::svidToIndex_data()
{
    QTest::addColumn<int>("constellation");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("index");

    QTest::newRow("GPS 5") << int(GNSS_GPS) << 5 << 5;
    QTest::newRow("GPS carries SBAS 33") << int(GNSS_GPS) << 33 << 33;
    QTest::newRow("SBAS unchanged") << int(GNSS_SBAS) << 40 << 40;
    QTest::newRow("GLN 1") << int(GNSS_GLN) << 1 << 65;
    QTest::newRow("GLN 32") << int(GNSS_GLN) << 32 << 96;
    QTest::newRow("GLN old 65") << int(GNSS_GLN) << 65 << 65;
    QTest::newRow("GAL 1") << int(GNSS_GAL) << 1 << 101;
    QTest::newRow("GAL 60") << int(GNSS_GAL) << 60 << 160;
    QTest::newRow("GAL 61 unchanged") << int(GNSS_GAL) << 61 << 61;
    QTest::newRow("BDS 1") << int(GNSS_BDS) << 1 << 201;
    QTest::newRow("BDS 64") << int(GNSS_BDS) << 64 << 264;
    QTest::newRow("BDS 65 unchanged") << int(GNSS_BDS) << 65 << 65;
    QTest::newRow("QZSS 1") << int(GNSS_QZSS) << 1 << 193;
    QTest::newRow("QZSS 8") << int(GNSS_QZSS) << 8 << 200;
    QTest::newRow("QZSS 9 has no entry") << int(GNSS_QZSS) << 9 << int(GNSS_SATE_INDEX_NONE);
    QTest::newRow("QZSS 32 has no entry") << int(GNSS_QZSS) << 32 << int(GNSS_SATE_INDEX_NONE);
    QTest::newRow("QZSS old 193") << int(GNSS_QZSS) << 193 << 193;
    QTest::newRow("QZSS old 200") << int(GNSS_QZSS) << 200 << 200;
    QTest::newRow("QZSS old 201 has no entry")
        << int(GNSS_QZSS) << 201 << int(GNSS_SATE_INDEX_NONE);
    QTest::newRow("QZSS 0 has no entry") << int(GNSS_QZSS) << 0 << int(GNSS_SATE_INDEX_NONE);
    QTest::newRow("NavIC 1") << int(GNSS_IRNSS) << 1 << 266;
    QTest::newRow("NavIC 32") << int(GNSS_IRNSS) << 32 << 297;
    QTest::newRow("unknown constellation") << 9 << 12 << 12;
}

void TestGnssHelpers::svidToIndex()
{
    QFETCH(int, constellation);
    QFETCH(int, number);
    QFETCH(int, index);
    QCOMPARE(gnss_svid_to_index(constellation, number), index);
}

void TestGnssHelpers::roundTripEveryConstellation_data()
{
    QTest::addColumn<int>("constellation");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("prnOffset"); // display number = number + prnOffset

    QTest::newRow("GPS") << int(GNSS_GPS) << 1 << 32 << 0;
    QTest::newRow("SBAS as 33-64") << int(GNSS_GPS) << 33 << 64 << 87;
    QTest::newRow("GLN") << int(GNSS_GLN) << 1 << 32 << 0;
    QTest::newRow("GAL") << int(GNSS_GAL) << 1 << 60 << 0;
    QTest::newRow("BDS") << int(GNSS_BDS) << 1 << 64 << 0;
    QTest::newRow("QZSS") << int(GNSS_QZSS) << 1 << 8 << 192;
    QTest::newRow("NavIC") << int(GNSS_IRNSS) << 1 << 32 << 0;
}

void TestGnssHelpers::roundTripEveryConstellation()
{
    QFETCH(int, constellation);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, prnOffset);

    const int expected = first > 32 ? int(GNSS_SBAS) : constellation;
    for (int number = first; number <= last; ++number) {
        const int index = gnss_svid_to_index(constellation, number);
        QVERIFY2(index >= 1 && index <= 299, qPrintable(QString::number(number)));
        QCOMPARE(gnss_index_to_constellation(index), expected);
        QCOMPARE(gnss_index_to_svid(index), number);
        // Callers pass the number as the sentence carried it as fallback.
        QCOMPARE(gnss_index_to_prn(index, number), number + prnOffset);
    }
}

void TestGnssHelpers::qzssNeverLandsOnAnotherConstellation()
{
    for (int number = -1; number <= 400; ++number) {
        const int index = gnss_svid_to_index(GNSS_QZSS, number);
        if (index == GNSS_SATE_INDEX_NONE)
            continue;
        QVERIFY2(gnss_index_to_constellation(index) == GNSS_QZSS,
                 qPrintable(QStringLiteral("QZSS %1 -> %2").arg(number).arg(index)));
    }
    // No constellation's talker reaches QZSS entries with its own numbers.
    for (int c = GNSS_GPS; c <= GNSS_IRNSS; ++c) {
        if (c == GNSS_QZSS || c == GNSS_GPS || c == GNSS_SBAS)
            continue;
        for (int number = 1; number <= 32; ++number)
            QVERIFY(gnss_index_to_constellation(gnss_svid_to_index(c, number)) != GNSS_QZSS);
    }
}

void TestGnssHelpers::indexToConstellation_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("constellation");

    const struct
    {
        int index;
        int constellation;
    } rows[] = {{-1, GNSS_UNKNOWN},  {0, GNSS_UNKNOWN},   {1, GNSS_GPS},      {32, GNSS_GPS},
                {33, GNSS_SBAS},     {64, GNSS_SBAS},     {65, GNSS_GLN},     {96, GNSS_GLN},
                {97, GNSS_UNKNOWN},  {100, GNSS_UNKNOWN}, {101, GNSS_GAL},    {160, GNSS_GAL},
                {161, GNSS_BDS},     {192, GNSS_BDS},     {193, GNSS_QZSS},   {200, GNSS_QZSS},
                {201, GNSS_BDS},     {264, GNSS_BDS},     {265, GNSS_IRNSS},  {297, GNSS_IRNSS},
                {298, GNSS_UNKNOWN}, {299, GNSS_UNKNOWN}, {300, GNSS_UNKNOWN}};
    for (const auto &row : rows)
        QTest::addRow("%d", row.index) << row.index << row.constellation;
}

void TestGnssHelpers::indexToConstellation()
{
    QFETCH(int, index);
    QFETCH(int, constellation);
    QCOMPARE(gnss_index_to_constellation(index), constellation);
}

void TestGnssHelpers::indexToPrn_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("prn");

    QTest::newRow("GPS uses fallback") << 5 << 5 << 5;
    QTest::newRow("SBAS first") << 33 << 0 << 120;
    QTest::newRow("SBAS last") << 64 << 0 << 151;
    QTest::newRow("GLN slot") << 70 << 0 << 6;
    QTest::newRow("GAL uses fallback") << 101 << 1 << 1;
    QTest::newRow("BDS old numbering first") << 161 << 0 << 1;
    QTest::newRow("BDS old numbering last") << 192 << 0 << 32;
    QTest::newRow("QZSS keeps PRN") << 193 << 1 << 193;
    QTest::newRow("BDS") << 264 << 0 << 64;
    QTest::newRow("NavIC uses fallback") << 270 << 4 << 4;
    QTest::newRow("unknown uses fallback") << 98 << 7 << 7;
}

void TestGnssHelpers::indexToPrn()
{
    QFETCH(int, index);
    QFETCH(int, fallback);
    QFETCH(int, prn);
    QCOMPARE(gnss_index_to_prn(index, fallback), prn);
}

void TestGnssHelpers::constellationNames()
{
    const char *names[] = {"GPS", "BDS", "GLN", "GAL", "QZSS", "SBAS", "IRNSS"};
    for (int c = 0; c <= 6; ++c) {
        QCOMPARE(gnss_constellation_name(c), names[c]);
        QCOMPARE(gnss_constellation_letter(c), "GBREQSI"[c]);
    }
    for (int c : {7, 8, 100, -1}) {
        QCOMPARE(gnss_constellation_name(c), "Unknown");
        QCOMPARE(gnss_constellation_letter(c), '?');
    }
    QCOMPARE(gnss_sate_label('G', 5), "G05");
    QCOMPARE(gnss_sate_label('C', 123), "C123");
}

void TestGnssHelpers::signalNames_data()
{
    QTest::addColumn<int>("constellation");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("GPS 0 names no signal") << int(GNSS_GPS) << 0 << "";
    QTest::newRow("GPS 1") << int(GNSS_GPS) << 1 << "L1I";
    QTest::newRow("GPS 8") << int(GNSS_GPS) << 8 << "L5Q";
    QTest::newRow("GPS 9 reserved") << int(GNSS_GPS) << 9 << "RES";
    QTest::newRow("GPS negative") << int(GNSS_GPS) << -1 << "RES";
    QTest::newRow("SBAS uses GPS list") << int(GNSS_SBAS) << 1 << "L1I";
    QTest::newRow("GLN 7") << int(GNSS_GLN) << 7 << "R3C";
    QTest::newRow("GLN 8") << int(GNSS_GLN) << 8 << "RES";
    QTest::newRow("GAL 1") << int(GNSS_GAL) << 1 << "E5a";
    QTest::newRow("GAL 7") << int(GNSS_GAL) << 7 << "E1b";
    QTest::newRow("BDS 12") << int(GNSS_BDS) << 12 << "B2Q";
    QTest::newRow("BDS 13") << int(GNSS_BDS) << 13 << "RES";
    QTest::newRow("QZSS 9") << int(GNSS_QZSS) << 9 << "Q1S";
    QTest::newRow("QZSS 10") << int(GNSS_QZSS) << 10 << "RES";
    QTest::newRow("NavIC 1") << int(GNSS_IRNSS) << 1 << "N5I";
    QTest::newRow("NavIC 2") << int(GNSS_IRNSS) << 2 << "RES";
    QTest::newRow("constellation 7") << 7 << 1 << "UNK";
    QTest::newRow("constellation -1") << -1 << 1 << "UNK";
}

void TestGnssHelpers::signalNames()
{
    QFETCH(int, constellation);
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(gnss_signal_name(constellation, id)), name);
}

void TestGnssHelpers::frequencyAndBand_data()
{
    QTest::addColumn<int>("constellation");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mhz");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("bit");

    QTest::newRow("GPS L1") << int(GNSS_GPS) << 1 << 1575 << 0 << 1;
    QTest::newRow("GPS id 9") << int(GNSS_GPS) << 9 << 1575 << 0 << 1;
    QTest::newRow("GPS L2") << int(GNSS_GPS) << 4 << 1227 << 1 << 2;
    QTest::newRow("GPS L5") << int(GNSS_GPS) << 8 << 1176 << 2 << 4;
    QTest::newRow("GPS id 10") << int(GNSS_GPS) << 10 << 0 << 15 << 15;
    QTest::newRow("QZSS L2") << int(GNSS_QZSS) << 6 << 1227 << 1 << 2;
    QTest::newRow("SBAS L5") << int(GNSS_SBAS) << 7 << 1176 << 2 << 4;
    QTest::newRow("BDS B1I") << int(GNSS_BDS) << 1 << 1561 << 0 << 1;
    QTest::newRow("BDS B1C") << int(GNSS_BDS) << 3 << 1575 << 0 << 1;
    QTest::newRow("BDS B1A none") << int(GNSS_BDS) << 4 << 0 << 15 << 15;
    QTest::newRow("BDS B2") << int(GNSS_BDS) << 7 << 0 << 15 << 15;
    QTest::newRow("BDS B3I") << int(GNSS_BDS) << 8 << 1268 << 3 << 8;
    QTest::newRow("BDS B2I") << int(GNSS_BDS) << 11 << 1207 << 1 << 2;
    QTest::newRow("GLN R1F") << int(GNSS_GLN) << 1 << 1602 << 0 << 1;
    QTest::newRow("GLN R1C") << int(GNSS_GLN) << 5 << 1575 << 0 << 1;
    QTest::newRow("GLN R2C") << int(GNSS_GLN) << 6 << 1246 << 1 << 2;
    QTest::newRow("GLN R3C") << int(GNSS_GLN) << 7 << 1207 << 1 << 2;
    QTest::newRow("GAL E5a") << int(GNSS_GAL) << 1 << 1176 << 2 << 4;
    QTest::newRow("GAL E6b") << int(GNSS_GAL) << 5 << 1268 << 3 << 8;
    QTest::newRow("GAL E1b") << int(GNSS_GAL) << 7 << 1575 << 0 << 1;
    QTest::newRow("NavIC L5") << int(GNSS_IRNSS) << 1 << 1176 << 2 << 4;
    QTest::newRow("NavIC 2") << int(GNSS_IRNSS) << 2 << 0 << 15 << 15;
    QTest::newRow("unknown constellation") << 7 << 1 << 0 << 15 << 15;
    QTest::newRow("id 16") << int(GNSS_GPS) << 16 << 0 << 15 << 15;
    QTest::newRow("id -1") << int(GNSS_GPS) << -1 << 0 << 15 << 15;
}

void TestGnssHelpers::frequencyAndBand()
{
    QFETCH(int, constellation);
    QFETCH(int, id);
    QFETCH(int, mhz);
    QFETCH(int, band);
    QFETCH(int, bit);
    QCOMPARE(gnss_signal_frequency_mhz(constellation, id), mhz);
    QCOMPARE(gnss_signal_band_index(constellation, id), band);
    QCOMPARE(gnss_signal_band_bit(constellation, id), bit);
}

void TestGnssHelpers::bandNames()
{
    QCOMPARE(gnss_band_name(0), "L1");
    QCOMPARE(gnss_band_name(1), "L2");
    QCOMPARE(gnss_band_name(2), "L5");
    QCOMPARE(gnss_band_name(3), "L6");
    QCOMPARE(gnss_band_name(15), "ALL");
    QCOMPARE(gnss_band_name(-1), "ALL");
}

void TestGnssHelpers::sortedSignals_data()
{
    QTest::addColumn<int>("constellation");
    QTest::addColumn<QList<int>>("slots");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("GPS by frequency")
        << int(GNSS_GPS) << QList<int>{7, 1, 4} << QList<int>{1, 4, 7};
    QTest::newRow("equal frequencies keep slot order")
        << int(GNSS_GPS) << QList<int>{1, 2, 4, 7, 9, 10} << QList<int>{1, 2, 9, 4, 7, 10};
    QTest::newRow("BDS no-frequency last")
        << int(GNSS_BDS) << QList<int>{1, 3, 4, 8, 11} << QList<int>{3, 1, 8, 11, 4};
    QTest::newRow("GLN") << int(GNSS_GLN) << QList<int>{1, 3, 5, 7} << QList<int>{1, 5, 3, 7};
    QTest::newRow("none valid") << int(GNSS_GAL) << QList<int>{} << QList<int>{};
}

void TestGnssHelpers::sortedSignals()
{
    QFETCH(int, constellation);
    QFETCH(QList<int>, slots);
    QFETCH(QList<int>, order);

    gnss_sate s{};
    for (int id : slots) {
        s.signals[id].id = static_cast<uint8_t>(id);
        s.signals[id].valid = 1;
    }
    s.signals[12].cn0 = 50; // an invalid slot is never copied
    gnss_sate_signal out[16];
    const int n = gnss_sorted_signals(constellation, &s, out);
    QList<int> got;
    for (int i = 0; i < n; ++i)
        got << out[i].id;
    QCOMPARE(got, order);
}

void TestGnssHelpers::maxCn0IgnoresInvalidSlots()
{
    gnss_sate s = sate_with_slots({1, 5}); // cn0 21 and 25
    s.signals[9].cn0 = 60;                 // not valid
    QCOMPARE(gnss_sate_max_cn0(&s), 25);
    QCOMPARE(gnss_sate_max_cn0(nullptr), 0);
    const gnss_sate empty{};
    QCOMPARE(gnss_sate_max_cn0(&empty), 0);
}

void TestGnssHelpers::binarySignalIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("nmeaId");

    QTest::newRow("0") << 0 << "GPS L1 C/A" << 1;
    QTest::newRow("4") << 4 << "SBAS S5I" << 8;
    QTest::newRow("6") << 6 << "GLN R2F" << 3;
    QTest::newRow("7") << 7 << "GAL E1B" << 7;
    QTest::newRow("13") << 13 << "BDS B3I MEO" << 8;
    QTest::newRow("16") << 16 << "BDS B2B" << 6;
    QTest::newRow("18") << 18 << "BDS B2I MEO" << 11;
    QTest::newRow("22") << 22 << "QZSS Q1S" << 9;
    QTest::newRow("23") << 23 << "IRNSS N5I" << 1;
    QTest::newRow("24") << 24 << "Unknown" << 0;
    QTest::newRow("30") << 30 << "Unknown" << 0;
    QTest::newRow("-1") << -1 << "Unknown" << 0;
}

void TestGnssHelpers::binarySignalIndex()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, nmeaId);
    QCOMPARE(QString::fromLatin1(gnss_signal_index_name(index)), name);
    QCOMPARE(gnss_signal_index_to_nmea_id(index), nmeaId);
}

void TestGnssHelpers::sbasSystemNames_data()
{
    QTest::addColumn<int>("prn");
    QTest::addColumn<QString>("name");

    QTest::newRow("120") << 120 << "ASECNA";
    QTest::newRow("147") << 147 << "ASECNA";
    QTest::newRow("150") << 150 << "EGNOS";
    QTest::newRow("122") << 122 << "SPAN";
    QTest::newRow("124") << 124 << "Reserved";
    QTest::newRow("141") << 141 << "SDCM";
    QTest::newRow("139") << 139 << "GAGAN";
    QTest::newRow("137") << 137 << "MSAS";
    QTest::newRow("144") << 144 << "BDSAS";
    QTest::newRow("131") << 131 << "WAAS";
    QTest::newRow("138") << 138 << "WAAS";
    QTest::newRow("134") << 134 << "KASS";
    QTest::newRow("148") << 148 << "ASAL";
    QTest::newRow("142") << 142 << "Unallocated";
    QTest::newRow("149") << 149 << "Unallocated";
    QTest::newRow("151") << 151 << "Unallocated";
    QTest::newRow("119") << 119 << "Unallocated";
}

void TestGnssHelpers::sbasSystemNames()
{
    QFETCH(int, prn);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(gnss_sbas_system_name(prn)), name);
}

void TestGnssHelpers::signalIdTableText()
{
    const QStringList lines = full_table_text().split('\n');
    QCOMPARE(lines.size(), 18); // 17 lines and the empty rest after the last newline
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines[0],
             QStringLiteral("  SignalID   GPS(1)   GLN(2)   GAL(3)   BDS(4)  QZSS(5) IRNSS(6)"));
    QCOMPARE(lines[1],
             QStringLiteral("         0      ALL      ALL      ALL      ALL      ALL      ALL"));
    QCOMPARE(lines[2],
             QStringLiteral("         1      L1I      R1F      E5a      B1I      L1I      N5I"));
    QCOMPARE(lines[3],
             QStringLiteral("         2      L1P      R1P      E5b      B1Q      L1P      RES"));
    QCOMPARE(lines[10],
             QStringLiteral("         9      RES      RES      RES      B3Q      Q1S      RES"));
    QCOMPARE(lines[13],
             QStringLiteral("         C      RES      RES      RES      B2Q      RES      RES"));
    QCOMPARE(lines[16],
             QStringLiteral("         F      RES      RES      RES      RES      RES      RES"));
    for (int id = 1; id <= 8; ++id) // GPS and QZSS share their names up to id 8
        QCOMPARE(lines[id + 1].mid(10, 9), lines[id + 1].mid(46, 9));
}

void TestGnssHelpers::signalIdTableTextIsBounded()
{
    const QString full = full_table_text();

    char buffer[128];
    memset(buffer, 'x', sizeof buffer);
    buffer[0] = '\0';
    gnss_signal_id_table_text(buffer, 100);
    QCOMPARE(strlen(buffer), size_t(99));
    QCOMPARE(QString::fromLatin1(buffer), full.left(99));
    for (size_t i = 100; i < sizeof buffer; ++i)
        QCOMPARE(buffer[i], 'x');

    // The table is appended to text already in the buffer.
    char prefixed[4096] = "Table:\n";
    gnss_signal_id_table_text(prefixed, sizeof prefixed);
    QCOMPARE(QString::fromLatin1(prefixed), "Table:\n" + full);

    // A buffer already full keeps its text.
    char fullBuffer[8] = "1234567";
    gnss_signal_id_table_text(fullBuffer, sizeof fullBuffer);
    QCOMPARE(fullBuffer, "1234567");
}

void TestGnssHelpers::textRingWrapsAfter32()
{
    const char *first = gnss_sate_label('G', 1);
    QCOMPARE(first, "G01");
    for (int i = 1; i <= 31; ++i)
        QVERIFY(gnss_sate_label('R', i) != first);
    QCOMPARE(first, "G01"); // still intact after 31 further texts
    const char *wrapped = gnss_format_latitude(1.0, 9);
    QCOMPARE(static_cast<const void *>(wrapped), static_cast<const void *>(first));
    QCOMPARE(first, "N");
}

void TestGnssHelpers::formatCoordinates_data()
{
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("text");

    QTest::newRow("lat -31.5 style 1") << true << -31.5 << 1 << utf8(" 31°30.000000'S");
    QTest::newRow("lat 0 style 0") << true << 0.0 << 0 << utf8("  0.00000000°N");
    QTest::newRow("lat -31.5 style 0") << true << -31.5 << 0 << utf8(" 31.50000000°S");
    QTest::newRow("lon 120.5125 style 2") << false << 120.5125 << 2 << utf8("120°30'45.0000\"E");
    QTest::newRow("lon -0.5 style 2") << false << -0.5 << 2 << utf8("  0°30'00.0000\"W");
    QTest::newRow("lat -0.25 style 1") << true << -0.25 << 1 << utf8("  0°15.000000'S");
    QTest::newRow("lon -179.99 style 0") << false << -179.99 << 0 << utf8("179.99000000°W");
    QTest::newRow("minutes never carried")
        << true << 10.0 + 59.9999 / 60.0 << 2 << utf8(" 10°59'59.9940\"N");
    QTest::newRow("unknown style lat") << true << -3.0 << 3 << QStringLiteral("S");
    QTest::newRow("unknown style lon") << false << 3.0 << -1 << QStringLiteral("E");
}

void TestGnssHelpers::formatCoordinates()
{
    QFETCH(bool, latitude);
    QFETCH(double, value);
    QFETCH(int, style);
    QFETCH(QString, text);
    const char *got =
        latitude ? gnss_format_latitude(value, style) : gnss_format_longitude(value, style);
    QCOMPARE(QString::fromUtf8(got), text);
    QCOMPARE(latitude ? gnss_lat_hemisphere(value) : gnss_lon_hemisphere(value),
             text.back().toLatin1());
}

void TestGnssHelpers::formatDegreesIsBounded()
{
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    const int n = gnss_format_degrees(buffer, 8, -123.456, 0);
    QCOMPARE(n, 14); // "123.45600000" and the two-byte degree sign
    QCOMPARE(buffer, "123.456");
    for (size_t i = 8; i < sizeof buffer; ++i)
        QCOMPARE(buffer[i], 'x');

    memset(buffer, 'x', sizeof buffer);
    QCOMPARE(gnss_format_degrees(buffer, sizeof buffer, 1.0, 7), 0);
    QCOMPARE(buffer, "");

    // A wild value never runs past the ring buffer either.
    const QString huge = QString::fromUtf8(gnss_format_latitude(1e300, 0));
    QCOMPARE(huge.size(), 64); // 63 digits of the 64-byte degrees text, then the letter
    QVERIFY(huge.endsWith('N'));
}

void TestGnssHelpers::degreesToDms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<double>("minutes");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("decimalMinutes");

    QTest::newRow("120.5125") << 120.5125 << 120.0 << false << 30.0 << 45.0 << 30.75;
    QTest::newRow("-0.5") << -0.5 << 0.0 << true << 30.0 << 0.0 << 30.0;
    QTest::newRow("-31.5125") << -31.5125 << -31.0 << true << 30.0 << 45.0 << 30.75;
    QTest::newRow("0") << 0.0 << 0.0 << false << 0.0 << 0.0 << 0.0;
}

void TestGnssHelpers::degreesToDms()
{
    QFETCH(double, value);
    QFETCH(double, degrees);
    QFETCH(bool, negative);
    QFETCH(double, minutes);
    QFETCH(double, seconds);
    QFETCH(double, decimalMinutes);

    double d = 99, m = 99, s = 99;
    const double returned = gnss_degrees_to_dms(value, &d, &m, &s);
    QCOMPARE(d, degrees);
    QCOMPARE(std::signbit(d), negative);
    QCOMPARE(m, minutes);
    QVERIFY(std::fabs(s - seconds) < 1e-6);
    QCOMPARE(returned, s);

    double dd = 99, dm = 99;
    const double returnedMinutes = gnss_degrees_to_dm(value, &dd, &dm);
    QCOMPARE(dd, degrees);
    QCOMPARE(std::signbit(dd), negative);
    QVERIFY(std::fabs(dm - decimalMinutes) < 1e-9);
    QCOMPARE(returnedMinutes, dm);
}

void TestGnssHelpers::coordinateRoundTrips_data()
{
    QTest::addColumn<double>("value");
    for (double v : {-0.5, -0.999, -0.0001, -31.5125, -179.75, 0.0, 0.25, 45.123456, 179.9})
        QTest::addRow("%g", v) << v;
}

void TestGnssHelpers::coordinateRoundTrips()
{
    QFETCH(double, value);

    double d, m, s;
    gnss_degrees_to_dms(value, &d, &m, &s);
    QVERIFY(std::fabs(gnss_dms_to_degrees(d, m, s) - value) < 1e-12);

    double dd, dm;
    gnss_degrees_to_dm(value, &dd, &dm);
    QVERIFY(std::fabs(gnss_dms_to_degrees(dd, dm, 0) - value) < 1e-12);
    QCOMPARE(std::signbit(gnss_dms_to_degrees(dd, dm, 0)), std::signbit(value));
}

void TestGnssHelpers::formatSpeed_data()
{
    QTest::addColumn<double>("knots");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");

    QTest::newRow("m/s") << 10.0 << 0 << "5.14m/s";
    QTest::newRow("km/h") << 10.0 << 1 << "18.52km/h";
    QTest::newRow("knot") << 10.0 << 2 << "10.00knot";
    QTest::newRow("zero") << 0.0 << 0 << "0.00m/s";
    QTest::newRow("unknown unit") << 10.0 << 3 << "";
}

void TestGnssHelpers::formatSpeed()
{
    QFETCH(double, knots);
    QFETCH(int, unit);
    QFETCH(QString, text);

    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    gnss_format_speed(buffer, sizeof buffer, knots, unit);
    QCOMPARE(QString::fromLatin1(buffer), text);
    QCOMPARE(QString::fromLatin1(gnss_speed_text(knots, unit)), text);
}

void TestGnssHelpers::formatSpeedIsBounded()
{
    // A KEOBIN float speed can be as large as 3.4e38 knots.
    const float speed = std::numeric_limits<float>::max();
    char buffer[40];
    memset(buffer, 'x', sizeof buffer);
    const int n = gnss_format_speed(buffer, 32, speed, 1);
    QVERIFY(n > 31);
    QCOMPARE(strlen(buffer), size_t(31));
    QVERIFY(QByteArray(buffer).startsWith("63"));
    for (size_t i = 32; i < sizeof buffer; ++i)
        QCOMPARE(buffer[i], 'x');

    const QString ring = QString::fromLatin1(gnss_speed_text(speed, 1));
    QCOMPARE(ring.size(), n);
    QVERIFY(ring.endsWith("km/h"));
}

void TestGnssHelpers::convertSpeed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("expected");

    QTest::newRow("km/h to m/s") << 10.0 << 1 << 0 << 10 / 1.852 * 0.514444444;
    QTest::newRow("m/s to km/h") << 10.0 << 0 << 1 << 10 / 0.514444444 * 1.852;
    QTest::newRow("knots to m/s") << 10.0 << 2 << 0 << 5.14444444;
    QTest::newRow("m/s to knots") << 5.14444444 << 0 << 2 << 10.0;
    QTest::newRow("same unit") << 10.0 << 1 << 1 << 10.0;
    QTest::newRow("unknown from is knots") << 10.0 << 5 << 1 << 18.52;
    QTest::newRow("unknown to is knots") << 18.52 << 1 << 9 << 10.0;
}

void TestGnssHelpers::convertSpeed()
{
    QFETCH(double, value);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, expected);
    QVERIFY(std::fabs(gnss_convert_speed(value, from, to) - expected) < 1e-9);
    if (from == 1 && to == 0)
        QVERIFY(std::fabs(gnss_convert_speed(value, from, to) - 2.7778) < 1e-4);
}

void TestGnssHelpers::normalizeAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("expected");

    QTest::newRow("course -10") << -10.0 << 0 << 350.0;
    QTest::newRow("course -400 one step") << -400.0 << 0 << -40.0;
    QTest::newRow("course 370 unchanged") << 370.0 << 0 << 370.0;
    QTest::newRow("signed 190") << 190.0 << 1 << -170.0;
    QTest::newRow("signed 180") << 180.0 << 1 << 180.0;
    QTest::newRow("signed -10") << -10.0 << 1 << -10.0;
    QTest::newRow("other style") << -10.0 << 2 << -10.0;
}

void TestGnssHelpers::normalizeAngle()
{
    QFETCH(double, angle);
    QFETCH(int, style);
    QFETCH(double, expected);
    QCOMPARE(gnss_normalize_angle(angle, style), expected);
}

void TestGnssHelpers::timeDiff_data()
{
    QTest::addColumn<gnss_time>("a");
    QTest::addColumn<gnss_time>("b");
    QTest::addColumn<double>("diff");

    QTest::newRow("across midnight")
        << make_time(23, 59, 59, 500) << make_time(0, 0, 0, 500) << -86399.0;
    QTest::newRow("forward") << make_time(12, 0, 0, 0) << make_time(12, 0, 1, 250) << 1.25;
    QTest::newRow("backward") << make_time(12, 1, 0, 0) << make_time(12, 0, 59, 900) << -0.1;
}

void TestGnssHelpers::timeDiff()
{
    QFETCH(gnss_time, a);
    QFETCH(gnss_time, b);
    QFETCH(double, diff);
    QVERIFY(std::fabs(gnss_time_diff(a, b) - diff) < 1e-9);
    QVERIFY(std::fabs(gnss_time_abs_diff(a, b) - std::fabs(diff)) < 1e-9);
}

void TestGnssHelpers::tenHertzStepsAreNeverBelowATenth()
{
    // Callers split epochs at 0.1 s: no step of a day at 10 Hz may fall short.
    gnss_time prev = make_time(0, 0, 0, 0);
    for (int64_t ms = 100; ms < 86400000; ms += 100) {
        const gnss_time t =
            make_time(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
        if (gnss_time_abs_diff(prev, t) < 0.1)
            QFAIL(qPrintable(QString::number(ms)));
        prev = t;
    }
}

void TestGnssHelpers::fixQuality_data()
{
    QTest::addColumn<char>("quality");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level");

    QTest::newRow("NUL") << '\0' << "Not Fix" << 0;
    QTest::newRow("0") << '0' << "Not Fix" << 0;
    QTest::newRow("1") << '1' << "Autonomous" << 1;
    QTest::newRow("2") << '2' << "Differential" << 2;
    QTest::newRow("3") << '3' << "PPS" << 3;
    QTest::newRow("4") << '4' << "RTK Fix" << 4;
    QTest::newRow("5") << '5' << "RTK Float" << 5;
    QTest::newRow("6") << '6' << "Estimated" << 6;
    QTest::newRow("7") << '7' << "Manual" << 0;
    QTest::newRow("8") << '8' << "Simulation" << 0;
    QTest::newRow("9") << '9' << "Other" << 0;
    QTest::newRow("A") << 'A' << "Other" << 0;
}

void TestGnssHelpers::fixQuality()
{
    QFETCH(char, quality);
    QFETCH(QString, name);
    QFETCH(int, level);
    QCOMPARE(QString::fromLatin1(gnss_fix_quality_name(quality)), name);
    QCOMPARE(gnss_fix_quality_level(quality), level);
    QCOMPARE(gnss_fix_quality_valid(quality), level != 0);
}

void TestGnssHelpers::fixMode_data()
{
    QTest::addColumn<char>("mode");
    QTest::addColumn<char>("quality");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("A") << 'A' << '1' << "Autonomous" << true;
    QTest::newRow("D") << 'D' << '2' << "Differential" << true;
    QTest::newRow("E") << 'E' << '6' << "Estimated" << true;
    QTest::newRow("M") << 'M' << '7' << "Manual" << false;
    QTest::newRow("N") << 'N' << '0' << "Not Fix" << false;
    QTest::newRow("S") << 'S' << '8' << "Simulation" << false;
    // RTK receivers (and NMEA 4.x's precise mode) give fixes too.
    QTest::newRow("F") << 'F' << '5' << "RTK Float" << true;
    QTest::newRow("R") << 'R' << '4' << "RTK Fix" << true;
    QTest::newRow("P") << 'P' << '3' << "Precise" << true;
    QTest::newRow("B inside A-S") << 'B' << '\0' << "Not Fix" << false;
    QTest::newRow("Z") << 'Z' << '\0' << "Not Fix" << false;
    QTest::newRow("lower a") << 'a' << '\0' << "Not Fix" << false;
    QTest::newRow("NUL") << '\0' << '\0' << "Not Fix" << false;
}

void TestGnssHelpers::fixMode()
{
    QFETCH(char, mode);
    QFETCH(char, quality);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(gnss_mode_to_quality(mode), quality);
    QCOMPARE(QString::fromLatin1(gnss_fix_mode_name(mode)), name);
    QCOMPARE(gnss_fix_mode_valid(mode), valid);
}

void TestGnssHelpers::navModeAndStatus()
{
    QCOMPARE(gnss_nav_mode_name('2'), "2D");
    QCOMPARE(gnss_nav_mode_name('3'), "3D");
    QCOMPARE(gnss_nav_mode_name('1'), "No fix");
    QCOMPARE(gnss_nav_mode_name('\0'), "No fix");
    QCOMPARE(gnss_nav_mode_name('4'), "Unknown");
    QCOMPARE(gnss_status_name('A'), "Valid");
    QCOMPARE(gnss_status_name('V'), "Invalid");
    QCOMPARE(gnss_status_name('\0'), "Unknown");
    QCOMPARE(gnss_status_name('a'), "Unknown");
}

void TestGnssHelpers::cn0Bar_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("length");

    QTest::newRow("42") << 42.0 << 8;
    QTest::newRow("43 rounds up") << 43.0 << 9;
    QTest::newRow("2") << 2.0 << 0;
    QTest::newRow("2.5") << 2.5 << 1;
    QTest::newRow("255") << 255.0 << 51;
    QTest::newRow("negative") << -20.0 << 0;
    QTest::newRow("huge stays in the buffer") << 1e9 << GNSS_TEXT_BUFFER_SIZE - 1;
    QTest::newRow("NaN") << std::nan("") << 0;
}

void TestGnssHelpers::cn0Bar()
{
    QFETCH(double, value);
    QFETCH(int, length);
    QCOMPARE(QByteArray(gnss_cn0_bar(value)), QByteArray(length, '='));
}

void TestGnssHelpers::hexDigit()
{
    const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(gnss_hex_digit(digits[i]), i);
        QCOMPARE(gnss_hex_digit(char(QChar::toLower(uint(digits[i])))), i);
    }
    for (char c : {'G', 'g', ' ', '\0', '*', '\xff'})
        QCOMPARE(gnss_hex_digit(c), 0);
}

void TestGnssHelpers::localDistances()
{
    // 0.001 degrees of latitude on a sphere of 6375000 m.
    QVERIFY(std::fabs(gnss_distance_m(45.0, 7.0, 45.001, 7.0) - 111.265) < 0.01);
    QVERIFY(std::fabs(gnss_north_offset_m(45.001, 45.0) - 111.265) < 0.01);
    QVERIFY(gnss_north_offset_m(45.0, 45.001) < 0);
    // East offsets shrink with the cosine of the latitude.
    QVERIFY(std::fabs(gnss_east_offset_m(7.001, 7.0, 60.0) - 111.265 / 2) < 0.01);
    QVERIFY(std::fabs(gnss_east_offset_m(7.001, 7.0, 0.0) - 111.265) < 0.01);
    // The east part of a distance is taken at the mean latitude.
    const double north = gnss_north_offset_m(10.0, 11.0);
    const double east = gnss_east_offset_m(20.0, 20.01, 10.5);
    QVERIFY(std::fabs(gnss_distance_m(10.0, 20.0, 11.0, 20.01) -
                      std::sqrt(north * north + east * east)) < 1e-9);
    QCOMPARE(gnss_distance_m(1.0, 2.0, 1.0, 2.0), 0.0);
}

QTEST_GUILESS_MAIN(TestGnssHelpers)
void TestGnssHelpers::sateTableUpdate()
{
    // A view's copy must end up showing exactly the satellites of the latest
    // table: new ones appear, gone ones leave, changed ones change.
    auto dst = std::make_unique<gnss_sate_table>();
    auto src = std::make_unique<gnss_sate_table>();
    std::memset(dst.get(), 0, sizeof *dst);
    std::memset(src.get(), 0, sizeof *src);
    dst->sates[5] = {5, 40, 90, 45, 1, 1, 1, 100, {}}; // gone from src
    dst->sates[7] = {7, 30, 10, 20, 0, 1, 1, 100, {}}; // changes
    src->sates[7] = {7, 35, 12, 21, 1, 1, 1, 200, {}};
    src->sates[9] = {9, 44, 180, 60, 1, 1, 0, 200, {}}; // new
    src->sates[9].signals[3] = {44, 1, 3, 1, 200};
    gnss_sate_table_update(dst.get(), src.get());
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        QCOMPARE(bool(dst->sates[i].valid), bool(src->sates[i].valid));
        if (src->sates[i].valid)
            QVERIFY(std::memcmp(&dst->sates[i], &src->sates[i], sizeof(gnss_sate)) == 0);
    }
}

#include "tst_gnsshelpers.moc"
