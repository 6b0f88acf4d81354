/*
 * Thins out the ticks of a text axis: the base class makes them, and createTickVector drops those
 * too near the last one kept, judged by the widest label.
 */
#include "FittedTextTicker.h"

#include "plot_room.h"

#include <QFontMetrics>
#include <algorithm>

FittedTextTicker::FittedTextTicker(QCPAxis *axis) : mAxis(axis) {}

QVector<double> FittedTextTicker::createTickVector(double tickStep, const QCPRange &range)
{
    const QVector<double> all = QCPAxisTickerText::createTickVector(tickStep, range);
    if (!mAxis || all.size() < 2 || range.size() <= 0)
        return all;
    const QFontMetrics fm(mAxis->tickLabelFont());
    int widest = 0;
    for (auto it = mTicks.cbegin(); it != mTicks.cend(); ++it)
        widest = std::max(widest, fm.horizontalAdvance(it.value()));
    const int axisPixels = plot_axis_pixels(mAxis);
    if (axisPixels <= 0)
        return all;
    // The gap is in axis units. For labels needing 50 pixels on a 300-pixel axis spanning 10 units
    // it is 50 * 1.2 * 10 / 300 = 2, so of ticks at 0, 1, 2, 3, 4 it keeps 0, 2 and 4.
    const double gap = plot_label_pixels(mAxis, widest) * 1.2 * range.size() / axisPixels;
    QVector<double> kept{all.first()};
    for (int i = 1; i < all.size(); ++i)
        if (all.at(i) - kept.last() >= gap)
            kept.append(all.at(i));
    return kept;
}
