/*
 * Turns a KEOBIN receiver log into a RINEX 3.04 observation file and, where the log holds usable
 * GPS or BDS ephemerides, a navigation file beside it. The log is read once: its measurements go
 * to the epoch assembler, its ephemerides to a temporary file, and positions, GLONASS channels and
 * clock and ionosphere messages into members. The epochs are then walked twice, first to learn
 * what the header must state (satellites, signals, first and last time, spacing), then to write
 * them, and both walks must pick the same epochs. Ephemerides are dated and sorted between the
 * walks, as their weeks may rest on the first epoch found. Both outputs are staged and take their
 * places together at the end.
 */
#include "RinexConverter.h"

#include "EpochAssembler.h"
#include "RinexText.h"
#include "RinexVocabulary.h"
#include "SkippedBytes.h"
#include "Spacings.h"
#include "SpoolCursor.h"
#include "StagedFile.h"
#include "TemporaryFiles.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace k2rnx;
namespace fs = std::filesystem;

// Nominal user range accuracy of an accuracy index, metres.
double uraMetres(int index)
{
    // Indexed by the accuracy index as broadcast, so the order of the values matters;
    // navigationEntry() uses it for both GPS and BDS.
    static const double nominal[16] = {2.0,  2.8,   4.0,   5.7,   8.0,    11.3,   16.0,   32.0,
                                       64.0, 128.0, 256.0, 512.0, 1024.0, 2048.0, 4096.0, 6144.0};
    // An index outside the table takes its nearest end: 15 and anything above it give 6144 m, a
    // negative one 2 m.
    return nominal[std::clamp(index, 0, 15)];
}

// The value of pi the GPS interface specification sets for its users. Broadcast angles come in
// half circles, and navigationEntry() multiplies them by this one rather than by M_PI.
const double k_gpsPi = 3.1415926535898;

// An integer of the broadcast times its scale 2^exponent. One function, not
// the overloads of ldexp, so the records' little-endian members convert.
double scaled(double value, int exponent)
{
    // ldexp() changes only the exponent, so no digits of the broadcast integer are lost: scaled(3,
    // -2) is exactly 0.75.
    return std::ldexp(value, exponent);
}

// An ephemeris as the log gave it, with the time of the epoch last read
// before it (0 when none came first) and that frame's group: what its week
// is resolved against and when it was received. Its times are resolved when
// the ephemerides are sorted.
struct NavRecord
{
    // In GPS time. sortEphemerides() sets it back to 0 where the group it came from proves
    // misdated, and the first epoch written then stands in for it.
    int64_t seenAt;
    uint64_t seenGroup;
    // Zero in the spool until resolve() fills them. Those of a BDS record count from the start of
    // BDS time, so they must not be compared with seenAt without the offset.
    int64_t toe, toc;  // full times, of the system's own time scale
    // Counts the ephemerides spooled, which makes the order of the sort definite where all else is
    // equal.
    uint64_t sequence; // in the log
    uint8_t system, prn;
    // The issue as issueOf() gives it: Iodc for GPS, Iode for BDS.
    uint16_t issue;
    // Fills the members before raw up to 48 bytes, so that the record, written to the temporary
    // files byte for byte, is 144 bytes without a hidden gap.
    uint32_t pad;
    uint8_t raw[96];
};
// ephemeris() copies a whole message into raw, so a message type that outgrew it would be written
// past the end of the record.
static_assert(sizeof(MsgGpsEph) <= sizeof(NavRecord::raw) &&
                  sizeof(MsgBdsEph) <= sizeof(NavRecord::raw),
              "an ephemeris fits its spool record");

// The order of the navigation file; the same ephemeris met again is one.
bool navBefore(const NavRecord &a, const NavRecord &b)
{
    // The sequence comes last: of equal ephemerides the one met first in the log sorts first, and
    // it is the one the merge keeps.
    return std::tie(a.system, a.prn, a.toc, a.toe, a.issue, a.sequence) <
           std::tie(b.system, b.prn, b.toc, b.toe, b.issue, b.sequence);
}

// Compares the keys of navBefore() without the sequence. Equal ephemerides therefore stand side by
// side once sorted, and comparing each with the last one written is enough to find repeats.
bool sameEphemeris(const NavRecord &a, const NavRecord &b)
{
    return std::tie(a.system, a.prn, a.toc, a.toe, a.issue) ==
           std::tie(b.system, b.prn, b.toc, b.toe, b.issue);
}

// The full week nearest `reference` among those whose low bits give `wn`.
int nearestWeek(int wn, int modulus, int referenceWeek)
{
    // The latest week not after the reference with these low bits; adding the modulus before the
    // second remainder keeps the distance from going negative. With modulus 1024 and reference
    // week 2350, wn 300 gives 2348, which stays. wn 310 gives 1334, which is 1016 weeks back and
    // so more than half the modulus, and becomes 2358.
    const int base = referenceWeek - ((referenceWeek - wn) % modulus + modulus) % modulus;
    return referenceWeek - base > modulus / 2 ? base + modulus : base;
}

