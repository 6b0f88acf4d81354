#include "RinexConverter.h"

#include "WholeFileWriter.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------- vocabulary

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
const char k_systemLetters[SystemCount + 1] = "GRECJIS";
const char *const k_systemNames[SystemCount] = {"GPS",  "GLONASS", "Galileo", "BDS",
                                                "QZSS", "IRNSS",   "SBAS"};

// The receiver's binary signal index and the RINEX 3.04 observation code it
// is written under (C, L, D and S of that code). `gnssid` is the system byte
// a measurement of the signal carries; -1 where the signal itself names a
// system the system byte has no value for (SBAS, QZSS, IRNSS).
struct SignalCode
{
    System system;
    int gnssid;
    char code[3];
};
const SignalCode k_signals[] = {
    {SysGps, 0, "1C"},     //  0 GPS L1 C/A
    {SysGps, 0, "2L"},     //  1 GPS L2C
    {SysGps, 0, "5Q"},     //  2 GPS L5
    {SysSbas, -1, "1C"},   //  3 SBAS S1I
    {SysSbas, -1, "5I"},   //  4 SBAS S5I
    {SysGlonass, 2, "1C"}, //  5 GLN R1F
    {SysGlonass, 2, "2C"}, //  6 GLN R2F
    {SysGalileo, 3, "1B"}, //  7 GAL E1B
    {SysGalileo, 3, "5Q"}, //  8 GAL E5A
    {SysGalileo, 3, "7Q"}, //  9 GAL E5B
    {SysBeidou, 1, "2I"},  // 10 BDS B1I GEO
    {SysBeidou, 1, "2I"},  // 11 BDS B1I MEO
    {SysBeidou, 1, "6I"},  // 12 BDS B3I GEO
    {SysBeidou, 1, "6I"},  // 13 BDS B3I MEO
    {SysBeidou, 1, "1P"},  // 14 BDS B1C
    {SysBeidou, 1, "5P"},  // 15 BDS B2A
    {SysBeidou, 1, "7D"},  // 16 BDS B2B
    {SysBeidou, 1, "7I"},  // 17 BDS B2I GEO
    {SysBeidou, 1, "7I"},  // 18 BDS B2I MEO
    {SysQzss, -1, "1C"},   // 19 QZSS L1 C/A
    {SysQzss, -1, "2L"},   // 20 QZSS L2C
    {SysQzss, -1, "5Q"},   // 21 QZSS L5
    {SysQzss, -1, "1Z"},   // 22 QZSS Q1S
    {SysNavic, -1, "5A"},  // 23 IRNSS N5I
};
const int k_signalCount = int(sizeof k_signals / sizeof k_signals[0]);
// Signals that share an observation code (the GEO and MEO forms of a BDS
// signal) are one column: the first index of the code stands for all.
int columnSignal(int signal)
{
    for (int i = 0; i < signal; ++i)
        if (k_signals[i].system == k_signals[signal].system &&
            std::strcmp(k_signals[i].code, k_signals[signal].code) == 0)
            return i;
    return signal;
}

const int k_maxPrn = 64;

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

// The RINEX satellite number of a measurement, 0 when it has none.
int rinexPrn(System system, int svid)
{
    const PrnRange &r = k_prnRanges[system];
    if (r.offset && svid >= r.combinedFirst && svid <= r.combinedLast)
        svid -= r.offset;
    return svid >= r.first && svid <= r.last ? svid : 0;
}

// ------------------------------------------------------------- time

const int64_t k_tick = 10000000; // 100 ns per second
const int64_t k_weekTicks = 604800 * k_tick;
const int k_gpsEpochDays = 3657;  // 1980-01-06 after 1970-01-01
const int k_bdsEpochWeeks = 1356; // BDT week 0 began in GPS week 1356
const int64_t k_bdsOffsetTicks = int64_t(k_bdsEpochWeeks) * k_weekTicks + 14 * k_tick;

struct Civil
{
    int year, month, day, hour, minute;
    int64_t secondTicks; // within the minute
};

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

// A time in ticks since the GPS epoch, told in the GPS calendar.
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

// ------------------------------------------------------------- text

std::string ascii(const std::string &text, size_t width)
{
    // RINEX header text is ASCII: a control character becomes a space and
    // every other character outside ASCII one "?", so a column never shifts.
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x80 && c < 0xC0)
            continue; // inside a UTF-8 sequence, already stood for
        out += c >= 0x80 ? '?' : (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    }
    out.resize(width, ' ');
    return out;
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::string headerLine(const std::string &data, const char *label)
{
    return ascii(data, 60) + ascii(label, 20) + "\n";
}

