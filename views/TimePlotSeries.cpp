#include "TimePlotSeries.h"

#include <algorithm>
#include <cmath>

namespace {

bool samePoint(const QCPGraphData &a, const QCPGraphData &b)
{
    return a.key == b.key && a.value == b.value;
}

// The distinct points of {low, high, latest} in key order: one to three.
int bucketPoints(const QCPGraphData &low, const QCPGraphData &high, const QCPGraphData &latest,
                 QCPGraphData out[3])
{
    // Three points sorted by key in place, equal keys kept in their order.
    QCPGraphData pts[3] = {low, high, latest};
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && pts[j].key < pts[j - 1].key; --j)
            std::swap(pts[j], pts[j - 1]);
    int n = 0;
    for (const QCPGraphData &p : pts) {
        bool seen = false;
        for (int i = 0; i < n; ++i)
            seen = seen || samePoint(out[i], p);
        if (!seen)
            out[n++] = p;
    }
    return n;
}

} // namespace

TimePlotSeries::TimePlotSeries(QCPGraph *graph, int capacity)
    : mGraph(graph), mCapacity(std::max(capacity, 16))
{
}

int TimePlotSeries::size() const
{
    return mGraph->data()->size();
}

void TimePlotSeries::append(double key, double value)
{
    if (!std::isfinite(key) || !std::isfinite(value))
        return;
    noteValue(value);
    QCPGraphData p(key, value);
    if (mResolution > 0.0)
        appendThinned(p);
    else
        mGraph->data()->add(p);
    if (mGraph->data()->size() >= mCapacity)
        thin();
    mDirty = true;
}

void TimePlotSeries::clear()
{
    mGraph->data()->clear();
    mGraph->data()->squeeze();
    mResolution = 0.0;
    mHasValues = false;
    mMin = mMax = 0.0;
    mOpen = OpenBucket{};
    mDirty = true;
}

void TimePlotSeries::transformValues(const std::function<double(double)> &f)
{
    QSharedPointer<QCPGraphDataContainer> data = mGraph->data();
    for (QCPGraphDataContainer::iterator it = data->begin(); it != data->end(); ++it)
        it->value = f(it->value);
    // The bucket's lowest and highest may trade places under the mapping: let
    // the next point open a fresh one.
    mOpen.active = false;
    rescanExtremes();
    mDirty = true;
}

void TimePlotSeries::appendThinned(const QCPGraphData &p)
{
    QSharedPointer<QCPGraphDataContainer> data = mGraph->data();
    const bool atEnd = data->isEmpty() || p.key >= (data->constEnd() - 1)->key;
    if (!atEnd) {
        // A time step backwards: the point goes in its place, unthinned.
        data->add(p);
        mOpen.active = false;
        return;
    }
    const qint64 index = qint64(std::floor(p.key / mResolution));
    if (!mOpen.active || index != mOpen.index) {
        data->add(p);
        mOpen.active = true;
        mOpen.index = index;
        mOpen.low = mOpen.high = mOpen.latest = p;
        mOpen.slots = 1;
        return;
    }
    if (p.value < mOpen.low.value)
        mOpen.low = p;
    if (p.value > mOpen.high.value)
        mOpen.high = p;
    mOpen.latest = p;
    writeOpenBucket();
}

void TimePlotSeries::writeOpenBucket()
{
    QSharedPointer<QCPGraphDataContainer> data = mGraph->data();
    QCPGraphData pts[3];
    const int n = bucketPoints(mOpen.low, mOpen.high, mOpen.latest, pts);
    // The bucket's slots sit at the end of the graph and all keys in it are
    // at least the key of the point before them, so overwriting them in key
    // order keeps the data sorted. A slot left over repeats the latest point.
    QCPGraphDataContainer::iterator it = data->end() - mOpen.slots;
    int i = 0;
    for (; it != data->end(); ++it, ++i)
        *it = pts[std::min(i, n - 1)];
    for (; i < n; ++i, ++mOpen.slots)
        data->add(pts[i]);
}

void TimePlotSeries::thin()
{
    QSharedPointer<QCPGraphDataContainer> data = mGraph->data();
    if (data->isEmpty())
        return;
    const double span = (data->constEnd() - 1)->key - data->constBegin()->key;
    // At most three points per bucket: this many buckets fill half the capacity.
    const double width = span > 0.0 ? 6.0 * span / mCapacity : 1.0;
    mResolution = std::max(2.0 * mResolution, width);

    QVector<QCPGraphData> thinned;
    thinned.reserve(mCapacity / 2 + 16);
    QCPGraphDataContainer::const_iterator it = data->constBegin();
    while (it != data->constEnd()) {
        const qint64 index = qint64(std::floor(it->key / mResolution));
        QCPGraphData low = *it, high = *it, latest = *it;
        for (++it; it != data->constEnd() && qint64(std::floor(it->key / mResolution)) == index;
             ++it) {
            if (it->value < low.value)
                low = *it;
            if (it->value > high.value)
                high = *it;
            latest = *it;
        }
        QCPGraphData pts[3];
        const int n = bucketPoints(low, high, latest, pts);
        for (int i = 0; i < n; ++i)
            thinned.append(pts[i]);
    }
    data->set(thinned, true);
    data->squeeze();
    mOpen.active = false;
}

void TimePlotSeries::noteValue(double value)
{
    if (!mHasValues) {
        mMin = mMax = value;
        mHasValues = true;
        return;
    }
    mMin = std::min(mMin, value);
    mMax = std::max(mMax, value);
}

void TimePlotSeries::rescanExtremes()
{
    mHasValues = false;
    QSharedPointer<QCPGraphDataContainer> data = mGraph->data();
    for (QCPGraphDataContainer::const_iterator it = data->constBegin(); it != data->constEnd();
         ++it)
        noteValue(it->value);
}
