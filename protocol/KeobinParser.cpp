#include "KeobinParser.h"

#include "gnss_clock.h"
#include "gnss_entry_bits.h"
#include "gnss_numbering.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

enum
{
    PAYLOAD = 6, // payload offset within the frame
    SAT_RECORD = 12,
    INFO_RECORDS = 8, // payload offset of the NAV-xxxINFO records
    INFO_MAX = 32,
    NAV2_SAT_RECORDS = 12,
    AGEING_MS = 1500
};

// A record holds a fixed number of leading payload bytes whatever the frame's
// length: past a short payload it gets the checksum and the zeros the reader
// keeps beyond the frame.
template <typename R> R record(const keobin_reader &r)
{
    static_assert(PAYLOAD + sizeof(R) <= sizeof r.buf, "record reaches past the frame buffer");
    R rec;
    std::memcpy(&rec, r.buf + PAYLOAD, sizeof rec);
    return rec;
}

// Number of whole 12-byte records that a payload of `len` bytes holds after
// its `head` bytes: the table never takes records the frame does not carry.
int recordsInPayload(int len, int head)
{
    return len > head ? (len - head) / SAT_RECORD : 0;
}

fix_quality fixQualityFromMode(uint8_t mode)
{
    switch (mode) {
    case 4:
        return '6';
    case 6:
    case 7:
        return '1';
    case 8:
        return '2';
    default:
        return '0';
    }
}

} // namespace

KeobinParser::KeobinParser(QObject *parent) : QObject(parent)
{
    std::memset(&table, 0, sizeof table);
    std::memset(touched, 0, sizeof touched);
}

void KeobinParser::pushFrameByte(keobin_reader &reader, uchar byte)
{
    if (!keobin_reader_push(reader, byte))
        return;
    Q_EMIT broadcastKeobinMessage(reader);
    dispatchFrame(reader);
}

void KeobinParser::parseBlock(keobin_reader &reader, const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const uint8_t *>(data);
    const auto *const end = p + size;
    while ((p = keobin_reader_take(reader, p, end)) < end)
        parseByte(reader, *p++);
}

void KeobinParser::emitPosition(double lat, double lon, float height, uint8_t posMode)
{
    gnss_latlong latlong;
    latlong.lat = lat;
    latlong.lon = lon;
    latlong.valid = posMode;
    gnss_altitude altitude;
    altitude.altitude = static_cast<double>(height);
    altitude.valid = posMode;
    Q_EMIT broadcastGnssLatlong(latlong);
    Q_EMIT broadcastGnssAltitude(altitude);
    Q_EMIT broadcastGnssLocation(latlong, altitude);
}

void KeobinParser::emitVelocity(float speed, float course, uint8_t velMode)
{
    gnss_velocity velocity;
    velocity.speed = static_cast<float>(static_cast<double>(speed) / 0.514444444);
    velocity.course = course;
    velocity.valid = velMode;
    Q_EMIT broadcastGnssVelocity(velocity);
}

// NAV-TIMEUTC and NAV2-TIME-UTC share the layout of the date and time fields.
void KeobinParser::emitTime(const uint8_t *p, int timeValid, int dateValid)
{
    gnss_date date;
    date.year = qFromLittleEndian<uint16_t>(p + 14);
    date.month = p[16];
    date.day = p[17];
    date.valid = dateValid;
    gnss_time time;
    time.hour = p[18];
    time.minute = p[19];
    time.second = p[20];
    time.millisecond = qFromLittleEndian<uint16_t>(p + 12) % 1000;
    time.valid = timeValid;
    Q_EMIT broadcastGnssDate(date);
    Q_EMIT broadcastGnssTime(time);
}