// Fixed-point "F14.3" without printf: the observation body is most of the
// work of a conversion, so two digits at a time. Writes 14 characters; a
// value the field cannot hold leaves it blank, as an observation that is not
// there.
void fixed14_3(char *out, double value)
{
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memset(out, ' ', 14);
    if (!(value < 9999999999.9995 && value > -999999999.9995))
        return; // also not a number
    const bool negative = value < 0;
    const double scaled = (negative ? -value : value) * 1000.0;
    const double whole = std::floor(scaled);
    // Near a tie the product's rounding may decide otherwise than the exact
    // value does: printf, which rounds the exact value, settles those.
    if (std::fabs(scaled - whole - 0.5) < 1e-3 + scaled * 1e-15) {
        char text[32];
        std::snprintf(text, sizeof text, "%14.3f", value);
        std::memcpy(out, text, 14);
        return;
    }
    unsigned long long m = static_cast<unsigned long long>(whole) + (scaled - whole > 0.5);
    char *p = out + 14;
    *--p = char('0' + m % 10);
    m /= 10;
    std::memcpy(p -= 2, pairs + 2 * (m % 100), 2);
    m /= 100;
    *--p = '.';
    while (m >= 100) {
        std::memcpy(p -= 2, pairs + 2 * (m % 100), 2);
        m /= 100;
    }
    if (m >= 10)
        std::memcpy(p -= 2, pairs + 2 * m, 2);
    else
        *--p = char('0' + m);
    if (negative)
        *--p = '-';
}

// The navigation file's numbers: D19.12 written with an E.
void sci(std::string &line, double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%19.12E", value);
    line += buffer;
}

// ------------------------------------------------------------- files

// A file written whole through the program's one writer, with the
// converter's messages. The disk confirms the bytes before the file takes its
// name: a RINEX file is long to make again.
class StagedFile
{
public:
    explicit StagedFile(std::string path)
        : target(std::move(path)), writer(QFile::decodeName(target.c_str()))
    {
        writer.setSynced(true);
    }

    bool open(std::string &error) { return writer.open() || failure(error); }
    bool write(const char *data, size_t size) { return writer.write(data, qint64(size)); }
    bool write(const std::string &text) { return write(text.data(), text.size()); }

    bool failure(std::string &error) const
    {
        error = "cannot write " + target + ": " + writer.errorString().toLocal8Bit().toStdString();
        return false;
    }

    WholeFileWriter &file() { return writer; }

private:
    std::string target;
    WholeFileWriter writer;
};

// ------------------------------------------------------------- records

// One measurement as the second pass formats it.
struct SpoolMeas
{
    double pr, cp;
    float doppler;
    uint8_t system, prn, signal, cn0;
    uint8_t flags;
    uint8_t pad[7];
};
enum
{
    PrValid = 1,
    CpValid = 2,
    LossOfLock = 4,
    HalfCycle = 8
};

struct SpoolEpoch
{
    int64_t ticks; // since the GPS epoch
    uint32_t count;
    uint32_t pad;
};

template <typename Record> Record recordOf(const uint8_t *payload, int length)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(&r, payload, std::min<size_t>(size_t(length), sizeof r));
    return r;
}

// Nominal user range accuracy of an accuracy index, metres.
double uraMetres(int index)
{
    static const double nominal[16] = {2.0,  2.8,   4.0,   5.7,   8.0,    11.3,   16.0,   32.0,
                                       64.0, 128.0, 256.0, 512.0, 1024.0, 2048.0, 4096.0, 6144.0};
    return nominal[std::clamp(index, 0, 15)];
}

const double k_gpsPi = 3.1415926535898;

// An integer of the broadcast times its scale 2^exponent. One function, not
// the overloads of ldexp, so the records' little-endian members convert.
double scaled(double value, int exponent)
{
    return std::ldexp(value, exponent);
}

// An ephemeris as the log gave it, with the time of the epoch last read
// before it (0 when none came first): what its week is resolved against.
struct GpsEphemeris
{
    MsgGpsEph rec;
    int64_t seenAt;
};
struct BdsEphemeris
{
    MsgBdsEph rec;
    int64_t seenAt;
};

// The full week nearest `reference` among those whose low bits give `wn`.
int nearestWeek(int wn, int modulus, int referenceWeek)
{
    const int base = referenceWeek - ((referenceWeek - wn) % modulus + modulus) % modulus;
    return referenceWeek - base > modulus / 2 ? base + modulus : base;
}

// ------------------------------------------------------------- converter

class Conversion
{
public:
    Conversion(const RinexOptions &options, std::ostream &steps) : o(options), out(steps) {}
    bool run(std::string &error);

private:
    bool read(std::string &error);
    void frame(const uint8_t *frame, int length);
    void measurements(const RxmMeasX &m, int records);
    void nmeaLine(const char *line, int length);
    void addPosition(double latDeg, double lonDeg, double height);
    std::string observationHeader() const;
    bool writeObservations(StagedFile &file, std::string &error);
    std::string navigationText() const;
    int referenceWeek(int64_t seenAt) const;

    const RinexOptions &o;
    std::ostream &out;
    std::FILE *spool = nullptr;

    // What the log held.
    long long frames = 0, measxFrames = 0, otherAntenna = 0, badTime = 0, outOfOrder = 0,
              offInterval = 0, skippedMeas = 0, epochs = 0, inputEpochs = 0, badEphemerides = 0;
    int64_t firstTicks = 0, lastTicks = 0, lastSeenTicks = 0;
    uint64_t satellites[SystemCount] = {};
    uint32_t signalsSeen[SystemCount] = {};
    int leapFromMeas = 0;
    bool haveVersion = false;
    MonVer version{};
    std::vector<GpsEphemeris> gpsEph;
    std::vector<BdsEphemeris> bdsEph;
    std::set<std::tuple<int, int, int>> gpsIssues, bdsIssues; // satellite, issue, toe
    bool haveGpsUtc = false, haveBdsUtc = false, haveGpsIon = false, haveBdsIon = false;
    MsgGnssUtc gpsUtc{}, bdsUtc{};
    MsgGnssIon gpsIon{}, bdsIon{};
    double position[3] = {};
    long long positions = 0;
    int glonassFrequency[33];

