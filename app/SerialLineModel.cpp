/*
 * Keeps the one moment the line falls idle and turns the time left until then back into bytes.
 */
#include "SerialLineModel.h"

#include <algorithm>

void SerialLineModel::hand(qint64 nowNs, qint64 n, qint64 rate)
{
    if (n <= 0)
        return;
    m_handed += quint64(n);
    if (rate <= 0)
        return;
    m_freeAtNs = std::max(m_freeAtNs, nowNs) + n * Q_INT64_C(1000000000) / rate;
}

qint64 SerialLineModel::held(qint64 nowNs, qint64 rate) const
{
    if (rate <= 0 || m_freeAtNs <= nowNs)
        return 0;
    // A byte begun counts until it has left whole.
    const qint64 ns = m_freeAtNs - nowNs;
    // Rounded up: at 960 bytes a second, 1 ms left is 0.96 byte and counts as 1.
    const qint64 bytes = (ns * rate + Q_INT64_C(999999999)) / Q_INT64_C(1000000000);
    return std::min<qint64>(bytes, qint64(m_handed));
}
