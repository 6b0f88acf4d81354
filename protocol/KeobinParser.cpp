/*
 * Drives a keobin_reader over incoming bytes and, for each frame it completes, sends the raw frame
 * first and the decoded record after it. All frames meet in dispatchFrame(), which picks the
 * record type by class and sub id. Position, velocity, time and dilution frames also feed general
 * signals that several frame kinds share. Satellite frames update one table that lasts between
 * frames, its entries in use marked by the touched bits, and publish it after each update. The
 * reader is the caller's and carries a partial frame from one call to the next.
 */
#include "KeobinParser.h"

#include "gnss_clock.h"
#include "gnss_entry_bits.h"
#include "gnss_numbering.h"

#include <QMetaMethod>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

enum
{
    PAYLOAD = 6, // payload offset within the frame
    SAT_RECORD = 12,
    INFO_RECORDS = 8, // payload offset of the NAV-xxxINFO records
    INFO_MAX = 32,
    NAV2_SAT_RECORDS = 12,
    // How far an entry's time may lie from now before a satellite-information frame clears it.
    AGEING_MS = 1500
};

// A record holds a fixed number of leading payload bytes whatever the frame's
// length: past a short payload it gets the checksum and the zeros the reader
// keeps beyond the frame.
template <typename Signal> struct signal_record;
// Takes the record type out of the signal's own type, dropping const and reference. It matches
// signals with one argument only, so those that also carry a count are sent without emitRecord().
template <typename A> struct signal_record<void (KeobinParser::*)(A)>
{
    using type = std::decay_t<A>;
};

// Copies instead of casting, because the payload has no promised alignment for R. The assertion
// stops the build when a record would not fit the reader's buffer.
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
    // A part of a record counts for nothing: after a head of 8, a payload of 44 bytes holds 3
    // records and one of 43 holds 2. A payload no longer than its head gives 0.
    return len > head ? (len - head) / SAT_RECORD : 0;
}

// Used for NAV-STATUS alone; the other position frames publish their mode as the valid field
// instead. Several modes share a digit, and a mode not listed, such as 5, gives '0'.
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

// A frame's record can be kilobytes, and most have no receiver: it is
// copied out only for a signal that someone hears.
template <auto Signal> void KeobinParser::emitRecord(const keobin_reader &r)
{
    using R = typename signal_record<decltype(Signal)>::type;
    // Static within a template, so each signal is looked up once and not again for every frame.
    static const QMetaMethod method = QMetaMethod::fromSignal(Signal);
    if (isSignalConnected(method))
        Q_EMIT(this->*Signal)(record<R>(r));
}

KeobinParser::KeobinParser(QObject *parent) : QObject(parent)
{
    // Sets the rule the updates below keep: an entry whose touched bit is clear is all zeros.
    std::memset(&table, 0, sizeof table);
    std::memset(touched, 0, sizeof touched);
}

// Most bytes only extend a frame and return at once. When one completes a frame, the reader is
// drained before the next byte goes in.
void KeobinParser::pushFrameByte(keobin_reader &reader, uchar byte)
{
    if (!keobin_reader_push(reader, byte))
        return;
    // Frames may end at the same byte: one inside another's claim.
    do {
        Q_EMIT broadcastKeobinMessage(reader);
        dispatchFrame(reader);
    } while (keobin_reader_next(reader));
}

// For the end of a stream, when no further byte will come to complete what the reader still holds.
// Frames it gives up go the same way as in pushFrameByte().
void KeobinParser::finishStream(keobin_reader &reader)
{
    while (keobin_reader_finish(reader)) {
        Q_EMIT broadcastKeobinMessage(reader);
        dispatchFrame(reader);
    }
}

void KeobinParser::parseBlock(keobin_reader &reader, const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const uint8_t *>(data);
    const auto *const end = p + size;
    // keobin_reader_take() moves through the block as far as it can; the byte it stops at goes
    // through parseByte(), and the loop tries again behind it. Reaching end finishes the block.
    while ((p = keobin_reader_take(reader, p, end)) < end)
        parseByte(reader, *p++);
}

