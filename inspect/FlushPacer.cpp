#include "FlushPacer.h"

#include <QTimerEvent>

#include <utility>

FlushPacer::FlushPacer(std::function<void()> flushFn, QObject *parent)
    : QObject(parent), flush(std::move(flushFn))
{
}

void FlushPacer::request()
{
    if (timer.isActive())
        return;
    // A monotonic clock: a wall-clock change must not hold a console still.
    // Read once: a second reading may lie past the interval, and a timer of
    // no time left would never be started.
    const qint64 since = sinceFlush.isValid() ? sinceFlush.elapsed() : qint64(IntervalMs);
    if (since >= IntervalMs) {
        flushNow();
        return;
    }
    timer.start(int(IntervalMs - since), Qt::PreciseTimer, this);
}

void FlushPacer::flushNow()
{
    timer.stop();
    sinceFlush.restart();
    flush();
}

void FlushPacer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The clock decides, the timer only wakes the pacer to look at it.
    const qint64 left = IntervalMs - sinceFlush.elapsed();
    if (left > 0)
        timer.start(int(left), Qt::PreciseTimer, this);
    else
        flushNow();
}
