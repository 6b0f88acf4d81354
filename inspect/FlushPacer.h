#ifndef FLUSHPACER_H
#define FLUSHPACER_H

#include "MonotonicTimer.h"

#include <QBasicTimer>
#include <QObject>

#include <functional>

// Paces a console's writes to its panes: the text that arrives is kept and
// written at most every 100 ms, the first piece after a quiet spell at once.
// Appending line by line costs a layout and a repaint per read; one insertion
// of everything that waits costs about the same as one line.
class FlushPacer : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 100;

    FlushPacer(std::function<void()> flush, QObject *parent);

    // Something waits: writes it now when the last write is at least one
    // interval ago, else schedules one write for when it is.
    void request();
    // Writes what waits now (also what tests call instead of waiting).
    void flushNow();
    bool pending() const { return timer.isActive(); }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::function<void()> flush;
    QBasicTimer timer;
    MonotonicTimer sinceFlush;
};

#endif // FLUSHPACER_H
