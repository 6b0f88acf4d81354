/*
 * Turns the road's progress numbers into a count of delivered packages, by queueing those still on
 * the way and tallying them as they leave the line.
 */
#include "FileSendCount.h"

#include <algorithm>

void FileSendCount::handed(quint64 number)
{
    ++m_kept;
    m_onTheWay.push_back(number);
}

void FileSendCount::dropped(quint64 number)
{
    const auto at = std::find(m_onTheWay.begin(), m_onTheWay.end(), number);
    if (at == m_onTheWay.end())
        return;
    m_onTheWay.erase(at);
    --m_kept;
}

void FileSendCount::settle(quint64 gone, quint64 left)
{
    m_gone = std::max(m_gone, gone);
    // Nothing counts as having left before it has gone: with gone 5 and left 9, only numbers up to
    // 5 settle.
    const quint64 leftLine = std::min(left, m_gone);
    while (!m_onTheWay.empty() && m_onTheWay.front() <= leftLine) {
        m_onTheWay.pop_front();
        ++m_left;
    }
}

FileSendCount::Count FileSendCount::count(bool onlyLeft) const
{
    qint64 onLine = 0;
    for (const quint64 number : m_onTheWay) {
        if (number > m_gone)
            break;
        ++onLine;
    }
    const qint64 sure = onlyLeft ? m_left : m_left + onLine;
    // With 3 left, 4 on the line, 5 acknowledged and 10 kept, onlyLeft gives 5 and atLeast is
    // true, as 7 exceeds 5.
    const qint64 packages = std::max(sure, std::min(m_acked, m_kept));
    return {packages, m_left + onLine > packages};
}
