#ifndef REBOOT_COST_STATS_H
#define REBOOT_COST_STATS_H

// Statistics of one cost column of the reboot test's table, kept as the
// cells are written instead of by a rescan of up to 99,999 rows. Only the
// last row is ever written, so the finished rows fold into running figures
// and the last row's value is added last: the single-precision sum then
// follows row order exactly as a rescan would, however often the last cell
// is rewritten.

#include <QString>

class reboot_cost_stats
{
public:
    // The extremes a rescan starts from.
    reboot_cost_stats(float startMin, float startMax);

    void clear();
    // A new last row: the previous one is finished.
    void beginRow();
    // The last row's cell now reads text; a text that is no number counts
    // as an empty cell.
    void setLast(const QString &text);

    int count() const;
    float sum() const;
    float min() const;
    float max() const;
    // The statistics line over total rows.
    QString line(int total) const;

private:
    float m_startMin, m_startMax;
    int m_count = 0;
    float m_sum = 0, m_min, m_max;
    bool m_hasLast = false;
    float m_last = 0;
};

#endif // REBOOT_COST_STATS_H
