#include "NtripReplyReader.h"

#include "rtcm3_header.h"

#include <algorithm>
#include <cstring>

void NtripReplyReader::reset()
{
    m_held.clear();
    m_scan.clear();
    m_examined = 0;
    m_status = Waiting;
    m_refusal.clear();
}

bool NtripReplyReader::isAcceptance(const QByteArray &statusLine)
{
    QByteArray code;
    if (statusLine.startsWith("ICY "))
        code = statusLine.mid(4);
    else if (statusLine.size() >= 9 && statusLine.startsWith("HTTP/1.") && statusLine[7] >= '0' &&
             statusLine[7] <= '9' && statusLine[8] == ' ')
        code = statusLine.mid(9);
    else
        return false;
    return code == "200" || code.startsWith("200 ");
}

QByteArray NtripReplyReader::take(const QByteArray &chunk)
{
    if (m_status == Accepted)
        return chunk;
    if (m_status == Refused)
        return QByteArray();

    const int searchedBefore = int(m_held.size());
    m_held += chunk;
    const int limit = std::min(int(m_held.size()), StatusLineBound);
    const int lf = m_held.indexOf('\n', std::min(searchedBefore, limit));
    QByteArray line;
    if (lf >= 0 && lf < limit) {
        line = m_held.left(lf);
        if (line.endsWith('\r'))
            line.chop(1);
        if (isAcceptance(line)) {
            m_status = Accepted;
            QByteArray out;
            out.swap(m_held);
            return out;
        }
    } else if (m_held.size() >= StatusLineBound) {
        line = m_held.left(StatusLineBound);
    } else {
        return QByteArray();
    }

    m_status = Refused;
    m_held.clear();
    m_refusal.reserve(line.size());
    for (char c : line)
        if (c >= 0x20 && c < 0x7F)
            m_refusal += QLatin1Char(c);
    return QByteArray();
}

int NtripReplyReader::scan(const QByteArray &bytes, QString &log)
{
    m_scan += bytes;
    const int size = int(m_scan.size());
    if (size <= ScanTail)
        return 0;

    // A position is examined only when ten bytes begin there.
    const int limit = size - ScanTail;
    const auto *data = reinterpret_cast<const unsigned char *>(m_scan.constData());
    int count = 0;
    int last = -1;
    auto report = [&](int p) {
        rtcm3_header h;
        rtcm3_header_decode(h, data + p);
        if (!log.isEmpty())
            log += QLatin1Char('\n');
        log +=
            QString::asprintf("Receive RTCM: Length(%3u) Type(%u) Station(%u)", unsigned(h.length),
                              unsigned(h.message_type), unsigned(h.station_id));
        last = p;
        ++count;
    };

    if (rtcm3_header_at(data))
        report(0);
    for (int p = std::max(1, m_examined); p < limit; ++p) {
        const void *hit = std::memchr(data + p, 0xD3, size_t(limit - p));
        if (!hit)
            break;
        p = int(static_cast<const unsigned char *>(hit) - data);
        if (data[p + 1] < 4)
            report(p);
    }

    if (last > 0) {
        m_scan.remove(0, last);
        m_examined = limit - last;
    } else {
        m_examined = limit;
    }
    if (m_scan.size() > ScanBound) {
        m_scan = m_scan.right(ScanTail);
        m_examined = 0;
    }
    return count;
}
