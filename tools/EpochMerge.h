#ifndef EPOCHMERGE_H
#define EPOCHMERGE_H

#include "GroupStanding.h"
#include "RangeContinuity.h"
#include "SpoolCursor.h"
#include "SpoolRecords.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace k2rnx {

// The epochs of the spool in order of time, whatever order the log wrote
// them in: its runs merged. A frame whose measurements were found of another
// time (`verdicts`, by the frame's place in the log) is left out; of the
// rest, how firmly their groups sit in their places in the log (`standing`)
// decides which are of that time (choose()).
class EpochMerge
{
public:
    // Without `choosing`, next() gives the time and the frames of its first
    // group, and frames() every frame of the time.
    EpochMerge(int fd, const std::vector<SpoolRun> &runs, bool choosing,
               const std::vector<GroupStanding> &standing, const std::vector<uint8_t> &verdicts);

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

    // Every frame of the time next() gave last, and their measurements.
    struct Given
    {
        uint64_t group, frame;
        uint32_t at, count; // in measurements()
        int32_t leap;
    };
    const std::vector<Given> &frames() const { return given; }
    const std::vector<SpoolMeas> &measurements() const { return pending; }

    static uint32_t signalKey(const SpoolMeas &m);

    // Which of the frames of one time are of it (`taken`), the rest left
    // out as of another time (`verdicts`) or losing a signal they give
    // with other values to a frame of a group that stands better; and the
    // group that names the epoch.
    uint64_t settle(const std::vector<Given> &frames, const std::vector<SpoolMeas> &meas,
                    const std::vector<GroupStanding> &standing,
                    const std::vector<uint8_t> &verdicts, std::vector<bool> &taken);

private:
    // The next head of run i; false at its end.
    bool load(size_t i);
    // Equal times: the run met first in the log comes first.
    void push(size_t i);

    bool choosing;
    const std::vector<GroupStanding> &standing;
    const std::vector<uint8_t> &verdicts;
    bool bad = false, loaded = false;
    std::vector<SpoolCursor> cursors;
    std::vector<SpoolEpoch> heads;
    std::vector<std::pair<int64_t, size_t>> heap;
    std::vector<size_t> sameTime;
    std::vector<Given> given;
    std::vector<SpoolMeas> pending;
    std::vector<bool> taken;
    std::vector<size_t> order;
    // Each signal of the frames taken, and its place in the measurements.
    std::vector<std::pair<uint32_t, size_t>> owners;

    void choose(MergedEpoch &e, std::vector<SpoolMeas> &meas);
};

} // namespace k2rnx

#endif // EPOCHMERGE_H
