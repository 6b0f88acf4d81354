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
// its signals with other values and wins the contest (settle()). The epoch
// is the group that stands best, the frames of other groups joining it with
// what they add.
void EpochMerge::choose(MergedEpoch &e, std::vector<SpoolMeas> &meas)
{
    e.group = settle(given, pending, standing, verdicts, taken);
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
            meas.insert(meas.end(), pending.begin() + ptrdiff_t(g.at),
                        pending.begin() + ptrdiff_t(g.at + g.count));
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

// The one rule for frames of one time that give a signal with other values:
// the frame whose group stands better in the log wins (its place, then its
// size, as a stray is most often one frame of an epoch), and of groups alike
// in both the one met first in the log. The losing frame is left out whole:
// its other values came with the ones of another time. The same values
// given twice are no contest.
uint64_t EpochMerge::settle(const std::vector<Given> &frames, const std::vector<SpoolMeas> &meas,
                            const std::vector<GroupStanding> &standing,
                            const std::vector<uint8_t> &verdicts, std::vector<bool> &taken)
{
    const auto standingOf = [&](uint64_t group) {
        return group < standing.size() ? standing[group] : GroupStanding();
    };
    const auto outOfTime = [&](const Given &g) {
        return g.frame < verdicts.size() && verdicts[g.frame] == RangeContinuity::Elsewhere;
    };
    taken.assign(frames.size(), false);
    bool oneGroup = true;
    for (const Given &g : frames)
        oneGroup &= g.group == frames.front().group;
    if (oneGroup) {
        // A group holds each signal once: nothing to contest.
        for (size_t k = 0; k < frames.size(); ++k)
            taken[k] = !outOfTime(frames[k]);
        return frames.front().group;
    }
    // Each group where it is first met, best first.
    order.clear();
    for (size_t k = 0; k < frames.size(); ++k) {
        bool met = false;
        for (size_t j = 0; j < k && !met; ++j)
            met = frames[j].group == frames[k].group;
        if (!met)
            order.push_back(k);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return standingOf(frames[b].group) < standingOf(frames[a].group);
    });
    owners.clear();
    uint64_t best = frames.front().group;
    bool found = false;
    for (const size_t first : order) {
        const uint64_t group = frames[first].group;
        for (size_t k = first; k < frames.size(); ++k) {
            const Given &g = frames[k];
            if (g.group != group || outOfTime(g))
                continue;
            bool beaten = false;
            for (uint32_t j = 0; j < g.count && !beaten; ++j) {
                const SpoolMeas &m = meas[g.at + j];
                const uint32_t signal = signalKey(m);
                for (const auto &[held, at] : owners)
                    if (held == signal) {
                        const SpoolMeas &other = meas[at];
                        beaten =
                            !(other.pr == m.pr && other.cp == m.cp && other.doppler == m.doppler);
                        break;
                    }
            }
            if (beaten)
                continue;
            taken[k] = true;
            if (!found) {
                best = group;
                found = true;
            }
            for (uint32_t j = 0; j < g.count; ++j)
                owners.emplace_back(signalKey(meas[g.at + j]), size_t(g.at + j));
        }
    }
    return best;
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
