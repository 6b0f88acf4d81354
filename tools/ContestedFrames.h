#ifndef CONTESTEDFRAMES_H
#define CONTESTEDFRAMES_H

#include "EpochMerge.h"
#include "RangeContinuity.h"
#include "SpoolRecords.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace k2rnx {

// A time of the log as the judging of its frames reads it.
struct JudgedTime
{
    int64_t ticks;
    std::vector<EpochMerge::Given> frames;
    std::vector<SpoolMeas> meas;
};

// The time being judged first, then the next few after it.
using JudgedWindow = std::deque<JudgedTime>;

// Of the frames of one time, two of different groups that give one signal
// with other values contest it: only one of them is of this time. The one
// whose values continue the epochs around it better wins where the
// difference is decisive: set against the nearest epochs that can judge
// both, on the satellites both give, one lies within metres of the receiver
// clock's move and the other kilometres off. The bound only says what cannot
// be: near an outage it reaches tens of kilometres, and a frame of the next
// epoch dated here lies within it as well as the real one. Where the
// residuals cannot tell them apart, a frame that fits the nearest epoch
// after it that can judge it beats one that does not, and after that place
// and size decide (EpochMerge::settle()).
class ContestedFrames
{
public:
    ContestedFrames(RangeContinuity &continuity, const JudgedWindow &window)
        : continuity(continuity), window(window)
    {
    }

    // Finds the contests among the frames of the window's first time.
    void find();
    bool contested(size_t frame) const { return isContested[frame]; }

    // Sets contested frame `k`, whose verdict against the values before it
    // is `v` over `behind` ticks, against the nearest time after it that can
    // judge it, no farther than those values: a time of too few satellites
    // or without Dopplers cannot, and the search goes on past it. True where
    // that time decided `v`. `seen` where any of its values met one to
    // compare.
    bool judgeAhead(size_t k, RangeContinuity::Verdict &v, int64_t behind, bool &seen);

    // Once every frame of the time has its verdict (by the frame's place in
    // the log): the loser of each contest that could be told is of another
    // time.
    void decide(std::vector<uint8_t> &verdicts);

    // Frame `m` set against frame `g` of a later time. A satellite whose
    // Doppler does not follow its range loses its vote on the way.
    RangeContinuity::Verdict against(const SpoolMeas *m, uint32_t count, int64_t ticks,
                                     const JudgedTime &later, const EpochMerge::Given &g);
    // Whether the frames of the time `n` ahead and of the one after continue
    // each other: in a log whose Dopplers follow no range, frames judged by
    // the times after them alone say nothing. Without a time after it to
    // ask, they are taken to.
    bool continueEachOther(size_t n) const;

private:
    using Residuals = std::vector<std::pair<uint16_t, double>>; // by satellite
    enum Ahead : uint8_t
    {
        Unjudged, // no time after it within reach could judge it
        Fits,     // the nearest that could found it within the bound
        Misses,   // beyond it there, or as many frames beyond as within
    };
    // Which of frames `a` and `b` continues the epochs around them
    // decisively better: 1 for `a`, 2 for `b`, 0 where the residuals cannot
    // tell.
    int continuesBetter(size_t a, size_t b);
    // Frame `k`'s residuals against the values before it (`n` 0, with their
    // span) or against the frames of the time `n` ahead, of its voting
    // satellites.
    void residuals(size_t k, size_t n, Residuals &out, int64_t &span);
    // The receiver clock's move that frame `k` shows against that side.
    bool clockOf(size_t k, size_t n, const Residuals &own, double &clock);
    // How far frames `a` and `b` lie from the clock's move on that side.
    bool departures(size_t a, size_t b, size_t n, const Residuals &ra, const Residuals &rb,
                    double tolerance, double &fromA, double &fromB);

    RangeContinuity &continuity;
    const JudgedWindow &window;
    std::vector<bool> isContested;
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<uint8_t> ahead;
    Residuals first, second;
};

} // namespace k2rnx

#endif // CONTESTEDFRAMES_H
