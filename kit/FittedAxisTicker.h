#ifndef FITTEDAXISTICKER_H
#define FITTEDAXISTICKER_H

// A numeric ticker that never gives an axis more tick labels than it has room
// for. QCustomPlot's own ticker aims at a tick count whatever the axis's
// length, so on a short value axis its labels print over each other. This one
// reads the axis's length at each layout and widens the step (1, 2, 2.5 or 5
// times a power of ten) until a label and half a label of room fit per step.

#include "QCustomPlotWrapper.h"

#include <QPointer>

class FittedAxisTicker : public QCPAxisTicker
{
public:
    explicit FittedAxisTicker(QCPAxis *axis);

    // The smallest step that leaves room for the labels of range on an axis
    // of axisPixels whose labels need labelPixels each along it.
    static double roomyStep(const QCPRange &range, int axisPixels, int labelPixels);

    // The least range about [lower, upper] whose ends are ticks this ticker
    // makes for it, each end with its label, and which keeps both values at
    // least clearPixels inside the axis's ends as now laid out, so a line at
    // either value is not hidden under the axis's frame. Where lower equals
    // upper, the step is the one for a range of flatSpan about them.
    QCPRange tickedRange(double lower, double upper, int clearPixels, double flatSpan = 1.0);

protected:
    double getTickStep(const QCPRange &range) override;

private:
    QPointer<QCPAxis> mAxis;
};

#endif // FITTEDAXISTICKER_H
