#include "AgnssReply.h"

#include <algorithm>
#include <cstring>

namespace {

const char lengthKey[] = "DataLength: ";
constexpr int lengthKeyLength = int(sizeof lengthKey) - 1;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void AgnssReply::reset()
{
    m_buffer.clear();
    m_headerEnd = -1;
    m_searchFrom = 0;
    m_countFinal = false;
    m_announced = -1;
    m_state = Waiting;
    m_rejection.clear();
}

QByteArray AgnssReply::header() const
{
    return m_headerEnd < 0 ? m_buffer : m_buffer.left(m_headerEnd);
}

QByteArray AgnssReply::dataPart() const
{
    return m_headerEnd < 0 ? QByteArray() : m_buffer.mid(m_headerEnd);
}

QByteArray AgnssReply::takeDataPart()
{
    if (m_headerEnd < 0)
        return QByteArray();
    QByteArray data = std::move(m_buffer);
    m_buffer = data.left(m_headerEnd);
    // Dropping the front of an unshared array moves its start, no bytes.
    data.remove(0, m_headerEnd);
    return data;
}

qint64 AgnssReply::dataSize() const
{
    return m_headerEnd < 0 ? 0 : qint64(m_buffer.size()) - m_headerEnd;
}

AgnssReply::State AgnssReply::reject(const QString &why)
{
    m_state = Rejected;
    m_rejection = why;
    return m_state;
}

AgnssReply::State AgnssReply::take(const QByteArray &chunk)
{
    if (m_state != Waiting)
        return m_state;

    const int before = int(m_buffer.size());
    if (m_headerEnd < 0) {
        // Only the new bytes can hold the first 0xBA; the header is read no
        // further than the bound.
        const int look = std::min(int(chunk.size()), HeaderBound + 1 - before);
        if (look > 0) {
            const void *hit = std::memchr(chunk.constData(), 0xBA, size_t(look));
            if (hit)
                m_headerEnd = before + int(static_cast<const char *>(hit) - chunk.constData());
        }
        if (m_headerEnd < 0 && before + chunk.size() > HeaderBound)
            return reject(QStringLiteral("header longer than %1 bytes").arg(HeaderBound));
    }
    m_buffer += chunk;

    if (!m_countFinal) {
        readAnnouncement();
        if (m_state != Waiting)
            return m_state;
        if (m_announced < 0) {
            // With the header whole, no count can come any more.
            if (m_headerEnd >= 0)
                return reject(QStringLiteral("no DataLength in the header"));
            return m_state;
        }
        // The count is bounded, so the room for the whole reply is taken at
        // once instead of growing it chunk by chunk.
        if (m_countFinal && m_headerEnd >= 0)
            m_buffer.reserve(m_headerEnd + m_announced + chunk.size());
    }
    // Bytes past the count are no part of what was announced: the reply
    // cannot be told apart from a broken one.
    if (dataSize() > m_announced)
        return reject(QStringLiteral("%1 data bytes where %2 were announced")
                          .arg(dataSize())
                          .arg(m_announced));
    if (dataSize() == m_announced)
        m_state = Complete;
    return m_state;
}

AgnssReply::State AgnssReply::finish()
{
    if (m_state != Waiting)
        return m_state;
    if (m_announced < 0)
        return reject(QStringLiteral("connection closed before DataLength arrived"));
    return reject(QStringLiteral("connection closed after %1 of %2 announced data bytes")
                      .arg(dataSize())
                      .arg(m_announced));
}

void AgnssReply::readAnnouncement()
{
    // The header and the byte that ends it (the count's last digit may be
    // followed by the 0xBA itself).
    const int end = m_headerEnd < 0 ? int(m_buffer.size()) : m_headerEnd + 1;
    const char *data = m_buffer.constData();
    m_announced = -1;
    int from = m_searchFrom;
    while (true) {
        const int at = int(m_buffer.indexOf(lengthKey, from));
        if (at < 0 || at + lengthKeyLength > end) {
            // A key may still be arriving across the end.
            m_searchFrom = std::max(from, end - lengthKeyLength + 1);
            return;
        }
        int digitsEnd = at + lengthKeyLength;
        while (digitsEnd < end && isDigit(data[digitsEnd]))
            ++digitsEnd;
        int digits = digitsEnd - (at + lengthKeyLength);
        const bool followed = digitsEnd < end;
        if (digits == 0 && followed) {
            // "DataLength: " and no number: not the count, look further.
            from = at + 1;
            continue;
        }
        // This occurrence decides once a byte follows its digits; until
        // then the digits but the last are the count, as a pattern that
        // wants one more character after them reads them.
        m_searchFrom = at;
        if (!followed)
            --digits;
        if (digits <= 0)
            return;
        m_countFinal = followed;
        qint64 value = 0;
        for (int i = 0; i < digits; ++i) {
            value = value * 10 + (data[at + lengthKeyLength + i] - '0');
            if (value > LengthBound) {
                const QByteArray shown = QByteArray(data + at + lengthKeyLength, std::min(digits, 24)) +
                                         (digits > 24 ? "..." : "");
                reject(QStringLiteral("announced length %1 beyond %2 bytes")
                           .arg(QString::fromLatin1(shown))
                           .arg(LengthBound));
                return;
            }
        }
        m_announced = value;
        return;
    }
}
