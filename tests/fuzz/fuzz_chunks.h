#ifndef FUZZ_CHUNKS_H
#define FUZZ_CHUNKS_H

// Cuts a fuzz input into chunks of 1 to 64 bytes as a socket might deliver
// them; the first input byte seeds the sizes, so one input is tried cut in
// many ways.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

class FuzzChunks
{
public:
    // size must be at least 1.
    FuzzChunks(const uint8_t *data, size_t size)
        : m_seed(data[0] * 2654435761u + 1),
          m_input(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1))
    {
    }

    const QByteArray &input() const { return m_input; }

    // The next chunk; false once the input is used up.
    bool next(QByteArray &chunk)
    {
        if (m_pos >= m_input.size())
            return false;
        m_seed = m_seed * 1103515245u + 12345u;
        const int len = 1 + int((m_seed >> 16) % 64);
        chunk = m_input.mid(m_pos, len);
        m_pos += len;
        return true;
    }

private:
    uint32_t m_seed;
    QByteArray m_input;
    int m_pos = 0;
};

#endif // FUZZ_CHUNKS_H
