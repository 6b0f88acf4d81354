#include "EpochAssembler.h"

#include "RinexVocabulary.h"
#include "Spacings.h"

#include "ContestedFrames.h"
#include "RangeContinuity.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <tuple>

namespace k2rnx {

namespace {

// How far a frame sent again may lie from the first: rounding and the
// receiver's smoothing move a range by a fraction of a metre, an epoch's
// time by metres at the least.
const double k_resentMetres = 1;

} // namespace

bool EpochAssembler::open()
{
    spoolFile = temporaryFile();
    spool = spoolFile.get();
    return spool != nullptr;
}

void EpochAssembler::add(int64_t ticks, const SpoolMeas *meas, uint32_t count, int32_t leap,
                         int frameBytes)
{
    // A frame sent again a fraction of a metre off is no frame of its own:
    // had it begun a group, the epoch's frames after it would have joined
    // that group and outweighed the first.
    if (resent(ticks, meas, count)) {
        resentMeas += count;
        return;
    }
    measBytes += frameBytes;
    const SpoolEpoch e{ticks, groupOf(ticks, meas, count), uint64_t(inputEpochs++), count, leap};
    if (e.group >= sizes.size())
        sizes.resize(size_t(e.group) + 1);
    ++sizes[e.group].frames;
    sizes[e.group].meas += count;
    if (places.empty() || places.back().first != e.group)
        places.emplace_back(e.group, ticks);
    if (std::fwrite(&e, sizeof e, 1, spool) != 1 ||
        std::fwrite(meas, sizeof(SpoolMeas), count, spool) != count)
        spoolErrno = spoolErrno ? spoolErrno : errno ? errno : EIO;
    // A frame dated before the one before starts a new run of the spool.
    if (runs.empty() || ticks < lastFrameTicks)
        runs.push_back({spoolSize, spoolSize});
    spoolSize += sizeof e + count * sizeof(SpoolMeas);
    runs.back().end = spoolSize;
    lastFrameTicks = ticks;
}

void EpochAssembler::damage(long long frames, long long bytes)
{
    damagedFrames += frames;
    if (!damaged.empty() && damaged.back().frame == inputEpochs)
        damaged.back().bytes += bytes;
    else
        damaged.push_back({inputEpochs, bytes});
}

void EpochAssembler::fix(const double *speed, const double *place)
{
    if (!speed && !place)
        return;
    ++fixes;
    if (speed && std::isfinite(*speed))
        fastest = std::max(fastest, std::fabs(*speed));
    if (!place)
        return;
    // Between two places a second or more apart by the frames before them;
    // farther apart than the prediction reaches, their way says little.
    const int64_t apart = lastFrameTicks - lastPlaceTicks;
    if (lastPlaceTicks != INT64_MIN && apart >= k_tick && apart <= RangeContinuity::k_reach)
        fastest = std::max(fastest, std::hypot(place[0] - lastPlace[0], place[1] - lastPlace[1],
                                               place[2] - lastPlace[2]) /
                                        (double(apart) / double(k_tick)));
    if (lastPlaceTicks == INT64_MIN || apart >= k_tick || apart < 0) {
        std::copy(place, place + 3, lastPlace);
        lastPlaceTicks = lastFrameTicks;
    }
}

int EpochAssembler::finishSpool()
{
    if ((std::fflush(spool) != 0 || std::ferror(spool)) && spoolErrno == 0)
        spoolErrno = errno ? errno : EIO;
    return spoolErrno;
}

bool EpochAssembler::flushed(std::string &error)
{
    if (finishSpool() == 0)
        return true;
    error = cannotWriteTemporary(output, spoolErrno);
    return false;
}

// The group of a frame of the time given. A receiver sends the frames of an
// epoch one after the other, each with signals of its own: a frame joins the
// group before it when it has that group's time and gives none of its
// signals, and the group a few frames back of its time when the frames
// between cannot stand there, none of them lying between the epoch before
// that group and this time (a frame dated off into the middle of an
// epoch). A frame that gives a signal again is the next epoch, such as
// one whose clock stepped back.
// Whether every signal of `frame` that `held` holds is one of `first`'s,
// and one at least is: all three sorted.
static bool repeatsOnly(const std::vector<uint32_t> &held, const std::vector<uint32_t> &first,
                        const std::vector<uint32_t> &frame)
{
    bool any = false;
    for (const uint32_t s : frame) {
        if (!std::binary_search(held.begin(), held.end(), s))
            continue;
        if (!std::binary_search(first.begin(), first.end(), s))
            return false;
        any = true;
    }
    return any;
}

// Whether a frame gives only signals the latest group of its time holds,
// each within a fraction of a metre of the value there and not all of them
// the same: the receiver sent that frame again. A frame of another time
// moves its ranges by metres a second at the least, and the same values
// again are counted as repeats.
bool EpochAssembler::resent(int64_t ticks, const SpoolMeas *meas, uint32_t count) const
{
    const RecentGroup *g = nullptr;
    for (size_t j = recent.size(); j-- > 0 && !g;)
        if (recent[j].ticks == ticks)
            g = &recent[j];
    if (!g || count == 0)
        return false;
    bool differs = false;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t signal = EpochMerge::signalKey(meas[k]);
        const auto at =
            std::find_if(g->ranges.begin(), g->ranges.end(),
                         [&](const std::pair<uint32_t, double> &r) { return r.first == signal; });
        if (at == g->ranges.end() || meas[k].pr == 0 ||
            !(std::fabs(meas[k].pr - at->second) < k_resentMetres))
            return false;
        differs |= meas[k].pr != at->second;
    }
    return differs;
}

