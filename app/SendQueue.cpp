/*
 * Keeps the waiting blocks in a deque with two running figures: how far the head block has been
 * handed on, and how many bytes are left of all blocks. Blocks enter by push() and leave by take()
 * or, when dropped, through erase(), which keeps both figures in step with the deque. Only the
 * head can be partly sent, so the drops check that for index 0 alone.
 */
#include "SendQueue.h"

#include <algorithm>

void SendQueue::push(const QByteArray &block, Kind kind, quint64 number, qint64 atMs)
{
    if (block.isEmpty())
        return;
    m_blocks.push_back({block, kind, number, atMs});
    m_bytes += block.size();
}

void SendQueue::erase(std::size_t i)
{
    // take() has already counted off the sent part of the head: a 10-byte head with 4 sent lowers
    // the total by 6.
    m_bytes -= m_blocks[i].data.size() - (i == 0 ? m_headSent : 0);
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
    if (i == 0)
        m_headSent = 0;
}

int SendQueue::dropKind(Kind kind)
{
    int count = 0;
    for (std::size_t i = 0; i < m_blocks.size();) {
        if (droppable(i, kind)) {
            erase(i);
            ++count;
        } else {
            ++i;
        }
    }
    return count;
}

bool SendQueue::dropNumber(quint64 number)
{
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i].number != number)
            continue;
        if (i == 0 && m_headSent > 0)
            return false;
        erase(i);
        return true;
    }
    return false;
}

qint64 SendQueue::bytesBefore(quint64 number) const
{
    qint64 bytes = 0;
    for (const Block &block : m_blocks) {
        if (block.number >= number)
            break;
        bytes += block.data.size();
    }
    // Zero means no block stands before number; taking off the head's sent part would then give a
    // negative count.
    return bytes == 0 ? 0 : bytes - m_headSent;
}

qint64 SendQueue::headRun() const
{
    const bool echo = headIsEcho();
    qint64 run = 0;
    for (const Block &block : m_blocks) {
        if ((block.kind == Kind::Echo) != echo)
            break;
        run += block.data.size();
    }
    return run - m_headSent;
}

QByteArray SendQueue::take(qint64 n, QList<QByteArray> *ended, QList<End> *ends)
{
    QByteArray out;
    while (n > 0 && !m_blocks.empty()) {
        const QByteArray &head = m_blocks.front().data;
        const qsizetype part = qsizetype(std::min<qint64>(n, head.size() - m_headSent));
        out += m_headSent == 0 && part == head.size() ? head : head.mid(m_headSent, part);
        m_headSent += part;
        m_bytes -= part;
        n -= part;
        if (m_headSent == head.size()) {
            if (ended)
                ended->append(head);
            if (ends)
                ends->append({m_blocks.front().number, out.size()});
            // head refers into this block, so its data and number are read before it goes.
            m_blocks.pop_front();
            m_headSent = 0;
        }
    }
    return out;
}

void SendQueue::clear()
{
    m_blocks.clear();
    m_headSent = 0;
    m_bytes = 0;
}
