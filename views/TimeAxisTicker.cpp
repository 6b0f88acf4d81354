#include "TimeAxisTicker.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels kept between a label and the plot's edge: the axis's last pixel,
// and the label's ink a little wider than its advance.
const double kEdgeSlack = 2;

} // namespace

void TimeAxisTicker::setSpace(int axisPixels, int labelPixels, int rightRoom)
{
    mAxisPixels = axisPixels;
    mLabelPixels = labelPixels;
    mRightRoom = rightRoom;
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

int TimeAxisTicker::labelsWithin(const QCPRange &range, double step) const
{
    int labels = 0;
    for (double tick = std::ceil(range.lower / step) * step; tick <= range.upper; tick += step) {
        const double x = (tick - range.lower) / range.size() * mAxisPixels;
        labels += x + mLabelPixels / 2.0 + kEdgeSlack <= mAxisPixels + mRightRoom ? 1 : 0;
    }
    return labels;
}

QCPRange TimeAxisTicker::labelledRange(double first, double last)
{
    const QCPRange keys(first, last);
    if (mAxisPixels <= 0 || mLabelPixels <= 0 || !(last >= first))
        return keys;
    if (last > first && labelsWithin(keys, getTickStep(keys)) >= 2)
        return keys;
    // Beyond the last tick, room for half its label.
    const double overhang = std::max(0.0, mLabelPixels / 2.0 + kEdgeSlack - mRightRoom);
    if (overhang >= mAxisPixels)
        return keys;
    // The smallest step whose ticks either side leave each label its room.
    for (double step = niceStep(1), tries = 0; tries < 64; step = niceStep(step + 1), ++tries) {
        const double lower = std::floor(first / step) * step;
        const double lastTick = std::max(std::ceil(last / step) * step, lower + step);
        const double upper = lower + (lastTick - lower) * mAxisPixels / (mAxisPixels - overhang);
        if (mAxisPixels * step / (upper - lower) >= labelRoom())
            return QCPRange(lower, upper);
    }
    return keys;
}
