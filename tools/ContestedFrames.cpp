#include "ContestedFrames.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace k2rnx {

namespace {

// The residuals of two contesting frames tell them apart where the worse
// lies this many times as far from the clock's move as the better, and
// farther by more than a range's noise: a real frame continues its
// neighbours within metres (a car's turn over a minute, within a
// kilometre), a frame of the next epoch dated here lies off by its
// satellites' range rates times the spacing, kilometres at 30 s and tens of
// metres at 5 Hz.
const double k_decisiveRatio = 4, k_noiseMetres = 10;

// How far apart a satellite's residuals from frames of one time may lie:
// its signals' ranges share all but the ionosphere's change and the noise.
const double k_signalsApartMetres = 30;

// Whether two frames give a signal with other values.
bool disagree(const SpoolMeas *a, uint32_t aCount, const SpoolMeas *b, uint32_t bCount)
{
    for (uint32_t i = 0; i < aCount; ++i)
        for (uint32_t j = 0; j < bCount; ++j)
            if (sameSignal(a[i], b[j]) &&
                !(a[i].pr == b[j].pr && a[i].cp == b[j].cp && a[i].doppler == b[j].doppler))
                return true;
    return false;
}

double median(std::vector<double> v)
{
    const auto middle = v.begin() + ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

double clockOf(const std::vector<std::pair<uint16_t, double>> &r)
{
    std::vector<double> values;
    values.reserve(r.size());
    for (const auto &s : r)
        values.push_back(s.second);
    return median(values);
}

// How far each frame's residuals on the satellites both give lie from the
// receiver clock's move (`clockA`, `clockB`): the median of those distances.
// False where they share no satellite.
bool departures(const std::vector<std::pair<uint16_t, double>> &a, double clockA,
                const std::vector<std::pair<uint16_t, double>> &b, double clockB, double tolerance,
                double &fromA, double &fromB)
{
    std::vector<double> offA, offB;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i].first != b[j].first) {
            a[i].first < b[j].first ? ++i : ++j;
            continue;
        }
        offA.push_back(RangeContinuity::clockApart(a[i].second, clockA, tolerance));
        offB.push_back(RangeContinuity::clockApart(b[j].second, clockB, tolerance));
        ++i;
        ++j;
    }
    if (offA.empty())
        return false;
    fromA = median(offA);
    fromB = median(offB);
    return true;
}

// 1 where `a` lies decisively nearer, 2 where `b` does, else 0.
int decisive(double a, double b)
{
    if (b >= k_decisiveRatio * a && b - a > k_noiseMetres)
        return 1;
    if (a >= k_decisiveRatio * b && a - b > k_noiseMetres)
        return 2;
    return 0;
}

} // namespace

void ContestedFrames::find()
{
    const JudgedTime &t = window.front();
    isContested.assign(t.frames.size(), false);
    ahead.assign(t.frames.size(), Unjudged);
    pairs.clear();
    for (size_t k = 0; k < t.frames.size(); ++k)
        for (size_t j = k + 1; j < t.frames.size(); ++j)
            if (t.frames[j].group != t.frames[k].group &&
                disagree(t.meas.data() + t.frames[k].at, t.frames[k].count,
                         t.meas.data() + t.frames[j].at, t.frames[j].count)) {
                isContested[k] = isContested[j] = true;
                pairs.emplace_back(k, j);
            }
}

RangeContinuity::Verdict ContestedFrames::against(const SpoolMeas *m, uint32_t count, int64_t ticks,
                                                  const JudgedTime &later,
                                                  const EpochMerge::Given &g)
{
    const auto judge = [&] {
        return continuity.before(m, count, ticks, later.meas.data() + g.at, g.count, later.ticks);
    };
    auto w = judge();
    if (w != RangeContinuity::Unknown)
        continuity.learn(w == RangeContinuity::Fits);
    if (w == RangeContinuity::Elsewhere)
        w = judge();
    return w;
}

