#include "nmea_test_support.h"

#include "SignalRecorder.h"

#include <QStringList>

QByteArray nmea_test_sentence(const char *body)
{
    return nmea_make_sentence(QByteArray(body));
}

void nmea_test_feed(NmeaParser &parser, nmea_reader &reader, const QByteArray &data)
{
    for (char c : data)
        parser.parseByte(reader, c);
}

QString nmea_test_token(nmea_token token)
{
    // The two marker cases come before any bytes are read: a null span has none, and the absent
    // field has to stay distinct from an empty one.
    if (!token.begin && !token.end)
        return QStringLiteral("null");
    if (token.begin == nmea_token_absent && token.end == nmea_token_absent)
        return QStringLiteral("~");
    return QString::fromLatin1(token.begin, nmea_token_length(token));
}

namespace {
QString tokens(const nmea_token *first, int n)
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts.append(nmea_test_token(first[i]));
    return parts.join(QLatin1Char(','));
}

// Token records are plain arrays of spans, apart from the integer counts of
// GSA and GSV.
template <typename T> void register_token_record()
{
    // The size check lets the record be read as an array: one made of three spans gives n = 3. It
    // cannot see what the members are, so a record that mixes in counts needs a formatter of its
    // own.
    static_assert(sizeof(T) % sizeof(nmea_token) == 0);
    SignalRecorder::setFormatter<T>(std::function<QString(const T &)>([](const T &r) {
        return tokens(reinterpret_cast<const nmea_token *>(&r), sizeof(T) / sizeof(nmea_token));
    }));
}

QString valid_suffix(int valid)
{
    return QStringLiteral(" v%1").arg(valid);
}
} // namespace

void nmea_test_register_formatters()
{
    register_token_record<nmea_gga>();
    register_token_record<nmea_gll>();
    register_token_record<nmea_rmc>();
    register_token_record<nmea_vtg>();
    register_token_record<nmea_zda>();
    register_token_record<nmea_gst>();
    register_token_record<nmea_txt>();
    register_token_record<nmea_dhv>();
    register_token_record<nmea_common>();
    SignalRecorder::setFormatter<nmea_gsa>(
        std::function<QString(const nmea_gsa &)>([](const nmea_gsa &r) {
            // Reads address and the two spans declared after it, then the count, all twelve
            // satellite spans whatever the count says, and four spans from pdop on. The member
            // order in nmea_gsa therefore shapes the text.
            return tokens(&r.address, 3) + QStringLiteral(",[%1],").arg(r.sate_count) +
                   tokens(r.sates, 12) + QLatin1Char(',') + tokens(&r.pdop, 4);
        }));
    SignalRecorder::setFormatter<nmea_gsv>(
        std::function<QString(const nmea_gsv &)>([](const nmea_gsv &r) {
            QString s =
                tokens(&r.address, 4) +
                QStringLiteral(",[%1/%2 n%3]").arg(r.number).arg(r.total).arg(r.group_count);
            // Every group is printed, also those past group_count.
            for (const nmea_gsv_group &g : r.groups)
                s += QLatin1Char(',') + tokens(&g.svid, 4);
            return s;
        }));
    SignalRecorder::setFormatter<gnss_time>(
        std::function<QString(const gnss_time &)>([](const gnss_time &t) {
            // Zero padding keeps the width fixed: 9, 5, 7 and 40 with valid 1 give "09:05:07.040
            // v1".
            return QString::asprintf("%02d:%02d:%02d.%03d", t.hour, t.minute, t.second,
                                     t.millisecond) +
                   valid_suffix(t.valid);
        }));
    SignalRecorder::setFormatter<gnss_date>(
        std::function<QString(const gnss_date &)>([](const gnss_date &d) {
            return QString::asprintf("%04d-%02d-%02d", d.year, d.month, d.day) +
                   valid_suffix(d.valid);
        }));
    SignalRecorder::setFormatter<gnss_latlong>(
        std::function<QString(const gnss_latlong &)>([](const gnss_latlong &p) {
            return QString::asprintf("%.7f,%.7f", p.lat, p.lon) + valid_suffix(p.valid);
        }));
    SignalRecorder::setFormatter<gnss_altitude>(
        std::function<QString(const gnss_altitude &)>([](const gnss_altitude &a) {
            return QString::number(a.altitude, 'g', 10) + valid_suffix(a.valid);
        }));
    SignalRecorder::setFormatter<gnss_velocity>(
        std::function<QString(const gnss_velocity &)>([](const gnss_velocity &v) {
            return QString::number(v.speed, 'g', 7) + QLatin1Char('/') +
                   QString::number(v.course, 'g', 7) + valid_suffix(v.valid);
        }));
    SignalRecorder::setFormatter<gnss_sate_table>(
        std::function<QString(const gnss_sate_table &)>([](const gnss_sate_table &t) {
            int n = 0;
            // The comparison adds 1 for any nonzero flag, whatever its value: flags 0, 1 and 3
            // give 2.
            for (const gnss_sate &s : t.sates)
                n += s.valid != 0;
            return QStringLiteral("%1 valid").arg(n);
        }));
    SignalRecorder::setFormatter<nmea_sens_freq>(
        std::function<QString(const nmea_sens_freq &)>([](const nmea_sens_freq &f) {
            QStringList parts;
            for (int r : f.rates)
                parts.append(QString::number(r));
            return parts.join(QLatin1Char(','));
        }));
}
