#ifndef SENDQUEUE_H
#define SENDQUEUE_H

#include <QByteArray>
#include <QList>
#include <deque>

// What waits in the send road for the serial port, block by block in the
// order handed over. A block is handed on only from its start and to its
// end, so blocks of two senders meet only where one ends. Corrections go
// stale: those not yet begun may be dropped, oldest first, whole. A
// replay's echo is handed on no faster than the line drains, and what of
// it has not begun is dropped when the replay stops.
class SendQueue
{
public:
    enum class Kind
    {
        Plain,
        Correction,
        Echo
    };

    // Where a block handed on by take() ends: its number as pushed and the
    // offset just past its last byte in what take() returned.
    struct End
    {
        quint64 number;
        qsizetype offset;
    };

    // number: the sender's count of the block, reported back by take();
    // atMs: when it was handed over, on the clock late() is asked on.
    void push(const QByteArray &block, Kind kind, quint64 number = 0, qint64 atMs = 0);
    // Drops the oldest corrections not yet begun while more than bound bytes
    // wait, ahead counting what the port already holds (while it holds
    // nothing, the head block is about to go and stays); returns how many
    // blocks went and calls dropped with each.
    template <class F> int trim(qint64 bound, qint64 ahead, F dropped);
    // Walks the corrections not yet begun, oldest first, asking late(waited
    // since atMs, the bytes to hand on up to its end) whether each can still
    // arrive in time; those that cannot go, and calls dropped with each.
    // Returns how many went.
    template <class L, class F> int dropLate(qint64 nowMs, L late, F dropped);
    // Drops every correction not yet begun; returns how many.
    int dropCorrections() { return dropKind(Kind::Correction); }
    // Drops every block of echo not yet begun; returns how many.
    int dropEcho() { return dropKind(Kind::Echo); }
    // Drops the block pushed as number if it has not begun; whether it did.
    bool dropNumber(quint64 number);
    // The bytes still to hand on of the blocks pushed before number.
    qint64 bytesBefore(quint64 number) const;
    // Whether the head block is echo, and the bytes from where it stands to
    // the end of the run of blocks it begins that are echo as it is, or not.
    bool headIsEcho() const { return !m_blocks.empty() && m_blocks.front().kind == Kind::Echo; }
    qint64 headRun() const;
    // The next bytes for the port, at most n, from where the head block
    // stands; each block whose last byte is among them is appended to ended,
    // and where it ends to ends.
    QByteArray take(qint64 n, QList<QByteArray> *ended = nullptr, QList<End> *ends = nullptr);
    qint64 bytes() const { return m_bytes; }
    bool isEmpty() const { return m_blocks.empty(); }
    void clear();

private:
    struct Block
    {
        QByteArray data;
        Kind kind;
        quint64 number;
        qint64 atMs;
    };
    // Whether the block at i may go: one of kind not yet begun.
    bool droppable(std::size_t i, Kind kind = Kind::Correction) const
    {
        return m_blocks[i].kind == kind && (i > 0 || m_headSent == 0);
    }
    int dropKind(Kind kind);
    void erase(std::size_t i);

    std::deque<Block> m_blocks;
    qsizetype m_headSent = 0; // of the head block, already handed on
    qint64 m_bytes = 0;       // still to hand on
};

template <class F> int SendQueue::trim(qint64 bound, qint64 ahead, F dropped)
{
    int count = 0;
    for (std::size_t i = 0; i < m_blocks.size() && ahead + m_bytes > bound;) {
        // With nothing ahead of it the head goes out now, however long.
        if (!droppable(i) || (i == 0 && ahead == 0)) {
            ++i;
            continue;
        }
        const QByteArray block = m_blocks[i].data;
        erase(i);
        ++count;
        dropped(block);
    }
    return count;
}

template <class L, class F> int SendQueue::dropLate(qint64 nowMs, L late, F dropped)
{
    int count = 0;
    qint64 upTo = -m_headSent;
    for (std::size_t i = 0; i < m_blocks.size();) {
        const qint64 through = upTo + m_blocks[i].data.size();
        if (!droppable(i) || !late(nowMs - m_blocks[i].atMs, through)) {
            upTo = through;
            ++i;
            continue;
        }
        const QByteArray block = m_blocks[i].data;
        erase(i);
        ++count;
        dropped(block);
    }
    return count;
}

#endif // SENDQUEUE_H