// A time of week against a full week, moved by a week when that brings it
// nearer the reference.
int64_t nearTime(int week, int64_t towTicks, int64_t reference)
{
    // Moves by one week at most, so the week must be right to within one already. With a reference
    // 604000 s into week w, a time of week of 0 lies 604000 s before it, more than half a week,
    // and becomes the start of week w + 1.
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

// ------------------------------------------------------------- converter

class Conversion
{
public:
    // Keeps references to the options and the stream, so both must outlive the conversion.
    Conversion(const RinexOptions &options, std::ostream &steps) : o(options), out(steps) {}
    // Adds to counters that start at zero with the object, so one object serves one conversion. On
    // false, `error` holds the reason.
    bool run(std::string &error);

private:
    bool read(std::string &error);
    void frame(const uint8_t *frame, int length);
    void measurements(const RxmMeasX &m, int records, int frameBytes);
    template <typename Record>
    void ephemeris(System system, const uint8_t *payload, int length, int unit);
    void nmeaLine(const char *line, int length);
    // The receiver's place, earth-centred, into `ecef`; false when it is none.
    bool addPosition(double latDeg, double lonDeg, double height, double ecef[3]);
    bool survey(std::string &error);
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

    // Declared before epochs_, whose initializer reads o.output: members are initialized in the
    // order of their declaration.
    const RinexOptions &o;
    std::ostream &out;
    // Filled by read(), judged by survey(), then walked by survey() and again by
    // writeObservations().
    EpochAssembler epochs_{o.output};
    // The first failure to write a temporary file, 0 while none failed.
    int spoolErrno = 0;

    // What the log held.
    long long frames = 0, measxFrames = 0, otherAntenna = 0, badTime = 0, offInterval = 0,
              skippedMeas = 0, repeatedMeas = 0, epochs = 0, emptyEpochs = 0;
    // The first two are of the epochs written and are set by survey(). The third is the time of
    // the last RXM-MEASX epoch of antenna 0 with a valid time while reading, 0 before the first.
    int64_t firstTicks = 0, lastTicks = 0, lastSeenTicks = 0;
    // Bytes of frames of other protocols.
    long long otherBytes = 0;
    // The spacing most common among the epochs written.
    int64_t writtenStep = 0;
    // One bit for each satellite number and one for each signal index, of the epochs written.
    // Numbers must therefore stay below 64 and signal indexes below 32.
    uint64_t satellites[SystemCount] = {};
    uint32_t signalsSeen[SystemCount] = {};
    // The last positive value wins, and the header prefers it to the one of the GPS UTC message.
    int leapFromMeas = 0; // of the epochs written
    bool haveVersion = false;
    MonVer version{};

    // Ephemerides: spooled as they come, then sorted (runs of a bounded
    // size, merged), each issue once.
    FilePtr navSpool{nullptr, &std::fclose}, navSorted{nullptr, &std::fclose};
    // navSpooled is the number of records in navSpool, repeats included, and sortEphemerides()
    // reads back exactly that many. navCount is what is left by system once repeats are dropped,
    // and decides whether there is a navigation file at all.
    long long navSpooled = 0, navCount[SystemCount] = {};
    long long ephInvalid = 0, ephNoSatellite = 0, badEphemerides = 0, ephCut = 0, ephGlonass = 0;
    // Set once a message marked valid has come; a later valid one replaces it, an invalid one
    // leaves it alone.
    bool haveGpsUtc = false, haveBdsUtc = false, haveGpsIon = false, haveBdsIon = false;
    MsgGnssUtc gpsUtc{}, bdsUtc{};
    MsgGnssIon gpsIon{}, bdsIon{};
    // The sum of the positions in metres, earth-centred; observationHeader() divides it by their
    // count.
    double position[3] = {};
    long long positions = 0;
    // By satellite number from 1 to 32: the frequency channel from -7 to 6, or 99 while no message
    // has told it.
    int glonassFrequency[33];

    // Loss of lock is judged on every epoch of antenna 0 in order of time,
    // also those the interval leaves out; a flag waits for the next phase
    // written.
    struct Track
    {
        // -2 is neither the index of an epoch nor the one before epoch 0, so a signal not yet seen
        // cannot pass for one that follows on.
        long long lastEpoch = -2;
        int64_t lastTicks = 0;
        bool pending = false;
    };
};

// The steps depend on each other in this order: survey() needs the whole log read, the reports
// need its counts, and the ephemerides need the first epoch it finds. No output takes its place
// before commitAll(), so an earlier return leaves existing files as they were.
bool Conversion::run(std::string &error)
{
    // 99 lies outside the channels from -7 to 6, so the range checks treat such a satellite's
    // channel as unknown and the header leaves it out of its slot list.
    std::fill(std::begin(glonassFrequency), std::end(glonassFrequency), 99);
    if (!epochs_.open() || !(navSpool = temporaryFile())) {
        // Taken at once, since building the message may itself change errno.
        const int why = errno;
        error = cannotMakeTemporary(why);
        return false;
    }

    out << "k2rnx: reading " << o.input << std::endl;
    if (!read(error))
        return false;
    out << "k2rnx: " << frames << " KEOBIN frames, " << measxFrames << " of them RXM-MEASX"
        << std::endl;
    const long long damagedFrames = epochs_.damagedFrames;
    if (otherBytes)
        out << "k2rnx: " << otherBytes << " bytes of other data skipped" << std::endl;
    // Stops before survey(), which has nothing to judge here. Damaged frames are therefore
    // reported without the count of epochs lost, which takes the log's spacing to tell.
    if (measxFrames == 0 || epochs_.inputEpochs == 0) {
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
    // log's spacing where such frames stood can. Said beside other data too:
    // none of it was an epoch.
    if (damagedFrames || otherBytes) {
        long long lost = 0;
        if (!epochs_.epochsLostToDamage(lost, error))
            return false;
        out << "k2rnx: " << damagedFrames << " damaged frames skipped, " << lost << " epochs lost"
            << std::endl;
    }
    if (epochs_.strayFrames)
        out << "k2rnx: " << epochs_.strayFrames
            << " stray frames left out (their values are of another time)" << std::endl;
    if (otherAntenna)
        out << "k2rnx: " << otherAntenna << " epochs of antenna 1 left out" << std::endl;
    if (epochs_.joinedFrames)
        out << "k2rnx: " << epochs_.joinedFrames << " frames joined to the epoch of the same time"
            << std::endl;
    if (badTime)
        out << "k2rnx: " << badTime << " epochs without a valid time left out" << std::endl;
    if (epochs_.loneEpochs)
        out << "k2rnx: " << epochs_.loneEpochs << " epochs more than "
            << double(epochs_.loneLimit) / double(k_tick)
            << " s from both neighbours (the log's epochs come every "
            << double(epochs_.logStep) / double(k_tick) << " s) left out" << std::endl;
    if (skippedMeas)
        out << "k2rnx: " << skippedMeas
            << " measurements of an unknown satellite, or of a signal not of their system, left out"
            << std::endl;
    // The repeats survey() counted are those left within a merged epoch; those the assembler
    // dropped earlier are added. writeObservations() drops repeats again but does not count them,
    // so none is counted twice.
    repeatedMeas += epochs_.resentMeas;
    if (repeatedMeas)
        out << "k2rnx: " << repeatedMeas
            << " measurements repeated within their epoch left out (the first kept)" << std::endl;
    // Epochs without a valid time never reached the assembler, so they are added to the total as
    // well as to those left out. Of 10 epochs, 5 left out still pass and 6 end the conversion.
    const long long allEpochs = epochs_.logEpochs + badTime, leftOut = epochs_.loneEpochs + badTime;
    if (leftOut * 2 > allEpochs) {
        error = format("%lld of the %lld epochs of %s left out: their times contradict each other",
                       leftOut, allEpochs, o.input.c_str());
        return false;
    }
    if (emptyEpochs)
        out << "k2rnx: " << emptyEpochs << " epochs without a measurement left out" << std::endl;
    // Epochs were there, but each was off the interval, without measurements or left out for its
    // time. The message tells whether some did lie on the interval and were merely empty.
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
    // Must follow survey(): an ephemeris met before any epoch is dated from firstTicks, and which
    // groups are misdated is known only after the judging.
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
    // The message names the file that failed: the navigation file where it did, else the
    // observation file.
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

// One pass in pieces of 64 KiB. Every byte goes both to the frame reader and to the sorter of
// skipped bytes, and those between frames are also collected into NMEA lines. A temporary file
// that cannot be written does not stop the reading; it is reported at the end.
bool Conversion::read(std::string &error)
{
    std::error_code ec;
    // On Linux fopen() opens a folder for reading without complaint and only the read fails, so a
    // folder is told by name here.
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
    // -1 while no line is being collected, else the number of characters held in `line`, its "$"
    // included.
    int lineLength = -1;
    // What no good frame holds is sorted into text, other protocols' frames
    // and damage, each good frame told by its place in the log.
    SkippedBytes skipped(
        [this](long long frames, long long bytes) { epochs_.damage(frames, bytes); });
    // The bytes of the log given to the reader so far, from which the place of each frame is
    // worked out.
    uint64_t pushed = 0;
    // The reader may hold bytes beyond the end of a frame, so the frame ends rest_count before the
    // last byte pushed. With 1000 bytes pushed, a rest of 20 and a frame of 120, it covers bytes
    // 860 up to 980. The loop goes on because the bytes held back can contain further whole
    // frames.
    const auto takeFrames = [&] {
        do {
            const uint64_t end = pushed - uint64_t(reader->rest_count);
            skipped.frame(end - uint64_t(reader->count), end);
            frame(reader->buf, reader->count);
        } while (keobin_reader_next(*reader));
    };
    for (;;) {
        const size_t n = std::fread(piece.data(), 1, piece.size(), in.get());
        // The sorter gets the whole piece before any frame in it is told, so the places
        // takeFrames() names lie among bytes it already has.
        skipped.add(piece.data(), n);
        for (size_t i = 0; i < n; ++i) {
            // Inside a frame the bytes before the next one the reader must
            // look at are only stored: a run of them goes in at once.
            if (!reader->done && reader->count >= 4 && keobin_reader_pending(*reader)) {
                // The run counts in `pushed` and in `i` alike, just as bytes pushed singly do;
                // otherwise the places of later frames would drift from the log. It may use up the
                // piece, and then no byte is left to push below.
                const uint8_t *p = piece.data() + i;
                const auto run = size_t(keobin_reader_take(*reader, p, piece.data() + n) - p);
                if (run) {
                    pushed += run;
                    i += run;
                    lineLength = -1;
                    if (i == n)
                        break;
                }
            }
            const uint8_t b = piece[i];
            ++pushed;
            if (keobin_reader_push(*reader, b)) {
                takeFrames();
                continue;
            }
            // Inside a frame a "$" is a byte of its payload.
            if (reader->count >= 2 && !keobin_reader_between_frames(*reader)) {
                lineLength = -1;
                continue;
            }
            // A "$" starts the line afresh even in the middle of another, so a sentence cut short
            // does not swallow the next one.
            if (b == '$') {
                line[0] = '$';
                lineLength = 1;
            } else if (lineLength > 0) {
                if (b == '\n') {
                    // The line goes without its newline but perhaps with a carriage return, which
                    // nmeaLine() takes off.
                    nmeaLine(line, lineLength);
                    lineLength = -1;
                } else if (lineLength < int(sizeof line)) {
                    line[lineLength++] = char(b);
                } else {
                    // A line longer than the buffer is dropped whole and the rest of it ignored up
                    // to the next "$". NMEA 0183 sentences have at most 82 characters, so a real
                    // one fits.
                    lineLength = -1;
                }
            }
        }
        // fread() gives less than it was asked for only at the end of the file or on an error, and
        // ferror() tells the two apart.
        if (n < piece.size()) {
            if (std::ferror(in.get())) {
                error = "cannot read " + o.input + ": " + std::strerror(errno);
                return false;
            }
            break;
        }
    }
    // A frame the log ends inside, and the frames among its bytes.
    while (keobin_reader_finish(*reader))
        takeFrames();
    // May still report damage at the end of the log, which goes to epochs_; so it comes before
    // finishSpool().
    skipped.finish();
    otherBytes = skipped.otherBytes();
    // An earlier failure keeps its number, as the first one is nearest the cause.
    if (const int why = epochs_.finishSpool(); why != 0 && spoolErrno == 0)
        spoolErrno = why;
    // Writes to the spool are buffered, so a full disk may show only when the buffer is flushed.
    if (std::fflush(navSpool.get()) != 0 || std::ferror(navSpool.get()))
        spoolFailed();
    return spoolErrno == 0 || temporaryFailure(error, spoolErrno);
}

void Conversion::spoolFailed()
{
    // 0 stands for no failure, so a failure that set no errno is recorded as EIO rather than lost.
    // Only the first is kept.
    if (spoolErrno == 0)
        spoolErrno = errno ? errno : EIO;
}

// A temporary file that cannot be written. The limit on the size of a file
// strikes the output too, which is larger than the temporary data: the
// output is named.
bool Conversion::temporaryFailure(std::string &error, int why) const
{
    // The result is false in every case, so that a caller can return it directly.
    error = cannotWriteTemporary(o.output, why);
    return false;
}

// Hands one good frame to its handler by the class and message number in bytes 4 and 5. The
// payload begins at byte 6, and `length` counts the whole frame. Messages too short for their
// record are passed over, except ephemerides, which ephemeris() counts as cut.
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
        // The records the payload has room for limit those read: 176 bytes hold (176 - 16) / 32 =
        // 5, and 5 are used even where NumMeas says 8.
        const auto m = recordOf<RxmMeasX>(payload, len);
        if (m.Antenna != 0) {
            ++otherAntenna;
            return;
        }
        // Never past the records the frame carries, nor past the 32 it can.
        measurements(m, std::min({int(m.NumMeas), 32, (len - 16) / 32}), length);
    } else if (cls == 0x08 && sub == 0x07) {
        ephemeris<MsgGpsEph>(SysGps, payload, len, 16);
    } else if (cls == 0x08 && sub == 0x02) {
        ephemeris<MsgBdsEph>(SysBeidou, payload, len, 8);
    } else if (cls == 0x08 && sub == 0x08) {
        ++ephGlonass;
    } else if (cls == 0x08 && (sub == 0x05 || sub == 0x00) && len >= int(sizeof(MsgGnssUtc))) {
        // Message 0x05 is the GPS one and 0x00 the BDS one; the ionosphere pair below is 0x06 and
        // 0x01 in the same way.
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
        double place[3];
        // The height over the geoid plus the geoid's separation is the height over the ellipsoid,
        // which addPosition() converts from. A fix it refuses counts as no place.
        const bool placed = (p.PosValid == 7 || p.PosValid == 8) &&
                            addPosition(p.Latitude, p.Longitude,
                                        double(p.Height) + double(p.SepGeoid), place);
        const double speed = p.Speed3D;
        const bool moving = (p.VelValid == 7 || p.VelValid == 8) && std::isfinite(speed);
        // Speed and place are valid independently of each other; a null pointer stands for the one
        // the message does not give.
        epochs_.fix(moving ? &speed : nullptr, placed ? place : nullptr);
    } else if (cls == 0x03 && sub == 0x11 && len >= 16) {
        const auto s = recordOf<RxmSvPos>(payload, len);
        // Limited like the measurements, with records of 48 bytes after the first 16: a payload of
        // 208 bytes holds 4.
        const int n = std::min({int(s.NumMeas), 32, (len - 16) / 48});
        for (int k = 0; k < n; ++k)
            if (s.Sats[k].Gnssid == 2) {
                // 0 means the number is no GLONASS satellite RINEX knows. GlnFreqid 8 gives
                // channel 1, and the range from 0 to 13 gives -7 to 6; anything above leaves the
                // channel as it was.
                const int prn = rinexPrn(SysGlonass, s.Sats[k].Svid);
                // The frequency channel comes as its number plus 7.
                if (prn && s.Sats[k].GlnFreqid <= 13)
                    glonassFrequency[prn] = int(s.Sats[k].GlnFreqid) - 7;
            }
    }
}

// Overloaded so that the ephemeris template can ask either message for its issue, which tells
// apart two ephemerides of one satellite with the same times.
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
    // Checked before the record is read, as the tests below look at its fields.
    if (length < int(sizeof(Record))) {
        ++ephCut;
        return;
    }
    const auto e = recordOf<Record>(payload, length);
    if (!e.Valid) {
        ++ephInvalid;
        return;
    }
    // Only satellite numbers that RINEX uses unchanged are taken, as the number is both stored and
    // printed as it came.
    if (e.Svid == 0 || rinexPrn(system, e.Svid) != e.Svid) {
        ++ephNoSatellite;
        return;
    }
    // Toe and Toc count the same units (16 s GPS, 8 s BDS): a value past the
    // end of the week is no time of this message.
    if (int64_t(e.Toe.value()) * unit >= 604800 || int64_t(e.Toc.value()) * unit >= 604800) {
        // In units of 16 s a value of 37800 or more ends here (37800 * 16 = 604800), in units of 8
        // s one of 75600 or more.
        ++badEphemerides;
        return;
    }
    NavRecord r;
    // The record goes to disk byte for byte. Clearing it first gives the part of raw beyond a
    // shorter message, and the times not yet resolved, definite values.
    std::memset(&r, 0, sizeof r);
    r.seenAt = lastSeenTicks;
    // Kept so that sortEphemerides() can ask later whether the frame that dated this ephemeris was
    // itself misdated, which cannot be known while the log is still being read.
    r.seenGroup = epochs_.currentGroup();
    r.sequence = uint64_t(navSpooled++);
    r.system = uint8_t(system);
    r.prn = e.Svid;
    r.issue = uint16_t(issueOf(e));
    std::memcpy(r.raw, &e, sizeof e);
    if (std::fwrite(&r, sizeof r, 1, navSpool.get()) != 1)
        spoolFailed();
}

