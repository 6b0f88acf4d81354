#ifndef GNACSVDECODER_H
#define GNACSVDECODER_H

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Reads the result files of the analysis program, line by line, from raw
// bytes: a header "data_time" (or "date_time") followed by value columns
// named group "-" series, then one line per epoch whose first field is a
// time stamp yyMMddhhmmss with a fraction of a second, in local time.
// Qt Core only, so any tool (or a fuzzer) can link it.
class GnaCsvDecoder
{
public:
    // Fields of a line that are read, the time field counted; later ones
    // are ignored in the header and in every data line.
    static constexpr int MaxFields = 80;

    // The line without its line end (any trailing CR and LF).
    static QByteArrayView chomp(QByteArrayView line);
    // The distinct group names of a header line (of every field after the
    // first that joins a group and a series by exactly one "-"), in order of
    // first appearance; maxFields bounds the fields looked at.
    static QList<QByteArray> groupNames(QByteArrayView header, int maxFields = -1);

    // Takes the header line; false when it is no result file's header (then
    // nothing else changes).
    bool readHeader(QByteArrayView line);
    int headerFieldCount() const { return m_headerFields; }
    const QList<QByteArray> &groups() const { return m_groups; }
    const QList<QByteArray> &series() const { return m_series; }

    // Decodes one data line; false when the line is to be skipped: fewer
    // fields than the header, or a time stamp that gives no instant.
    bool readLine(QByteArrayView line);
    // Of the last line skipped: whether its time stamp was the reason (it
    // had fields enough).
    bool timeUnread() const { return m_timeUnread; }
    // Of the last line read: its key (seconds since 1970-01-01 00:00 UTC),
    // the number of value fields read (at most MaxFields - 1), and value
    // field j (1 and up): present unless empty, 0 when it is no number.
    double key() const { return m_key; }
    int valueFields() const { return m_valueFields; }
    bool present(int j) const { return m_present[j]; }
    double value(int j) const { return m_values[j]; }

    // A time stamp field read as strtod would (a leading number, the rest
    // ignored) and decoded to seconds since the epoch; false when it reads
    // as 0, is negative, not a number or not below 2^63 (no unsigned
    // integer part), or names no calendar date. A time of day out of range
    // gives midnight of the date.
    bool timeKey(QByteArrayView field, double &key);
    // A value field: white space around it ignored, 0 when it does not
    // convert as a whole.
    static double fieldValue(QByteArrayView field);

private:
    int m_headerFields = 0;
    QList<QByteArray> m_groups;
    QList<QByteArray> m_series;
    double m_key = 0;
    int m_valueFields = 0;
    bool m_timeUnread = false;
    bool m_present[MaxFields] = {};
    double m_values[MaxFields] = {};
    // Local time of the last minute decoded: the offset to UTC changes at
    // whole minutes at most, and a day of 10 Hz lines shares 1440 of them.
    quint64 m_minute = ~quint64(0);
    qint64 m_minuteMsecs = 0;
};

#endif // GNACSVDECODER_H
