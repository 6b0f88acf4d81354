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

double FittedAxisTicker::getTickStep(const QCPRange &range)
{
    const double wished = QCPAxisTicker::getTickStep(range);
    if (!mAxis)
        return wished;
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
    return std::max(wished, roomy);
}
