#include "EpochMerge.h"

#include <algorithm>
#include <functional>

namespace k2rnx {

EpochMerge::EpochMerge(int fd, const std::vector<SpoolRun> &runs, bool headsOnly,
                       const std::vector<uint64_t> &standing, const std::vector<uint8_t> &verdicts)
    : headsOnly(headsOnly), standing(standing), verdicts(verdicts)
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
            given.push_back(
                {heads[i].group, heads[i].frame, uint32_t(pending.size()), count, heads[i].leap});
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
    // Frames whose measurements fit no neighbour are no part of an epoch;
    // of the groups left, one with a frame that fits them makes it before
    // one that none could be judged by.
    e.group = given.front().group;
    bool found = false;
    std::pair<bool, uint64_t> best;
    for (const Given &g : given) {
        if (verdictOf(g) == RangeContinuity::Misfits)
            continue;
        const std::pair<bool, uint64_t> rating{groupFits(g.group), standingOf(g.group)};
        if (!found || rating > best) {
            best = rating;
            e.group = g.group;
            found = true;
        }
    }
    // Its frames; then a frame of another group of the time whose
    // measurements fit and whose signals it lacks, such as the real frame
    // of an epoch that a frame dated onto it from the epoch before took the
    // place of.
    taken.assign(given.size(), false);
    signals.clear();
    for (const bool ownGroup : {true, false})
        for (size_t k = 0; k < given.size(); ++k) {
            const Given &g = given[k];
            const RangeContinuity::Verdict v = verdictOf(g);
            if (!found || (g.group == e.group) != ownGroup || v == RangeContinuity::Misfits ||
                (!ownGroup && (v != RangeContinuity::Fits || !fresh(g))))
                continue;
            taken[k] = true;
            ++e.frames;
            if (g.leap > 0)
                e.leap = g.leap;
            if (!headsOnly) {
                meas.insert(meas.end(), pending.begin() + ptrdiff_t(g.at),
                            pending.begin() + ptrdiff_t(g.at + g.count));
                if (!verdicts.empty())
                    for (uint32_t j = 0; j < g.count; ++j)
                        signals.push_back(signalKey(pending[g.at + j]));
            }
        }
    for (size_t k = 0; k < given.size(); ++k) {
        if (taken[k])
            continue;
        ++e.strays;
        const uint64_t group = given[k].group;
        bool keptSome = false;
        for (size_t j = 0; j < given.size(); ++j)
            keptSome |= taken[j] && given[j].group == group;
        if (!keptSome &&
            std::find(e.strayGroups.begin(), e.strayGroups.end(), group) == e.strayGroups.end())
            e.strayGroups.push_back(group);
    }
    return true;
}

RangeContinuity::Verdict EpochMerge::verdictOf(const Given &g) const
{
    return g.frame < verdicts.size() ? RangeContinuity::Verdict(verdicts[g.frame])
                                     : RangeContinuity::Unknown;
}

bool EpochMerge::groupFits(uint64_t group) const
{
    for (const Given &g : given)
        if (g.group == group && verdictOf(g) == RangeContinuity::Fits)
            return true;
    return false;
}

uint32_t EpochMerge::signalKey(const SpoolMeas &m)
{
    return uint32_t(m.system) << 16 | uint32_t(m.prn) << 8 | m.signal;
}

bool EpochMerge::fresh(const Given &g) const
{
    if (headsOnly)
        return false;
    for (uint32_t j = 0; j < g.count; ++j)
        if (std::find(signals.begin(), signals.end(), signalKey(pending[g.at + j])) !=
            signals.end())
            return false;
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
