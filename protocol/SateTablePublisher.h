#ifndef SATETABLEPUBLISHER_H
#define SATETABLEPUBLISHER_H

// What a parser knows of a satellite table while it publishes it, besides
// the table itself: which entries may hold anything and which may hold a
// signal that this publication reported. A receiver that folds every table
// into running figures (several tables an epoch) walks these entries in
// place of all 300.

#include "gnss_entry_bits.h"
#include "gnss_types.h"

#include <QObject>

struct gnss_sate_table_marks
{
    const gnss_sate_table *table;
    // GNSS_ENTRY_BIT_WORDS words each. Both are supersets: every valid
    // entry has its bit in `filled`, every entry with a slot both valid and
    // reported has its bit in `reported`; an entry with a bit may still be
    // empty, so the receiver keeps its own test.
    const uint32_t *filled;
    const uint32_t *reported;
};

class SateTablePublisher
{
public:
    // The marks of `table` while this parser's broadcastGnssSatellites hands
    // it over; nullptr for any other table or at any other time (a queued
    // copy, a table handed over by a plain call).
    virtual const gnss_sate_table_marks *publishedMarks(const gnss_sate_table &table) const = 0;

protected:
    ~SateTablePublisher() = default;

    // Holds the marks for one emission and puts back what held before: a
    // slot may run an event loop that publishes again.
    class Publishing
    {
    public:
        Publishing(gnss_sate_table_marks &current, const gnss_sate_table_marks &marks)
            : m_current(current), m_before(current)
        {
            m_current = marks;
        }
        ~Publishing() { m_current = m_before; }
        Publishing(const Publishing &) = delete;
        Publishing &operator=(const Publishing &) = delete;

    private:
        gnss_sate_table_marks &m_current;
        gnss_sate_table_marks m_before;
    };

    static const gnss_sate_table_marks *marksOf(const gnss_sate_table_marks &current,
                                                const gnss_sate_table &table)
    {
        return current.table == &table ? &current : nullptr;
    }
};

#define SateTablePublisher_iid "com.pemrix.orbalyx3.SateTablePublisher"
Q_DECLARE_INTERFACE(SateTablePublisher, SateTablePublisher_iid)

#endif // SATETABLEPUBLISHER_H
