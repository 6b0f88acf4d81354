#ifndef GROUPSTANDING_H
#define GROUPSTANDING_H

#include <cstdint>
#include <tuple>

namespace k2rnx {

// How firmly a group of frames sits in its place in the log, which decides
// between groups of one time whose measurements cannot: the sides on which
// its neighbour in the log lies on that side in time, how many of these at
// the log's usual spacing, and how many groups in a row fit on from it.
// Its size names the epoch among groups alike in place, as the first in
// the log does among groups alike in all.
struct GroupStanding
{
    uint8_t sides = 0, usual = 0, run = 0;
    uint32_t frames = 0, meas = 0;

    std::tuple<uint8_t, uint8_t, uint8_t> place() const { return {sides, usual, run}; }
    bool operator<(const GroupStanding &o) const
    {
        return std::tie(sides, usual, run, frames, meas) <
               std::tie(o.sides, o.usual, o.run, o.frames, o.meas);
    }
};

} // namespace k2rnx

#endif // GROUPSTANDING_H
