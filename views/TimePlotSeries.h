#ifndef TIMEPLOTSERIES_H
#define TIMEPLOTSERIES_H

// The points of one time plot, kept bounded for runs of any length.
//
// Points go straight into the graph until it holds `capacity` of them. Then
// the series is thinned by time: the key axis is cut into buckets of a width
// chosen so the thinned series fills at most half the capacity, and each
// bucket keeps its lowest, its highest and its latest point. New points join
// the bucket of their key, so the resolution stays even over the whole run,
// the newest value is always drawn, and no spike disappears. The running
// extremes are kept as points arrive, so the value axis never needs a scan.

#include "QCustomPlotWrapper.h"

#include <functional>

class TimePlotSeries
{
public:
    enum
    {
        DefaultCapacity = 1 << 17 // a plot is drawn at full rate for 3.6 hours at 10 Hz
    };

    explicit TimePlotSeries(QCPGraph *graph, int capacity = DefaultCapacity);

    QCPGraph *graph() const { return mGraph; }
    int capacity() const { return mCapacity; }

    // Adds a point; values that are not finite numbers are not drawn.
    void append(double key, double value);
    // Removes every point and forgets the thinning.
    void clear();
    // Maps every value, keeping the keys (a change of unit or range).
    void transformValues(const std::function<double(double)> &f);

    int size() const;
    bool hasValues() const { return mHasValues; }
    double minValue() const { return mMin; }
    double maxValue() const { return mMax; }
    // Width in seconds of the thinning buckets; 0 while every point is kept.
    double resolution() const { return mResolution; }

    // Set by every change of the points, cleared by whoever redraws the plot.
    bool isDirty() const { return mDirty; }
    void setDirty(bool dirty) { mDirty = dirty; }

private:
    void appendThinned(const QCPGraphData &p);
    void writeOpenBucket();
    void thin();
    void noteValue(double value);
    void rescanExtremes();

    QCPGraph *mGraph;
    int mCapacity;
    double mResolution = 0.0;
    bool mHasValues = false;
    double mMin = 0.0;
    double mMax = 0.0;
    bool mDirty = false;

    // The bucket that takes new points: its points are the last `slots`
    // points of the graph.
    struct OpenBucket
    {
        bool active;
        qint64 index;
        QCPGraphData low, high, latest;
        int slots;
    } mOpen{};
};

#endif // TIMEPLOTSERIES_H
