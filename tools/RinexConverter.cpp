#include "RinexConverter.h"

#include "WholeFileWriter.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <pthread.h>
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

// QZSS L1S goes out under PRNs of its own, 183 to 191, each ten below the
// L1 C/A PRN of the satellite sending it; RINEX writes the signal as 1Z of
// that satellite. 0 for any other number.
const int k_qzssL1s = 22;
int qzssL1sPrn(int svid)
{
    return svid >= 183 && svid <= 191 ? svid - 182 : 0;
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

// One measurement as the spool keeps it.
struct SpoolMeas
{
    double pr, cp;
    float doppler;
    uint8_t system, prn, signal, cn0;
    uint8_t flags;
    uint8_t spare;
    uint16_t lock; // the receiver's lock time, ms
    uint32_t spare2;
};
static_assert(sizeof(SpoolMeas) == 32, "the spool's records keep their size");
enum
{
    PrValid = 1,
    CpValid = 2,
    LossOfLock = 4,
    HalfCycle = 8
};

bool signalBefore(const SpoolMeas &a, const SpoolMeas &b)
{
    return std::tie(a.system, a.prn, a.signal) < std::tie(b.system, b.prn, b.signal);
}

bool sameSignal(const SpoolMeas &a, const SpoolMeas &b)
{
    return a.system == b.system && a.prn == b.prn && a.signal == b.signal;
}

// One RXM-MEASX frame in the spool: this head, then its measurements.
struct SpoolEpoch
{
    int64_t ticks;  // since the GPS epoch
    uint64_t group; // the frames of one time that stand together in the log
    uint32_t count;
    int32_t leap; // the frame's leap seconds, 0 when it gives none
};

// A stretch of the spool whose frames come in order of time (equal times
// allowed): a log in order is one run, an epoch dated ahead ends one.
struct SpoolRun
{
    uint64_t offset, end;
};

// Fixed-size records in a temporary file read back at several places at
// once, each through its own buffer; many places share a bounded amount of
// memory, and past a few thousand each read goes to the file directly.
class SpoolCursor
{
public:
    SpoolCursor(int fd, uint64_t offset, uint64_t end, size_t buffer)
        : fd(fd), pos(offset), stop(end), buf(buffer)
    {
    }

    bool atEnd() const { return pos >= stop; }
    void skip(uint64_t n) { pos += n; }

    bool read(void *to, size_t n)
    {
        char *out = static_cast<char *>(to);
        while (n > 0) {
            if (pos >= bufStart && pos < bufStart + bufLength) {
                const size_t take = std::min<uint64_t>(n, bufStart + bufLength - pos);
                std::memcpy(out, buf.data() + (pos - bufStart), take);
                pos += take;
                out += take;
                n -= take;
                continue;
            }
            if (pos + n > stop)
                return false;
            if (buf.size() < n) {
                const ssize_t got = pread(fd, out, n, off_t(pos));
                pos += n;
                return got == ssize_t(n);
            }
            const ssize_t got =
                pread(fd, buf.data(), std::min<uint64_t>(buf.size(), stop - pos), off_t(pos));
            if (got <= 0)
                return false;
            bufStart = pos;
            bufLength = size_t(got);
        }
        return true;
    }

private:
    int fd;
    uint64_t pos, stop;
    std::vector<char> buf;
    uint64_t bufStart = 0;
    size_t bufLength = 0;
};

// Buffers of the read-back cursors: about 8 MiB in all.
size_t cursorBuffer(size_t cursors, size_t record)
{
    if (cursors > 2048)
        return 0;
    return std::max(record, std::min<size_t>(1 << 20, (8 << 20) / std::max<size_t>(1, cursors)));
}

// One epoch as the merge gives it: its time, the group of frames that make
// it, and the frames of other groups of that time, which are left out.
struct MergedEpoch
{
    int64_t ticks = 0;
    uint64_t group = 0;
    int frames = 0, strays = 0;
    int leap = 0; // of its frames, 0 when none gives it
    std::vector<uint64_t> strayGroups;
};

// The epochs of the spool in order of time, whatever order the log wrote
// them in: its runs merged. Of the groups of frames one time repeats, the
// one `standing` rates highest makes the epoch (the first in the log only
// among groups equal in every respect); the frames of the others are strays.
class EpochMerge
{
public:
    EpochMerge(int fd, const std::vector<SpoolRun> &runs, bool headsOnly,
               const std::vector<uint64_t> &standing)
        : headsOnly(headsOnly), standing(standing)
    {
        const size_t buffer =
            cursorBuffer(runs.size(), sizeof(SpoolEpoch) + 32 * sizeof(SpoolMeas));
        cursors.reserve(runs.size());
        for (const SpoolRun &r : runs) {
            cursors.emplace_back(fd, r.offset, r.end, buffer);
            heads.emplace_back();
            if (load(cursors.size() - 1))
                push(cursors.size() - 1);
        }
    }

    // The next epoch and every measurement of its frames; false at the end.
    bool next(MergedEpoch &e, std::vector<SpoolMeas> &meas)
    {
        meas.clear();
        e.frames = e.strays = e.leap = 0;
        e.strayGroups.clear();
        if (heap.empty() || bad)
            return false;
        e.ticks = heap.front().first;
        sameTime.clear();
        while (!heap.empty() && heap.front().first == e.ticks) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            sameTime.push_back(heap.back().second);
            heap.pop_back();
        }
        // Every frame of the time from each run in turn: a run holds those
        // of one time together, but may hold several groups of it.
        given.clear();
        pending.clear();
        for (size_t i : sameTime) {
            do {
                const uint32_t count = heads[i].count;
                given.push_back({heads[i].group, count, heads[i].leap});
                if (headsOnly) {
                    cursors[i].skip(uint64_t(count) * sizeof(SpoolMeas));
                } else {
                    pending.resize(pending.size() + count);
                    bad |= !cursors[i].read(pending.data() + pending.size() - count,
                                            count * sizeof(SpoolMeas));
                }
            } while (!bad && load(i) && heads[i].ticks == e.ticks);
            if (loaded)
                push(i);
        }
        if (bad)
            return false;
        e.group = given.front().group;
        for (const Given &g : given)
            if (standingOf(g.group) > standingOf(e.group))
                e.group = g.group;
        size_t at = 0;
        for (const Given &g : given) {
            if (g.group == e.group) {
                ++e.frames;
                if (g.leap > 0)
                    e.leap = g.leap;
                if (!headsOnly)
                    meas.insert(meas.end(), pending.begin() + ptrdiff_t(at),
                                pending.begin() + ptrdiff_t(at + g.count));
            } else {
                ++e.strays;
                if (std::find(e.strayGroups.begin(), e.strayGroups.end(), g.group) ==
                    e.strayGroups.end())
                    e.strayGroups.push_back(g.group);
            }
            at += g.count;
        }
        return true;
    }

    // The time next() gives next.
    bool peek(int64_t &ticks) const
    {
        if (heap.empty())
            return false;
        ticks = heap.front().first;
        return true;
    }

    bool failed() const { return bad; }

private:
    uint64_t standingOf(uint64_t group) const
    {
        return group < standing.size() ? standing[group] : 0;
    }

    // The next head of run i; false at its end.
    bool load(size_t i)
    {
        loaded = false;
        if (bad || cursors[i].atEnd())
            return false;
        if (!cursors[i].read(&heads[i], sizeof heads[i]) || heads[i].count > 32) {
            bad = true;
            return false;
        }
        loaded = true;
        return true;
    }

    // Equal times: the run met first in the log comes first.
    void push(size_t i)
    {
        heap.emplace_back(heads[i].ticks, i);
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    }

    bool headsOnly;
    const std::vector<uint64_t> &standing;
    bool bad = false, loaded = false;
    std::vector<SpoolCursor> cursors;
    std::vector<SpoolEpoch> heads;
    std::vector<std::pair<int64_t, size_t>> heap;
    std::vector<size_t> sameTime;
    struct Given
    {
        uint64_t group;
        uint32_t count;
        int32_t leap;
    };
    std::vector<Given> given;
    std::vector<SpoolMeas> pending;
};

