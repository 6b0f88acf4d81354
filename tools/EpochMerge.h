#ifndef EPOCHMERGE_H
#define EPOCHMERGE_H

#include "SpoolCursor.h"
#include "SpoolRecords.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace k2rnx {

// The epochs of the spool in order of time, whatever order the log wrote
// them in: its runs merged. Of the groups of frames one time repeats, the
// one `standing` rates highest makes the epoch (the first in the log only
// among groups equal in every respect); the frames of the others are strays.
class EpochMerge
{
public:
    EpochMerge(int fd, const std::vector<SpoolRun> &runs, bool headsOnly,
               const std::vector<uint64_t> &standing);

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

} // namespace k2rnx

#endif // EPOCHMERGE_H
