#include "RinexVocabulary.h"

namespace k2rnx {

const SignalCode k_signals[] = {
    {SysGps, 0, "1C", 1575.42},     //  0 GPS L1 C/A
    {SysGps, 0, "2L", 1227.60},     //  1 GPS L2C
    {SysGps, 0, "5Q", 1176.45},     //  2 GPS L5
    {SysSbas, -1, "1C", 1575.42},   //  3 SBAS S1I
    {SysSbas, -1, "5I", 1176.45},   //  4 SBAS S5I
    {SysGlonass, 2, "1C", 0},       //  5 GLN R1F
    {SysGlonass, 2, "2C", 0},       //  6 GLN R2F
    {SysGalileo, 3, "1B", 1575.42}, //  7 GAL E1B
    {SysGalileo, 3, "5Q", 1176.45}, //  8 GAL E5A
    {SysGalileo, 3, "7Q", 1207.14}, //  9 GAL E5B
    {SysBeidou, 1, "2I", 1561.098}, // 10 BDS B1I GEO
    {SysBeidou, 1, "2I", 1561.098}, // 11 BDS B1I MEO
    {SysBeidou, 1, "6I", 1268.52},  // 12 BDS B3I GEO
    {SysBeidou, 1, "6I", 1268.52},  // 13 BDS B3I MEO
    {SysBeidou, 1, "1P", 1575.42},  // 14 BDS B1C
    {SysBeidou, 1, "5P", 1176.45},  // 15 BDS B2A
    {SysBeidou, 1, "7D", 1207.14},  // 16 BDS B2B
    {SysBeidou, 1, "7I", 1207.14},  // 17 BDS B2I GEO
    {SysBeidou, 1, "7I", 1207.14},  // 18 BDS B2I MEO
    {SysQzss, -1, "1C", 1575.42},   // 19 QZSS L1 C/A
    {SysQzss, -1, "2L", 1227.60},   // 20 QZSS L2C
    {SysQzss, -1, "5Q", 1176.45},   // 21 QZSS L5
    {SysQzss, -1, "1Z", 1575.42},   // 22 QZSS Q1S
    {SysNavic, -1, "5A", 1176.45},  // 23 IRNSS N5I
};
const int k_signalCount = int(sizeof k_signals / sizeof k_signals[0]);

namespace {

int firstOfCode(int signal)
{
    for (int i = 0; i < signal; ++i)
        if (k_signals[i].system == k_signals[signal].system &&
            std::strcmp(k_signals[i].code, k_signals[signal].code) == 0)
            return i;
    return signal;
}

} // namespace

const int8_t k_columnSignals[] = {
    int8_t(firstOfCode(0)),  int8_t(firstOfCode(1)),  int8_t(firstOfCode(2)),
    int8_t(firstOfCode(3)),  int8_t(firstOfCode(4)),  int8_t(firstOfCode(5)),
    int8_t(firstOfCode(6)),  int8_t(firstOfCode(7)),  int8_t(firstOfCode(8)),
    int8_t(firstOfCode(9)),  int8_t(firstOfCode(10)), int8_t(firstOfCode(11)),
    int8_t(firstOfCode(12)), int8_t(firstOfCode(13)), int8_t(firstOfCode(14)),
    int8_t(firstOfCode(15)), int8_t(firstOfCode(16)), int8_t(firstOfCode(17)),
    int8_t(firstOfCode(18)), int8_t(firstOfCode(19)), int8_t(firstOfCode(20)),
    int8_t(firstOfCode(21)), int8_t(firstOfCode(22)), int8_t(firstOfCode(23)),
};
static_assert(sizeof k_columnSignals == 24, "a column for every signal");

double wavelength(int signal, int glonassChannel)
{
    const double c = 299792458.0;
    if (k_signals[signal].system != SysGlonass)
        return c / (k_signals[signal].megahertz * 1e6);
    if (glonassChannel < -7 || glonassChannel > 6)
        return 0;
    // FDMA: each satellite on its channel's frequency.
    const double megahertz =
        signal == 5 ? 1602 + 0.5625 * glonassChannel : 1246 + 0.4375 * glonassChannel;
    return c / (megahertz * 1e6);
}

namespace {

// The RINEX satellite numbers of each system, and the numbers of the
// combined numbering receivers also report (GLONASS 65 to 96, BDS 201 to
// 263, QZSS 193 to 202, SBAS by PRN) with what they are above them.
struct PrnRange
{
    int combinedFirst, combinedLast, offset, first, last;
};
const PrnRange k_prnRanges[SystemCount] = {
    {0, 0, 0, 1, 32},        // GPS
    {65, 96, 64, 1, 32},     // GLONASS
    {101, 136, 100, 1, 36},  // Galileo
    {201, 263, 200, 1, 63},  // BDS
    {193, 202, 192, 1, 10},  // QZSS
    {0, 0, 0, 1, 14},        // IRNSS
    {120, 158, 100, 20, 58}, // SBAS
};

const int k_gpsEpochDays = 3657; // 1980-01-06 after 1970-01-01

// Days since 1970-01-01 to a date (proleptic Gregorian).
void civilFromDays(int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

} // namespace

int rinexPrn(System system, int svid)
{
    const PrnRange &r = k_prnRanges[system];
    if (r.offset && svid >= r.combinedFirst && svid <= r.combinedLast)
        svid -= r.offset;
    return svid >= r.first && svid <= r.last ? svid : 0;
}

int qzssL1sPrn(int svid)
{
    return svid >= 183 && svid <= 191 ? svid - 182 : 0;
}

Civil civil(int64_t ticks)
{
    const int64_t dayTicks = 86400 * k_tick;
    int64_t days = ticks / dayTicks, rest = ticks % dayTicks;
    if (rest < 0) {
        rest += dayTicks;
        --days;
    }
    Civil c{};
    civilFromDays(days + k_gpsEpochDays, c.year, c.month, c.day);
    c.hour = int(rest / (3600 * k_tick));
    rest %= 3600 * k_tick;
    c.minute = int(rest / (60 * k_tick));
    c.secondTicks = rest % (60 * k_tick);
    return c;
}

} // namespace k2rnx