// Converts the records of one frame to spool form and hands them to the assembler under the
// frame's time. `records` must not exceed 32, the size of the array below; frame() sees to that.
void Conversion::measurements(const RxmMeasX &m, int records, int frameBytes)
{
    const double tow = m.RcvTime;
    const int week = m.WN;
    // A time of week must lie from 0 up to but not including 604800 s. A frame that fails changes
    // nothing but the count, so ephemerides after it keep the time of the last good one.
    if (!std::isfinite(tow) || tow < 0 || tow >= 604800 || week < 0) {
        ++badTime;
        return;
    }
    // Full GPS time in ticks of 100 ns, with the time of week rounded to the nearest: 1.5 s into
    // week 2300 is 2300 weeks plus 15000000 ticks.
    const int64_t ticks = int64_t(week) * k_weekTicks + std::llround(tow * double(k_tick));
    // Set before the records are looked at, so a frame without a usable measurement still dates
    // the ephemerides that follow.
    lastSeenTicks = ticks;

    SpoolMeas meas[32];
    uint32_t count = 0;
    for (int k = 0; k < records; ++k) {
        const rxm_measx_meas &r = m.Meas[k];
        const int signal = r.Freqid;
        // The range is tested first because the second test indexes the table. An entry with a
        // negative gnssid is accepted with any Gnssid.
        if (signal >= k_signalCount ||
            (k_signals[signal].gnssid >= 0 && k_signals[signal].gnssid != r.Gnssid)) {
            ++skippedMeas;
            continue;
        }
        // The system follows from the signal, not from Gnssid, so the satellite number is read by
        // the numbering of the signal's system.
        const System system = k_signals[signal].system;
        int prn = rinexPrn(system, r.Svid);
        // A QZSS L1S signal whose number rinexPrn() does not know gets a second try with the
        // numbering of that signal; only if that gives 0 too is the measurement left out.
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
        // Stored as the signal whose column it is written to, which need not equal Freqid;
        // signalsSeen and the tables of writeObservations() are indexed by it.
        s.signal = uint8_t(columnSignal(signal));
        s.cn0 = r.CN0;
        s.lock = r.Locktime;
        // Bits 0 and 1 mark a valid range and phase, while the half-cycle flag is set where bit 2
        // is missing. A TrkStat of 3 gives all three flags, one of 7 only the first two.
        s.flags = uint8_t((r.TrkStat & 1 ? PrValid : 0) | (r.TrkStat & 2 ? CpValid : 0) |
                          (r.TrkStat & 4 ? 0 : HalfCycle));
    }
    // Called even when no measurement was usable, so the epoch itself still counts. A leap second
    // count that is not positive goes on as 0, unknown.
    epochs_.add(ticks, meas, count, m.LeapS > 0 ? int32_t(m.LeapS) : 0, frameBytes);
}

