#include "FittedAxisTicker.h"

#include "plot_room.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

FittedAxisTicker::FittedAxisTicker(QCPAxis *axis) : mAxis(axis) {}

double FittedAxisTicker::roomyStep(const QCPRange &range, int axisPixels, int labelPixels)
{
    if (axisPixels <= 0 || labelPixels <= 0)
        return 0.0;
    const double smallest = range.size() * labelPixels * 1.5 / axisPixels;
    if (!(smallest > 0.0) || !std::isfinite(smallest))
        return 0.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(smallest)));
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * magnitude >= smallest)
            return m * magnitude;
    return 10.0 * magnitude;
}

namespace {

// A nice step (1, 2, 2.5 or 5 times a power of ten) always to the same last
// bit, however it was reached (10 x 1e-6 or 1 x 1e-5): the axis's ends are
// ticks made from it and must meet the ticks it makes for them again.
double exactStep(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return step;
    int exponent = int(std::floor(std::log10(step) + 1e-9));
    double mantissa = std::round(step / std::pow(10.0, exponent) * 10.0) / 10.0;
    if (mantissa >= 10.0 - 1e-9) {
        mantissa = 1.0;
        ++exponent;
    }
    return exponent >= 0 ? mantissa * std::pow(10.0, exponent)
                         : mantissa / std::pow(10.0, -exponent);
}

} // namespace

double FittedAxisTicker::getTickStep(const QCPRange &range)
{
    const double wished = QCPAxisTicker::getTickStep(range);
    if (!mAxis)
        return exactStep(wished);
    int widest = 0;
    if (mAxis->orientation() == Qt::Horizontal) {
        const QFontMetrics fm(mAxis->tickLabelFont());
        const QString format = mAxis->numberFormat();
        const char style = format.isEmpty() ? 'g' : format.at(0).toLatin1();
        for (double v : {range.lower, range.upper})
            widest = std::max(
                widest, fm.horizontalAdvance(QString::number(v, style, mAxis->numberPrecision())));
    }
    const double roomy =
        roomyStep(range, plot_axis_pixels(mAxis), plot_label_pixels(mAxis, widest));
    return exactStep(std::max(wished, roomy));
}

namespace {

// The next nice step above step: 1, 2, 2.5 and 5 times a power of ten.
double nextNiceStep(double step)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / magnitude;
    for (double m : {2.0, 2.5, 5.0})
        if (m > mantissa * (1 + 1e-9))
            return m * magnitude;
    return 10.0 * magnitude;
}

} // namespace

QCPRange FittedAxisTicker::tickedRange(double lower, double upper, int clearPixels, double flatSpan)
{
    const int pixels = mAxis ? plot_axis_pixels(mAxis) : 0;
    double step = getTickStep(upper > lower ? QCPRange(lower, upper)
                                            : QCPRange(lower - flatSpan / 2, upper + flatSpan / 2));
    // Each round tries the ends a step makes; where the ticker would take
    // another step for them (a longer one, or one whose ticks miss the
    // ends) the next nice step is tried.
    for (int round = 0; round < 64 && step > 0 && std::isfinite(step); ++round) {
        double low = mTickOrigin + std::floor((lower - mTickOrigin) / step) * step;
        double high = mTickOrigin + std::ceil((upper - mTickOrigin) / step) * step;
        if (high - low < step)
            high = low + step;
        for (int edge = 0; edge < 2 && pixels > 0; ++edge) {
            const double perPixel = (high - low) / pixels;
            if (lower - low < clearPixels * perPixel)
                low -= step;
            if (high - upper < clearPixels * perPixel)
                high += step;
        }
        const double taken = getTickStep(QCPRange(low, high));
        const double ratio = step / taken;
        if (taken > 0 && ratio > 1 - 1e-9 && std::abs(ratio - std::round(ratio)) < 1e-6) {
            // The ends exactly as the ticker will make them, to the last bit,
            // so the axis holds both.
            const QVector<double> ticks = createTickVector(taken, QCPRange(low, high));
            double tickLow = 0, tickHigh = 0;
            bool lowFound = false, highFound = false;
            for (double t : ticks) {
                if (std::abs(t - low) < taken * 1e-6) {
                    tickLow = t;
                    lowFound = true;
                }
                if (std::abs(t - high) < taken * 1e-6) {
                    tickHigh = t;
                    highFound = true;
                }
            }
            // And as the axis will make them for that range.
            const QCPRange ends(tickLow, tickHigh);
            if (lowFound && highFound && tickLow <= lower && tickHigh >= upper) {
                const QVector<double> again = createTickVector(getTickStep(ends), ends);
                if (again.contains(tickLow) && again.contains(tickHigh))
                    return ends;
            }
        }
        step = exactStep(nextNiceStep(std::max(step, taken)));
    }
    return upper > lower ? QCPRange(lower, upper)
                         : QCPRange(lower - flatSpan / 2, upper + flatSpan / 2);
}
