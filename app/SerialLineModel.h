#ifndef SERIALLINEMODEL_H
#define SERIALLINEMODEL_H

#include <QtGlobal>

// When the bytes handed to a serial line leave it: one after another at the
// line's rate, each from when it was handed or when the one before it had
// left. No line drains faster than its rate, and the driver below the port
// does not always say what it still holds (a pseudo-terminal never does),
// so this is what the send road knows of the line beyond the driver's word.
class SerialLineModel
{
public:
    // n bytes handed to the line at nowNs, at rate bytes a second (0: a
    // line of unknown pace, which holds nothing).
    void hand(qint64 nowNs, qint64 n, qint64 rate);
    // Bytes still on the line at nowNs.
    qint64 held(qint64 nowNs, qint64 rate) const;
    // Bytes handed in all since the last reset, and of those the ones that
    // have left by nowNs.
    quint64 handed() const { return m_handed; }
    quint64 left(qint64 nowNs, qint64 rate) const
    {
        return m_handed - quint64(held(nowNs, rate));
    }
    void reset() { *this = SerialLineModel(); }

private:
    qint64 m_freeAtNs = 0; // when the line has sent all it was handed
    quint64 m_handed = 0;
};

#endif // SERIALLINEMODEL_H