// What the files will hold: the log's spacing first, which says which
// epochs are left out and how firmly each group of frames sits in its place,
// then the epochs written, their satellites and signals and their spacing.
bool Conversion::survey(std::string &error)
{
    // The channels are complete only once the whole log is read, and judge() needs them: without
    // its channel a GLONASS signal has no wavelength and its Doppler predicts nothing.
    epochs_.setGlonassChannels(glonassFrequency);
    if (!epochs_.judge(error))
        return false;
    Spacings written;
    const auto look = [&](const MergedEpoch &e, std::vector<SpoolMeas> &meas, bool lone) {
        // Told of every epoch the walk gives, lone ones too, before any is passed over.
        epochs_.account(e, lone);
        if (lone || e.frames == 0)
            return true;
        // Repeats are dropped before the measurements are counted or their signals noted, and the
        // difference is what the report calls repeated.
        const size_t given = meas.size();
        keepFirst(meas);
        repeatedMeas += (long long)(given - meas.size());
        // Tested before emptiness, so an empty epoch off the interval counts only as off the
        // interval.
        if (!onInterval(e.ticks)) {
            ++offInterval;
            return true;
        }
        if (meas.empty()) {
            ++emptyEpochs;
            return true;
        }
        // Spacings are taken between epochs that are written, so the first has none, and those
        // left out between two widen their spacing.
        if (epochs++ == 0)
            firstTicks = e.ticks;
        else
            written.add(e.ticks - lastTicks);
        lastTicks = e.ticks;
        if (e.leap > 0)
            leapFromMeas = e.leap;
        for (const SpoolMeas &s : meas) {
            // Noted only for epochs that are written, so the header names no satellite or signal
            // without a value in the file.
            satellites[s.system] |= uint64_t(1) << s.prn;
            signalsSeen[s.system] |= uint32_t(1) << s.signal;
        }
        return true;
    };
    if (!epochs_.walk(look, error))
        return false;
    writtenStep = written.common();
    return true;
}

