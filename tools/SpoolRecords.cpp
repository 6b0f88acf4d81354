/*
 * Orders measurements by system, prn and signal in place, one per signal.
 */
#include "SpoolRecords.h"

#include <algorithm>

namespace k2rnx {

void keepFirst(std::vector<SpoolMeas> &meas)
{
    // Mostly one frame already in order.
    const auto notBefore = [](const SpoolMeas &a, const SpoolMeas &b) {
        // Also true for equal neighbours, so a duplicate alone forces the sort.
        return !signalBefore(a, b);
    };
    if (std::adjacent_find(meas.begin(), meas.end(), notBefore) == meas.end())
        return;
    // Stable, so the first given of equals leads and unique keeps it.
    std::stable_sort(meas.begin(), meas.end(), signalBefore);
    meas.erase(std::unique(meas.begin(), meas.end(), sameSignal), meas.end());
}

} // namespace k2rnx
