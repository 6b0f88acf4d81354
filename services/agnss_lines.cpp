/*
 * Formats aid messages as single log lines. The ephemeris lines first turn the message's week and
 * scaled time into a full GPS week and seconds, which dateTime() renders as calendar text, while
 * the UTC lines print their raw fields. Nothing is kept between calls.
 */
#include "agnss_lines.h"

#include "gnss_numbering.h"
#include "keobin_names.h"

#include <algorithm>

namespace {

// GPS weeks in ephemerides count from the second roll-over; BDS weeks start
// 1356 GPS weeks after the GPS epoch.
constexpr unsigned gpsWeekOffset = 2048;
constexpr unsigned bdsWeekOffset = 1356;

// Returns bytes because %s in asprintf() takes a char pointer; the temporary lives until the
// caller's full expression ends.
QByteArray dateTime(int week, double seconds)
{
    return gps_time_to_datetime(week, seconds)
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        .toLocal8Bit();
}

// format must hold exactly two %u, matching the two unsigned arguments.
QString utcLine(const char *format, const MsgGnssUtc &m)
{
    return QString::asprintf(format, unsigned(m.Wnt), unsigned(m.Tot));
}

} // namespace

QString agnss_gps_utc_line(const MsgGnssUtc &m)
{
    return utcLine("GPS-UTC %u %u", m);
}

QString agnss_bds_utc_line(const MsgGnssUtc &m)
{
    return utcLine("BDS-UTC %u %u", m);
}

QString agnss_gps_eph_line(const MsgGpsEph &m)
{
    const unsigned week = unsigned(m.WN) + gpsWeekOffset;
    // Toe counts units of 16 s: 27000 gives 432000 s into the week.
    const unsigned seconds = unsigned(m.Toe) * 16;
    return QString::asprintf("GPS-EPH G%-2u %s UTC(%4u %u)", unsigned(m.Svid),
                             dateTime(int(week), seconds).constData(), week, seconds);
}

QString agnss_bds_eph_line(const MsgBdsEph &m)
{
    // BDS week 900 becomes GPS week 2256, so both systems can share dateTime().
    const unsigned week = unsigned(m.WN) + bdsWeekOffset;
    const uint32_t seconds = uint32_t(m.Toe) * 8u;
    return QString::asprintf("BDS-EPH B%-2u %s UTC(%4u %u)", unsigned(m.Svid),
                             dateTime(int(week), seconds).constData(), week, unsigned(seconds));
}

QString agnss_aid_ini_line(const AidIni &m)
{
    const unsigned week = m.WN;
    const double tow = m.Tow;
    return QString::asprintf("AID-INI %s UTC (%4u %f) lat=%f, lon=%f, alt=%f",
                             dateTime(int(week), tow).constData(), week, tow, double(m.EcefXorLat),
                             double(m.EcefYorLon), double(m.EcefZorAlt));
}

QString agnss_lto_line(const aid_ltodata &m)
{
    const char letter = gnss_constellation_letter(m.constellation);
    QString slots;
    uint32_t earliest = 0xFFFFFFFFu;
    for (int i = 0; i < 32; ++i) {
        const aid_lto_sat &sat = m.sats[i];
        // An svid of 0 marks an empty slot, shown by its position and a star: the third prints as
        // G3* when the letter is G. Empty slots stay out of the earliest time.
        const bool empty = sat.svid == 0;
        slots +=
            QString::asprintf(" %c%d%c", letter, empty ? i + 1 : int(sat.svid), empty ? '*' : ' ');
        if (!empty)
            earliest = std::min(earliest, uint32_t(sat.time) * 16u);
    }
    const int week = m.week;
    return QString::asprintf("LTO %s %s UTC(%4d %6d)", gnss_constellation_name(m.constellation),
                             dateTime(week, earliest).constData(), week, int(earliest)) +
           slots;
}
