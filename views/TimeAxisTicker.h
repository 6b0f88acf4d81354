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
    // The axis's length, the width of a whole tick label and of one of
    // seconds alone, and the room beyond the axis's right end before the
    // plot's edge, in pixels; styleAxisPixels, where given, the length the
    // label style (whole or seconds alone) is chosen for, so that what the
    // style changes (the labels' lines, the plot's height, a scroll bar that
    // takes the axis's width) cannot turn the choice round again.
    void setSpace(int axisPixels, int labelPixels, int secondsPixels = 0, int rightRoom = 0,
                  int styleAxisPixels = 0);
    // The axis's range for keys from first to last: from the tick at or
    // before the first key to the last key, so that the keys lie across
    // most of the axis and two labels or more are drawn. Where whole labels
    // do not fit twice on such a range, the labels show the seconds alone,
    // or whole ones stand closer; only keys closer than a second widen the
    // axis past the next tick, so far that its label is drawn. Where none of
    // these fits, the keys' own range: fewer labels, never a wider axis.
    QCPRange labelledRange(double first, double last);
    // Whether the labels of the last range show the seconds alone.
    bool secondsOnly() const { return mSecondsOnly; }

protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

private:
    enum Style
    {
        AnyStyle,
        WholeLabels,
        SecondsLabels
    };
    // The range on an axis of axisPixels, its labels of the given style.
    QCPRange rangeFor(double first, double last, int axisPixels, Style style);
    // The smallest nice step of at least the given seconds.
    static double niceStep(double smallest);
    // The smallest nice step whose labels of the given width keep a quarter
    // of one apart on range.
    double fittedStep(const QCPRange &range, int labelPixels) const;
    // Whether an axis for keys from first to last, ticks of the step and
    // labels of the given width, each taking room pixels, has room for two
    // labels or more, from the
    // tick at or before the first key (and, when close, ending no more than
    // a step past the last key, the keys across half of it or more); if so,
    // its range.
    bool fitRange(double first, double last, double step, int labelPixels, double room,
                  bool close, QCPRange *range) const;

    int mAxisPixels = 0;
    int mLabelPixels = 0;
    int mSecondsPixels = 0;
    int mRightRoom = 0;
    int mStyleAxisPixels = 0;
    // Chosen with the range: the tick step (0 until a range was chosen) and
    // whether labels show the seconds alone.
    double mTickStep = 0;
    bool mSecondsOnly = false;
};

#endif // TIMEAXISTICKER_H
