#ifndef SPOOLRECORDS_H
#define SPOOLRECORDS_H

// The records of the measurement spool: each RXM-MEASX frame of antenna 0
// with a valid time as a head and its measurements, in the order of the log.

#include <cstdint>
#include <tuple>
#include <vector>

namespace k2rnx {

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

inline bool signalBefore(const SpoolMeas &a, const SpoolMeas &b)
{
    return std::tie(a.system, a.prn, a.signal) < std::tie(b.system, b.prn, b.signal);
}

inline bool sameSignal(const SpoolMeas &a, const SpoolMeas &b)
{
    return a.system == b.system && a.prn == b.prn && a.signal == b.signal;
}

// One RXM-MEASX frame in the spool: this head, then its measurements.
struct SpoolEpoch
{
    int64_t ticks;  // since the GPS epoch
    uint64_t group; // the frames of one time that stand together in the log
    uint64_t frame; // its place among them in the log
    uint32_t count;
    int32_t leap; // the frame's leap seconds, 0 when it gives none
};

// A stretch of the spool whose frames come in order of time (equal times
// allowed): a log in order is one run, an epoch dated ahead ends one.
struct SpoolRun
{
    uint64_t offset, end;
};

// One epoch as the merge gives it: its time, the group of frames that make
// it, the frames of its time left out as strays (by their places in the log)
// and the groups none of whose frames it holds.
struct MergedEpoch
{
    int64_t ticks = 0;
    uint64_t group = 0;
    int frames = 0, strays = 0;
    int leap = 0; // of its frames, 0 when none gives it
    std::vector<uint64_t> strayGroups, leftOutFrames;
};

// The measurements of one epoch in the file's order; of a satellite's
// signal given twice (by two frames of the epoch, or twice in one) the
// first.
void keepFirst(std::vector<SpoolMeas> &meas);

} // namespace k2rnx

#endif // SPOOLRECORDS_H
