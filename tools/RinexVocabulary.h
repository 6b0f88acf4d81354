#ifndef RINEXVOCABULARY_H
#define RINEXVOCABULARY_H

// What the receiver's measurements and the RINEX files call things: the
// systems, the receiver's signals and their observation codes, satellite
// numbers, and time in ticks since the GPS epoch.

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace k2rnx {

// Systems in the order the files list them.
enum System
{
    SysGps,
    SysGlonass,
    SysGalileo,
    SysBeidou,
    SysQzss,
    SysNavic,
    SysSbas,
    SystemCount
};
inline constexpr char k_systemLetters[SystemCount + 1] = "GRECJIS";
inline constexpr const char *k_systemNames[SystemCount] = {"GPS",  "GLONASS", "Galileo", "BDS",
                                                           "QZSS", "IRNSS",   "SBAS"};

// The receiver's binary signal index and the RINEX 3.04 observation code it
// is written under (C, L, D and S of that code). `gnssid` is the system byte
// a measurement of the signal carries; -1 where the signal itself names a
// system the system byte has no value for (SBAS, QZSS, IRNSS). The carrier
// frequency; 0 for GLONASS, whose satellites each send on their own.
struct SignalCode
{
    System system;
    int gnssid;
    char code[3];
    double megahertz;
};
extern const SignalCode k_signals[];
extern const int k_signalCount;

// Signals that share an observation code (the GEO and MEO forms of a BDS
// signal) are one column: the first index of the code stands for all.
extern const int8_t k_columnSignals[];
inline int columnSignal(int signal)
{
    return k_columnSignals[signal];
}

// The carrier's wavelength in metres; for GLONASS that of the satellite's
// frequency channel (-7 to 6), 0 when the channel is not known.
double wavelength(int signal, int glonassChannel);

inline constexpr int k_maxPrn = 64;

// The RINEX satellite number of a measurement, 0 when it has none.
int rinexPrn(System system, int svid);

// QZSS L1S goes out under PRNs of its own, 183 to 191, each ten below the
// L1 C/A PRN of the satellite sending it; RINEX writes the signal as 1Z of
// that satellite. 0 for any other number.
inline constexpr int k_qzssL1s = 22;
int qzssL1sPrn(int svid);

inline constexpr int64_t k_tick = 10000000; // 100 ns per second
inline constexpr int64_t k_weekTicks = 604800 * k_tick;
inline constexpr int k_bdsEpochWeeks = 1356; // BDT week 0 began in GPS week 1356
inline constexpr int64_t k_bdsOffsetTicks = int64_t(k_bdsEpochWeeks) * k_weekTicks + 14 * k_tick;

struct Civil
{
    int year, month, day, hour, minute;
    int64_t secondTicks; // within the minute
};

// A time in ticks since the GPS epoch, told in the GPS calendar.
Civil civil(int64_t ticks);

// A record of the log's little-endian layout from a payload that may be
// shorter than it: what is missing reads as zero.
template <typename Record> Record recordOf(const uint8_t *payload, int length)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(&r, payload, std::min<size_t>(size_t(length), sizeof r));
    return r;
}

} // namespace k2rnx

#endif // RINEXVOCABULARY_H
