#include "TimeAxisTicker.h"

#include <algorithm>
#include <cmath>

void TimeAxisTicker::setSpace(int axisPixels, int labelPixels)
{
    mAxisPixels = axisPixels;
    mLabelPixels = labelPixels;
}

double TimeAxisTicker::niceStep(double smallest)
{
    static const double steps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                   600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    for (double step : steps)
        if (step >= smallest)
            return step;
    // Days: 1, 2, 5, 10, 20, 50 ... of them.
    for (double days = 1;; days *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (m * days * 86400 >= smallest)
                return m * days * 86400;
}

double TimeAxisTicker::getTickStep(const QCPRange &range)
{
    if (mAxisPixels <= 0 || mLabelPixels <= 0)
        return std::max(1.0, QCPAxisTickerTime::getTickStep(range));
    return niceStep(range.size() * labelRoom() / mAxisPixels);
}

QCPRange TimeAxisTicker::labelledRange(double first, double last)
{
    const QCPRange keys(first, last);
    if (mAxisPixels <= 0 || mLabelPixels <= 0 || !(last >= first))
        return keys;
    const auto ticksWithin = [](double lower, double upper, double step) {
        return std::floor(upper / step) - std::ceil(lower / step) + 1;
    };
    if (last > first && ticksWithin(first, last, getTickStep(keys)) >= 2)
        return keys;
    // The smallest step whose ticks either side leave each label its room.
    for (double step = niceStep(1), tries = 0; tries < 64; step = niceStep(step + 1), ++tries) {
        const double lower = std::floor(first / step) * step;
        const double upper = std::max(std::ceil(last / step) * step, lower + step);
        if (mAxisPixels * step / (upper - lower) >= labelRoom())
            return QCPRange(lower, upper);
    }
    return keys;
}
