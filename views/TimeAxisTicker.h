#ifndef TIMEAXISTICKER_H
#define TIMEAXISTICKER_H

// The time ticker of the plots' key axes, fitted to the axis's width.
//
// QCustomPlot's time ticker takes a wished-for tick count and rounds the step
// to a nice time, which at some spans gives more ticks than the axis has room
// for (six at ten seconds on a tiled plot, their labels printed over each
// other). This one knows the axis's width and the width of a label and takes
// the smallest nice step that leaves a quarter of a label of room between
// labels, at every span. Steps are whole seconds: the labels show no
// fractions.

#include "QCustomPlotWrapper.h"

class TimeAxisTicker : public QCPAxisTickerTime
{
public:
    // The axis's length and a tick label's width, in pixels.
    void setSpace(int axisPixels, int labelPixels);
    // The axis's range for keys from first to last: just those where the
    // step puts two ticks or more between them, else widened to the ticks
    // either side of them, so that the axis always carries two labels or
    // more, as a narrow plot of a short span would not.
    QCPRange labelledRange(double first, double last);

protected:
    double getTickStep(const QCPRange &range) override;

private:
    // The smallest nice step of at least the given seconds.
    static double niceStep(double smallest);
    // The pixels a label takes, with the room to the next.
    double labelRoom() const { return mLabelPixels * 1.25; }

    int mAxisPixels = 0;
    int mLabelPixels = 0;
};

#endif // TIMEAXISTICKER_H
