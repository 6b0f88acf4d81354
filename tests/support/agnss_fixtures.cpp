/*
 * Makes assisted-GNSS test data in layers: zeroed records with a few fields set, the raw bytes of
 * those records wrapped by keobin_make_frame, and several such frames joined into one run by
 * agnss_data_part. The HTTP header is built apart from the data, so a test joins the two itself.
 * No state is kept between calls.
 */
#include "agnss_fixtures.h"

#include "keobin_reader.h"

#include <cstring>

MsgGpsEph agnss_gps_eph(int svid, int week, int toe)
{
    MsgGpsEph m;
    // The frame builders copy the record byte for byte, so a field not set below has to be zero
    // and not whatever the stack held.
    std::memset(&m, 0, sizeof m);
    m.Svid = uint8_t(svid);
    m.WN = uint16_t(week);
    m.Toe = uint16_t(toe);
    m.Valid = 1;
    return m;
}

MsgBdsEph agnss_bds_eph(int svid, int week, uint32_t toe)
{
    MsgBdsEph m;
    std::memset(&m, 0, sizeof m);
    m.Svid = uint8_t(svid);
    m.WN = uint16_t(week);
    m.Toe = toe;
    m.Valid = 1;
    return m;
}

aid_ltodata agnss_lto(int constellation, int week, const QList<agnss_lto_slot> &sats)
{
    aid_ltodata m;
    std::memset(&m, 0, sizeof m);
    m.constellation = uint8_t(constellation);
    m.week = uint16_t(week);
    for (const agnss_lto_slot &s : sats) {
        // Slots count from 1, so slot 1 fills sats[0]. Slot 0 or one past the array is outside the
        // precondition, and a repeated slot keeps its last entry.
        m.sats[s.slot - 1].svid = uint8_t(s.svid);
        m.sats[s.slot - 1].time = uint16_t(s.time);
    }
    return m;
}

QByteArray agnss_gps_eph_frame(int svid, int week, int toe)
{
    return keobin_make_frame(0x08, 0x07, agnss_record_bytes(agnss_gps_eph(svid, week, toe)));
}

QByteArray agnss_lto_frame(int constellation, int week, const QList<agnss_lto_slot> &sats)
{
    return keobin_make_frame(0x0B, 0x05, agnss_record_bytes(agnss_lto(constellation, week, sats)));
}

QByteArray agnss_data_part(int ephemerides)
{
    MsgGnssUtc utc;
    std::memset(&utc, 0, sizeof utc);
    utc.Tot = 144;
    utc.Wnt = 44;
    MsgGnssIon ion;
    std::memset(&ion, 0, sizeof ion);
    AidIni ini;
    std::memset(&ini, 0, sizeof ini);
    ini.EcefXorLat = 30.5;
    ini.EcefYorLon = 120.5;
    ini.EcefZorAlt = 12.25;
    ini.Tow = 3600.5;
    ini.WN = 2348;

    QByteArray data = keobin_make_frame(0x08, 0x05, agnss_record_bytes(utc));
    data += keobin_make_frame(0x08, 0x06, agnss_record_bytes(ion));
    // Satellite numbers run from 1 to 32 and then start again: i = 31 gives 32, i = 32 gives 1.
    for (int i = 0; i < ephemerides; ++i)
        data += agnss_gps_eph_frame(1 + i % 32, 300, 225);
    data += keobin_make_frame(0x08, 0x02, agnss_record_bytes(agnss_bds_eph(7, 1000, 450)));
    data += keobin_make_frame(0x0B, 0x01, agnss_record_bytes(ini));
    return data;
}

QByteArray agnss_reply_header(qint64 length)
{
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nDataLength: ") +
           QByteArray::number(length) + "\r\n\r\n";
}