    // Loss of lock is judged on every epoch of antenna 0, also those the
    // interval leaves out; a flag waits for the next phase written. A phase
    // missing from the epoch before counts as a loss.
    struct Track
    {
        long long lastEpoch = -2;
        uint16_t lock = 0;
        bool pending = false;
    };
    std::vector<Track> tracks = std::vector<Track>(SystemCount * k_maxPrn * k_signalCount);
};

bool Conversion::run(std::string &error)
{
    std::fill(std::begin(glonassFrequency), std::end(glonassFrequency), 99);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> spoolFile(std::tmpfile(), &std::fclose);
    if (!spoolFile) {
        error = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return false;
    }
    spool = spoolFile.get();
    std::setvbuf(spool, nullptr, _IOFBF, 1 << 20);

    out << "k2rnx: reading " << o.input << std::endl;
    if (!read(error))
        return false;
    out << "k2rnx: " << frames << " KEOBIN frames, " << measxFrames << " of them RXM-MEASX"
        << std::endl;
    if (measxFrames == 0) {
        error = "no raw measurements (RXM-MEASX) in " + o.input;
        return false;
    }
    if (inputEpochs == 0) {
        error = "no raw measurements (RXM-MEASX) of antenna 0 with a valid time in " + o.input;
        return false;
    }
    if (epochs == 0) {
        error = format("no epoch of %s on a multiple of the interval %g s", o.input.c_str(),
                       o.interval);
        return false;
    }
    if (otherAntenna)
        out << "k2rnx: " << otherAntenna << " epochs of antenna 1 left out" << std::endl;
    if (badTime)
        out << "k2rnx: " << badTime << " epochs without a valid time left out" << std::endl;
    if (outOfOrder)
        out << "k2rnx: " << outOfOrder << " epochs not after the one before left out" << std::endl;
    if (skippedMeas)
        out << "k2rnx: " << skippedMeas
            << " measurements of an unknown satellite, or of a signal not of their system, left out"
            << std::endl;
    out << "k2rnx: epochs written: " << epochs << ", one every " << o.interval << " s ("
        << offInterval << " between them left out)" << std::endl;
    for (int s = 0; s < SystemCount; ++s)
        if (satellites[s])
            out << "k2rnx: " << k_systemNames[s] << ": " << __builtin_popcountll(satellites[s])
                << " satellites" << std::endl;
    out << "k2rnx: ephemerides: " << gpsEph.size() << " GPS, " << bdsEph.size() << " BDS"
        << std::endl;
    if (badEphemerides)
        out << "k2rnx: " << badEphemerides
            << " ephemerides with a reference time past the end of the week left out" << std::endl;

    const std::string navPath = RinexConverter::navigationPath(o.output);
    StagedFile obs(o.output), nav(navPath);
    if (!obs.open(error) || !writeObservations(obs, error))
        return false;
    // Both files, or neither: the earlier ones stay until both are in place.
    const bool haveNav = !gpsEph.empty() || !bdsEph.empty();
    if (haveNav && (!nav.open(error) || !nav.write(navigationText())))
        return nav.failure(error);
    const bool done =
        haveNav ? WholeFileWriter::commitAll({&obs.file(), &nav.file()}) : obs.file().commit();
    if (!done)
        return (nav.file().failed() ? nav : obs).failure(error);
    out << "k2rnx: written " << o.output << std::endl;
    if (haveNav)
        out << "k2rnx: written " << navPath << std::endl;
    else
        out << "k2rnx: no ephemeris in the log, so no navigation file" << std::endl;
    out << "k2rnx: done" << std::endl;
    return true;
}

