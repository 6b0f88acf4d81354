#include "NtripReplyReader.h"

#include "rtcm3_header.h"

#include <algorithm>
#include <cstring>

namespace {

QString printable(const QByteArray &line)
{
    QString text;
    text.reserve(line.size());
    for (char c : line)
        if (c >= 0x20 && c < 0x7F)
            text += QLatin1Char(c);
    return text;
}

// The characters of a header field's name.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

constexpr int FieldNameBound = 64;

enum class LineKind
{
    Header, // a whole "Name: value" line
    Empty,  // the empty line that ends the header
    Data,   // the bytes cannot begin a header line
    Open    // too few bytes to tell
};

// What the held bytes begin with at from; length is the line's length, LF
// included.
LineKind lineKind(const QByteArray &held, int from, int &length)
{
    const int size = int(held.size());
    const char *d = held.constData();
    if (from >= size)
        return LineKind::Open;
    if (d[from] == '\n' || (d[from] == '\r' && from + 1 < size && d[from + 1] == '\n')) {
        length = d[from] == '\n' ? 1 : 2;
        return LineKind::Empty;
    }
    if (d[from] == '\r')
        return from + 1 < size ? LineKind::Data : LineKind::Open;
    // A field name is short: a longer run of such characters is data.
    const int nameEnd = std::min(size, from + FieldNameBound + 1);
    int i = from;
    while (i < nameEnd && isTokenChar(d[i]))
        ++i;
    if (i == size)
        return LineKind::Open;
    if (i == nameEnd)
        return LineKind::Data;
    if (i == from || d[i] != ':')
        return LineKind::Data;
    const int lf = int(held.indexOf('\n', i));
    if (lf < 0)
        return LineKind::Open;
    length = lf + 1 - from;
    return LineKind::Header;
}

} // namespace

void NtripReplyReader::reset()
{
    m_held.clear();
    m_scan.clear();
    m_lead.clear();
    m_leadSettled = false;
    m_headerBytes = 0;
    m_status = Waiting;
    m_inHeader = false;
    m_statusLine.clear();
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

void NtripReplyReader::refuse(const QByteArray &line)
{
    m_status = Refused;
    m_inHeader = false;
    m_held.clear();
    m_statusLine = printable(line);
}

bool NtripReplyReader::skipHeaderLines()
{
    int from = 0;
    bool through = false;
    // Past the bound no further line is looked at.
    while (!through && m_headerBytes <= HeaderBound) {
        int length = 0;
        const LineKind kind = lineKind(m_held, from, length);
        if (kind == LineKind::Open)
            break;
        through = kind != LineKind::Header;
        if (kind != LineKind::Data) {
            from += length;
            m_headerBytes += length;
        }
    }
    m_held.remove(0, from);
    if (through)
        m_inHeader = false;
    return through;
}

QByteArray NtripReplyReader::take(const QByteArray &chunk)
{
    if (streaming())
        return chunk;
    if (m_status == Refused)
        return QByteArray();

    if (m_status == Waiting) {
        const int searchedBefore = int(m_held.size());
        m_held += chunk;
        const int limit = std::min(int(m_held.size()), StatusLineBound);
        const int lf = int(m_held.indexOf('\n', std::min(searchedBefore, limit)));
        if (lf < 0 || lf >= limit) {
            if (m_held.size() >= StatusLineBound)
                refuse(m_held.left(StatusLineBound));
            return QByteArray();
        }
        QByteArray line = m_held.left(lf);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!isAcceptance(line)) {
            refuse(line);
            return QByteArray();
        }
        m_status = Accepted;
        m_inHeader = true;
        m_statusLine = printable(line);
        m_headerBytes = lf + 1;
        m_held.remove(0, lf + 1);
    } else {
        m_held += chunk;
    }

    if (!skipHeaderLines()) {
        // A header line may not grow without end, nor may their number.
        if (m_held.size() >= StatusLineBound || m_headerBytes + m_held.size() > HeaderBound) {
            const QString accepted = m_statusLine;
            refuse(QByteArray());
            m_statusLine =
                QStringLiteral("%1 (header longer than %2 bytes)").arg(accepted).arg(HeaderBound);
        }
        return QByteArray();
    }
    QByteArray out;
    out.swap(m_held);
    return out;
}

int NtripReplyReader::scan(const QByteArray &bytes, QString &log)
{
    return scan(bytes, log, nullptr);
}

int NtripReplyReader::scan(const QByteArray &bytes, QString &log, QList<QByteArray> &pieces)
{
    return scan(bytes, log, &pieces);
}

int NtripReplyReader::scan(const QByteArray &bytes, QString &log, QList<QByteArray> *pieces)
{
    m_scan += bytes;
    const int size = int(m_scan.size());
    const auto *data = reinterpret_cast<const unsigned char *>(m_scan.constData());
    int count = 0;
    // Where the bytes not yet handed on as a piece begin.
    int passed = 0;
    const auto pass = [&](int from, int to) {
        if (!pieces || to <= from)
            return;
        if (m_leadSettled) {
            pieces->append(m_scan.mid(from, to - from));
            return;
        }
        m_lead.append(m_scan.constData() + from, to - from);
        if (m_lead.size() > rtcm3_frame_longest) {
            pieces->append(m_lead);
            m_lead.clear();
            m_leadSettled = true;
        }
    };
    // Frames are walked by their length and taken only with a good CRC; a
    // preamble byte inside a message, or any byte run that is no frame, is
    // passed over one byte at a time until a frame begins. Bytes are kept
    // only from a position that wants more of them to be told.
    int p = 0;
    while (p < size) {
        const void *hit = std::memchr(data + p, 0xD3, size_t(size - p));
        if (!hit) {
            p = size;
            break;
        }
        p = int(static_cast<const unsigned char *>(hit) - data);
        if (size - p < 3)
            break;
        if (!rtcm3_header_at(data + p)) {
            ++p;
            continue;
        }
        const int frame = rtcm3_frame_size(data + p);
        if (size - p < frame)
            break;
        if (!rtcm3_frame_crc_ok(data + p)) {
            ++p;
            continue;
        }
        pass(passed, p);
        if (!m_leadSettled) {
            // What came before the first frame was the tail of one begun
            // before the stream was joined.
            m_lead.clear();
            m_leadSettled = true;
        }
        pass(p, p + frame);
        passed = p + frame;
        rtcm3_header h;
        rtcm3_header_decode(h, data + p);
        // A message holds at least its twelve bits of type.
        if (h.length >= 2) {
            if (!log.isEmpty())
                log += QLatin1Char('\n');
            log += rtcm3_log_line(h);
            ++count;
        }
        p += frame;
    }
    pass(passed, p);
    m_scan.remove(0, p);
    return count;
}