// On a multiple of the interval within a few milliseconds, as a receiver
// clock that is not steered drifts.
bool Conversion::onInterval(int64_t ticks) const
{
    const int64_t step = std::max<int64_t>(1, std::llround(o.interval * double(k_tick)));
    // 25 ms, or half the step where that is less. At an interval of 30 s an epoch at 29.990 s is
    // 10 ms short of a multiple and is written; one at 30.030 s is 30 ms past it and is not.
    const int64_t tolerance = std::min<int64_t>(step / 2, k_tick / 40);
    // Multiples count from the start of the GPS week, so an interval that does not divide the week
    // starts anew at each one.
    const int64_t off = (ticks % k_weekTicks) % step;
    return off < tolerance || step - off < tolerance;
}

// A full time for each ephemeris, from the week its epoch before gives.
void Conversion::resolve(NavRecord &r) const
{
    if (r.system == SysGps) {
        const auto e = recordOf<MsgGpsEph>(r.raw, int(sizeof r.raw));
        // An ephemeris with no usable epoch before it is dated from the first epoch written.
        const int64_t reference = r.seenAt ? r.seenAt : firstTicks;
        // Only the low 10 bits of the week are used, and the reference supplies the rest; BDS
        // below does the same with 13 bits.
        const int wn = nearestWeek(e.WN % 1024, 1024, referenceWeek(r.seenAt));
        r.toe = nearTime(wn, int64_t(e.Toe.value()) * 16 * k_tick, reference);
        // Set against toe rather than the reference, so the two times of one ephemeris stay on the
        // same side when a week ends between them.
        r.toc = nearTime(wn, int64_t(e.Toc.value()) * 16 * k_tick, r.toe);
    } else {
        const auto e = recordOf<MsgBdsEph>(r.raw, int(sizeof r.raw));
        // Moved to BDS time before anything is compared with it, as the week and times of a BDS
        // ephemeris count from the BDS epoch.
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
    // navSorted stays null here. navCount is then zero too, so run() does not call
    // writeNavigation(), which would read it.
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
    // 32768 records of 144 bytes, about 4.7 MB sorted at a time. A log with 40000 ephemerides
    // gives two runs, of 32768 and 7232.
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
                // The time of a misdated frame would resolve the week wrongly, so the record falls
                // back on the first epoch.
                if (r.seenAt && epochs_.misdated(r.seenGroup))
                    r.seenAt = 0;
                // Before the sort, as toc and toe are among its keys.
                resolve(r);
            }
            std::sort(records.begin(), records.end(), navBefore);
            if (std::fwrite(records.data(), sizeof(NavRecord), records.size(), sortedRuns.get()) !=
                records.size())
                return cannotWrite();
            // The run's place in sortedRuns, in bytes, its end being one past its last.
            navRuns.push_back({uint64_t(done) * sizeof(NavRecord),
                               uint64_t(done + (long long)records.size()) * sizeof(NavRecord)});
            done += (long long)records.size();
        }
    }
    navSpool.reset();
    // The cursors read through the file descriptor, past the stream's buffer, so whatever is still
    // in the buffer must reach the file first.
    if (std::fflush(sortedRuns.get()) != 0)
        return cannotWrite();

    const size_t buffer = cursorBuffer(navRuns.size(), sizeof(NavRecord));
    std::vector<SpoolCursor> cursors;
    cursors.reserve(navRuns.size());
    std::vector<NavRecord> heads(navRuns.size());
    std::vector<size_t> heap;
    // Turned round on purpose: the heap functions keep the greatest element in front, and with
    // this order that is the run whose head comes earliest.
    const auto later = [&](size_t a, size_t b) { return navBefore(heads[b], heads[a]); };
    bool ok = true;
    // Loads the next record of run i and puts the run back into the heap. The head is read before
    // the push because the heap compares it. A run at its end simply stays out, and a failed read
    // clears `ok`, which ends the merge.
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
            // A copy, since advance() below overwrites the head with the next record of that run.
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

