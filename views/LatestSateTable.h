#ifndef LATESTSATETABLE_H
#define LATESTSATETABLE_H

#include "gnss_types.h"

#include <QObject>
#include <QPointer>

// The latest satellite table a parser published, held by reference until
// a view draws from it. A receiver publishes a table per constellation and
// signal, some nine an epoch, each of 300 entries; a view that copied every
// one in would do nine times the work of copying the one it draws. A
// parser's published table is its own, as long as the parser lives, and
// changes only when it publishes again: a view draws what it was last
// handed, whatever the reader has taken in or lost since (a reset, the end
// of a replay). A table handed over by a plain call (no sender) may not
// outlive the call and is not held.
class LatestSateTable
{
public:
    // Holds `table` when a signal of `sender` handed it over; false when
    // the caller must take it in now.
    bool hold(const gnss_sate_table &table, QObject *sender);
    // The held table, once; nullptr when none waits or its parser is gone.
    const gnss_sate_table *take();

private:
    const gnss_sate_table *m_table = nullptr;
    QPointer<QObject> m_sender;
};

#endif // LATESTSATETABLE_H
