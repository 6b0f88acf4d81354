#include "TimeAxisTicker.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels kept between a label and the plot's edge: the axis's last pixel,
// and the label's ink a little wider than its advance.
const double kEdgeSlack = 2;

// The room a label takes, with a quarter of one to the next.
double labelRoom(int labelPixels)
{
    return labelPixels * 1.25;
}

// Where that is more than the axis has, labels stand this far apart at
// least rather than the axis reach past the data.
const double kTightGap = 4;

} // namespace

void TimeAxisTicker::setSpace(int axisPixels, int labelPixels, int secondsPixels, int rightRoom,
                              int styleAxisPixels)
{
    mAxisPixels = axisPixels;
    mStyleAxisPixels = styleAxisPixels;
    mLabelPixels = labelPixels;
    mSecondsPixels = secondsPixels;
    mRightRoom = rightRoom;
    mTickStep = 0;
    mSecondsOnly = false;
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

double TimeAxisTicker::fittedStep(const QCPRange &range, int labelPixels) const
{
    return niceStep(range.size() * labelRoom(labelPixels) / mAxisPixels);
}

double TimeAxisTicker::getTickStep(const QCPRange &range)
{
    if (mAxisPixels <= 0 || mLabelPixels <= 0)
        return std::max(1.0, QCPAxisTickerTime::getTickStep(range));
    // The step chosen with the range, as long as the axis shows that range.
    if (mTickStep > 0 && range.size() <= mTickStep * mAxisPixels)
        return mTickStep;
    return fittedStep(range, mLabelPixels);
}

QString TimeAxisTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                                     int precision)
{
    if (!mSecondsOnly)
        return QCPAxisTickerTime::getTickLabel(tick, locale, formatChar, precision);
    const long long second = std::llround(tick) % 60;
    return QStringLiteral(":%1").arg(second < 0 ? second + 60 : second, 2, 10, QLatin1Char('0'));
}

bool TimeAxisTicker::fitRange(double first, double last, double step, int labelPixels,
                              double room, bool close, QCPRange *range) const
{
    // The first tick at or before the keys; the axis no shorter than puts
    // the next tick's label whole inside the plot.
    const double overhang = std::max(0.0, labelPixels / 2.0 + kEdgeSlack - mRightRoom);
    if (overhang >= mAxisPixels)
        return false;
    const double lower = std::floor(first / step) * step;
    const double size = std::max(last - lower, step * mAxisPixels / (mAxisPixels - overhang));
    if (mAxisPixels * step / size < room ||
        (close && (lower + size - last > step || last - first < size / 2)))
        return false;
    *range = QCPRange(lower, lower + size);
    return true;
}

QCPRange TimeAxisTicker::labelledRange(double first, double last)
{
    const int axisPixels = mAxisPixels;
    if (mStyleAxisPixels <= 0 || mStyleAxisPixels == axisPixels)
        return rangeFor(first, last, axisPixels, AnyStyle);
    // The style as for the axis of the style's length, then the range and
    // step for the axis as it is. An axis at least as long fits what fits
    // the shorter one.
    rangeFor(first, last, mStyleAxisPixels, AnyStyle);
    return rangeFor(first, last, axisPixels, mSecondsOnly ? SecondsLabels : WholeLabels);
}

QCPRange TimeAxisTicker::rangeFor(double first, double last, int axisPixels, Style style)
{
    mAxisPixels = axisPixels;
    mTickStep = 0;
    mSecondsOnly = style == SecondsLabels;
    const QCPRange keys(first, last);
    if (mAxisPixels <= 0 || mLabelPixels <= 0 || !(last >= first))
        return keys;
    // The smallest step that puts two whole labels or more on an axis from a
    // tick at or before the first key to the last key, the keys across half
    // of it or more; where whole labels need a step too long for that, the
    // seconds alone, while a minute holds more than one of them; then whole
    // labels closer together. Only keys closer than the shortest step widen
    // the axis past the next tick, so far that its label is drawn; where
    // nothing else fits, the axis keeps to the keys and shows the labels
    // that fit on it, fewer than two if need be, rather than reach past the
    // data.
    QCPRange range;
    const auto trySteps = [&](int labelPixels, double room, bool close, double below) {
        for (double step = niceStep(1); step < below; step = niceStep(step + 1))
            if (fitRange(first, last, step, labelPixels, room, close, &range)) {
                mTickStep = step;
                return true;
            }
        return false;
    };
    const double longest = std::max(120.0, 4 * (last - first));
    if (style == SecondsLabels)
        return mSecondsPixels > 0 &&
                       trySteps(mSecondsPixels, labelRoom(mSecondsPixels), true, 60)
                   ? range
                   : keys;
    if (trySteps(mLabelPixels, labelRoom(mLabelPixels), true, longest))
        return range;
    if (style == AnyStyle && mSecondsPixels > 0 &&
        trySteps(mSecondsPixels, labelRoom(mSecondsPixels), true, 60)) {
        mSecondsOnly = true;
        return range;
    }
    if (trySteps(mLabelPixels, mLabelPixels + kTightGap, true, longest))
        return range;
    if (last - first < niceStep(1) &&
        trySteps(mLabelPixels, labelRoom(mLabelPixels), false, 1e9))
        return range;
    return keys;
}