bool Conversion::addPosition(double latDeg, double lonDeg, double height, double ecef[3])
{
    // A latitude and longitude of exactly 0 are taken as no fix, and a height beyond 100 km as an
    // error. A place refused here touches neither the sum nor the count.
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg) || !std::isfinite(height) ||
        std::fabs(latDeg) > 90 || std::fabs(lonDeg) > 180 || std::fabs(height) > 100000 ||
        (latDeg == 0 && lonDeg == 0))
        return false;
    // The semi-major axis and flattening of WGS 84; n below is the ellipsoid's radius of curvature
    // across the meridian at this latitude.
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double lat = latDeg * M_PI / 180, lon = lonDeg * M_PI / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    ecef[0] = (n + height) * std::cos(lat) * std::cos(lon);
    ecef[1] = (n + height) * std::cos(lat) * std::sin(lon);
    ecef[2] = (n * (1 - e2) + height) * std::sin(lat);
    // Averaged as earth-centred coordinates, not as angles: longitudes of 179.999 and -179.999
    // degrees meet near 180, where the mean of the angles would be 0.
    for (int k = 0; k < 3; ++k)
        position[k] += ecef[k];
    ++positions;
    return true;
}

// "$xxGGA" with a good checksum and a fix: latitude, longitude, altitude
// over the geoid and the geoid's separation.
void Conversion::nmeaLine(const char *line, int length)
{
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n'))
        --length;
    // The length is tested first, so that the bytes compared and the "*" third from the end lie
    // within the line.
    if (length < 10 || std::memcmp(line + 3, "GGA,", 4) != 0 || line[length - 3] != '*')
        return;
    // The exclusive or of the characters between the "$" and the "*", set against the two
    // hexadecimal digits at the end.
    unsigned sum = 0;
    for (int i = 1; i < length - 3; ++i)
        sum ^= uint8_t(line[i]);
    if (std::strtoul(std::string(line + length - 2, 2).c_str(), nullptr, 16) != sum)
        return;
    // Field 0 is the sentence's name, so latitude is field 2, longitude 4, the kind of fix 6,
    // altitude 9 and separation 11. Empty fields keep their place.
    std::vector<std::string> fields(1);
    for (int i = 0; i < length - 3; ++i) {
        if (line[i] == ',')
            fields.emplace_back();
        else
            fields.back() += line[i];
    }
    // Twelve fields make field 11 exist, and the least lengths keep substr() in angle() within its
    // text. An empty separation is let through and counts as 0.
    if (fields.size() < 12 || fields[6].empty() || fields[6] == "0" || fields[2].size() < 4 ||
        fields[4].size() < 5 || fields[9].empty())
        return;
    // Degrees and minutes run together, two digits of degrees for a latitude and three for a
    // longitude: "4830.000" is 48 + 30 / 60 = 48.5 and "01130.000" is 11.5.
    auto angle = [](const std::string &text, int degreeDigits) {
        return std::atof(text.substr(0, size_t(degreeDigits)).c_str()) +
               std::atof(text.substr(size_t(degreeDigits)).c_str()) / 60;
    };
    double lat = angle(fields[2], 2), lon = angle(fields[4], 3);
    if (fields[3] == "S")
        lat = -lat;
    if (fields[5] == "W")
        lon = -lon;
    double place[3];
    if (addPosition(lat, lon, std::atof(fields[9].c_str()) + std::atof(fields[11].c_str()), place))
        epochs_.fix(nullptr, place);
}