void KeobinParser::dispatchFrame(const keobin_reader &r)
{
    const int len = qFromLittleEndian<uint16_t>(r.buf + 2);
    const int cls = r.buf[4];
    const int sub = r.buf[5];
    const uint8_t *p = r.buf + PAYLOAD;

    Q_EMIT broadcastKeobinLength(static_cast<uint>(r.count));

    // An empty CFG frame is a poll (or its echo), whatever the sub id.
    if (cls == 0x06 && len == 0) {
        Q_EMIT broadcastCfgQuery(sub);
        return;
    }

    switch ((cls << 8) | sub) {
    // NAV
    case 0x0100: {
        const NavStatus m = record<NavStatus>(r);
        Q_EMIT broadcastNavStatus(m);
        Q_EMIT broadcastGnssFixQuality(fixQualityFromMode(m.PosValid));
        break;
    }
    case 0x0101: {
        const NavDop m = record<NavDop>(r);
        Q_EMIT broadcastNavDop(m);
        Q_EMIT broadcastGnssPDop(m.PDop.value());
        Q_EMIT broadcastGnssHDop(m.HDop.value());
        Q_EMIT broadcastGnssVDop(m.VDop.value());
        break;
    }
    case 0x0102:
        Q_EMIT broadcastNavSol(record<NavSol>(r));
        break;
    case 0x0103: {
        const NavPv m = record<NavPv>(r);
        Q_EMIT broadcastNavPv(m);
        emitPosition(m.Latitude, m.Longitude, m.Height, m.PosValid);
        Q_EMIT broadcastGnssPDop(m.PDop.value());
        emitVelocity(m.Speed2D, m.Heading, m.VelValid);
        break;
    }
    case 0x0106:
        Q_EMIT broadcastNavImuAtt(record<nav_imu_att>(r));
        break;
    case 0x0110: {
        const NavTimeUtc m = record<NavTimeUtc>(r);
        Q_EMIT broadcastNavTimeUtc(m);
        emitTime(p, m.Valid, m.DateValid);
        break;
    }
    case 0x0111:
        Q_EMIT broadcastNavClock(record<NavClock>(r), (len - 16) / 16);
        break;
    case 0x0113:
        Q_EMIT broadcastNavClockB(record<nav_clockb>(r));
        break;
    case 0x0120:
    case 0x0121:
    case 0x0122: {
        const NavGnssInfo m = record<NavGnssInfo>(r);
        const int constellation = sub - 0x20; // GPS 0, BDS 1, GLN 2
        if (sub == 0x20)
            Q_EMIT broadcastNavGpsInfo(m);
        else if (sub == 0x21)
            Q_EMIT broadcastNavBdsInfo(m);
        else
            Q_EMIT broadcastNavGlnInfo(m);
        updateSatTableFromGnssInfo(constellation, p + INFO_RECORDS,
                                   std::min<int>(m.NumViewSv, recordsInPayload(len, INFO_RECORDS)));
        Q_EMIT broadcastGnssSatellites(table);
        break;
    }
    case 0x0130:
        Q_EMIT broadcastNavPt(record<nav_pt>(r));
        break;
    case 0x0131:
        Q_EMIT broadcastNavSuv(record<nav_suv>(r));
        break;
    case 0x0132:
        Q_EMIT broadcastNavSatInfo(record<nav_satinfo>(r));
        break;
    case 0x0133:
        Q_EMIT broadcastNavSvt(record<nav_svt>(r));
        break;
    // TIM
    case 0x0200:
        Q_EMIT broadcastTimTp(record<TimTp>(r));
        break;
    case 0x0230:
        Q_EMIT broadcastTimDtSys(record<tim_dtsys>(r));
        break;
    // RXM
    case 0x0307:
        Q_EMIT broadcastRxmSensor(record<rxm_sensor>(r));
        break;
    case 0x0310:
        Q_EMIT broadcastRxmMeasX(record<RxmMeasX>(r));
        break;
    case 0x0311:
        Q_EMIT broadcastRxmSvPos(record<RxmSvPos>(r));
        break;
    // ACK
    case 0x0500:
        Q_EMIT broadcastAckNAck(record<AckNAck>(r));
        break;
    case 0x0501:
        Q_EMIT broadcastAckAck(record<AckAck>(r));
        break;
    // CFG (non-empty payloads only)
    case 0x0600:
        Q_EMIT broadcastCfgPrt(record<CfgPrt>(r));
        break;
    case 0x0601:
        Q_EMIT broadcastCfgMsg(record<CfgMsg>(r));
        break;
    case 0x0603:
        Q_EMIT broadcastCfgTp(record<CfgTp>(r));
        break;
    case 0x0606:
        Q_EMIT broadcastCfgTMode(record<cfg_tmode>(r));
        break;
    case 0x0607:
        Q_EMIT broadcastCfgNavX(record<cfg_navx>(r));
        break;
    case 0x0611:
        Q_EMIT broadcastCfgRestart(record<cfg_restart>(r));
        break;
    case 0x0612:
        Q_EMIT broadcastCfgTpx(record<cfg_tpx>(r));
        break;
    case 0x0613:
        Q_EMIT broadcastCfgSys(record<cfg_sys>(r));
        break;
    case 0x0614:
        Q_EMIT broadcastCfgWnRef(record<cfg_wnref>(r));
        break;
    case 0x0615:
        Q_EMIT broadcastCfgNavLmt(record<cfg_navlmt>(r));
        break;
    case 0x0620:
        Q_EMIT broadcastCfgTpGrp(record<cfg_tpgrp>(r));
        break;
    case 0x0621:
        Q_EMIT broadcastCfgSat(record<cfg_sat>(r));
        break;
    case 0x06F0:
        Q_EMIT broadcastCfgRf(record<cfg_rf>(r), len / 4);
        break;
    case 0x06F1:
        Q_EMIT broadcastCfgAna(record<cfg_rf>(r), len / 4);
        break;
    // MSG
    case 0x0800:
        Q_EMIT broadcastMsgBdsUtc(record<MsgGnssUtc>(r));
        break;
    case 0x0801:
        Q_EMIT broadcastMsgBdsIon(record<MsgGnssIon>(r));
        break;
    case 0x0802:
        Q_EMIT broadcastMsgBdsEph(record<MsgBdsEph>(r));
        break;
    case 0x0805:
        Q_EMIT broadcastMsgGpsUtc(record<MsgGnssUtc>(r));
        break;
    case 0x0806:
        Q_EMIT broadcastMsgGpsIon(record<MsgGnssIon>(r));
        break;
    case 0x0807:
        Q_EMIT broadcastMsgGpsEph(record<MsgGpsEph>(r));
        break;
    case 0x0808:
        Q_EMIT broadcastMsgGlnEph(record<MsgGlnEph>(r));
        break;
    case 0x0820:
        Q_EMIT broadcastMsgSfGps(record<msg_sfgps>(r));
        break;
    case 0x0821:
        Q_EMIT broadcastMsgSfBds(record<msg_sfbds>(r));
        break;
    case 0x0822:
        Q_EMIT broadcastMsgSfGln(record<msg_sfgln>(r));
        break;
    // MON
    case 0x0A00:
        Q_EMIT broadcastMonCwi(record<mon_cwi>(r));
        break;
    case 0x0A04:
        Q_EMIT broadcastMonVer(record<MonVer>(r));
        break;
    case 0x0A09:
        Q_EMIT broadcastMonHw(record<MonHw>(r));
        break;
    case 0x0A0A:
        Q_EMIT broadcastMonVer1(record<mon_ver1>(r));
        break;
    case 0x0A20:
        Q_EMIT broadcastMonFlash(record<mon_flash>(r));
        break;
    case 0x0A21:
        Q_EMIT broadcastMonBRam(record<mon_bram>(r));
        break;
    case 0x0A30:
        Q_EMIT broadcastMonHist(record<mon_hist>(r));
        break;
    case 0x0A31:
        Q_EMIT broadcastMonSpectrum(record<mon_spectrum>(r));
        break;
    // AID
    case 0x0B01:
        Q_EMIT broadcastAidIni(record<AidIni>(r));
        break;
    case 0x0B03: // AID-HUI: known, nothing to publish
        break;
    case 0x0B05:
        Q_EMIT broadcastAidLtoData(record<aid_ltodata>(r));
        break;
    // NAV2
    case 0x1101: {
        const nav2_dop m = record<nav2_dop>(r);
        Q_EMIT broadcastNav2Dop(m);
        Q_EMIT broadcastGnssPDop(m.pDop.value());
        Q_EMIT broadcastGnssHDop(m.hDop.value());
        Q_EMIT broadcastGnssVDop(m.vDop.value());
        break;
    }
    case 0x1102:
        Q_EMIT broadcastNav2Sol(record<nav2_sol>(r));
        break;
    case 0x1103: {
        const nav2_pvh m = record<nav2_pvh>(r);
        Q_EMIT broadcastNav2Pvh(m);
        emitPosition(m.latitude, m.longitude, m.height, m.fixFlags);
        emitVelocity(m.speed2d, m.heading, m.velFlags);
        break;
    }
    case 0x1104: {
        const nav2_sat m = record<nav2_sat>(r);
        Q_EMIT broadcastNav2Sat(m);
        updateSatTableFromNav2Sat(
            p + NAV2_SAT_RECORDS,
            std::min<int>(m.svNumView, recordsInPayload(len, NAV2_SAT_RECORDS)));
        Q_EMIT broadcastGnssSatellites(table);
        break;
    }
    case 0x1105: {
        const nav2_timeutc m = record<nav2_timeutc>(r);
        Q_EMIT broadcastNav2TimeUtc(m);
        emitTime(p, m.utcSrc & 0x01, m.utcSrc & 0x02);
        break;
    }
    case 0x1107:
        Q_EMIT broadcastNav2Clk(record<nav2_clock>(r));
        break;
    case 0x1108:
        Q_EMIT broadcastNav2Tp(record<nav2_tp>(r));
        break;
    default:
        // NAV2 messages without a decoder pass silently.
        if (cls != 0x11)
            Q_EMIT broadcastKeobinUnknown(cls, sub);
        break;
    }
}

