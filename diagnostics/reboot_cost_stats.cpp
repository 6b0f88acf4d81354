/*
 * Gathers the readable costs of a table column and formats them as one line of text. setLast holds
 * the newest value apart and may overwrite it freely; beginRow folds it into the totals, so it
 * must come before the next row's setLast. The getters include the held value without changing any
 * state.
 */
#include "reboot_cost_stats.h"

#include <algorithm>

reboot_cost_stats::reboot_cost_stats(float startMin, float startMax)
    : m_startMin(startMin), m_startMax(startMax), m_min(startMin), m_max(startMax)
{
}

void reboot_cost_stats::clear()
{
    m_count = 0;
    m_sum = 0;
    m_min = m_startMin;
    m_max = m_startMax;
    m_hasLast = false;
}

void reboot_cost_stats::beginRow()
{
    if (!m_hasLast)
        return;
    ++m_count;
    m_sum += m_last;
    m_min = std::min(m_min, m_last);
    m_max = std::max(m_max, m_last);
    // Cleared so that a second call before setLast does not count the value twice.
    m_hasLast = false;
}

void reboot_cost_stats::setLast(const QString &text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    m_hasLast = ok;
    m_last = ok ? value : 0;
}

int reboot_cost_stats::count() const
{
    return m_count + (m_hasLast ? 1 : 0);
}

float reboot_cost_stats::sum() const
{
    return m_hasLast ? m_sum + m_last : m_sum;
}

float reboot_cost_stats::min() const
{
    return m_hasLast ? std::min(m_min, m_last) : m_min;
}

float reboot_cost_stats::max() const
{
    return m_hasLast ? std::max(m_max, m_last) : m_max;
}

// Three readable costs in four rows print as 3/4(75.0%). Without any, the early return avoids
// dividing by zero.
QString reboot_cost_stats::line(int total) const
{
    const int n = count();
    if (n == 0)
        return QString::asprintf("Fixed/Total: 0/%d(0.0%%)\t Min/Avg/Max Cost: -/-/-s", total);
    const float average = sum() / float(n);
    return QString::asprintf("Fixed/Total: %d/%d(%.1f%%)\t Min/Avg/Max Cost: %.1f/%.1f/%.1fs", n,
                             total, n * 100.0 / total, double(min()), double(average),
                             double(max()));
}
