#include "EpochMerge.h"

#include <algorithm>
#include <functional>

namespace k2rnx {

EpochMerge::EpochMerge(int fd, const std::vector<SpoolRun> &runs, bool choosing,
                       const std::vector<GroupStanding> &standing,
                       const std::vector<uint8_t> &verdicts)
    : choosing(choosing), standing(standing), verdicts(verdicts)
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
    e.contestedValues = 0;
    e.strayGroups.clear();
    e.leftOutFrames.clear();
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
            pending.resize(pending.size() + count);
            bad |= !cursors[i].read(pending.data() + pending.size() - count,
                                    count * sizeof(SpoolMeas));
        } while (!bad && load(i) && heads[i].ticks == e.ticks);
        if (loaded)
            push(i);
    }
    if (bad)
        return false;
    if (!choosing) {
        for (const Given &g : given)
            if (g.group == given.front().group) {
                ++e.frames;
                e.leap = g.leap > 0 ? g.leap : e.leap;
            }
        e.group = given.front().group;
        return true;
    }
    choose(e, meas);
    return true;
}

// A frame is left out only on evidence that its values are of another
// time: its measurements lie beyond what a real receiver can make them
// depart from their prediction, or another frame of its time gives one of
// its signals with other values and its group stands better in the log.
// Two frames that give one signal with other values and stand alike each
// keep the values the other does not give; the signals both give are
// contested and written from neither, each counted once, as one of them is
// real. The epoch is the group that stands best, the frames of other groups
// joining it with what they add.
void EpochMerge::choose(MergedEpoch &e, std::vector<SpoolMeas> &meas)
{
    e.group = given.front().group;
    bool found = false;
    bool oneGroup = true;
    for (const Given &g : given) {
        oneGroup &= g.group == given.front().group;
        if (ofAnotherTime(g))
            continue;
        if (!found || standingOf(e.group) < standingOf(g.group))
            e.group = g.group;
        found = true;
    }
    taken.assign(given.size(), false);
    contested.clear();
    if (oneGroup) {
        // A group holds each signal once: nothing to contest.
        for (size_t k = 0; k < given.size(); ++k)
            taken[k] = !ofAnotherTime(given[k]);
    } else {
        order.clear();
        for (size_t k = 0; k < given.size(); ++k)
            if (!ofAnotherTime(given[k]))
                order.push_back(k);
        const auto key = [&](size_t k) {
            const GroupStanding s = standingOf(given[k].group);
            return std::make_tuple(s.place(), given[k].group == e.group, s);
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return key(b) < key(a); });
        owners.clear();
        for (const size_t k : order) {
            const Given &g = given[k];
            const auto place = standingOf(g.group).place();
            bool beaten = false;
            clashes.clear();
            for (uint32_t j = 0; j < g.count && !beaten; ++j) {
                const SpoolMeas &m = pending[g.at + j];
                const uint32_t signal = signalKey(m);
                for (const auto &[held, by] : owners) {
                    if (held != signal)
                        continue;
                    const SpoolMeas &other = pending[by.second];
                    // The same values twice are no contest.
                    if (other.pr == m.pr && other.cp == m.cp && other.doppler == m.doppler)
                        break;
                    if (place < standingOf(given[by.first].group).place())
                        beaten = true;
                    else
                        clashes.push_back(signal);
                    break;
                }
            }
            if (beaten)
                continue;
            taken[k] = true;
            contested.insert(contested.end(), clashes.begin(), clashes.end());
            for (uint32_t j = 0; j < g.count; ++j)
                owners.emplace_back(signalKey(pending[g.at + j]),
                                    std::make_pair(k, size_t(g.at + j)));
        }
        std::sort(contested.begin(), contested.end());
        contested.erase(std::unique(contested.begin(), contested.end()), contested.end());
        e.contestedValues = int(contested.size());
    }
    // Its own group's frames first, so a signal a frame repeats keeps the
    // value of the epoch's own frames.
    for (const bool ownGroup : {true, false})
        for (size_t k = 0; k < given.size(); ++k) {
            const Given &g = given[k];
            if (!taken[k] || (g.group == e.group) != ownGroup)
                continue;
            ++e.frames;
            if (g.leap > 0)
                e.leap = g.leap;
            for (uint32_t j = 0; j < g.count; ++j) {
                const SpoolMeas &m = pending[g.at + j];
                if (contested.empty() ||
                    !std::binary_search(contested.begin(), contested.end(), signalKey(m)))
                    meas.push_back(m);
            }
        }
    for (size_t k = 0; k < given.size(); ++k) {
        if (taken[k])
            continue;
        ++e.strays;
        e.leftOutFrames.push_back(given[k].frame);
        const uint64_t group = given[k].group;
        bool keptSome = false;
        for (size_t j = 0; j < given.size(); ++j)
            keptSome |= taken[j] && given[j].group == group;
        if (!keptSome &&
            std::find(e.strayGroups.begin(), e.strayGroups.end(), group) == e.strayGroups.end())
            e.strayGroups.push_back(group);
    }
}

uint32_t EpochMerge::signalKey(const SpoolMeas &m)
{
    return uint32_t(m.system) << 16 | uint32_t(m.prn) << 8 | m.signal;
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