void KeobinParser::updateSatTableFromGnssInfo(int constellation, const uint8_t *records, int n)
{
    const int64_t now = gnss_clock_now_ms();
    gnss_for_each_entry_bit(touched, [&](int index) {
        gnss_sate &sate = table.sates[index];
        sate.updated = 0;
        const int64_t age = now - sate.time;
        if (age > AGEING_MS || age < -AGEING_MS) {
            std::memset(&sate, 0, sizeof sate);
            gnss_entry_bit_clear(touched, index);
        }
    });

    n = std::min(n, static_cast<int>(INFO_MAX));
    for (int i = 0; i < n; ++i) {
        const uint8_t *rec = records + i * SAT_RECORD;
        const uint8_t svid = rec[1];
        const int index = gnss_svid_to_index(constellation, svid);
        if (index < 1 || index >= GNSS_SATE_TABLE_SIZE)
            continue;
        const uint8_t cn0 = rec[4];
        gnss_sate &sate = table.sates[index];
        sate.prn = svid;
        sate.elevation = rec[5];
        sate.azimuth = static_cast<int16_t>(qFromLittleEndian<uint16_t>(rec + 6));
        sate.used = rec[2] & 0x01;
        sate.cn0 = std::max(sate.cn0, cn0);
        gnss_sate_signal &slot = sate.signals[0];
        slot.cn0 = cn0;
        slot.id = 0;
        slot.valid = 1;
        slot.time = now;
        sate.valid = 1;
        sate.updated = 1;
        sate.time = now;
        gnss_entry_bit_set(touched, index);
    }
}

