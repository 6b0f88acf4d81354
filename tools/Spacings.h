#ifndef SPACINGS_H
#define SPACINGS_H

#include <cstdint>
#include <map>

namespace k2rnx {

// The most common of the spacings counted, the shorter on a tie; 0 when none.
// A log of ever new spacings stops adding them after a few thousand: the
// common one is among the first.
struct Spacings
{
    std::map<int64_t, long long> counts;

    void add(int64_t spacing)
    {
        if (counts.size() < 4096 || counts.count(spacing))
            ++counts[spacing];
    }

    int64_t common() const
    {
        int64_t best = 0;
        long long most = 0;
        for (const auto &[spacing, n] : counts)
            if (n > most) {
                best = spacing;
                most = n;
            }
        return best;
    }
};

} // namespace k2rnx

#endif // SPACINGS_H