bool Conversion::read(std::string &error)
{
    std::error_code ec;
    if (fs::is_directory(o.input, ec)) {
        error = "cannot read " + o.input + ": it is a folder";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(o.input.c_str(), "rb"),
                                                        &std::fclose);
    if (!in) {
        error = "cannot read " + o.input + ": " + std::strerror(errno);
        return false;
    }
    auto reader = std::make_unique<keobin_reader>();
    keobin_reader_clear(*reader);
    std::vector<uint8_t> piece(1 << 16);
    // The NMEA side only looks for GGA between frames.
    char line[96];
    int lineLength = -1;
    for (;;) {
        const size_t n = std::fread(piece.data(), 1, piece.size(), in.get());
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = piece[i];
            if (keobin_reader_push(*reader, b)) {
                frame(reader->buf, reader->count);
                continue;
            }
            // Inside a frame a "$" is a byte of its payload.
            if (reader->count >= 2 && !keobin_reader_between_frames(*reader)) {
                lineLength = -1;
                continue;
            }
            if (b == '$') {
                line[0] = '$';
                lineLength = 1;
            } else if (lineLength > 0) {
                if (b == '\n') {
                    nmeaLine(line, lineLength);
                    lineLength = -1;
                } else if (lineLength < int(sizeof line)) {
                    line[lineLength++] = char(b);
                } else {
                    lineLength = -1;
                }
            }
        }
        if (n < piece.size()) {
            if (std::ferror(in.get())) {
                error = "cannot read " + o.input + ": " + std::strerror(errno);
                return false;
            }
            break;
        }
    }
    if (std::fflush(spool) != 0 || std::ferror(spool)) {
        error = std::string("cannot write a temporary file: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void Conversion::frame(const uint8_t *f, int length)
{
    ++frames;
    const int cls = f[4], sub = f[5];
    const uint8_t *payload = f + 6;
    const int len = length - KEOBIN_FRAME_OVERHEAD;
    if (cls == 0x03 && sub == 0x10) {
        ++measxFrames;
        if (len < 16)
            return;
        const auto m = recordOf<RxmMeasX>(payload, len);
        if (m.Antenna != 0) {
            ++otherAntenna;
            return;
        }
        // Never past the records the frame carries, nor past the 32 it can.
        measurements(m, std::min({int(m.NumMeas), 32, (len - 16) / 32}));
    } else if (cls == 0x08 && sub == 0x07 && len >= int(sizeof(MsgGpsEph))) {
        const auto e = recordOf<MsgGpsEph>(payload, len);
        // Toe and Toc count 16 s: a value past the end of the week is no
        // time of this message.
        if (e.Valid && (e.Toe * 16 >= 604800 || e.Toc * 16 >= 604800))
            ++badEphemerides;
        else if (e.Valid && e.Svid >= 1 && e.Svid <= 32 &&
                 gpsIssues.insert({e.Svid, e.Iodc.value(), e.Toe.value()}).second)
            gpsEph.push_back({e, lastSeenTicks});
    } else if (cls == 0x08 && sub == 0x02 && len >= int(sizeof(MsgBdsEph))) {
        const auto e = recordOf<MsgBdsEph>(payload, len);
        if (e.Valid && (e.Toe * 8 >= 604800 || e.Toc * 8 >= 604800))
            ++badEphemerides;
        else if (e.Valid && e.Svid >= 1 && e.Svid <= 63 &&
                 bdsIssues.insert({e.Svid, e.Iode, int(e.Toe.value())}).second)
            bdsEph.push_back({e, lastSeenTicks});
    } else if (cls == 0x08 && (sub == 0x05 || sub == 0x00) && len >= int(sizeof(MsgGnssUtc))) {
        const auto u = recordOf<MsgGnssUtc>(payload, len);
        if (u.Valid) {
            (sub == 0x05 ? gpsUtc : bdsUtc) = u;
            (sub == 0x05 ? haveGpsUtc : haveBdsUtc) = true;
        }
    } else if (cls == 0x08 && (sub == 0x06 || sub == 0x01) && len >= int(sizeof(MsgGnssIon))) {
        const auto i = recordOf<MsgGnssIon>(payload, len);
        if (i.Valid) {
            (sub == 0x06 ? gpsIon : bdsIon) = i;
            (sub == 0x06 ? haveGpsIon : haveBdsIon) = true;
        }
    } else if (cls == 0x0A && sub == 0x04 && len >= int(sizeof(MonVer))) {
        version = recordOf<MonVer>(payload, len);
        haveVersion = true;
    } else if (cls == 0x01 && sub == 0x03 && len >= int(sizeof(NavPv))) {
        const auto p = recordOf<NavPv>(payload, len);
        // A 3D fix, alone or with dead reckoning; the height is over the geoid.
        if (p.PosValid == 7 || p.PosValid == 8)
            addPosition(p.Latitude, p.Longitude, double(p.Height) + double(p.SepGeoid));
    } else if (cls == 0x03 && sub == 0x11 && len >= 16) {
        const auto s = recordOf<RxmSvPos>(payload, len);
        const int n = std::min({int(s.NumMeas), 32, (len - 16) / 48});
        for (int k = 0; k < n; ++k)
            if (s.Sats[k].Gnssid == 2) {
                const int prn = rinexPrn(SysGlonass, s.Sats[k].Svid);
                // The frequency channel comes as its number plus 7.
                if (prn && s.Sats[k].GlnFreqid <= 13)
                    glonassFrequency[prn] = int(s.Sats[k].GlnFreqid) - 7;
            }
    }
}

void Conversion::measurements(const RxmMeasX &m, int records)
{
    const double tow = m.RcvTime;
    const int week = m.WN;
    if (!std::isfinite(tow) || tow < 0 || tow >= 604800 || week < 0) {
        ++badTime;
        return;
    }
    const int64_t towTicks = std::llround(tow * double(k_tick));
    const int64_t ticks = int64_t(week) * k_weekTicks + towTicks;
    const long long epochIndex = inputEpochs++;
    if (m.LeapS > 0)
        leapFromMeas = m.LeapS;
    lastSeenTicks = ticks;

    SpoolMeas meas[32];
    int count = 0;
    for (int k = 0; k < records; ++k) {
        const rxm_measx_meas &r = m.Meas[k];
        const int signal = r.Freqid;
        if (signal >= k_signalCount ||
            (k_signals[signal].gnssid >= 0 && k_signals[signal].gnssid != r.Gnssid)) {
            ++skippedMeas;
            continue;
        }
        const System system = k_signals[signal].system;
        const int prn = rinexPrn(system, r.Svid);
        const int column = columnSignal(signal);
        bool duplicate = false;
        for (int j = 0; j < count; ++j)
            duplicate |= meas[j].system == system && meas[j].prn == prn && meas[j].signal == column;
        if (prn == 0 || duplicate) {
            ++skippedMeas;
            continue;
        }
        // The phase is continuous while it comes every epoch and its lock
        // time does not fall.
        if (r.TrkStat & 2) {
            Track &t = tracks[(system * k_maxPrn + prn) * k_signalCount + column];
            const uint16_t lock = r.Locktime;
            if (epochIndex > 0 && (t.lastEpoch != epochIndex - 1 || lock < t.lock))
                t.pending = true;
            t.lastEpoch = epochIndex;
            t.lock = lock;
        }

        SpoolMeas &s = meas[count++];
        std::memset(&s, 0, sizeof s);
        s.pr = r.PrMes;
        s.cp = r.CpMes;
        s.doppler = r.DoMes;
        s.system = uint8_t(system);
        s.prn = uint8_t(prn);
        s.signal = uint8_t(column);
        s.cn0 = r.CN0;
        s.flags = uint8_t((r.TrkStat & 1 ? PrValid : 0) | (r.TrkStat & 2 ? CpValid : 0) |
                          (r.TrkStat & 4 ? 0 : HalfCycle));
    }

    // On a multiple of the interval within a few milliseconds, as a receiver
    // clock that is not steered drifts.
    const int64_t step = std::max<int64_t>(1, std::llround(o.interval * double(k_tick)));
    const int64_t tolerance = std::min<int64_t>(step / 2, k_tick / 40);
    const int64_t off = towTicks % step;
    if (!(off < tolerance || step - off < tolerance)) {
        ++offInterval;
        return;
    }
    if (epochs > 0 && ticks <= lastTicks) {
        ++outOfOrder;
        return;
    }

    std::sort(meas, meas + count, [](const SpoolMeas &a, const SpoolMeas &b) {
        return std::tie(a.system, a.prn, a.signal) < std::tie(b.system, b.prn, b.signal);
    });
    for (int j = 0; j < count; ++j) {
        SpoolMeas &s = meas[j];
        satellites[s.system] |= uint64_t(1) << s.prn;
        signalsSeen[s.system] |= uint32_t(1) << s.signal;
        if (s.flags & CpValid) {
            Track &t = tracks[(s.system * k_maxPrn + s.prn) * k_signalCount + s.signal];
            if (t.pending)
                s.flags |= LossOfLock;
            t.pending = false;
        }
    }
    const SpoolEpoch e{ticks, uint32_t(count), 0};
    std::fwrite(&e, sizeof e, 1, spool);
    std::fwrite(meas, sizeof(SpoolMeas), size_t(count), spool);
    if (epochs++ == 0)
        firstTicks = ticks;
    lastTicks = ticks;
}

void Conversion::addPosition(double latDeg, double lonDeg, double height)
{
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg) || !std::isfinite(height) ||
        std::fabs(latDeg) > 90 || std::fabs(lonDeg) > 180 || std::fabs(height) > 100000 ||
        (latDeg == 0 && lonDeg == 0))
        return;
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double lat = latDeg * M_PI / 180, lon = lonDeg * M_PI / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    position[0] += (n + height) * std::cos(lat) * std::cos(lon);
    position[1] += (n + height) * std::cos(lat) * std::sin(lon);
    position[2] += (n * (1 - e2) + height) * std::sin(lat);
    ++positions;
}