bool ContestedFrames::continueEachOther(size_t n) const
{
    if (n + 1 >= window.size())
        return true;
    int later = 0;
    for (const EpochMerge::Given &a : window[n].frames)
        for (const EpochMerge::Given &b : window[n + 1].frames) {
            const auto w =
                continuity.before(window[n].meas.data() + a.at, a.count, window[n].ticks,
                                  window[n + 1].meas.data() + b.at, b.count, window[n + 1].ticks);
            later += w == RangeContinuity::Fits ? 1 : w == RangeContinuity::Elsewhere ? -1 : 0;
        }
    return later > 0;
}

// The nearer side's bound is the tighter: over an outage the bound reaches
// tens of km, and a frame of the epoch after fits backwards as well as the
// real one, but not the epoch a spacing after it. The values before it may
// be as near as that epoch: the search goes as far as them, and without
// them as far as the window.
bool ContestedFrames::judgeAhead(size_t k, RangeContinuity::Verdict &v, int64_t behind, bool &seen)
{
    const JudgedTime &t = window.front();
    const EpochMerge::Given &f = t.frames[k];
    const SpoolMeas *m = t.meas.data() + f.at;
    const int64_t reach = v == RangeContinuity::Unknown ? INT64_MAX : behind;
    for (size_t n = 1; n < window.size() && window[n].ticks - t.ticks <= reach; ++n) {
        int fits = 0, elsewhere = 0;
        bool judged = false;
        for (const EpochMerge::Given &g : window[n].frames) {
            const auto w = against(m, f.count, t.ticks, window[n], g);
            fits += w == RangeContinuity::Fits;
            elsewhere += w == RangeContinuity::Elsewhere;
            seen |= continuity.compared() > 0;
            judged |= w != RangeContinuity::Unknown || continuity.satellitesCompared() >= 3;
        }
        if (!judged)
            continue;
        ahead[k] = fits > elsewhere ? Fits : Misses;
        // Judged by the epochs after it alone, only where they continue
        // each other.
        if (fits != elsewhere &&
            (v != RangeContinuity::Unknown || fits > elsewhere || continueEachOther(n))) {
            v = fits > elsewhere ? RangeContinuity::Fits : RangeContinuity::Elsewhere;
            return true;
        }
        return false;
    }
    return false;
}

void ContestedFrames::residuals(size_t k, size_t n, Residuals &out, int64_t &span)
{
    const JudgedTime &t = window.front();
    const EpochMerge::Given &f = t.frames[k];
    const SpoolMeas *m = t.meas.data() + f.at;
    out.clear();
    if (n == 0) {
        continuity.afterRemembered(m, f.count, t.ticks);
        out = continuity.satelliteResiduals();
        span = continuity.span();
    } else if (window[n].ticks - t.ticks <= RangeContinuity::k_reach) {
        for (const EpochMerge::Given &g : window[n].frames) {
            continuity.before(m, f.count, t.ticks, window[n].meas.data() + g.at, g.count,
                              window[n].ticks);
            const Residuals &r = continuity.satelliteResiduals();
            out.insert(out.end(), r.begin(), r.end());
        }
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const std::pair<uint16_t, double> &s) {
                                 return !continuity.stillVotes(s.first);
                             }),
              out.end());
    // A satellite that frames of the time ahead give with other values (a
    // contest of its own there) tells nothing; its signals of one frame
    // differ by metres.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    size_t kept = 0;
    for (size_t i = 0; i < out.size();) {
        size_t j = i;
        double low = out[i].second, high = low;
        for (; j < out.size() && out[j].first == out[i].first; ++j) {
            low = std::min(low, out[j].second);
            high = std::max(high, out[j].second);
        }
        if (high - low <= k_signalsApartMetres)
            out[kept++] = out[i];
        i = j;
    }
    out.resize(kept);
}

