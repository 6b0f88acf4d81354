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
    if (!sinceFlush.isValid() || sinceFlush.elapsed() >= IntervalMs) {
        flushNow();
        return;
    }
    timer.start(int(IntervalMs - sinceFlush.elapsed()), Qt::PreciseTimer, this);
}

void FlushPacer::flushNow()
{
    timer.stop();
    sinceFlush.start();
    flush();
}

void FlushPacer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timer.timerId())
        flushNow();
    else
        QObject::timerEvent(event);
}