// "$xxGGA" with a good checksum and a fix: latitude, longitude, altitude
// over the geoid and the geoid's separation.
void Conversion::nmeaLine(const char *line, int length)
{
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n'))
        --length;
    if (length < 10 || std::memcmp(line + 3, "GGA,", 4) != 0 || line[length - 3] != '*')
        return;
    unsigned sum = 0;
    for (int i = 1; i < length - 3; ++i)
        sum ^= uint8_t(line[i]);
    if (std::strtoul(std::string(line + length - 2, 2).c_str(), nullptr, 16) != sum)
        return;
    std::vector<std::string> fields(1);
    for (int i = 0; i < length - 3; ++i) {
        if (line[i] == ',')
            fields.emplace_back();
        else
            fields.back() += line[i];
    }
    if (fields.size() < 12 || fields[6].empty() || fields[6] == "0" || fields[2].size() < 4 ||
        fields[4].size() < 5 || fields[9].empty())
        return;
    auto angle = [](const std::string &text, int degreeDigits) {
        return std::atof(text.substr(0, size_t(degreeDigits)).c_str()) +
               std::atof(text.substr(size_t(degreeDigits)).c_str()) / 60;
    };
    double lat = angle(fields[2], 2), lon = angle(fields[4], 3);
    if (fields[3] == "S")
        lat = -lat;
    if (fields[5] == "W")
        lon = -lon;
    addPosition(lat, lon, std::atof(fields[9].c_str()) + std::atof(fields[11].c_str()));
}

int Conversion::referenceWeek(int64_t seenAt) const
{
    return int((seenAt ? seenAt : firstTicks) / k_weekTicks);
}