// A frame of three satellites or more shows the clock's move by their
// middle; a smaller one, by its group's frames of the time.
bool ContestedFrames::clockOf(size_t k, size_t n, const Residuals &own, double &clock)
{
    if (own.size() >= 3) {
        clock = k2rnx::clockOf(own);
        return true;
    }
    const JudgedTime &t = window.front();
    Residuals group, frame;
    int64_t span = 0;
    for (size_t j = 0; j < t.frames.size(); ++j)
        if (t.frames[j].group == t.frames[k].group) {
            residuals(j, n, frame, span);
            group.insert(group.end(), frame.begin(), frame.end());
        }
    if (group.size() < 3)
        return false;
    clock = k2rnx::clockOf(group);
    return true;
}

// Both set against one side: the values before them (`n` 0) or the frames
// of the time `n` ahead. A frame that shows no clock of its own is set
// against its rival's: a frame of one satellite dated here shows none.
bool ContestedFrames::departures(size_t a, size_t b, size_t n, const Residuals &ra,
                                 const Residuals &rb, double tolerance, double &fromA,
                                 double &fromB)
{
    double clockA = 0, clockB = 0;
    const bool ownA = clockOf(a, n, ra, clockA), ownB = clockOf(b, n, rb, clockB);
    if (!ownA && !ownB)
        return false;
    return k2rnx::departures(ra, ownA ? clockA : clockB, rb, ownB ? clockB : clockA, tolerance,
                             fromA, fromB);
}

int ContestedFrames::continuesBetter(size_t a, size_t b)
{
    const int64_t at = window.front().ticks;
    const auto seconds = [](int64_t ticks) { return double(ticks) / 1e7; };
    int64_t spanA = 0, spanB = 0, unused = 0;
    residuals(a, 0, first, spanA);
    residuals(b, 0, second, spanB);
    const int64_t behind = std::max(spanA, spanB);
    double fromA = 0, fromB = 0;
    const bool before = behind > 0 && departures(a, b, 0, first, second,
                                                 continuity.bound(seconds(behind)), fromA, fromB);
    const int byBefore = before ? decisive(fromA, fromB) : 0;
    for (size_t n = 1; n < window.size(); ++n) {
        const int64_t apart = window[n].ticks - at;
        if (before && apart > behind)
            break;
        residuals(a, n, first, unused);
        residuals(b, n, second, unused);
        if (!departures(a, b, n, first, second, continuity.bound(seconds(apart)), fromA, fromB))
            continue;
        const int byAhead = decisive(fromA, fromB);
        // The nearer side first; the farther where the nearer cannot tell.
        if (before && behind < apart)
            return byBefore ? byBefore : byAhead;
        return byAhead ? byAhead : byBefore;
    }
    return byBefore;
}

void ContestedFrames::decide(std::vector<uint8_t> &verdicts)
{
    const JudgedTime &t = window.front();
    const auto verdictOf = [&](size_t k) -> uint8_t & { return verdicts[t.frames[k].frame]; };
    for (const auto &[a, b] : pairs) {
        if (verdictOf(a) == RangeContinuity::Elsewhere ||
            verdictOf(b) == RangeContinuity::Elsewhere)
            continue;
        switch (continuesBetter(a, b)) {
        case 1:
            verdictOf(b) = RangeContinuity::Elsewhere;
            continue;
        case 2:
            verdictOf(a) = RangeContinuity::Elsewhere;
            continue;
        default:
            break;
        }
        // Where the residuals cannot tell them apart, of two frames one
        // fitting the nearest epoch after them that could judge it and one
        // not, the one that does not is of another time, however well it
        // fits across an outage before.
        for (const auto &[lost, won] : {std::make_pair(a, b), std::make_pair(b, a)})
            if (ahead[lost] == Misses && ahead[won] == Fits &&
                verdictOf(won) == RangeContinuity::Fits)
                verdictOf(lost) = RangeContinuity::Elsewhere;
    }
}

} // namespace k2rnx