// The most common of the spacings counted, the shorter on a tie; 0 when none.
// A log of ever new spacings stops adding them after a few thousand: the
// common one is among the first.
struct Spacings
{
    std::map<int64_t, long long> counts;

    void add(int64_t spacing)
    {
        if (counts.size() < 4096 || counts.count(spacing))
            ++counts[spacing];
    }

    int64_t common() const
    {
        int64_t best = 0;
        long long most = 0;
        for (const auto &[spacing, n] : counts)
            if (n > most) {
                best = spacing;
                most = n;
            }
        return best;
    }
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
// before it (0 when none came first) and that frame's group: what its week
// is resolved against and when it was received. Its times are resolved when
// the ephemerides are sorted.
struct NavRecord
{
    int64_t seenAt;
    uint64_t seenGroup;
    int64_t toe, toc;  // full times, of the system's own time scale
    uint64_t sequence; // in the log
    uint8_t system, prn;
    uint16_t issue;
    uint32_t pad;
    uint8_t raw[96];
};
static_assert(sizeof(MsgGpsEph) <= sizeof(NavRecord::raw) &&
                  sizeof(MsgBdsEph) <= sizeof(NavRecord::raw),
              "an ephemeris fits its spool record");

// The order of the navigation file; the same ephemeris met again is one.
bool navBefore(const NavRecord &a, const NavRecord &b)
{
    return std::tie(a.system, a.prn, a.toc, a.toe, a.issue, a.sequence) <
           std::tie(b.system, b.prn, b.toc, b.toe, b.issue, b.sequence);
}

bool sameEphemeris(const NavRecord &a, const NavRecord &b)
{
    return std::tie(a.system, a.prn, a.toc, a.toe, a.issue) ==
           std::tie(b.system, b.prn, b.toc, b.toe, b.issue);
}

// The full week nearest `reference` among those whose low bits give `wn`.
int nearestWeek(int wn, int modulus, int referenceWeek)
{
    const int base = referenceWeek - ((referenceWeek - wn) % modulus + modulus) % modulus;
    return referenceWeek - base > modulus / 2 ? base + modulus : base;
}

// A time of week against a full week, moved by a week when that brings it
// nearer the reference.
int64_t nearTime(int week, int64_t towTicks, int64_t reference)
{
    int64_t t = int64_t(week) * k_weekTicks + towTicks;
    if (t - reference > k_weekTicks / 2)
        t -= k_weekTicks;
    else if (reference - t > k_weekTicks / 2)
        t += k_weekTicks;
    return t;
}

// How long after its clock's reference time an ephemeris may have been
// sent: the fit interval the navigation file gives GPS, held for BDS too.
const int64_t k_fitTicks = 4 * 3600 * k_tick;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// Where the temporary files go: TMPDIR, as other programs put theirs, or
// /tmp; a small private folder need not hold a day of measurements when
// TMPDIR points at room.
std::string temporaryFolder()
{
    return QFile::encodeName(QDir::tempPath()).toStdString();
}

std::string cannotMakeTemporary(int why)
{
    return "cannot make a temporary file in " + temporaryFolder() + ": " + std::strerror(why);
}

// A file of the temporary folder that never has a name, so nothing of it
// outlives the conversion, however it ends. A file system without such
// files gets a named one, its name gone before anything else happens and
// no signal but a kill taken in between.
FilePtr temporaryFile()
{
    const std::string folder = temporaryFolder();
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = folder + "/k2rnx-XXXXXX";
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        fd = mkostemp(name.data(), O_CLOEXEC);
        const int why = errno;
        if (fd >= 0)
            unlink(name.c_str());
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = why;
    }
    if (fd < 0)
        return FilePtr(nullptr, &std::fclose);
    FilePtr f(fdopen(fd, "w+b"), &std::fclose);
    if (!f) {
        const int why = errno;
        close(fd);
        errno = why;
        return f;
    }
    std::setvbuf(f.get(), nullptr, _IOFBF, 1 << 20);
    return f;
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
    template <typename Record>
    void ephemeris(System system, const uint8_t *payload, int length, int unit);
    void nmeaLine(const char *line, int length);
    void addPosition(double latDeg, double lonDeg, double height);
    template <typename Visit> bool walk(bool headsOnly, Visit visit, std::string &error);
    bool survey(std::string &error);
    bool place(std::string &error);
    void spoolFailed();
    bool temporaryFailure(std::string &error, int why) const;
    bool onInterval(int64_t ticks) const;
    bool sortEphemerides(std::string &error);
    void resolve(NavRecord &r) const;
    std::string observationHeader() const;
    bool writeObservations(StagedFile &file, std::string &error);
    std::string navigationHeader() const;
    std::string navigationEntry(const NavRecord &r) const;
    bool writeNavigation(StagedFile &file, std::string &error);
    int referenceWeek(int64_t seenAt) const;

    const RinexOptions &o;
    std::ostream &out;
    std::FILE *spool = nullptr;
    std::vector<SpoolRun> runs;
    uint64_t spoolSize = 0;
    int64_t lastFrameTicks = 0;
    // The first failure to write a temporary file, 0 while none failed.
    int spoolErrno = 0;