uint64_t EpochAssembler::groupOf(int64_t ticks, const SpoolMeas *meas, uint32_t count)
{
    std::vector<uint32_t> signals(count);
    for (uint32_t k = 0; k < count; ++k)
        signals[k] = uint32_t(meas[k].system) << 16 | uint32_t(meas[k].prn) << 8 | meas[k].signal;
    std::sort(signals.begin(), signals.end());
    const auto keepRanges = [&](RecentGroup &g) {
        for (uint32_t k = 0; k < count; ++k)
            g.ranges.emplace_back(EpochMerge::signalKey(meas[k]), meas[k].pr);
    };
    const auto fresh = [&](const std::vector<uint32_t> &held) {
        for (size_t a = 0, b = 0; a < held.size() && b < signals.size();) {
            if (held[a] == signals[b])
                return false;
            held[a] < signals[b] ? ++a : ++b;
        }
        return true;
    };
    const auto join = [&](size_t at) {
        RecentGroup g = std::move(recent[at]);
        recent.erase(recent.begin() + ptrdiff_t(at));
        std::vector<uint32_t> both;
        std::merge(g.signals.begin(), g.signals.end(), signals.begin(), signals.end(),
                   std::back_inserter(both));
        g.signals = std::move(both);
        keepRanges(g);
        recent.push_back(std::move(g));
        return recent.back().id;
    };
    // The group's first frame came right after the epoch before, with
    // signals that epoch lacks, and this frame gives them again where they
    // stand in an epoch, after frames of its own: that first frame is the
    // epoch before's last, dated one epoch late, and this one is its time's
    // own. The late frame leaves the group, and this one joins it.
    const auto lateFirst = [&](size_t at) {
        RecentGroup &g = recent[at];
        if (!g.lateSuspect || g.frames < 2 || g.frames < g.framesBefore ||
            !repeatsOnly(g.signals, g.firstSignals, signals))
            return false;
        late[g.firstFrame] = true;
        --sizes[g.id].frames;
        sizes[g.id].meas -= uint32_t(g.firstSignals.size());
        std::vector<uint32_t> rest;
        std::set_difference(g.signals.begin(), g.signals.end(), g.firstSignals.begin(),
                            g.firstSignals.end(), std::back_inserter(rest));
        g.signals = std::move(rest);
        g.ranges.erase(std::remove_if(g.ranges.begin(), g.ranges.end(),
                                      [&](const std::pair<uint32_t, double> &r) {
                                          return std::binary_search(g.firstSignals.begin(),
                                                                    g.firstSignals.end(), r.first);
                                      }),
                       g.ranges.end());
        g.lateSuspect = false;
        return true;
    };
    late.push_back(false);
    if (!recent.empty() && recent.back().ticks == ticks) {
        const size_t at = recent.size() - 1;
        if (fresh(recent[at].signals) || lateFirst(at)) {
            ++recent[at].frames;
            return join(at);
        }
    } else {
        for (size_t j = recent.size(); j-- > 0;) {
            if (recent[j].ticks != ticks)
                continue;
            // The latest time before it among the groups before it: the
            // epoch before it, whatever strays stand there too. Before the
            // log's first group none can stand between.
            int64_t before = recent[j].id == 0 ? ticks : INT64_MIN;
            for (size_t k = 0; k < j; ++k)
                if (recent[k].ticks < ticks)
                    before = std::max(before, recent[k].ticks);
            bool between = false;
            for (size_t k = j + 1; k < recent.size(); ++k)
                between |= recent[k].ticks > before && recent[k].ticks < ticks;
            if (!between && (fresh(recent[j].signals) || lateFirst(j))) {
                ++recent[j].frames;
                return join(j);
            }
            break;
        }
    }
    RecentGroup g{groups, ticks, {}, {}, {}, uint64_t(inputEpochs), 1, 0, false};
    // A frame that follows the frames of the epoch before (the latest time
    // before it, whatever strays stand between) and gives none of their
    // signals may be that epoch's last, dated one late.
    const RecentGroup *before = nullptr;
    for (const RecentGroup &r : recent)
        if (r.ticks < ticks && (!before || r.ticks >= before->ticks))
            before = &r;
    if (before && fresh(before->signals)) {
        g.lateSuspect = true;
        g.framesBefore = before->frames;
        g.firstSignals = signals;
    }
    g.signals = std::move(signals);
    keepRanges(g);
    recent.push_back(std::move(g));
    // A few frames of an epoch apart are enough to look back over.
    if (recent.size() > 8)
        recent.erase(recent.begin());
    return groups++;
}