std::string Conversion::observationHeader() const
{
    int systems = 0;
    for (int s = 0; s < SystemCount; ++s)
        systems += satellites[s] != 0;
    std::string type = "M (MIXED)";
    for (int s = 0; s < SystemCount && systems == 1; ++s)
        if (satellites[s])
            type = std::string(1, k_systemLetters[s]);

    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%Y%m%d %H%M%S UTC", &utc);

    std::string h;
    h += headerLine(format("%9.2f%11s", 3.04, "") + ascii("OBSERVATION DATA", 20) + type,
                    "RINEX VERSION / TYPE");
    h += headerLine(ascii("k2rnx", 20) + ascii(o.runBy, 20) + date, "PGM / RUN BY / DATE");
    std::string marker = fs::path(o.input).stem().string();
    h += headerLine(ascii(marker, 60), "MARKER NAME");
    h += headerLine(ascii(o.observer, 20) + ascii(o.agency, 40), "OBSERVER / AGENCY");
    auto text = [](const char *field, size_t size) {
        return std::string(field, strnlen(field, size));
    };
    h += headerLine(ascii("", 20) +
                        ascii(haveVersion ? text(version.HwVersion, 32) : std::string(), 20) +
                        ascii(haveVersion ? text(version.SwVersion, 32) : std::string(), 20),
                    "REC # / TYPE / VERS");
    h += headerLine("", "ANT # / TYPE");
    double xyz[3] = {};
    for (int i = 0; i < 3 && positions; ++i)
        xyz[i] = position[i] / double(positions);
    h += headerLine(format("%14.4f%14.4f%14.4f", xyz[0], xyz[1], xyz[2]), "APPROX POSITION XYZ");
    h += headerLine(format("%14.4f%14.4f%14.4f", 0.0, 0.0, 0.0), "ANTENNA: DELTA H/E/N");
    for (int s = 0; s < SystemCount; ++s) {
        if (!satellites[s])
            continue;
        std::vector<std::string> codes;
        for (int g = 0; g < k_signalCount; ++g)
            if (signalsSeen[s] >> g & 1)
                for (char kind : {'C', 'L', 'D', 'S'})
                    codes.push_back(kind + std::string(k_signals[g].code));
        for (size_t i = 0; i < codes.size(); i += 13) {
            std::string data = i == 0 ? format("%c  %3d", k_systemLetters[s], int(codes.size()))
                                      : std::string(6, ' ');
            for (size_t j = i; j < codes.size() && j < i + 13; ++j)
                data += " " + codes[j];
            h += headerLine(data, "SYS / # / OBS TYPES");
        }
    }
    h += headerLine("DBHZ", "SIGNAL STRENGTH UNIT");
    h += headerLine(format("%10.3f", o.interval), "INTERVAL");
    for (const auto &[ticks, label] :
         {std::pair<int64_t, const char *>{firstTicks, "TIME OF FIRST OBS"},
          {lastTicks, "TIME OF LAST OBS"}}) {
        const Civil c = civil(ticks);
        h += headerLine(format("%6d%6d%6d%6d%6d%13.7f     GPS", c.year, c.month, c.day, c.hour,
                               c.minute, double(c.secondTicks) / double(k_tick)),
                        label);
    }
    const int leap = leapFromMeas ? leapFromMeas : haveGpsUtc ? gpsUtc.Dtls : 0;
    if (leap)
        h += headerLine(format("%6d", leap), "LEAP SECONDS");
    for (int s = 0; s < SystemCount; ++s)
        if (satellites[s])
            h += headerLine(std::string(1, k_systemLetters[s]), "SYS / PHASE SHIFT");
    if (satellites[SysGlonass]) {
        std::vector<std::string> slots;
        for (int prn = 1; prn <= 32; ++prn)
            if ((satellites[SysGlonass] >> prn & 1) && glonassFrequency[prn] != 99)
                slots.push_back(format(" R%02d %2d", prn, glonassFrequency[prn]));
        if (slots.empty())
            h += headerLine(format("%3d", 0), "GLONASS SLOT / FRQ #");
        for (size_t i = 0; i < slots.size(); i += 8) {
            std::string data = i == 0 ? format("%3d", int(slots.size())) : std::string(3, ' ');
            for (size_t j = i; j < slots.size() && j < i + 8; ++j)
                data += slots[j];
            h += headerLine(data, "GLONASS SLOT / FRQ #");
        }
        h += headerLine(" C1C    0.000 C1P    0.000 C2C    0.000 C2P    0.000",
                        "GLONASS COD/PHS/BIS");
    }
    h += headerLine("", "END OF HEADER");
    return h;
}

