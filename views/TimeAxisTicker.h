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
    // The axis's length, a tick label's width and the room beyond the
    // axis's right end before the plot's edge, in pixels.
    void setSpace(int axisPixels, int labelPixels, int rightRoom = 0);
    // The axis's range for keys from first to last: just those where the
    // step puts two labels or more between them, else widened to the ticks
    // either side of them, and on the right so far that the last tick's
    // label keeps inside the plot (one the edge would cut is not drawn).
    // The axis then always carries two labels or more, as a narrow plot of
    // a short span would not.
    QCPRange labelledRange(double first, double last);

protected:
    double getTickStep(const QCPRange &range) override;

private:
    // The smallest nice step of at least the given seconds.
    static double niceStep(double smallest);
    // The pixels a label takes, with the room to the next.
    double labelRoom() const { return mLabelPixels * 1.25; }

    // How many ticks of the step in range have their labels drawn whole.
    int labelsWithin(const QCPRange &range, double step) const;

    int mAxisPixels = 0;
    int mLabelPixels = 0;
    int mRightRoom = 0;
};

#endif // TIMEAXISTICKER_H
