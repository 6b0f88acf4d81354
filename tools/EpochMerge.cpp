#include "EpochMerge.h"

#include <algorithm>
#include <functional>

namespace k2rnx {

EpochMerge::EpochMerge(int fd, const std::vector<SpoolRun> &runs, bool headsOnly,
                       const std::vector<uint64_t> &standing)
    : headsOnly(headsOnly), standing(standing)
{
    const size_t buffer = cursorBuffer(runs.size(), sizeof(SpoolEpoch) + 32 * sizeof(SpoolMeas));
    cursors.reserve(runs.size());
    for (const SpoolRun &r : runs) {
        cursors.emplace_back(fd, r.offset, r.end, buffer);
        heads.emplace_back();
        if (load(cursors.size() - 1))
            push(cursors.size() - 1);
    }
}

bool EpochMerge::next(MergedEpoch &e, std::vector<SpoolMeas> &meas)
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

bool EpochMerge::load(size_t i)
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

void EpochMerge::push(size_t i)
{
    heap.emplace_back(heads[i].ticks, i);
    std::push_heap(heap.begin(), heap.end(), std::greater<>());
}

} // namespace k2rnx