int Conversion::referenceWeek(int64_t seenAt) const
{
    return int((seenAt ? seenAt : firstTicks) / k_weekTicks);
}

// Built wholly from what read() and survey() gathered, so it must not be called before them.
std::string Conversion::observationHeader() const
{
    // With one system in the file the type is that system's letter, with several it is mixed.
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
    // A field that fills all its bytes has no terminating zero, so the length is limited to its
    // size.
    auto text = [](const char *field, size_t size) {
        return std::string(field, strnlen(field, size));
    };
    h += headerLine(ascii("", 20) +
                        ascii(haveVersion ? text(version.HwVersion, 32) : std::string(), 20) +
                        ascii(haveVersion ? text(version.SwVersion, 32) : std::string(), 20),
                    "REC # / TYPE / VERS");
    h += headerLine("", "ANT # / TYPE");
    // Stays at zero when no position came, which also avoids dividing by a count of zero.
    double xyz[3] = {};
    for (int i = 0; i < 3 && positions; ++i)
        xyz[i] = position[i] / double(positions);
    h += headerLine(format("%14.4f%14.4f%14.4f", xyz[0], xyz[1], xyz[2]), "APPROX POSITION XYZ");
    h += headerLine(format("%14.4f%14.4f%14.4f", 0.0, 0.0, 0.0), "ANTENNA: DELTA H/E/N");
    for (int s = 0; s < SystemCount; ++s) {
        if (!satellites[s])
            continue;
        // Four types for each signal seen, in rising order of the signal. writeObservations()
        // numbers its columns in the same order, and the two must stay alike or values land under
        // the wrong type.
        std::vector<std::string> codes;
        for (int g = 0; g < k_signalCount; ++g)
            if (signalsSeen[s] >> g & 1)
                for (char kind : {'C', 'L', 'D', 'S'})
                    codes.push_back(kind + std::string(k_signals[g].code));
        // Thirteen types to a line, with the letter and the total only on the first: 5 signals
        // give 20 types, 13 and then 7 behind six blanks.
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
    // The epochs' own count comes first, then that of the GPS UTC message; with neither the line
    // is left out.
    const int leap = leapFromMeas ? leapFromMeas : haveGpsUtc ? gpsUtc.Dtls : 0;
    if (leap)
        h += headerLine(format("%6d", leap), "LEAP SECONDS");
    for (int s = 0; s < SystemCount; ++s)
        if (satellites[s])
            h += headerLine(std::string(1, k_systemLetters[s]), "SYS / PHASE SHIFT");
    if (satellites[SysGlonass]) {
        std::vector<std::string> slots;
        // Satellites whose channel no message gave are left out of the list, and with none known
        // the line states a count of 0.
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
    // Numbers only the signals seen: if signals 0 and 3 were, they get columns 0 and 1 and the
    // others -1. Every signal met below has a column, as both walks take the same epochs.
    int columns[SystemCount] = {};
    for (int s = 0; s < SystemCount; ++s)
        for (int g = 0; g < k_signalCount; ++g)
            column[s][g] = signalsSeen[s] >> g & 1 ? columns[s]++ : -1;

    // One track for each system, satellite number and signal, found by the index worked out below.
    std::vector<Track> tracks(SystemCount * k_maxPrn * k_signalCount);
    // Counts the epochs that are neither lone nor without frames, including those not written, as
    // continuity is judged over them all.
    long long epochIndex = 0;
    std::string text;
    text.reserve(1 << 21);
    const auto write = [&](const MergedEpoch &e, std::vector<SpoolMeas> &meas, bool lone) {
        if (lone || e.frames == 0)
            return true;
        const int64_t ticks = e.ticks;
        // Drops the same repeats as in survey(), so the header and the lines agree. The lines
        // below also need the measurements of a satellite side by side.
        keepFirst(meas);
        const bool written = onInterval(ticks) && !meas.empty();
        // The phase is continuous while its lock time covers the time since
        // the signal was last seen, whatever epochs stood between; a lock
        // time at its largest only says it is longer, which covers the
        // epoch before. The first phase of a signal has no history.
        for (SpoolMeas &s : meas) {
            // A measurement without phase leaves the track alone, so the next phase must cover the
            // time since the last valid one.
            if (!(s.flags & CpValid))
                continue;
            Track &t = tracks[(s.system * k_maxPrn + s.prn) * k_signalCount + s.signal];
            // Lock time is in milliseconds: after a gap of 30 s a lock of 25000 does not cover it
            // and flags the phase, one of 31000 does. A lock of 0 covers nothing.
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

        // Counted where the satellite changes from one measurement to the next, which gives the
        // number of lines that follow.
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
            // Starts as blanks, so a value that is missing needs no writing. Each signal has 64
            // characters: four fields of 16, each with 14 for the value, one for loss of lock and
            // one for strength.
            text.resize(start + 3 + size_t(columns[system]) * 64, ' ');
            // Points into `text`, so nothing may be added to `text` until the row is full.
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
                    // A density of 45 gives 45 / 6 = 7 and one of 60 gives 10, cut to 9; below 12
                    // it is 1.
                    field[15] = strength;
                }
                if (m.flags & CpValid) {
                    fixed14_3(field + 16, m.cp);
                    // Bit 0 tells of a possible slip and bit 1 of a half-cycle ambiguity, so both
                    // together give 3. With neither the place stays blank.
                    const int lli = (m.flags & LossOfLock ? 1 : 0) | (m.flags & HalfCycle ? 2 : 0);
                    if (lli)
                        field[16 + 14] = char('0' + lli);
                    field[16 + 15] = strength;
                }
                fixed14_3(field + 32, m.doppler);
                field[32 + 15] = strength;
                fixed14_3(field + 48, m.cn0);
            }
            // Takes off trailing blanks but stops after the satellite's three characters, so a
            // line keeps its name even without values.
            while (text.size() > start + 3 && text.back() == ' ')
                text.pop_back();
            text += '\n';
        }
        // Written about 1 MiB at a time. The 2 MiB reserved leave room for the epoch that passes
        // the mark, and clear() commonly keeps that room.
        if (text.size() >= (1 << 20)) {
            if (!file.write(text))
                return file.failure(error);
            text.clear();
        }
        return true;
    };
    if (!epochs_.walk(write, error))
        return false;
    if (!file.write(text))
        return file.failure(error);
    return true;
}

