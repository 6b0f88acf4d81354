#ifndef TIMEAXISTICKER_H
#define TIMEAXISTICKER_H

// The time ticker of the plots' key axes, fitted to the axis's width.
//
// QCustomPlot's time ticker takes a wished-for tick count and rounds the step
// to a nice time, which at some spans gives more ticks than the axis has room
// for (six at ten seconds on a tiled plot, their labels printed over each
// other). This one knows the axis's width and the width of a label and takes
// the smallest nice step that leaves half a label of room between labels, at
// every span. Steps are whole seconds: the labels show no fractions.

#include "QCustomPlotWrapper.h"

class TimeAxisTicker : public QCPAxisTickerTime
{
public:
    // The axis's length and a tick label's width, in pixels.
    void setSpace(int axisPixels, int labelPixels);

protected:
    double getTickStep(const QCPRange &range) override;

private:
    int mAxisPixels = 0;
    int mLabelPixels = 0;
};

#endif // TIMEAXISTICKER_H