    // What the log held.
    long long frames = 0, measxFrames = 0, otherAntenna = 0, badTime = 0, offInterval = 0,
              skippedMeas = 0, repeatedMeas = 0, joinedFrames = 0, epochs = 0, inputEpochs = 0,
              logEpochs = 0, loneEpochs = 0, strayFrames = 0, emptyEpochs = 0, damagedFrames = 0;
    int64_t firstTicks = 0, lastTicks = 0, lastSeenTicks = 0;
    // The frames of antenna 0 with a valid time fall into groups, each the
    // frames of one receiver epoch: the frames of one time that follow each
    // other in the log (frames of other kinds between them), also across a
    // few frames that cannot stand there. `groups` counts them; a frame
    // that gives a signal its group already holds begins a new one.
    uint64_t groups = 0;
    struct RecentGroup
    {
        uint64_t id;
        int64_t ticks;
        std::vector<uint32_t> signals; // sorted
    };
    std::vector<RecentGroup> recent; // the last few, the current one last
    uint64_t groupOf(int64_t ticks, const SpoolMeas *meas, uint32_t count);
    // Of each group, how firmly it sits in its place in the log (place()),
    // and whether an ephemeris read after it must not be dated by it: a
    // group left out.
    std::vector<uint64_t> standing;
    std::vector<bool> misdated;
    // Where damage stood: damaged frames, or bytes that are no frame and no
    // text, before the frame of antenna 0 of that index.
    void damage();
    bool damageOpen = false;
    std::vector<std::pair<long long, long long>> damaged; // frame index, items
    bool epochsLostToDamage(long long &lost, std::string &error) const;
    // The log's own spacing of epochs, the distance from both neighbours
    // that leaves an epoch out, and the spacing most common among those
    // written.
    int64_t logStep = 0, loneLimit = 0, writtenStep = 0;
    // How many frames the receiver most often sends an epoch in.
    int64_t framesPerEpoch = 1;
    uint64_t satellites[SystemCount] = {};
    uint32_t signalsSeen[SystemCount] = {};
    int leapFromMeas = 0; // of the epochs written
    bool haveVersion = false;
    MonVer version{};

    // Ephemerides: spooled as they come, then sorted (runs of a bounded
    // size, merged), each issue once.
    FilePtr navSpool{nullptr, &std::fclose}, navSorted{nullptr, &std::fclose};
    long long navSpooled = 0, navCount[SystemCount] = {};
    long long ephInvalid = 0, ephNoSatellite = 0, badEphemerides = 0, ephCut = 0, ephGlonass = 0;
    bool haveGpsUtc = false, haveBdsUtc = false, haveGpsIon = false, haveBdsIon = false;
    MsgGnssUtc gpsUtc{}, bdsUtc{};
    MsgGnssIon gpsIon{}, bdsIon{};
    double position[3] = {};
    long long positions = 0;
    int glonassFrequency[33];

    // Loss of lock is judged on every epoch of antenna 0 in order of time,
    // also those the interval leaves out; a flag waits for the next phase
    // written.
    struct Track
    {
        long long lastEpoch = -2;
        int64_t lastTicks = 0;
        bool pending = false;
    };
};