bool Conversion::writeObservations(StagedFile &file, std::string &error)
{
    if (!file.write(observationHeader()))
        return file.failure(error);
    // Where each signal's four values stand on its system's lines.
    int column[SystemCount][32];
    int columns[SystemCount] = {};
    for (int s = 0; s < SystemCount; ++s)
        for (int g = 0; g < k_signalCount; ++g)
            column[s][g] = signalsSeen[s] >> g & 1 ? columns[s]++ : -1;

    std::rewind(spool);
    std::string text;
    text.reserve(1 << 21);
    std::vector<SpoolMeas> meas(32);
    SpoolEpoch e;
    while (std::fread(&e, sizeof e, 1, spool) == 1) {
        if (e.count > 32 || std::fread(meas.data(), sizeof(SpoolMeas), e.count, spool) != e.count) {
            error = "cannot read back the temporary file";
            return false;
        }
        int satellitesInEpoch = 0;
        for (uint32_t j = 0; j < e.count; ++j)
            satellitesInEpoch +=
                j == 0 || meas[j].system != meas[j - 1].system || meas[j].prn != meas[j - 1].prn;
        const Civil c = civil(e.ticks);
        char line[128];
        std::snprintf(line, sizeof line, "> %04d %02d %02d %02d %02d%11.7f  0%3d\n", c.year,
                      c.month, c.day, c.hour, c.minute, double(c.secondTicks) / double(k_tick),
                      satellitesInEpoch);
        text += line;
        for (uint32_t j = 0; j < e.count;) {
            const int system = meas[j].system, prn = meas[j].prn;
            const size_t start = text.size();
            text.resize(start + 3 + size_t(columns[system]) * 64, ' ');
            char *row = &text[start];
            row[0] = k_systemLetters[system];
            row[1] = char('0' + prn / 10);
            row[2] = char('0' + prn % 10);
            for (; j < e.count && meas[j].system == system && meas[j].prn == prn; ++j) {
                const SpoolMeas &m = meas[j];
                char *field = row + 3 + column[system][m.signal] * 64;
                // Signal strength 1 to 9 from the carrier-to-noise density,
                // beside each value of the signal.
                const char strength = char('0' + std::clamp(m.cn0 / 6, 1, 9));
                if (m.flags & PrValid) {
                    fixed14_3(field, m.pr);
                    field[15] = strength;
                }
                if (m.flags & CpValid) {
                    fixed14_3(field + 16, m.cp);
                    const int lli = (m.flags & LossOfLock ? 1 : 0) | (m.flags & HalfCycle ? 2 : 0);
                    if (lli)
                        field[16 + 14] = char('0' + lli);
                    field[16 + 15] = strength;
                }
                fixed14_3(field + 32, m.doppler);
                field[32 + 15] = strength;
                fixed14_3(field + 48, m.cn0);
            }
            while (text.size() > start + 3 && text.back() == ' ')
                text.pop_back();
            text += '\n';
        }
        if (text.size() >= (1 << 20)) {
            if (!file.write(text))
                return file.failure(error);
            text.clear();
        }
    }
    if (!file.write(text))
        return file.failure(error);
    return true;
}