// How firmly each group of frames sits in its place in the log, which
// decides between groups of the same time. A group fits on a side when its
// own neighbour there in the log lies on that side in time, within
// `loneLimit` (an end of the log fitting): an epoch after an outage fits the
// one after it, a lone frame dated off fits neither. First counts the sides
// it fits, then those it fits at the log's usual spacing (an epoch dated one
// ahead fits the one before it two spacings away); then how many groups in
// a row fit on from it, to the nearer end of that stretch (at most 255), so
// of a few strays that fit each other the real stretch, longer, wins; then
// its frames and measurements, as a stray is most often one frame of an
// epoch.
void EpochAssembler::place()
{
    struct Facts
    {
        uint32_t meas = 0, frames = 0;
        uint8_t left = 0, right = 0; // fitting groups in a row, itself included
        bool fitsLeft = false, fitsRight = false, seen = false;
        uint8_t usual = 0; // sides at the log's usual spacing
    };
    std::vector<Facts> facts(static_cast<size_t>(groups));
    for (size_t g = 0; g < facts.size() && g < sizes.size(); ++g) {
        facts[g].frames = sizes[g].frames;
        facts[g].meas = sizes[g].meas;
    }
    // An outage is no place against a group: a neighbour across a stretch
    // of two epochs or more that no time of the log falls in fits it, at the
    // usual spacing. A single missing epoch is no outage: there an epoch
    // dated one ahead must still stand worse than the real one. Between
    // strays of its time the first group after an outage fits neither side;
    // the Dopplers of the epochs around decide there (judge()).
    const auto outage = [&](int64_t a, int64_t b) {
        if (b - a <= 2 * logStep + logStep / 10)
            return false;
        const auto after = std::upper_bound(times.begin(), times.end(), a);
        return after != times.end() && *after == b;
    };
    const auto follows = [&](int64_t a, int64_t b) {
        return b > a && (b - a <= loneLimit || outage(a, b));
    };
    // Each side from where the group stands nearest it: its first place for
    // the group before, its last for the one after. A group that fits
    // neither of the groups beside it is no neighbour to judge others by:
    // a real epoch between two strays still fits the epochs around them.
    std::vector<bool> misfit(size_t(groups), true);
    for (size_t i = 0; i < places.size(); ++i) {
        const uint64_t g = places[i].first;
        if (i > 0 && places[i - 1].first != g && follows(places[i - 1].second, places[i].second))
            misfit[g] = false;
        if (i + 1 < places.size() && places[i + 1].first != g &&
            follows(places[i].second, places[i + 1].second))
            misfit[g] = false;
    }
    const auto judge = [&](bool before) {
        for (Facts &f : facts)
            f.seen = false;
        const size_t n = places.size();
        for (size_t k = 0, near = SIZE_MAX; k < n; ++k) {
            const size_t i = before ? k : n - 1 - k;
            Facts &f = facts[places[i].first];
            bool &fits = before ? f.fitsLeft : f.fitsRight;
            uint8_t &run = before ? f.left : f.right;
            if (!std::exchange(f.seen, true)) {
                if (near == SIZE_MAX) {
                    fits = true;
                    run = 1;
                } else {
                    const Facts &other = facts[places[near].first];
                    const int64_t a = places[near].second, b = places[i].second;
                    fits = before ? follows(a, b) : follows(b, a);
                    f.usual += fits && (std::abs(std::abs(b - a) - logStep) <= logStep / 10 ||
                                        (before ? outage(a, b) : outage(b, a)));
                    run =
                        fits ? uint8_t(std::min((before ? other.left : other.right) + 1, 255)) : 0;
                }
            }
            if (!misfit[places[i].first])
                near = i;
        }
    };
    judge(true);
    judge(false);
    standing.resize(size_t(groups));
    for (size_t g = 0; g < facts.size(); ++g) {
        const Facts &f = facts[g];
        standing[g] = {uint8_t(int(f.fitsLeft) + int(f.fitsRight)), f.usual,
                       std::min(f.left, f.right), f.frames, f.meas};
    }
}