// Shared by NAV-PV and NAV2-PVH. The mode goes unchanged into both valid fields, so receivers see
// the frame's own number and not just 0 or 1. The combined signal comes after the two single ones.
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
    // Metres per second to knots: 10 m/s becomes about 19.44. The division is done in double and
    // narrowed once at the end.
    velocity.speed = static_cast<float>(static_cast<double>(speed) / 0.514444444);
    velocity.course = course;
    velocity.valid = velMode;
    Q_EMIT broadcastGnssVelocity(velocity);
}

// NAV-TIMEUTC and NAV2-TIME-UTC share the layout of the date and time fields.
void KeobinParser::emitTime(const uint8_t *p, int timeValid, int dateValid)
{
    gnss_date date;
    // The offsets count from the payload's start, and multi-byte fields are little-endian on every
    // host.
    date.year = qFromLittleEndian<uint16_t>(p + 14);
    date.month = p[16];
    date.day = p[17];
    date.valid = dateValid;
    gnss_time time;
    time.hour = p[18];
    time.minute = p[19];
    time.second = p[20];
    // Keeps the result within 0 to 999: a field of 1000 gives 0, with the second left as sent.
    time.millisecond = qFromLittleEndian<uint16_t>(p + 12) % 1000;
    time.valid = timeValid;
    Q_EMIT broadcastGnssDate(date);
    Q_EMIT broadcastGnssTime(time);
}

