#include "TimeAxisTicker.h"

#include <algorithm>

void TimeAxisTicker::setSpace(int axisPixels, int labelPixels)
{
    mAxisPixels = axisPixels;
    mLabelPixels = labelPixels;
}

double TimeAxisTicker::getTickStep(const QCPRange &range)
{
    if (mAxisPixels <= 0 || mLabelPixels <= 0)
        return std::max(1.0, QCPAxisTickerTime::getTickStep(range));
    // A label and half a label of room per step.
    const double smallest = range.size() * mLabelPixels * 1.5 / mAxisPixels;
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