// The epochs missing where damage stood: between the epochs kept on either
// side of it, at the spacing the kept epochs before it lie at (the closer of
// their last two spacings, so an outage before them counts no loss, nor a
// stretch of the log spaced closer or wider than usual), and no more than
// the damaged bytes could have held at the receiver's usual frames an epoch.
bool EpochAssembler::epochsLostToDamage(long long &lost, std::string &error) const
{
    lost = 0;
    if (logStep <= 0 || inputEpochs == 0)
        return true;
    const double epochBytes =
        std::max(1.0, double(measBytes) / double(inputEpochs) * double(framesPerEpoch));
    SpoolCursor cursor(fileno(spool), 0, spoolSize, 1 << 20);
    SpoolEpoch h;
    size_t next = 0;
    long long index = 0, bytes = 0;
    // The latest three times kept, the latest first.
    int64_t kept[3] = {};
    int haveKept = 0;
    for (; !cursor.atEnd(); ++index) {
        if (!cursor.read(&h, sizeof h) || h.count > 32 || h.group >= groups) {
            error = "cannot read back the temporary file";
            return false;
        }
        cursor.skip(uint64_t(h.count) * sizeof(SpoolMeas));
        for (; next < damaged.size() && damaged[next].frame == index; ++next)
            bytes += damaged[next].bytes;
        if (leftOut[h.group] || frameLeftOut[h.frame] || (haveKept && h.ticks == kept[0]))
            continue;
        if (bytes > 0 && haveKept && h.ticks > kept[0]) {
            int64_t step = logStep;
            if (haveKept >= 2 && kept[0] > kept[1])
                step = kept[0] - kept[1];
            if (haveKept >= 3 && kept[1] > kept[2])
                step = std::min(step, kept[1] - kept[2]);
            const long long missing = (h.ticks - kept[0] + step / 2) / step - 1;
            const long long held = (long long)std::ceil(double(bytes) / epochBytes);
            lost += std::max(0LL, std::min(missing, held));
        }
        bytes = 0;
        kept[2] = kept[1];
        kept[1] = kept[0];
        kept[0] = h.ticks;
        haveKept = std::min(haveKept + 1, 3);
    }
    return true;
}