std::string Conversion::navigationText() const
{
    const bool mixed = !gpsEph.empty() && !bdsEph.empty();
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%Y%m%d %H%M%S UTC", &utc);

    std::string h;
    h += headerLine(format("%9.2f%11s", 3.04, "") + ascii("N: GNSS NAV DATA", 20) +
                        (mixed             ? "M: MIXED"
                         : !gpsEph.empty() ? "G: GPS"
                                           : "C: BDS"),
                    "RINEX VERSION / TYPE");
    h += headerLine(ascii("k2rnx", 20) + ascii(o.runBy, 20) + date, "PGM / RUN BY / DATE");
    auto ion = [&](const char *name, const MsgGnssIon &i) {
        const double a[4] = {scaled(i.Alpha0, -30), scaled(i.Alpha1, -27), scaled(i.Alpha2, -24),
                             scaled(i.Alpha3, -24)};
        const double b[4] = {scaled(i.Beta0, 11), scaled(i.Beta1, 14), scaled(i.Beta2, 16),
                             scaled(i.Beta3, 16)};
        for (int half = 0; half < 2; ++half) {
            const double *v = half ? b : a;
            h += headerLine(format("%s%c %12.4E%12.4E%12.4E%12.4E", name, half ? 'B' : 'A', v[0],
                                   v[1], v[2], v[3]),
                            "IONOSPHERIC CORR");
        }
    };
    if (haveGpsIon)
        ion("GPS", gpsIon);
    if (haveBdsIon)
        ion("BDS", bdsIon);
    const int obsWeek = int(firstTicks / k_weekTicks);
    if (haveGpsUtc)
        h += headerLine(format("GPUT %17.10E%16.9E%7d%5d", scaled(gpsUtc.A0UTC, -30),
                               scaled(gpsUtc.A1UTC, -50), int(gpsUtc.Tot) << 12,
                               nearestWeek(gpsUtc.Wnt, 256, obsWeek)),
                        "TIME SYSTEM CORR");
    if (haveBdsUtc)
        h += headerLine(format("BDUT %17.10E%16.9E%7d%5d", scaled(bdsUtc.A0UTC, -30),
                               scaled(bdsUtc.A1UTC, -50), 0, 0),
                        "TIME SYSTEM CORR");
    if (haveGpsUtc)
        h += headerLine(format("%6d%6d%6d%6d%3s", gpsUtc.Dtls, gpsUtc.Dtlf,
                               nearestWeek(gpsUtc.Wnlsf, 256, obsWeek), int(gpsUtc.Dn), "GPS"),
                        "LEAP SECONDS");
    h += headerLine("", "END OF HEADER");

    struct Entry
    {
        int system, prn;
        int64_t toc;
        std::string text;
    };
    std::vector<Entry> entries;
    auto epochLine = [](char letter, int prn, int64_t ticks) {
        const Civil c = civil(ticks);
        return format("%c%02d %04d %02d %02d %02d %02d %02d", letter, prn, c.year, c.month, c.day,
                      c.hour, c.minute, int(c.secondTicks / k_tick));
    };
    auto orbit = [](std::string &t, std::initializer_list<double> values) {
        t += "    ";
        for (double v : values)
            sci(t, v);
        t += '\n';
    };
    // A time of week against a full week, moved by a week when that brings
    // it nearer the reference.
    auto nearTime = [](int week, int64_t towTicks, int64_t reference) {
        int64_t t = int64_t(week) * k_weekTicks + towTicks;
        if (t - reference > k_weekTicks / 2)
            t -= k_weekTicks;
        else if (reference - t > k_weekTicks / 2)
            t += k_weekTicks;
        return t;
    };
    for (const GpsEphemeris &g : gpsEph) {
        const MsgGpsEph &e = g.rec;
        const int64_t reference = g.seenAt ? g.seenAt : firstTicks;
        const int wn = nearestWeek(e.WN % 1024, 1024, referenceWeek(g.seenAt));
        const int64_t toe = nearTime(wn, int64_t(e.Toe.value()) * 16 * k_tick, reference);
        const int64_t toc = nearTime(wn, int64_t(e.Toc.value()) * 16 * k_tick, toe);
        const double sc = k_gpsPi;
        std::string t = epochLine('G', e.Svid, toc);
        sci(t, scaled(e.Af0, -31));
        sci(t, scaled(e.Af1, -43));
        sci(t, scaled(e.Af2, -55));
        t += '\n';
        orbit(t, {double(e.Iodc & 0xFF), scaled(e.Crs, -5), scaled(e.DeltaN, -43) * sc,
                  scaled(e.M0, -31) * sc});
        orbit(t, {scaled(e.Cuc, -29), scaled(double(e.Es), -33), scaled(e.Cus, -29),
                  scaled(double(e.Sqra), -19)});
        orbit(t, {double((toe % k_weekTicks) / k_tick), scaled(e.Cic, -29),
                  scaled(e.Omega0, -31) * sc, scaled(e.Cis, -29)});
        orbit(t, {scaled(e.i0, -31) * sc, scaled(e.Crc, -5), scaled(e.w, -31) * sc,
                  scaled(e.OmegaDot, -43) * sc});
        orbit(t, {scaled(e.IDOT, -43) * sc, 0.0, double(toe / k_weekTicks), 0.0});
        orbit(t, {uraMetres(e.Ura), double(e.Health), scaled(e.Tgd, -31), double(e.Iodc)});
        // The log does not say when the message was sent: the format's
        // value for an unknown time, and the usual four-hour fit.
        orbit(t, {0.9999e9, 4.0});
        entries.push_back({SysGps, e.Svid, toc, t});
    }
    for (const BdsEphemeris &b : bdsEph) {
        const MsgBdsEph &e = b.rec;
        const int64_t reference = (b.seenAt ? b.seenAt : firstTicks) - k_bdsOffsetTicks;
        const int wn = nearestWeek(e.WN % 8192, 8192, int(reference / k_weekTicks));
        const int64_t toe = nearTime(wn, int64_t(e.Toe.value()) * 8 * k_tick, reference);
        const int64_t toc = nearTime(wn, int64_t(e.Toc.value()) * 8 * k_tick, toe);
        const double sc = k_gpsPi;
        // The epoch is told in BDS time; civil() counts from the GPS epoch,
        // so the BDS epoch's offset is added back for the calendar.
        std::string t = epochLine('C', e.Svid, toc + int64_t(k_bdsEpochWeeks) * k_weekTicks);
        sci(t, scaled(e.Af0, -33));
        sci(t, scaled(e.Af1, -50));
        sci(t, scaled(e.Af2, -66));
        t += '\n';
        orbit(t, {double(e.Iode), scaled(e.Crs, -6), scaled(e.DeltaN, -43) * sc,
                  scaled(e.M0, -31) * sc});
        orbit(t, {scaled(e.Cuc, -31), scaled(double(e.Es), -33), scaled(e.Cus, -31),
                  scaled(double(e.Sqra), -19)});
        orbit(t, {double((toe % k_weekTicks) / k_tick), scaled(e.Cic, -31),
                  scaled(e.Omega0, -31) * sc, scaled(e.Cis, -31)});
        orbit(t, {scaled(e.i0, -31) * sc, scaled(e.Crc, -6), scaled(e.w, -31) * sc,
                  scaled(e.OmegaDot, -43) * sc});
        orbit(t, {scaled(e.IDOT, -43) * sc, 0.0, double(toe / k_weekTicks), 0.0});
        orbit(t, {uraMetres(e.Ura), double(e.Health), e.Tgd * 1e-10, 0.0});
        orbit(t, {0.9999e9, double(e.Iodc)});
        entries.push_back({SysBeidou, e.Svid, toc, t});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.system, a.prn, a.toc) < std::tie(b.system, b.prn, b.toc);
    });
    for (const Entry &e : entries)
        h += e.text;
    return h;
}

} // namespace

RinexConverter::RinexConverter(RinexOptions options) : o(std::move(options)) {}

bool RinexConverter::run(std::ostream &steps, std::string &error)
{
    std::error_code ec;
    const std::string nav = navigationPath(o.output);
    // Writing an output over the log it comes from would lose the log.
    for (const std::string &target : {o.output, nav})
        if (fs::exists(target, ec) && fs::equivalent(o.input, target, ec)) {
            error = "the output " + target + " is the input itself";
            return false;
        }
    Conversion conversion(o, steps);
    return conversion.run(error);
}

std::string RinexConverter::navigationPath(const std::string &output)
{
    const size_t slash = output.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = output.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart || output.substr(dot) == ".nav" ||
        dot + 1 == output.size())
        return output + ".nav";
    return output.substr(0, dot) + ".nav";
}
