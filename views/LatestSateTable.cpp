/*
 * A newer hold() replaces the waiting table; take() tests the QPointer, null once the sender is
 * destroyed, before clearing both.
 */
#include "LatestSateTable.h"

bool LatestSateTable::hold(const gnss_sate_table &table, QObject *sender)
{
    if (!sender)
        return false;
    m_table = &table;
    m_sender = sender;
    return true;
}

const gnss_sate_table *LatestSateTable::take()
{
    const gnss_sate_table *t = m_sender ? m_table : nullptr;
    m_table = nullptr;
    m_sender = nullptr;
    return t;
}