std::string Conversion::navigationHeader() const
{
    // Called only when at least one system has an ephemeris, so a file that is neither mixed nor
    // GPS is BDS.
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
    // Two lines for each system, the alpha values as A and the beta values as B, each coefficient
    // with its own power of two.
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
    // The UTC messages give weeks by their low 8 bits, and this week supplies the rest: with 2350
    // here, a Wnt of 44 becomes 2348. Tot counts units of 4096 s, hence the shift by 12.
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
    // Whole seconds suffice, as the clock's reference time is a multiple of 16 s for GPS and 8 s
    // for BDS.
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
    // Both sides of the minimum must be in the record's own time scale, so the time of reception
    // loses the BDS offset first.
    const int64_t sent =
        std::min((r.system == SysBeidou ? seen - k_bdsOffsetTicks : seen), r.toc + k_fitTicks);
    // Counted from the start of the week toe lies in, so it can be negative: received 600 s before
    // a toe at the very start of a week, it is -600.
    const double sentSeconds = double(sent - r.toe / k_weekTicks * k_weekTicks) / double(k_tick);
    // Multiplies the values broadcast in half circles or half circles a second. The harmonic
    // corrections Cuc to Cis are in radians already and go without it.
    const double sc = k_gpsPi;
    std::string t;
    if (r.system == SysGps) {
        const auto e = recordOf<MsgGpsEph>(r.raw, int(sizeof r.raw));
        t = epochLine('G', e.Svid, r.toc);
        sci(t, scaled(e.Af0, -31));
        sci(t, scaled(e.Af1, -43));
        sci(t, scaled(e.Af2, -55));
        t += '\n';
        // The low 8 bits of a GPS Iodc equal the issue of the ephemeris, which this line wants;
        // the full Iodc follows further down.
        orbit(t, {double(e.Iodc & 0xFF), scaled(e.Crs, -5), scaled(e.DeltaN, -43) * sc,
                  scaled(e.M0, -31) * sc});
        orbit(t, {scaled(e.Cuc, -29), scaled(double(e.Es), -33), scaled(e.Cus, -29),
                  scaled(double(e.Sqra), -19)});
        orbit(t, {double((r.toe % k_weekTicks) / k_tick), scaled(e.Cic, -29),
                  scaled(e.Omega0, -31) * sc, scaled(e.Cis, -29)});
        orbit(t, {scaled(e.i0, -31) * sc, scaled(e.Crc, -5), scaled(e.w, -31) * sc,
                  scaled(e.OmegaDot, -43) * sc});
        // The week is that of toe as resolved, not the one in the message, so it agrees with the
        // seconds of week given above.
        orbit(t, {scaled(e.IDOT, -43) * sc, 0.0, double(r.toe / k_weekTicks), 0.0});
        orbit(t, {uraMetres(e.Ura), double(e.Health), scaled(e.Tgd, -31), double(e.Iodc)});
        // The usual four-hour fit.
        orbit(t, {sentSeconds, 4.0});
    } else {
        const auto e = recordOf<MsgBdsEph>(r.raw, int(sizeof r.raw));
        // The epoch is told in BDS time; civil() counts from the GPS epoch,
        // so the BDS epoch's offset is added back for the calendar.
        t = epochLine('C', e.Svid, r.toc + int64_t(k_bdsEpochWeeks) * k_weekTicks);
        // The BDS message has scales of its own, which differ from the GPS ones for the clock and
        // the harmonic corrections; the two branches cannot share them.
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
        // r.toe counts from the BDS epoch, so this is the BDS week without any offset.
        orbit(t, {scaled(e.IDOT, -43) * sc, 0.0, double(r.toe / k_weekTicks), 0.0});
        // Tgd comes in tenths of a nanosecond, not a power of two: 25 is 2.5 ns.
        orbit(t, {uraMetres(e.Ura), double(e.Health), e.Tgd * 1e-10, 0.0});
        orbit(t, {sentSeconds, double(e.Iodc)});
    }
    return t;
}

// Needs the file sortEphemerides() left, whose records are already in order and free of repeats.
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
    // The loop ends alike at the end of the file and on a read error; without this test a
    // navigation file cut short would be taken for whole.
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
    // equivalent() compares the files, not their names, so a link or another path to the log is
    // caught as well. It needs a target that exists, hence the test before it.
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

// Replaces the extension of the name: "out/log.obs" gives "out/log.nav". Where there is none to
// replace the ending is added: "log" gives "log.nav", and "a.b/log" gives "a.b/log.nav", as that
// dot belongs to the folder. An output already called "x.nav" gives "x.nav.nav", so that the two
// files never share a name.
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
