#ifndef EPOCHMERGE_H
#define EPOCHMERGE_H

#include "RangeContinuity.h"
#include "SpoolCursor.h"
#include "SpoolRecords.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace k2rnx {

// The epochs of the spool in order of time, whatever order the log wrote
// them in: its runs merged. A frame whose measurements `verdicts` (by the
// frame's place in the log) found to fit no neighbour is a stray. Of the
// groups of frames one time repeats, the one with a frame found to fit, then
// the one `standing` rates highest makes the epoch (the first in the log
// only among groups equal in every respect); the frames of the others are
// strays, but for those found to fit that give signals the epoch lacks.
class EpochMerge
{
public:
    EpochMerge(int fd, const std::vector<SpoolRun> &runs, bool headsOnly,
               const std::vector<uint64_t> &standing, const std::vector<uint8_t> &verdicts);

    // The next epoch and every measurement of its frames; false at the end.
    bool next(MergedEpoch &e, std::vector<SpoolMeas> &meas);

    // The time next() gives next.
    bool peek(int64_t &ticks) const
    {
        if (heap.empty())
            return false;
        ticks = heap.front().first;
        return true;
    }

    bool failed() const { return bad; }

    // Every frame of the time next() gave last, and their measurements
    // (none when it gives heads only).
    struct Given
    {
        uint64_t group, frame;
        uint32_t at, count; // in measurements()
        int32_t leap;
    };
    const std::vector<Given> &frames() const { return given; }
    const std::vector<SpoolMeas> &measurements() const { return pending; }

private:
    uint64_t standingOf(uint64_t group) const
    {
        return group < standing.size() ? standing[group] : 0;
    }

    // The next head of run i; false at its end.
    bool load(size_t i);
    // Equal times: the run met first in the log comes first.
    void push(size_t i);

    bool headsOnly;
    const std::vector<uint64_t> &standing;
    const std::vector<uint8_t> &verdicts;
    bool bad = false, loaded = false;
    std::vector<SpoolCursor> cursors;
    std::vector<SpoolEpoch> heads;
    std::vector<std::pair<int64_t, size_t>> heap;
    std::vector<size_t> sameTime;
    std::vector<Given> given;
    std::vector<SpoolMeas> pending;
    std::vector<bool> taken;
    std::vector<uint32_t> signals; // of the frames taken, when judged

    RangeContinuity::Verdict verdictOf(const Given &g) const;
    bool groupFits(uint64_t group) const;
    static uint32_t signalKey(const SpoolMeas &m);
    // Gives none of the signals taken.
    bool fresh(const Given &g) const;
};

} // namespace k2rnx

#endif // EPOCHMERGE_H
