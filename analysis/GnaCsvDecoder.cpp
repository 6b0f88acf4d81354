#include "GnaCsvDecoder.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The leading number of [p, end) as C's strtod reads it in the C locale:
// white space, a sign, then a decimal or hexadecimal number, "inf" or "nan";
// 0 when none begins there. False when the number lies outside the range of
// a double (strtod would give an infinity or underflow).
bool leadingNumber(const char *p, const char *end, double &out)
{
    while (p < end && isSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    out = 0;
    if (p == end || *p == '+' || *p == '-')
        return true;
    double v = 0;
    std::from_chars_result r;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        (isHexDigit(p[2]) || (p[2] == '.' && end - p > 3 && isHexDigit(p[3]))))
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
    else
        r = std::from_chars(p, end, v);
    if (r.ec == std::errc::result_out_of_range)
        return false;
    if (r.ec == std::errc())
        out = negative ? -v : v;
    return true;
}

// Calls take(group, series) for every field after the first, up to
// maxFields fields (all when negative), that joins two parts by exactly one
// "-".
template <class Take> void forEachNamedField(QByteArrayView line, int maxFields, Take take)
{
    const char *p = line.data();
    const char *const end = p + line.size();
    int index = 0;
    while (maxFields < 0 || index < maxFields) {
        const char *comma = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
        const char *fieldEnd = comma ? comma : end;
        if (index > 0) {
            const QByteArrayView field(p, fieldEnd - p);
            const qsizetype dash = field.indexOf('-');
            if (dash >= 0 && field.indexOf('-', dash + 1) < 0)
                take(field.first(dash), field.sliced(dash + 1));
        }
        ++index;
        if (!comma)
            break;
        p = comma + 1;
    }
}

void appendOnce(QList<QByteArray> &list, QByteArrayView name)
{
    for (const QByteArray &have : list)
        if (have == name)
            return;
    list.append(name.toByteArray());
}

} // namespace

QByteArrayView GnaCsvDecoder::chomp(QByteArrayView line)
{
    qsizetype n = line.size();
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return line.first(n);
}

QList<QByteArray> GnaCsvDecoder::groupNames(QByteArrayView header, int maxFields)
{
    QList<QByteArray> groups;
    forEachNamedField(chomp(header), maxFields,
                      [&](QByteArrayView group, QByteArrayView) { appendOnce(groups, group); });
    return groups;
}

bool GnaCsvDecoder::readHeader(QByteArrayView line)
{
    if (!line.startsWith("data_time") && !line.startsWith("date_time"))
        return false;
    // Without the line end, the last series is named as written, whether or
    // not the header ends with a separator.
    line = chomp(line);
    const int fields = int(line.count(',')) + 1;
    if (fields < 2)
        return false;
    m_headerFields = fields;
    m_groups.clear();
    m_series.clear();
    forEachNamedField(line, MaxFields, [&](QByteArrayView group, QByteArrayView series) {
        appendOnce(m_groups, group);
        appendOnce(m_series, series);
    });
    return true;
}

bool GnaCsvDecoder::readLine(QByteArrayView whole)
{
    m_timeUnread = false;
    const QByteArrayView line = chomp(whole);
    const char *const begin = line.data();
    const char *const end = begin + line.size();
    const char *starts[MaxFields];
    const char *ends[MaxFields];
    int fields = 0;
    const char *p = begin;
    const char *comma = nullptr;
    while (fields < MaxFields) {
        starts[fields] = p;
        comma = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
        ends[fields++] = comma ? comma : end;
        if (!comma)
            break;
        p = comma + 1;
    }
    if (fields < m_headerFields) {
        // Fields beyond those read still count towards the header's.
        int total = fields;
        for (const char *q = comma; q && total < m_headerFields; ++total)
            q = static_cast<const char *>(std::memchr(q + 1, ',', size_t(end - q - 1)));
        if (total < m_headerFields)
            return false;
    }

    if (!timeKey(QByteArrayView(starts[0], ends[0] - starts[0]), m_key)) {
        m_timeUnread = true;
        return false;
    }
    m_valueFields = fields - 1;
    for (int j = 1; j < fields; ++j) {
        const QByteArrayView field(starts[j], ends[j] - starts[j]);
        m_present[j] = !field.isEmpty();
        m_values[j] = m_present[j] ? fieldValue(field) : 0;
    }
    return true;
}

bool GnaCsvDecoder::timeKey(QByteArrayView field, double &key)
{
    double stamp = 0;
    if (!leadingNumber(field.data(), field.data() + field.size(), stamp))
        return false;
    // Below zero, not a number, or too large for its integer part to be an
    // unsigned 64-bit number: no instant.
    if (!(stamp > 0) || stamp >= 9223372036854775808.0)
        return false;
    const quint64 n = quint64(stamp);
    const int millisecond = int((stamp - double(n)) * 1000);
    const int second = int(n % 100);
    const quint64 minute = n / 100;
    if (minute == m_minute && second <= 59) {
        key = double(m_minuteMsecs + second * 1000 + millisecond) / 1000;
        return true;
    }
    const int mm = int(minute % 100);
    const int hh = int(n / 10000 % 100);
    const QDate date(2000 + int(n / 10000000000ULL % 100), int(n / 100000000 % 100),
                     int(n / 1000000 % 100));
    if (!date.isValid())
        return false;
    if (hh > 23 || mm > 59 || second > 59) {
        const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
        key = double(midnight.toMSecsSinceEpoch()) / 1000;
        return true;
    }
    m_minute = minute;
    m_minuteMsecs = QDateTime(date, QTime(hh, mm), Qt::LocalTime).toMSecsSinceEpoch();
    key = double(m_minuteMsecs + second * 1000 + millisecond) / 1000;
    return true;
}

double GnaCsvDecoder::fieldValue(QByteArrayView field)
{
    const char *p = field.data();
    const char *end = p + field.size();
    while (p < end && isSpace(*p))
        ++p;
    while (end > p && isSpace(end[-1]))
        --end;
    if (p < end && *p == '+' && end - p > 1 && p[1] != '-')
        ++p;
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() || r.ptr != end)
        return 0;
    return v;
}