bool Conversion::run(std::string &error)
{
    std::fill(std::begin(glonassFrequency), std::end(glonassFrequency), 99);
    FilePtr spoolFile = temporaryFile();
    if (!spoolFile || !(navSpool = temporaryFile())) {
        const int why = errno;
        error = cannotMakeTemporary(why);
        return false;
    }
    spool = spoolFile.get();

    out << "k2rnx: reading " << o.input << std::endl;
    if (!read(error))
        return false;
    out << "k2rnx: " << frames << " KEOBIN frames, " << measxFrames << " of them RXM-MEASX"
        << std::endl;
    if (measxFrames == 0 || inputEpochs == 0) {
        if (damagedFrames)
            out << "k2rnx: " << damagedFrames << " damaged frames skipped" << std::endl;
        error =
            measxFrames == 0
                ? "no raw measurements (RXM-MEASX) in " + o.input
                : "no raw measurements (RXM-MEASX) of antenna 0 with a valid time in " + o.input;
        return false;
    }
    if (!survey(error))
        return false;
    // What a damaged frame held cannot be told; the epochs missing at the
    // log's spacing where such frames stood can.
    if (damagedFrames) {
        long long lost = 0;
        if (!epochsLostToDamage(lost, error))
            return false;
        out << "k2rnx: " << damagedFrames << " damaged frames skipped, " << lost << " epochs lost"
            << std::endl;
    }
    if (strayFrames)
        out << "k2rnx: " << strayFrames << " frames out of time order left out" << std::endl;
    if (otherAntenna)
        out << "k2rnx: " << otherAntenna << " epochs of antenna 1 left out" << std::endl;
    if (joinedFrames)
        out << "k2rnx: " << joinedFrames << " frames joined to the epoch of the same time"
            << std::endl;
    if (badTime)
        out << "k2rnx: " << badTime << " epochs without a valid time left out" << std::endl;
    if (loneEpochs)
        out << "k2rnx: " << loneEpochs << " epochs more than " << double(loneLimit) / double(k_tick)
            << " s from both neighbours (the log's epochs come every "
            << double(logStep) / double(k_tick) << " s) left out" << std::endl;
    if (skippedMeas)
        out << "k2rnx: " << skippedMeas
            << " measurements of an unknown satellite, or of a signal not of their system, left out"
            << std::endl;
    if (repeatedMeas)
        out << "k2rnx: " << repeatedMeas
            << " measurements repeated within their epoch left out (the first kept)" << std::endl;
    const long long allEpochs = logEpochs + badTime, leftOut = loneEpochs + badTime;
    if (leftOut * 2 > allEpochs) {
        error = format("%lld of the %lld epochs of %s left out: their times contradict each other",
                       leftOut, allEpochs, o.input.c_str());
        return false;
    }
    if (emptyEpochs)
        out << "k2rnx: " << emptyEpochs << " epochs without a measurement left out" << std::endl;
    if (epochs == 0) {
        error = format(emptyEpochs ? "no epoch of %s on a multiple of the interval %g s holds a "
                                     "measurement"
                                   : "no epoch of %s on a multiple of the interval %g s",
                       o.input.c_str(), o.interval);
        return false;
    }
    // The spacing the file holds, which the interval need not be.
    out << "k2rnx: epochs written: " << epochs;
    if (writtenStep > 0)
        out << ", one every " << double(writtenStep) / double(k_tick) << " s (" << offInterval
            << " between them left out)" << std::endl;
    else
        out << ", a single one (" << offInterval << " others left out)" << std::endl;
    for (int s = 0; s < SystemCount; ++s)
        if (satellites[s])
            out << "k2rnx: " << k_systemNames[s] << ": " << __builtin_popcountll(satellites[s])
                << " satellites" << std::endl;
    if (!sortEphemerides(error))
        return false;
    out << "k2rnx: ephemerides: " << navCount[SysGps] << " GPS, " << navCount[SysBeidou] << " BDS"
        << std::endl;
    const std::pair<long long, const char *> rejected[] = {
        {ephInvalid, "not marked valid"},
        {ephNoSatellite, "a satellite number out of range"},
        {badEphemerides, "a reference time past the end of the week"},
        {ephCut, "cut short"},
        {ephGlonass, "GLONASS, which the navigation file does not hold"},
    };
    for (const auto &[count, why] : rejected)
        if (count)
            out << "k2rnx: " << count << " ephemerides left out: " << why << std::endl;

    const std::string navPath = RinexConverter::navigationPath(o.output);
    StagedFile obs(o.output), nav(navPath);
    if (!obs.open(error) || !writeObservations(obs, error))
        return false;
    // Both files, or neither: the earlier ones stay until both are in place.
    // They are one output: a navigation file of an earlier conversion to the
    // name goes with this one when this log gives none.
    const bool haveNav = navCount[SysGps] + navCount[SysBeidou] > 0;
    if (haveNav && (!nav.open(error) || !writeNavigation(nav, error)))
        return error.empty() ? nav.failure(error) : false;
    if (!haveNav && !nav.file().openRemoval())
        return nav.failure(error);
    if (!WholeFileWriter::commitAll({&obs.file(), &nav.file()}))
        return (nav.file().failed() ? nav : obs).failure(error);
    out << "k2rnx: written " << o.output << std::endl;
    if (haveNav)
        out << "k2rnx: written " << navPath << std::endl;
    else if (ephInvalid + ephNoSatellite + badEphemerides + ephCut + ephGlonass > 0)
        out << "k2rnx: no usable GPS or BDS ephemeris in the log, so no navigation file"
            << std::endl;
    else
        out << "k2rnx: no ephemeris in the log, so no navigation file" << std::endl;
    if (!haveNav && nav.file().hadFile())
        out << "k2rnx: removed " << navPath << ", the navigation file of an earlier conversion"
            << std::endl;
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
                damageOpen = false;
                frame(reader->buf, reader->count);
                continue;
            }
            // Done without a frame: its checksum failed or its length
            // cannot be. The bytes after it up to the next frame are of the
            // same damage.
            if (reader->done) {
                damageOpen = false;
                damage();
            }
            // Inside a frame a "$" is a byte of its payload.
            if (reader->count >= 2 && !keobin_reader_between_frames(*reader)) {
                lineLength = -1;
                continue;
            }
            // A byte outside every frame that is no text and no sync byte: a
            // frame whose start was damaged, or bytes torn from one.
            if (!damageOpen && !(b >= 0x20 && b < 0x7F) && b != '\r' && b != '\n' && b != '\t' &&
                !(reader->count == 1 && reader->buf[0] == 0xBA))
                damage();
            if (b == '$') {
                line[0] = '$';
                lineLength = 1;
            } else if (lineLength > 0) {
                if (b == '\n') {
                    nmeaLine(line, lineLength);
                    damageOpen = false;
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
    // A frame the log ends inside.
    if (reader->count >= 2 && !keobin_reader_between_frames(*reader) && !damageOpen)
        damage();
    for (std::FILE *f : {spool, navSpool.get()})
        if (std::fflush(f) != 0 || std::ferror(f))
            spoolFailed();
    return spoolErrno == 0 || temporaryFailure(error, spoolErrno);
}

void Conversion::damage()
{
    ++damagedFrames;
    damageOpen = true;
    if (!damaged.empty() && damaged.back().first == inputEpochs)
        ++damaged.back().second;
    else
        damaged.emplace_back(inputEpochs, 1);
}

void Conversion::spoolFailed()
{
    if (spoolErrno == 0)
        spoolErrno = errno ? errno : EIO;
}

// A temporary file that cannot be written. The limit on the size of a file
// strikes the output too, which is larger than the temporary data: the
// output is named.
bool Conversion::temporaryFailure(std::string &error, int why) const
{
    if (why == EFBIG)
        error = "cannot write " + o.output + ": " + std::strerror(why);
    else
        error = "cannot write a temporary file in " + temporaryFolder() + ": " + std::strerror(why);
    return false;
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
    } else if (cls == 0x08 && sub == 0x07) {
        ephemeris<MsgGpsEph>(SysGps, payload, len, 16);
    } else if (cls == 0x08 && sub == 0x02) {
        ephemeris<MsgBdsEph>(SysBeidou, payload, len, 8);
    } else if (cls == 0x08 && sub == 0x08) {
        ++ephGlonass;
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

int issueOf(const MsgGpsEph &e)
{
    return e.Iodc;
}

int issueOf(const MsgBdsEph &e)
{
    return e.Iode;
}

// An ephemeris goes to its spool as it comes; what cannot be one is counted
// with its reason.
template <typename Record>
void Conversion::ephemeris(System system, const uint8_t *payload, int length, int unit)
{
    if (length < int(sizeof(Record))) {
        ++ephCut;
        return;
    }
    const auto e = recordOf<Record>(payload, length);
    if (!e.Valid) {
        ++ephInvalid;
        return;
    }
    if (e.Svid == 0 || rinexPrn(system, e.Svid) != e.Svid) {
        ++ephNoSatellite;
        return;
    }
    // Toe and Toc count the same units (16 s GPS, 8 s BDS): a value past the
    // end of the week is no time of this message.
    if (int64_t(e.Toe.value()) * unit >= 604800 || int64_t(e.Toc.value()) * unit >= 604800) {
        ++badEphemerides;
        return;
    }
    NavRecord r;
    std::memset(&r, 0, sizeof r);
    r.seenAt = lastSeenTicks;
    r.seenGroup = recent.empty() ? 0 : recent.back().id;
    r.sequence = uint64_t(navSpooled++);
    r.system = uint8_t(system);
    r.prn = e.Svid;
    r.issue = uint16_t(issueOf(e));
    std::memcpy(r.raw, &e, sizeof e);
    if (std::fwrite(&r, sizeof r, 1, navSpool.get()) != 1)
        spoolFailed();
}

void Conversion::measurements(const RxmMeasX &m, int records)
{
    const double tow = m.RcvTime;
    const int week = m.WN;
    if (!std::isfinite(tow) || tow < 0 || tow >= 604800 || week < 0) {
        ++badTime;
        return;
    }
    const int64_t ticks = int64_t(week) * k_weekTicks + std::llround(tow * double(k_tick));
    ++inputEpochs;
    lastSeenTicks = ticks;

    SpoolMeas meas[32];
    uint32_t count = 0;
    for (int k = 0; k < records; ++k) {
        const rxm_measx_meas &r = m.Meas[k];
        const int signal = r.Freqid;
        if (signal >= k_signalCount ||
            (k_signals[signal].gnssid >= 0 && k_signals[signal].gnssid != r.Gnssid)) {
            ++skippedMeas;
            continue;
        }
        const System system = k_signals[signal].system;
        int prn = rinexPrn(system, r.Svid);
        if (prn == 0 && signal == k_qzssL1s)
            prn = qzssL1sPrn(r.Svid);
        if (prn == 0) {
            ++skippedMeas;
            continue;
        }
        SpoolMeas &s = meas[count++];
        std::memset(&s, 0, sizeof s);
        s.pr = r.PrMes;
        s.cp = r.CpMes;
        s.doppler = r.DoMes;
        s.system = uint8_t(system);
        s.prn = uint8_t(prn);
        s.signal = uint8_t(columnSignal(signal));
        s.cn0 = r.CN0;
        s.lock = r.Locktime;
        s.flags = uint8_t((r.TrkStat & 1 ? PrValid : 0) | (r.TrkStat & 2 ? CpValid : 0) |
                          (r.TrkStat & 4 ? 0 : HalfCycle));
    }
    const SpoolEpoch e{ticks, groupOf(ticks, meas, count), count,
                       m.LeapS > 0 ? int32_t(m.LeapS) : 0};
    if (std::fwrite(&e, sizeof e, 1, spool) != 1 ||
        std::fwrite(meas, sizeof(SpoolMeas), count, spool) != count)
        spoolFailed();
    // A frame dated before the one before starts a new run of the spool.
    if (runs.empty() || ticks < lastFrameTicks)
        runs.push_back({spoolSize, spoolSize});
    spoolSize += sizeof e + count * sizeof(SpoolMeas);
    runs.back().end = spoolSize;
    lastFrameTicks = ticks;
}

// The group of a frame of the time given. A receiver sends the frames of an
// epoch one after the other, each with signals of its own: a frame joins the
// group before it when it has that group's time and gives none of its
// signals, and the group a few frames back of its time when the frames
// between cannot stand there, none of them lying between the epoch before
// that group and this time (a frame dated off into the middle of an
// epoch). A frame that gives a signal again is the next epoch, such as
// one whose clock stepped back.
uint64_t Conversion::groupOf(int64_t ticks, const SpoolMeas *meas, uint32_t count)
{
    std::vector<uint32_t> signals(count);
    for (uint32_t k = 0; k < count; ++k)
        signals[k] = uint32_t(meas[k].system) << 16 | uint32_t(meas[k].prn) << 8 | meas[k].signal;
    std::sort(signals.begin(), signals.end());
    const auto fresh = [&](const std::vector<uint32_t> &held) {
        for (size_t a = 0, b = 0; a < held.size() && b < signals.size();) {
            if (held[a] == signals[b])
                return false;
            held[a] < signals[b] ? ++a : ++b;
        }
        return true;
    };
    const auto join = [&](size_t at) {
        RecentGroup g = std::move(recent[at]);
        recent.erase(recent.begin() + ptrdiff_t(at));
        std::vector<uint32_t> both;
        std::merge(g.signals.begin(), g.signals.end(), signals.begin(), signals.end(),
                   std::back_inserter(both));
        g.signals = std::move(both);
        recent.push_back(std::move(g));
        return recent.back().id;
    };
    if (!recent.empty() && recent.back().ticks == ticks) {
        if (fresh(recent.back().signals))
            return join(recent.size() - 1);
    } else {
        for (size_t j = recent.size(); j-- > 0;) {
            if (recent[j].ticks != ticks)
                continue;
            // The latest time before it among the groups before it: the
            // epoch before it, whatever strays stand there too. Before the
            // log's first group none can stand between.
            int64_t before = recent[j].id == 0 ? ticks : INT64_MIN;
            for (size_t k = 0; k < j; ++k)
                if (recent[k].ticks < ticks)
                    before = std::max(before, recent[k].ticks);
            bool between = false;
            for (size_t k = j + 1; k < recent.size(); ++k)
                between |= recent[k].ticks > before && recent[k].ticks < ticks;
            if (!between && fresh(recent[j].signals))
                return join(j);
            break;
        }
    }
    recent.push_back({groups, ticks, std::move(signals)});
    // A few frames of an epoch apart are enough to look back over.
    if (recent.size() > 8)
        recent.erase(recent.begin());
    return groups++;
}

// The measurements of one epoch in the file's order; of a satellite's
// signal given twice (by two frames of the epoch, or twice in one) the
// first.
void keepFirst(std::vector<SpoolMeas> &meas)
{
    // Mostly one frame already in order.
    const auto notBefore = [](const SpoolMeas &a, const SpoolMeas &b) {
        return !signalBefore(a, b);
    };
    if (std::adjacent_find(meas.begin(), meas.end(), notBefore) == meas.end())
        return;
    std::stable_sort(meas.begin(), meas.end(), signalBefore);
    meas.erase(std::unique(meas.begin(), meas.end(), sameSignal), meas.end());
}

// Walks the epochs in order of time, telling each whether its neighbours
// contradict it. They do when the epochs next to it in time both lie farther
// than `loneLimit` from it (an end of the log counting as far): ten times
// the log's most common spacing and at least a minute, so lost epochs or a
// receiver's restart never leave one out, while a single frame dated a week
// or an hour off fits nowhere. Two epochs that agree with each other are
// kept wherever they lie, and a log of fewer than two epochs keeps its one.
template <typename Visit> bool Conversion::walk(bool headsOnly, Visit visit, std::string &error)
{
    if (std::fflush(spool) != 0 || std::ferror(spool)) {
        spoolFailed();
        return temporaryFailure(error, spoolErrno);
    }
    EpochMerge merge(fileno(spool), runs, headsOnly, standing);
    std::vector<SpoolMeas> meas;
    MergedEpoch e;
    int64_t previous = 0, next = 0;
    bool first = true;
    while (merge.next(e, meas)) {
        const bool haveNext = merge.peek(next);
        const bool lone = logEpochs > 1 && (first || e.ticks - previous > loneLimit) &&
                          (!haveNext || next - e.ticks > loneLimit);
        first = false;
        previous = e.ticks;
        if (!visit(e, meas, lone))
            return false;
    }
    if (merge.failed()) {
        error = "cannot read back the temporary file";
        return false;
    }
    return true;
}

// How firmly each group of frames sits in its place in the log, which
// decides between groups of the same time. A group fits on a side when its
// own neighbour there in the log lies on that side in time, within
// `loneLimit` (an end of the log fitting): an epoch after an outage fits the
// one after it, a lone frame dated off fits neither. First counts the sides
// it fits, then those it fits at the log's usual spacing (an epoch dated one
// ahead fits the one before it two spacings away); then how many groups in
// a row fit on from it, to the nearer end of that stretch (at most 255), so
// of a few strays that fit each other the real stretch, longer, wins; then
// its frames and measurements, as a stray is most often one frame of an
// epoch.
bool Conversion::place(std::string &error)
{
    struct Facts
    {
        uint32_t meas = 0, frames = 0;
        uint8_t left = 0, right = 0; // fitting groups in a row, itself included
        bool fitsLeft = false, fitsRight = false, seen = false;
        uint8_t usual = 0; // sides at the log's usual spacing
    };
    std::vector<Facts> facts(static_cast<size_t>(groups));
    // The groups in the order of the log, one entry for each place one
    // stands in, and their times.
    std::vector<std::pair<uint64_t, int64_t>> places;
    SpoolCursor cursor(fileno(spool), 0, spoolSize, 1 << 20);
    SpoolEpoch h;
    while (!cursor.atEnd()) {
        if (!cursor.read(&h, sizeof h) || h.count > 32 || h.group >= groups) {
            error = "cannot read back the temporary file";
            return false;
        }
        cursor.skip(uint64_t(h.count) * sizeof(SpoolMeas));
        Facts &f = facts[h.group];
        ++f.frames;
        f.meas += h.count;
        if (places.empty() || places.back().first != h.group)
            places.emplace_back(h.group, h.ticks);
    }
    const auto follows = [&](int64_t a, int64_t b) { return b > a && b - a <= loneLimit; };
    // Each side from where the group stands nearest it: its first place for
    // the group before, its last for the one after. A group that fits
    // neither of the groups beside it is no neighbour to judge others by:
    // a real epoch between two strays still fits the epochs around them.
    std::vector<bool> misfit(size_t(groups), true);
    for (size_t i = 0; i < places.size(); ++i) {
        const uint64_t g = places[i].first;
        if (i > 0 && places[i - 1].first != g && follows(places[i - 1].second, places[i].second))
            misfit[g] = false;
        if (i + 1 < places.size() && places[i + 1].first != g &&
            follows(places[i].second, places[i + 1].second))
            misfit[g] = false;
    }
    const auto judge = [&](bool before) {
        for (Facts &f : facts)
            f.seen = false;
        const size_t n = places.size();
        for (size_t k = 0, near = SIZE_MAX; k < n; ++k) {
            const size_t i = before ? k : n - 1 - k;
            Facts &f = facts[places[i].first];
            bool &fits = before ? f.fitsLeft : f.fitsRight;
            uint8_t &run = before ? f.left : f.right;
            if (!std::exchange(f.seen, true)) {
                if (near == SIZE_MAX) {
                    fits = true;
                    run = 1;
                } else {
                    const Facts &other = facts[places[near].first];
                    const int64_t a = places[near].second, b = places[i].second;
                    fits = before ? follows(a, b) : follows(b, a);
                    f.usual += fits && std::abs(std::abs(b - a) - logStep) <= logStep / 10;
                    run =
                        fits ? uint8_t(std::min((before ? other.left : other.right) + 1, 255)) : 0;
                }
            }
            if (!misfit[places[i].first])
                near = i;
        }
    };
    judge(true);
    judge(false);
    standing.resize(size_t(groups));
    for (size_t g = 0; g < facts.size(); ++g) {
        const Facts &f = facts[g];
        standing[g] = uint64_t(int(f.fitsLeft) + int(f.fitsRight)) << 58 | uint64_t(f.usual) << 56 |
                      uint64_t(std::min(f.left, f.right)) << 48 |
                      uint64_t(std::min<uint32_t>(f.frames, 0xFFFF)) << 32 | f.meas;
    }
    return true;
}

// The epochs missing at the log's usual spacing where damage stood: between
// the epochs kept on either side of it, as many as the damaged frames there
// could have held at the receiver's usual frames an epoch. An outage beside
// the damage, or a frame left out, is no loss of it.
bool Conversion::epochsLostToDamage(long long &lost, std::string &error) const
{
    lost = 0;
    if (logStep <= 0)
        return true;
    SpoolCursor cursor(fileno(spool), 0, spoolSize, 1 << 20);
    SpoolEpoch h;
    size_t next = 0;
    long long index = 0, items = 0;
    int64_t kept = 0;
    bool haveKept = false;
    for (; !cursor.atEnd(); ++index) {
        if (!cursor.read(&h, sizeof h) || h.count > 32 || h.group >= groups) {
            error = "cannot read back the temporary file";
            return false;
        }
        cursor.skip(uint64_t(h.count) * sizeof(SpoolMeas));
        for (; next < damaged.size() && damaged[next].first == index; ++next)
            items += damaged[next].second;
        if (misdated[h.group])
            continue;
        if (items > 0 && haveKept && h.ticks > kept)
            lost += std::min<int64_t>((items + framesPerEpoch - 1) / framesPerEpoch,
                                      (h.ticks - kept + logStep / 2) / logStep - 1);
        items = 0;
        kept = h.ticks;
        haveKept = true;
    }
    return true;
}

// What the files will hold: the log's spacing first, which says which
// epochs are left out and how firmly each group of frames sits in its place,
// then the epochs written, their satellites and signals and their spacing.
bool Conversion::survey(std::string &error)
{
    Spacings logSpacings, frameCounts;
    int64_t previous = 0;
    const auto count = [&](const MergedEpoch &e, std::vector<SpoolMeas> &, bool) {
        if (logEpochs++ > 0)
            logSpacings.add(e.ticks - previous);
        previous = e.ticks;
        frameCounts.add(e.frames);
        return true;
    };
    if (!walk(true, count, error))
        return false;
    logStep = logSpacings.common();
    framesPerEpoch = std::max<int64_t>(1, frameCounts.common());
    loneLimit = std::max<int64_t>(60 * k_tick, 10 * logStep);
    if (!place(error))
        return false;

    misdated.assign(size_t(groups), false);
    Spacings written;
    const auto look = [&](const MergedEpoch &e, std::vector<SpoolMeas> &meas, bool lone) {
        strayFrames += e.strays;
        for (const uint64_t g : e.strayGroups)
            misdated[g] = true;
        joinedFrames += e.frames - 1;
        if (lone) {
            ++loneEpochs;
            misdated[e.group] = true;
            return true;
        }
        const size_t given = meas.size();
        keepFirst(meas);
        repeatedMeas += (long long)(given - meas.size());
        if (!onInterval(e.ticks)) {
            ++offInterval;
            return true;
        }
        if (meas.empty()) {
            ++emptyEpochs;
            return true;
        }
        if (epochs++ == 0)
            firstTicks = e.ticks;
        else
            written.add(e.ticks - lastTicks);
        lastTicks = e.ticks;
        if (e.leap > 0)
            leapFromMeas = e.leap;
        for (const SpoolMeas &s : meas) {
            satellites[s.system] |= uint64_t(1) << s.prn;
            signalsSeen[s.system] |= uint32_t(1) << s.signal;
        }
        return true;
    };
    if (!walk(false, look, error))
        return false;
    writtenStep = written.common();
    return true;
}

// On a multiple of the interval within a few milliseconds, as a receiver
// clock that is not steered drifts.
bool Conversion::onInterval(int64_t ticks) const
{
    const int64_t step = std::max<int64_t>(1, std::llround(o.interval * double(k_tick)));
    const int64_t tolerance = std::min<int64_t>(step / 2, k_tick / 40);
    const int64_t off = (ticks % k_weekTicks) % step;
    return off < tolerance || step - off < tolerance;
}

// A full time for each ephemeris, from the week its epoch before gives.
void Conversion::resolve(NavRecord &r) const
{
    if (r.system == SysGps) {
        const auto e = recordOf<MsgGpsEph>(r.raw, int(sizeof r.raw));
        const int64_t reference = r.seenAt ? r.seenAt : firstTicks;
        const int wn = nearestWeek(e.WN % 1024, 1024, referenceWeek(r.seenAt));
        r.toe = nearTime(wn, int64_t(e.Toe.value()) * 16 * k_tick, reference);
        r.toc = nearTime(wn, int64_t(e.Toc.value()) * 16 * k_tick, r.toe);
    } else {
        const auto e = recordOf<MsgBdsEph>(r.raw, int(sizeof r.raw));
        const int64_t reference = (r.seenAt ? r.seenAt : firstTicks) - k_bdsOffsetTicks;
        const int wn = nearestWeek(e.WN % 8192, 8192, int(reference / k_weekTicks));
        r.toe = nearTime(wn, int64_t(e.Toe.value()) * 8 * k_tick, reference);
        r.toc = nearTime(wn, int64_t(e.Toc.value()) * 8 * k_tick, r.toe);
    }
}

// The spooled ephemerides in the navigation file's order, each once: sorted
// a bounded number at a time into runs, the runs merged.
bool Conversion::sortEphemerides(std::string &error)
{
    const auto cannotWrite = [&] { return temporaryFailure(error, errno); };
    if (navSpooled == 0)
        return true;
    FilePtr sortedRuns = temporaryFile();
    navSorted = temporaryFile();
    if (!sortedRuns || !navSorted) {
        error = cannotMakeTemporary(errno);
        return false;
    }
    if (std::fflush(navSpool.get()) != 0 || std::ferror(navSpool.get()))
        return cannotWrite();
    std::rewind(navSpool.get());
    const long long chunk = 1 << 15;
    std::vector<SpoolRun> navRuns;
    {
        std::vector<NavRecord> records;
        for (long long done = 0; done < navSpooled;) {
            records.resize(size_t(std::min(chunk, navSpooled - done)));
            if (std::fread(records.data(), sizeof(NavRecord), records.size(), navSpool.get()) !=
                records.size()) {
                error = "cannot read back the temporary file";
                return false;
            }
            for (NavRecord &r : records) {
                if (r.seenAt && misdated[r.seenGroup])
                    r.seenAt = 0;
                resolve(r);
            }
            std::sort(records.begin(), records.end(), navBefore);
            if (std::fwrite(records.data(), sizeof(NavRecord), records.size(), sortedRuns.get()) !=
                records.size())
                return cannotWrite();
            navRuns.push_back({uint64_t(done) * sizeof(NavRecord),
                               uint64_t(done + (long long)records.size()) * sizeof(NavRecord)});
            done += (long long)records.size();
        }
    }
    navSpool.reset();
    if (std::fflush(sortedRuns.get()) != 0)
        return cannotWrite();

    const size_t buffer = cursorBuffer(navRuns.size(), sizeof(NavRecord));
    std::vector<SpoolCursor> cursors;
    cursors.reserve(navRuns.size());
    std::vector<NavRecord> heads(navRuns.size());
    std::vector<size_t> heap;
    const auto later = [&](size_t a, size_t b) { return navBefore(heads[b], heads[a]); };
    bool ok = true;
    const auto advance = [&](size_t i) {
        if (cursors[i].atEnd())
            return;
        ok &= cursors[i].read(&heads[i], sizeof(NavRecord));
        heap.push_back(i);
        std::push_heap(heap.begin(), heap.end(), later);
    };
    for (const SpoolRun &r : navRuns) {
        cursors.emplace_back(fileno(sortedRuns.get()), r.offset, r.end, buffer);
        advance(cursors.size() - 1);
    }
    NavRecord last;
    bool haveLast = false;
    while (!heap.empty() && ok) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const size_t i = heap.back();
        heap.pop_back();
        if (!haveLast || !sameEphemeris(heads[i], last)) {
            last = heads[i];
            haveLast = true;
            ++navCount[last.system];
            if (std::fwrite(&last, sizeof last, 1, navSorted.get()) != 1)
                return cannotWrite();
        }
        advance(i);
    }
    if (!ok) {
        error = "cannot read back the temporary file";
        return false;
    }
    if (std::fflush(navSorted.get()) != 0)
        return cannotWrite();
    return true;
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
    // The spacing of the epochs written, which the interval need not be (45 s
    // on 30 s data writes every 90 s); none for a single epoch.
    if (writtenStep > 0)
        h += headerLine(format("%10.3f", double(writtenStep) / double(k_tick)), "INTERVAL");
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
        // The receiver does not say how its code and phase are aligned:
        // blank fields, not biases of zero.
        h += headerLine("", "GLONASS COD/PHS/BIS");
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

    std::vector<Track> tracks(SystemCount * k_maxPrn * k_signalCount);
    long long epochIndex = 0;
    std::string text;
    text.reserve(1 << 21);
    const auto write = [&](const MergedEpoch &e, std::vector<SpoolMeas> &meas, bool lone) {
        if (lone)
            return true;
        const int64_t ticks = e.ticks;
        keepFirst(meas);
        const bool written = onInterval(ticks) && !meas.empty();
        // The phase is continuous while its lock time covers the time since
        // the signal was last seen, whatever epochs stood between; a lock
        // time at its largest only says it is longer, which covers the
        // epoch before. The first phase of a signal has no history.
        for (SpoolMeas &s : meas) {
            if (!(s.flags & CpValid))
                continue;
            Track &t = tracks[(s.system * k_maxPrn + s.prn) * k_signalCount + s.signal];
            const bool covered =
                (s.lock == 0xFFFF && t.lastEpoch == epochIndex - 1) ||
                (s.lock > 0 && int64_t(s.lock) * (k_tick / 1000) >= ticks - t.lastTicks);
            if (t.lastEpoch < 0 || !covered)
                t.pending = true;
            t.lastEpoch = epochIndex;
            t.lastTicks = ticks;
            if (written && t.pending) {
                s.flags |= LossOfLock;
                t.pending = false;
            }
        }
        ++epochIndex;
        if (!written)
            return true;

        int satellitesInEpoch = 0;
        for (size_t j = 0; j < meas.size(); ++j)
            satellitesInEpoch +=
                j == 0 || meas[j].system != meas[j - 1].system || meas[j].prn != meas[j - 1].prn;
        const Civil c = civil(ticks);
        char line[128];
        std::snprintf(line, sizeof line, "> %04d %02d %02d %02d %02d%11.7f  0%3d\n", c.year,
                      c.month, c.day, c.hour, c.minute, double(c.secondTicks) / double(k_tick),
                      satellitesInEpoch);
        text += line;
        for (size_t j = 0; j < meas.size();) {
            const int system = meas[j].system, prn = meas[j].prn;
            const size_t start = text.size();
            text.resize(start + 3 + size_t(columns[system]) * 64, ' ');
            char *row = &text[start];
            row[0] = k_systemLetters[system];
            row[1] = char('0' + prn / 10);
            row[2] = char('0' + prn % 10);
            for (; j < meas.size() && meas[j].system == system && meas[j].prn == prn; ++j) {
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
        return true;
    };
    if (!walk(false, write, error))
        return false;
    if (!file.write(text))
        return file.failure(error);
    return true;
}

std::string Conversion::navigationHeader() const
{
    const bool mixed = navCount[SysGps] && navCount[SysBeidou];
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%Y%m%d %H%M%S UTC", &utc);

    std::string h;
    h += headerLine(format("%9.2f%11s", 3.04, "") + ascii("N: GNSS NAV DATA", 20) +
                        (mixed              ? "M: MIXED"
                         : navCount[SysGps] ? "G: GPS"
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
    return h;
}

std::string Conversion::navigationEntry(const NavRecord &r) const
{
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
    // Sent when the epoch before it was received (the first epoch of the log
    // when none came before), and not after its fit interval ends; told in
    // seconds of the record's own week.
    const int64_t seen = r.seenAt ? r.seenAt : firstTicks;
    const int64_t sent =
        std::min((r.system == SysBeidou ? seen - k_bdsOffsetTicks : seen), r.toc + k_fitTicks);
    const double sentSeconds = double(sent - r.toe / k_weekTicks * k_weekTicks) / double(k_tick);
    const double sc = k_gpsPi;
    std::string t;
    if (r.system == SysGps) {
        const auto e = recordOf<MsgGpsEph>(r.raw, int(sizeof r.raw));
        t = epochLine('G', e.Svid, r.toc);
        sci(t, scaled(e.Af0, -31));
        sci(t, scaled(e.Af1, -43));
        sci(t, scaled(e.Af2, -55));
        t += '\n';
        orbit(t, {double(e.Iodc & 0xFF), scaled(e.Crs, -5), scaled(e.DeltaN, -43) * sc,
                  scaled(e.M0, -31) * sc});
        orbit(t, {scaled(e.Cuc, -29), scaled(double(e.Es), -33), scaled(e.Cus, -29),
                  scaled(double(e.Sqra), -19)});
        orbit(t, {double((r.toe % k_weekTicks) / k_tick), scaled(e.Cic, -29),
                  scaled(e.Omega0, -31) * sc, scaled(e.Cis, -29)});
        orbit(t, {scaled(e.i0, -31) * sc, scaled(e.Crc, -5), scaled(e.w, -31) * sc,
                  scaled(e.OmegaDot, -43) * sc});
        orbit(t, {scaled(e.IDOT, -43) * sc, 0.0, double(r.toe / k_weekTicks), 0.0});
        orbit(t, {uraMetres(e.Ura), double(e.Health), scaled(e.Tgd, -31), double(e.Iodc)});
        // The usual four-hour fit.
        orbit(t, {sentSeconds, 4.0});
    } else {
        const auto e = recordOf<MsgBdsEph>(r.raw, int(sizeof r.raw));
        // The epoch is told in BDS time; civil() counts from the GPS epoch,
        // so the BDS epoch's offset is added back for the calendar.
        t = epochLine('C', e.Svid, r.toc + int64_t(k_bdsEpochWeeks) * k_weekTicks);
        sci(t, scaled(e.Af0, -33));
        sci(t, scaled(e.Af1, -50));
        sci(t, scaled(e.Af2, -66));
        t += '\n';
        orbit(t, {double(e.Iode), scaled(e.Crs, -6), scaled(e.DeltaN, -43) * sc,
                  scaled(e.M0, -31) * sc});
        orbit(t, {scaled(e.Cuc, -31), scaled(double(e.Es), -33), scaled(e.Cus, -31),
                  scaled(double(e.Sqra), -19)});
        orbit(t, {double((r.toe % k_weekTicks) / k_tick), scaled(e.Cic, -31),
                  scaled(e.Omega0, -31) * sc, scaled(e.Cis, -31)});
        orbit(t, {scaled(e.i0, -31) * sc, scaled(e.Crc, -6), scaled(e.w, -31) * sc,
                  scaled(e.OmegaDot, -43) * sc});
        orbit(t, {scaled(e.IDOT, -43) * sc, 0.0, double(r.toe / k_weekTicks), 0.0});
        orbit(t, {uraMetres(e.Ura), double(e.Health), e.Tgd * 1e-10, 0.0});
        orbit(t, {sentSeconds, double(e.Iodc)});
    }
    return t;
}

bool Conversion::writeNavigation(StagedFile &file, std::string &error)
{
    std::string text = navigationHeader();
    std::rewind(navSorted.get());
    NavRecord r;
    while (std::fread(&r, sizeof r, 1, navSorted.get()) == 1) {
        text += navigationEntry(r);
        if (text.size() >= (1 << 20)) {
            if (!file.write(text))
                return file.failure(error);
            text.clear();
        }
    }
    if (std::ferror(navSorted.get())) {
        error = "cannot read back the temporary file";
        return false;
    }
    if (!file.write(text))
        return file.failure(error);
    return true;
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