// The log's spacing and frames an epoch, read on the way; then each frame
// judged by its measurements, against the newest values of its signals
// before it, or where those are too old or give none of its signals, against
// the frames of the next few times. It is of another time where its values
// lie beyond what a real receiver's motion and clock can make them depart
// from their prediction (RangeContinuity::bound()), or where none of them can
// be compared and its signals claim by their lock times to have been tracked
// when the epoch kept last was measured, though that gave none of them. Of
// two frames of the time that give a signal with other values, the one that
// continues the epochs around them decisively better wins
// (ContestedFrames); where nothing tells them apart, their places in the log
// do (EpochMerge).
bool EpochAssembler::judge(std::string &error)
{
    if (!flushed(error))
        return false;
    Spacings logSpacings, frameCounts;
    RangeContinuity continuity(glonassChannels);
    verdicts.assign(size_t(inputEpochs), RangeContinuity::Unknown);
    const size_t lookahead = 3;
    JudgedWindow window;
    ContestedFrames contests(continuity, window);
    const std::vector<GroupStanding> noStanding;
    const std::vector<uint8_t> noVerdicts;
    EpochMerge merge(fileno(spool), runs, false, noStanding, noVerdicts);
    MergedEpoch e;
    std::vector<SpoolMeas> meas;
    // The log's spacing and each group's place first: the place in the log
    // says which of the values of a time to judge the next epochs by.
    {
        times.clear();
        times.reserve(places.size());
        for (const auto &p : places)
            times.push_back(p.second);
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        logEpochs = (long long)times.size();
        for (size_t k = 1; k < times.size(); ++k)
            logSpacings.add(times[k] - times[k - 1]);
    }
    logStep = logSpacings.common();
    loneLimit = std::max<int64_t>(60 * k_tick, 10 * logStep);
    place();
    // The receiver's own speed where the log gives its fixes for most of
    // its epochs, half as fast again and 2 m/s more for the fixes' noise
    // and the stretches between them.
    if (fixes * 2 >= logEpochs && fastest >= 0)
        continuity.setReceiverSpeed(1.5 * fastest + 2);
    int64_t lastKept = 0;
    bool more = true, haveKept = false;
    // Of each frame of the time, whether any of its values met one to compare.
    std::vector<uint8_t> compared;
    struct FrameClock
    {
        size_t frame;
        double clock, tolerance;
        size_t satellites;
    };
    std::vector<FrameClock> clocks;
    // Of each frame of the time, whether its values are written.
    std::vector<bool> taken;
    // The signals the last contest decided, and the next epoch's values of
    // them.
    std::vector<uint32_t> contestedSignals;
    std::vector<SpoolMeas> contestedMeas;
    for (;;) {
        while (more && window.size() <= lookahead) {
            if (!merge.next(e, meas)) {
                more = false;
                break;
            }
            frameCounts.add(e.frames);
            window.push_back({e.ticks, merge.frames(), merge.measurements()});
        }
        if (window.empty())
            break;
        const JudgedTime &t = window.front();
        bool kept = false;
        clocks.clear();
        compared.assign(t.frames.size(), 0);
        // The values a contest left in are this epoch's reference only where
        // this epoch's own values of the contested signals agree with them;
        // else those before them are. Frames that give none of those signals
        // fit whichever won, and say nothing of it.
        if (continuity.tentative()) {
            int fits = 0, elsewhere = 0;
            for (size_t k = 0; k < t.frames.size(); ++k) {
                const uint64_t group = t.frames[k].group;
                bool met = false;
                for (size_t j = 0; j < k && !met; ++j)
                    met = t.frames[j].group == group;
                if (met)
                    continue;
                contestedMeas.clear();
                for (const EpochMerge::Given &f : t.frames)
                    if (f.group == group && !late[f.frame])
                        for (uint32_t j = 0; j < f.count; ++j)
                            if (std::binary_search(contestedSignals.begin(),
                                                   contestedSignals.end(),
                                                   EpochMerge::signalKey(t.meas[f.at + j])))
                                contestedMeas.push_back(t.meas[f.at + j]);
                const auto v = continuity.afterRemembered(contestedMeas.data(),
                                                          contestedMeas.size(), t.ticks);
                fits += v == RangeContinuity::Fits;
                elsewhere += v == RangeContinuity::Elsewhere;
            }
            if (fits > elsewhere)
                continuity.confirm();
            else
                continuity.withdraw();
        }
        contests.find();
        for (size_t k = 0; k < t.frames.size(); ++k) {
            const EpochMerge::Given &f = t.frames[k];
            if (late[f.frame]) {
                verdicts[f.frame] = RangeContinuity::Elsewhere;
                continue;
            }
            const SpoolMeas *m = t.meas.data() + f.at;
            RangeContinuity::Verdict v = continuity.afterRemembered(m, f.count, t.ticks);
            bool seen = continuity.compared() > 0;
            // A satellite whose Doppler does not follow its range (as a
            // geostationary one's) lies beyond the bound in most frames, its
            // own ones too: it loses its vote, and the frame is judged
            // without it.
            if (v != RangeContinuity::Unknown)
                continuity.learn(v == RangeContinuity::Fits);
            if (v == RangeContinuity::Elsewhere)
                v = continuity.afterRemembered(m, f.count, t.ticks);
            if (v == RangeContinuity::Fits) {
                clocks.push_back({k, continuity.clock(), continuity.tolerance(),
                                  continuity.satellitesCompared()});
            }
            // Where the values before it cannot judge it, the frames of the
            // next few times do. Where they put it beyond the bound, the
            // next time's frames, not much farther from it, may put it within:
            // then the values before were another time's (the only frame of
            // a missing epoch within the bound, or the end of another piece
            // of a log joined of pieces), and must not cost the real epochs
            // after it.
            const int64_t behind = continuity.span();
            // A contested frame is judged by the nearer side too, whose
            // bound is the tighter.
            const bool decided = contests.contested(k) && contests.judgeAhead(k, v, behind, seen);
            if (!decided && (v == RangeContinuity::Unknown ||
                             (v == RangeContinuity::Elsewhere && window.size() > 1 &&
                              window[1].ticks - t.ticks <= 2 * behind))) {
                const size_t ahead = v == RangeContinuity::Unknown ? window.size() : 2;
                int fits = 0, elsewhere = 0;
                for (size_t n = 1; n < ahead; ++n)
                    for (const EpochMerge::Given &g : window[n].frames) {
                        const auto w = contests.against(m, f.count, t.ticks, window[n], g);
                        fits += w == RangeContinuity::Fits;
                        elsewhere += w == RangeContinuity::Elsewhere;
                        seen |= continuity.compared() > 0;
                    }
                if (v == RangeContinuity::Unknown) {
                    v = elsewhere > fits   ? RangeContinuity::Elsewhere
                        : fits > elsewhere ? RangeContinuity::Fits
                                           : RangeContinuity::Unknown;
                    if (v == RangeContinuity::Elsewhere && !contests.continueEachOther(1))
                        v = RangeContinuity::Unknown;
                } else if (fits > 0 && elsewhere == 0)
                    v = RangeContinuity::Fits;
            }
            verdicts[f.frame] = v;
            compared[k] = seen;
        }
        // The receiver clock moved alike for every frame of an epoch: in
        // each group the move most of the satellites found to fit show is
        // its, and a frame of the group whose own move lies beyond the
        // bound from it is of another time. Frames too small to judge alone
        // are judged against their group's move, or the time's where their
        // group shows none.
        // How many satellites of the group's (or the time's) fitting frames
        // showed the clock's move `a` did.
        const auto supportOf = [&](const FrameClock &a, const uint64_t *group) {
            size_t support = 0;
            for (const FrameClock &b : clocks)
                if ((!group || t.frames[b.frame].group == *group) &&
                    RangeContinuity::clockApart(a.clock, b.clock,
                                                std::min(a.tolerance, b.tolerance)) <=
                        std::min(a.tolerance, b.tolerance))
                    support += b.satellites;
            return support;
        };
        const auto consensus = [&](const uint64_t *group, double &clock) {
            size_t best = 0;
            for (const FrameClock &a : clocks) {
                if (group && t.frames[a.frame].group != *group)
                    continue;
                const size_t support = supportOf(a, group);
                if (support > best) {
                    best = support;
                    clock = a.clock;
                }
            }
            return best;
        };
        double timeClock = 0;
        const size_t timeSupport = consensus(nullptr, timeClock);
        const bool haveTimeClock = timeSupport > 0;
        for (size_t k = 0; k < t.frames.size(); ++k) {
            const EpochMerge::Given &f = t.frames[k];
            double clock = timeClock;
            const size_t best = consensus(&f.group, clock);
            if ((best == 0 && !haveTimeClock) || late[f.frame])
                continue;
            const SpoolMeas *m = t.meas.data() + f.at;
            if (verdicts[f.frame] == RangeContinuity::Unknown) {
                verdicts[f.frame] = continuity.afterRemembered(m, f.count, t.ticks, &clock);
                compared[k] |= continuity.compared() > 0;
            }
            // Set against the clock's move of its time, a frame beyond the
            // bound shows which of its satellites do not follow their
            // Dopplers (such as an SBAS satellite alone or beside one
            // other); they lose their votes and it is judged again.
            if (verdicts[f.frame] == RangeContinuity::Elsewhere && timeSupport >= 3) {
                continuity.afterRemembered(m, f.count, t.ticks, &clock);
                continuity.learn(true);
                verdicts[f.frame] = continuity.afterRemembered(m, f.count, t.ticks, &clock);
            }
            // Only a move more satellites showed than the frame's own.
            for (const FrameClock &a : clocks)
                if (best > 0 && a.frame == k &&
                    RangeContinuity::clockApart(a.clock, clock, a.tolerance) > a.tolerance &&
                    supportOf(a, &f.group) < best)
                    verdicts[f.frame] = RangeContinuity::Elsewhere;
        }
        // Of two frames that contest a signal, the loser is of another time.
        contests.decide(verdicts);
        for (size_t k = 0; k < t.frames.size(); ++k) {
            const EpochMerge::Given &f = t.frames[k];
            const SpoolMeas *m = t.meas.data() + f.at;
            // Signals that no epoch around gives, their lock times saying
            // they were tracked through the epoch kept last: a frame of
            // another time, of satellites not in view now.
            if (!compared[k] && haveKept && t.ticks - lastKept <= RangeContinuity::k_reach &&
                continuity.trackedSince(m, f.count, t.ticks - lastKept))
                verdicts[f.frame] = RangeContinuity::Elsewhere;
            kept |= verdicts[f.frame] != RangeContinuity::Elsewhere;
        }
        if (kept) {
            lastKept = t.ticks;
            haveKept = true;
        }
        // The newest values are those the epoch is written with: the
        // latest of their signals not found of another time, of the frames
        // that win where frames of the time give one signal with other
        // values. A frame that fits no prediction within reach (after an
        // outage, a clock reset) is kept unless another frame claims its
        // place, and the next epoch continues it.
        merge.settle(t.frames, t.meas, standing, verdicts, taken);
        bool contest = false;
        contestedSignals.clear();
        for (size_t k = 0; k < t.frames.size(); ++k)
            if (!taken[k] && !late[t.frames[k].frame] &&
                verdicts[t.frames[k].frame] != RangeContinuity::Elsewhere) {
                contest = true;
                const EpochMerge::Given &lost = t.frames[k];
                for (size_t w = 0; w < t.frames.size(); ++w)
                    if (taken[w])
                        for (uint32_t a = 0; a < lost.count; ++a)
                            for (uint32_t b = 0; b < t.frames[w].count; ++b)
                                if (sameSignal(t.meas[lost.at + a], t.meas[t.frames[w].at + b]))
                                    contestedSignals.push_back(
                                        EpochMerge::signalKey(t.meas[lost.at + a]));
            }
        std::sort(contestedSignals.begin(), contestedSignals.end());
        for (size_t k = 0; k < t.frames.size(); ++k) {
            if (!taken[k])
                continue;
            const SpoolMeas *m = t.meas.data() + t.frames[k].at;
            if (contest)
                continuity.rememberTentatively(m, t.frames[k].count, t.ticks);
            else
                continuity.remember(m, t.frames[k].count, t.ticks);
        }
        window.pop_front();
    }
    if (merge.failed()) {
        error = "cannot read back the temporary file";
        return false;
    }
    framesPerEpoch = std::max<int64_t>(1, frameCounts.common());
    leftOut.assign(size_t(groups), false);
    frameLeftOut.assign(size_t(inputEpochs), false);
    return true;
}

void EpochAssembler::account(const MergedEpoch &e, bool lone)
{
    strayFrames += e.strays;
    for (const uint64_t g : e.strayGroups)
        leftOut[g] = true;
    for (const uint64_t f : e.leftOutFrames)
        frameLeftOut[f] = true;
    // A time whose every frame is of another time was no epoch.
    if (e.frames == 0)
        return;
    joinedFrames += e.frames - 1;
    if (lone) {
        ++loneEpochs;
        leftOut[e.group] = true;
    }
}

} // namespace k2rnx