void KeobinParser::dispatchFrame(const keobin_reader &r)
{
    // The header holds the payload length in bytes 2 and 3, then the class and the sub id. The
    // length leaves out header and checksum.
    const int len = qFromLittleEndian<uint16_t>(r.buf + 2);
    const int cls = r.buf[4];
    const int sub = r.buf[5];
    const uint8_t *p = r.buf + PAYLOAD;

    // Sent for every frame, polls and unknown ones included, as it comes before any return.
    Q_EMIT broadcastKeobinLength(static_cast<uint>(r.count));

    // An empty CFG frame is a poll (or its echo), whatever the sub id.
    if (cls == 0x06 && len == 0) {
        // Leaving here keeps a poll from the CFG cases below, which would publish a record filled
        // from the checksum and the bytes after it as if it were a setting.
        Q_EMIT broadcastCfgQuery(sub);
        return;
    }

    // Class and sub id make one key: class 0x01 with sub id 0x03 is 0x0103.
    switch ((cls << 8) | sub) {
    // NAV
    case 0x0100: {
        // Copied out without asking for listeners, since the fix quality below is taken from the
        // same record.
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
        emitRecord<&KeobinParser::broadcastNavSol>(r);
        break;
    case 0x0103: {
        const NavPv m = record<NavPv>(r);
        Q_EMIT broadcastNavPv(m);
        emitPosition(m.Latitude, m.Longitude, m.Height, m.PosValid);
        // This frame feeds only the position dilution; the horizontal and vertical ones come from
        // the DOP frames.
        Q_EMIT broadcastGnssPDop(m.PDop.value());
        emitVelocity(m.Speed2D, m.Heading, m.VelValid);
        break;
    }
    case 0x0106:
        emitRecord<&KeobinParser::broadcastNavImuAtt>(r);
        break;
    case 0x0110: {
        const NavTimeUtc m = record<NavTimeUtc>(r);
        Q_EMIT broadcastNavTimeUtc(m);
        // Reads the date and time from the raw payload, because the record types of the two time
        // frames differ while these fields sit at the same offsets.
        emitTime(p, m.Valid, m.DateValid);
        break;
    }
    case 0x0111:
        // The count goes with the record: 16 bytes of head, then 16 for each entry, so a payload
        // of 48 gives 2.
        Q_EMIT broadcastNavClock(record<NavClock>(r), (len - 16) / 16);
        break;
    case 0x0113:
        emitRecord<&KeobinParser::broadcastNavClockB>(r);
        break;
    case 0x0120:
    case 0x0121:
    case 0x0122: {
        const int constellation = sub - 0x20; // GPS 0, BDS 1, GLN 2
        if (sub == 0x20)
            emitRecord<&KeobinParser::broadcastNavGpsInfo>(r);
        else if (sub == 0x21)
            emitRecord<&KeobinParser::broadcastNavBdsInfo>(r);
        else
            emitRecord<&KeobinParser::broadcastNavGlnInfo>(r);
        // The frame's own count is not enough: if it says 20 but the payload is 68 bytes long, 5
        // records are taken. The table is updated even when nobody hears the info signal above.
        const int inView = p[offsetof(NavGnssInfo, NumViewSv)];
        updateSatTableFromGnssInfo(constellation, p + INFO_RECORDS,
                                   std::min<int>(inView, recordsInPayload(len, INFO_RECORDS)));
        publishTable();
        break;
    }
    case 0x0130:
        emitRecord<&KeobinParser::broadcastNavPt>(r);
        break;
    case 0x0131:
        emitRecord<&KeobinParser::broadcastNavSuv>(r);
        break;
    case 0x0132:
        emitRecord<&KeobinParser::broadcastNavSatInfo>(r);
        break;
    case 0x0133:
        emitRecord<&KeobinParser::broadcastNavSvt>(r);
        break;
    // TIM
    case 0x0200:
        emitRecord<&KeobinParser::broadcastTimTp>(r);
        break;
    case 0x0230:
        emitRecord<&KeobinParser::broadcastTimDtSys>(r);
        break;
    // RXM
    case 0x0307:
        emitRecord<&KeobinParser::broadcastRxmSensor>(r);
        break;
    case 0x0310:
        emitRecord<&KeobinParser::broadcastRxmMeasX>(r);
        break;
    case 0x0311:
        emitRecord<&KeobinParser::broadcastRxmSvPos>(r);
        break;
    // ACK
    case 0x0500:
        emitRecord<&KeobinParser::broadcastAckNAck>(r);
        break;
    case 0x0501:
        emitRecord<&KeobinParser::broadcastAckAck>(r);
        break;
    // CFG (non-empty payloads only)
    case 0x0600:
        emitRecord<&KeobinParser::broadcastCfgPrt>(r);
        break;
    case 0x0601:
        emitRecord<&KeobinParser::broadcastCfgMsg>(r);
        break;
    case 0x0603:
        emitRecord<&KeobinParser::broadcastCfgTp>(r);
        break;
    case 0x0606:
        emitRecord<&KeobinParser::broadcastCfgTMode>(r);
        break;
    case 0x0607:
        emitRecord<&KeobinParser::broadcastCfgNavX>(r);
        break;
    case 0x0611:
        emitRecord<&KeobinParser::broadcastCfgRestart>(r);
        break;
    case 0x0612:
        emitRecord<&KeobinParser::broadcastCfgTpx>(r);
        break;
    case 0x0613:
        emitRecord<&KeobinParser::broadcastCfgSys>(r);
        break;
    case 0x0614:
        emitRecord<&KeobinParser::broadcastCfgWnRef>(r);
        break;
    case 0x0615:
        emitRecord<&KeobinParser::broadcastCfgNavLmt>(r);
        break;
    case 0x0620:
        emitRecord<&KeobinParser::broadcastCfgTpGrp>(r);
        break;
    case 0x0621:
        emitRecord<&KeobinParser::broadcastCfgSat>(r);
        break;
    case 0x06F0:
        // The count is in 4-byte entries, so a payload of 20 bytes gives 5.
        Q_EMIT broadcastCfgRf(record<cfg_rf>(r), len / 4);
        break;
    case 0x06F1:
        Q_EMIT broadcastCfgAna(record<cfg_rf>(r), len / 4);
        break;
    // MSG
    case 0x0800:
        emitRecord<&KeobinParser::broadcastMsgBdsUtc>(r);
        break;
    case 0x0801:
        emitRecord<&KeobinParser::broadcastMsgBdsIon>(r);
        break;
    case 0x0802:
        emitRecord<&KeobinParser::broadcastMsgBdsEph>(r);
        break;
    case 0x0805:
        emitRecord<&KeobinParser::broadcastMsgGpsUtc>(r);
        break;
    case 0x0806:
        emitRecord<&KeobinParser::broadcastMsgGpsIon>(r);
        break;
    case 0x0807:
        emitRecord<&KeobinParser::broadcastMsgGpsEph>(r);
        break;
    case 0x0808:
        emitRecord<&KeobinParser::broadcastMsgGlnEph>(r);
        break;
    case 0x0820:
        emitRecord<&KeobinParser::broadcastMsgSfGps>(r);
        break;
    case 0x0821:
        emitRecord<&KeobinParser::broadcastMsgSfBds>(r);
        break;
    case 0x0822:
        emitRecord<&KeobinParser::broadcastMsgSfGln>(r);
        break;
    // MON
    case 0x0A00:
        emitRecord<&KeobinParser::broadcastMonCwi>(r);
        break;
    case 0x0A04:
        emitRecord<&KeobinParser::broadcastMonVer>(r);
        break;
    case 0x0A09:
        emitRecord<&KeobinParser::broadcastMonHw>(r);
        break;
    case 0x0A0A:
        emitRecord<&KeobinParser::broadcastMonVer1>(r);
        break;
    case 0x0A20:
        emitRecord<&KeobinParser::broadcastMonFlash>(r);
        break;
    case 0x0A21:
        emitRecord<&KeobinParser::broadcastMonBRam>(r);
        break;
    case 0x0A30:
        emitRecord<&KeobinParser::broadcastMonHist>(r);
        break;
    case 0x0A31:
        emitRecord<&KeobinParser::broadcastMonSpectrum>(r);
        break;
    // AID
    case 0x0B01:
        emitRecord<&KeobinParser::broadcastAidIni>(r);
        break;
    // The case has to stay, or the frame would be reported as unknown by the default branch.
    case 0x0B03: // AID-HUI: known, nothing to publish
        break;
    case 0x0B05:
        emitRecord<&KeobinParser::broadcastAidLtoData>(r);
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
        emitRecord<&KeobinParser::broadcastNav2Sol>(r);
        break;
    case 0x1103: {
        const nav2_pvh m = record<nav2_pvh>(r);
        Q_EMIT broadcastNav2Pvh(m);
        emitPosition(m.latitude, m.longitude, m.height, m.fixFlags);
        emitVelocity(m.speed2d, m.heading, m.velFlags);
        break;
    }
    case 0x1104: {
        emitRecord<&KeobinParser::broadcastNav2Sat>(r);
        // The count is again held to what the payload carries, here behind a head of 12 bytes.
        const int inView = p[offsetof(nav2_sat, svNumView)];
        updateSatTableFromNav2Sat(p + NAV2_SAT_RECORDS,
                                  std::min<int>(inView, recordsInPayload(len, NAV2_SAT_RECORDS)));
        publishTable();
        break;
    }
    case 0x1105: {
        const nav2_timeutc m = record<nav2_timeutc>(r);
        Q_EMIT broadcastNav2TimeUtc(m);
        // Bit 0 vouches for the time and bit 1 for the date, so a valid date arrives as 2, not 1:
        // test it against zero.
        emitTime(p, m.utcSrc & 0x01, m.utcSrc & 0x02);
        break;
    }
    case 0x1107:
        emitRecord<&KeobinParser::broadcastNav2Clk>(r);
        break;
    case 0x1108:
        emitRecord<&KeobinParser::broadcastNav2Tp>(r);
        break;
    default:
        // NAV2 messages without a decoder pass silently.
        if (cls != 0x11)
            Q_EMIT broadcastKeobinUnknown(cls, sub);
        break;
    }
}

// The touched entries hold everything there is, reported slots included
// (a satellite-information frame reports none, but keeps the flags a NAV2-SAT
// frame set until the entry ages out).
void KeobinParser::publishTable()
{
    // The object lives until the function returns, so it spans the emit and every slot called
    // directly from it. Its marks point at the live table and bits, not at copies.
    const Publishing publishing(published, gnss_sate_table_marks{&table, touched, touched});
    Q_EMIT broadcastGnssSatellites(table);
}

// Such a frame covers one constellation, so the others' entries must survive it. Old entries are
// therefore aged out one by one instead of the table being emptied, and only satellites in this
// frame end up with updated set.
void KeobinParser::updateSatTableFromGnssInfo(int constellation, const uint8_t *records, int n)
{
    const int64_t now = gnss_clock_now_ms();
    gnss_for_each_entry_bit(touched, [&](int index) {
        gnss_sate &sate = table.sates[index];
        sate.updated = 0;
        const int64_t age = now - sate.time;
        // Checked both ways, so a clock set back does not keep entries alive: an age of 1500 ms
        // stays, 1501 or -1501 goes. Entry and bit are cleared together to keep an unmarked entry
        // all zeros.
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
        // A satellite without a place in the table is skipped; writing on would land outside
        // sates.
        if (index < 1 || index >= GNSS_SATE_TABLE_SIZE)
            continue;
        const uint8_t cn0 = rec[4];
        gnss_sate &sate = table.sates[index];
        sate.prn = svid;
        sate.elevation = rec[5];
        sate.azimuth = static_cast<int16_t>(qFromLittleEndian<uint16_t>(rec + 6));
        sate.used = rec[2] & 0x01;
        // The satellite keeps the highest value since its entry was cleared while the slot takes
        // the latest: 30 followed by 25 leaves 30 here and 25 in the slot.
        sate.cn0 = std::max(sate.cn0, cn0);
        gnss_sate_signal &slot = sate.signals[0];
        slot.cn0 = cn0;
        // These records are stored without a signal number, so all of them use slot 0.
        slot.id = 0;
        slot.valid = 1;
        slot.time = now;
        sate.valid = 1;
        sate.updated = 1;
        // Renewing the time is what saves the entry from the ageing above when the next frame
        // comes.
        sate.time = now;
        // Without the bit, neither update would find the entry again to age or clear it.
        gnss_entry_bit_set(touched, index);
    }
}

// A NAV2-SAT frame replaces the whole table: each record names its own constellation, so whatever
// the frame leaves out is gone, entries from satellite-information frames included.
void KeobinParser::updateSatTableFromNav2Sat(const uint8_t *records, int n)
{
    const int64_t now = gnss_clock_now_ms();
    // The entries go before the bits, since the bits are what leads to them. Only marked entries
    // need zeroing.
    gnss_for_each_entry_bit(
        touched, [this](int index) { std::memset(&table.sates[index], 0, sizeof(gnss_sate)); });
    std::memset(touched, 0, sizeof touched);

    for (int i = 0; i < n; ++i) {
        const uint8_t *rec = records + i * SAT_RECORD;
        const uint8_t svid = rec[1];
        // One satellite can come in several records, one for each signal. They share this entry,
        // where the last record sets the common fields, and differ in the slot they fill.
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
        // The low four bits choose the slot while id keeps the full number: 0x11 goes to slot 1
        // with id 0x11. Numbers alike in those bits share a slot, and the later record wins.
        gnss_sate_signal &slot = sate.signals[s & 0x0F];
        slot.cn0 = cn0;
        // Tells this slot from one filled by a satellite-information frame, which leaves the flag
        // as it finds it.
        slot.reported = 1;
        slot.id = static_cast<uint8_t>(s);
        slot.valid = 1;
        slot.time = now;
        gnss_entry_bit_set(touched, index);
    }
}