void KeobinParser::updateSatTableFromNav2Sat(const uint8_t *records, int n)
{
    const int64_t now = gnss_clock_now_ms();
    gnss_for_each_entry_bit(
        touched, [this](int index) { std::memset(&table.sates[index], 0, sizeof(gnss_sate)); });
    std::memset(touched, 0, sizeof touched);

    for (int i = 0; i < n; ++i) {
        const uint8_t *rec = records + i * SAT_RECORD;
        const uint8_t svid = rec[1];
        const int index = gnss_svid_to_index(rec[2], svid);
        if (index < 0 || index >= GNSS_SATE_TABLE_SIZE)
            continue;
        const uint8_t cn0 = rec[5];
        gnss_sate &sate = table.sates[index];
        sate.azimuth = static_cast<int16_t>(qFromLittleEndian<uint16_t>(rec + 8));
        sate.elevation = rec[7];
        sate.cn0 = cn0;
        sate.time = now;
        sate.prn = svid;
        sate.valid = 1;
        sate.updated = 1;
        sate.used = rec[3] & 0x01;
        const int s = gnss_signal_index_to_nmea_id(rec[6]);
        gnss_sate_signal &slot = sate.signals[s & 0x0F];
        slot.cn0 = cn0;
        slot.reported = 1;
        slot.id = static_cast<uint8_t>(s);
        slot.valid = 1;
        slot.time = now;
        gnss_entry_bit_set(touched, index);
    }
}
