// The describers of the package log: each turns one decoded message into the
// line's name and one-line detail, formatted into bounded buffers (no
// allocation per message) and handed to pushRecord.
#include "PackageView.h"

#include "gnss_format.h"
#include "gnss_numbering.h"
#include "keobin_names.h"
#include "nmea_fields.h"

#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Working space of one describer, on its stack. It starts out uninitialized, so both texts must be
// written before pushRecord reads them.
struct Line
{
    // Room for 31 characters and the NUL; a longer command name from the peer is cut.
    char name[32];
    // Room for 255 characters and the NUL.
    char detail[256];
};

// A payload field of a record, which is a plain copy of the payload's
// leading bytes: the offset is a payload offset.
template <typename T, std::size_t Offset, typename Record> T field(const Record &record)
{
    // A wrong offset stops the build instead of reading past the record.
    static_assert(Offset + sizeof(T) <= sizeof(Record), "field lies inside the record");
    // Reads byte by byte as far as alignment goes, so a double may lie at offset 4, and gives the
    // same value on a big-endian host. Bytes 0x34 0x12 read as uint16_t give 0x1234.
    return qFromLittleEndian<T>(reinterpret_cast<const uchar *>(&record) + Offset);
}

// "%.*s" arguments of one NMEA field.
int len(nmea_token t)
{
    // A token points into the sentence and is not ended by a NUL, so this length is what stops the
    // printing. A missing field gives 0.
    return t.begin && t.end ? int(t.end - t.begin) : 0;
}
const char *txt(nmea_token t)
{
    // "%s" must not be given a null pointer, not even with a length of 0.
    return t.begin ? t.begin : "";
}
// The field's first character; an empty field gives the character after it
// in the sentence, a field the sentence lacks a NUL.
char first(nmea_token t)
{
    return t.begin ? t.begin[0] : '\0';
}

// Turns the argument of PKEO01 into a baud rate: '5' gives 115200. Any character outside '0' to
// '5' gives "0".
const char *rate(char c)
{
    switch (c) {
    case '0':
        return "4800";
    case '1':
        return "9600";
    case '2':
        return "19200";
    case '3':
        return "38400";
    case '4':
        return "57600";
    case '5':
        return "115200";
    default:
        return "0";
    }
}

const char *systems(char c)
{
    // The digit is a sum of 1 for GPS, 2 for BDS and 4 for GLN, and the table follows that order.
    // So '6' is 2 + 4 and picks entry 5, "BDS+GLN".
    static const char *const names[] = {"GPS",     "BDS",     "GPS+BDS",    "GLN",
                                        "GPS+GLN", "BDS+GLN", "GPS+BDS+GLN"};
    // '0' has no entry; the range check also turns away the NUL of a missing field before it can
    // become an index.
    return c >= '1' && c <= '7' ? names[c - '1'] : "UNKNOWN";
}

// Argument of PKEO10: '2' gives "cold", anything outside '0' to '3' "unknown".
const char *reboot(char c)
{
    static const char *const names[] = {"hot", "warm", "cold", "reset"};
    return c >= '0' && c <= '3' ? names[c - '0'] : "unknown";
}

} // namespace

// The sizeof works only while l is a Line or a reference to one; with a pointer to the text it
// would give the pointer's size. The result of snprintf is dropped, so a text too long is cut
// without notice.
#define LINE_NAME(l, ...) std::snprintf(l.name, sizeof l.name, __VA_ARGS__)
#define LINE_DETAIL(l, ...) std::snprintf(l.detail, sizeof l.detail, __VA_ARGS__)

// The pattern of all describers: ask lineUnwanted first, so that a flood costs no formatting, then
// fill both texts, then call pushRecord. Kind 0 makes pushRecord take the NMEA length and compare
// the sender with the NMEA parser.
void PackageView::recvNmeaGGA(const nmea_gga &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "GGA");
    const char q = first(m.quality);
    // Coordinates are copied as sent, in degrees and minutes: lat=4807.038N is 48 degrees and
    // 7.038 minutes, not 4807 of anything.
    LINE_DETAIL(l, "fixed=%s(%c) utc=%.*s lat=%.*s%c lon=%.*s%c alt=%.*s",
                gnss_fix_quality_valid(q) ? "yes" : "no", q, len(m.utc_time), txt(m.utc_time),
                len(m.latitude), txt(m.latitude), first(m.ns), len(m.longitude), txt(m.longitude),
                first(m.ew), len(m.altitude), txt(m.altitude));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaGLL(const nmea_gll &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "GLL");
    const char mode = first(m.mode);
    // The yes or no comes from status and mode together, while only the mode character is shown in
    // the brackets.
    LINE_DETAIL(l, "fixed=%s(%c) utc=%.*s lat=%.*s%c lon=%.*s%c",
                nmea_position_fix(m.status, m.mode) ? "yes" : "no", mode, len(m.utc_time),
                txt(m.utc_time), len(m.latitude), txt(m.latitude), first(m.ns), len(m.longitude),
                txt(m.longitude), first(m.ew));
    pushRecord(0, l.name, l.detail);
}

// The system is the signal's second argument, not a field of the sentence record. The three
// dilution values stay text, so their decimals are those sent.
void PackageView::recvNmeaGSA(const nmea_gsa &m, int constellType)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "GSA");
    LINE_DETAIL(l, "sv_sys=%s sv_count=%d pdop=%.*s hdop=%.*s vdop=%.*s",
                gnss_constellation_name(constellType), int(m.sate_count), len(m.pdop), txt(m.pdop),
                len(m.hdop), txt(m.hdop), len(m.vdop), txt(m.vdop));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaGSV(const nmea_gsv &m, int constellType)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "GSV");
    // [2/3] is the second sentence of three. sv_total is the count the sentence gives for the
    // whole set, sv_count the number of groups in this one sentence.
    LINE_DETAIL(l, "[%d/%d] sv_sys=%s sv_total=%.*s sv_count=%d", int(m.number), int(m.total),
                gnss_constellation_name(constellType), len(m.in_view), txt(m.in_view),
                int(m.group_count));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaRMC(const nmea_rmc &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "RMC");
    const char mode = first(m.mode);
    // Writes Y or N where GGA and GLL write yes or no, so a search of the log has to allow for
    // both.
    LINE_DETAIL(l, "fixed=%c(%c) utc=%.*s lat=%.*s%c lon=%.*s%c date=%.*s speed=%.*s heading=%.*s",
                nmea_position_fix(m.status, m.mode) ? 'Y' : 'N', mode, len(m.utc_time),
                txt(m.utc_time), len(m.latitude), txt(m.latitude), first(m.ns), len(m.longitude),
                txt(m.longitude), first(m.ew), len(m.date), txt(m.date), len(m.speed), txt(m.speed),
                len(m.course), txt(m.course));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaVTG(const nmea_vtg &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "VTG");
    // The speed printed is the one in knots and the heading the true one; the line itself names
    // neither unit nor reference.
    LINE_DETAIL(l, "speed=%.*s heading=%.*s", len(m.speed_knots), txt(m.speed_knots),
                len(m.course_true), txt(m.course_true));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaZDA(const nmea_zda &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "ZDA");
    // The parts are text, so leading zeros stay: the third month shows as mon=03 if it was sent
    // so.
    LINE_DETAIL(l, "utc=%.*s year=%.*s mon=%.*s day=%.*s", len(m.utc_time), txt(m.utc_time),
                len(m.year), txt(m.year), len(m.month), txt(m.month), len(m.day), txt(m.day));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaDHV(const nmea_dhv &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "DHV");
    // An empty field leaves nothing after its equals sign, which keeps it apart from a value of 0.
    LINE_DETAIL(l, "utc=%.*s speed_3d=%.*s ground_speed=%.*s", len(m.utc_time), txt(m.utc_time),
                len(m.speed_3d), txt(m.speed_3d), len(m.ground_speed), txt(m.ground_speed));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaGST(const nmea_gst &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "GST");
    LINE_DETAIL(l, "pr_rms=%.*s std_lat=%.*s std_lon=%.*s std_alt=%.*s", len(m.rms), txt(m.rms),
                len(m.std_lat), txt(m.std_lat), len(m.std_lon), txt(m.std_lon), len(m.std_alt),
                txt(m.std_alt));
    pushRecord(0, l.name, l.detail);
}

void PackageView::recvNmeaTXT(const nmea_txt &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "TXT");
    // The text is an argument and not the format, so a percent sign in it is printed as it is.
    LINE_DETAIL(l, "%.*s", len(m.text), txt(m.text));
    pushRecord(0, l.name, l.detail);
}

// The line is named after the command as it was sent, and the detail depends on the two digits
// after PKEO. Only the command and its first argument are looked at.
void PackageView::recvNmeaPKEO(const nmea_common &m)
{
    if (lineUnwanted())
        return;
    Line l;
    const nmea_token cmd = m.fields[0];
    const nmea_token arg = m.fields[1];
    LINE_NAME(l, "%.*s", len(cmd), txt(cmd));
    // The length is tested first, so characters 4 and 5 are read only if the token has them.
    // PKEO10 gives 1 * 10 + 0 = 10; PKEOAB or a shorter command gives -1. Characters after the
    // sixth are not looked at.
    const int number = len(cmd) >= 6 && std::strncmp(txt(cmd), "PKEO", 4) == 0 &&
                               txt(cmd)[4] >= '0' && txt(cmd)[4] <= '9' && txt(cmd)[5] >= '0' &&
                               txt(cmd)[5] <= '9'
                           ? (txt(cmd)[4] - '0') * 10 + (txt(cmd)[5] - '0')
                           : -1;
    switch (number) {
    case 0:
        LINE_DETAIL(l, "save configs.");
        break;
    case 1:
        // The argument is a code and not the rate itself: '1' prints baudrate=9600.
        LINE_DETAIL(l, "set baudrate=%s", rate(first(arg)));
        break;
    case 2:
        LINE_DETAIL(l, "set update rate=%.*sms", len(arg), txt(arg));
        break;
    case 3:
        LINE_DETAIL(l, "set sentence interval");
        break;
    case 4:
        // The character sent is shown beside its meaning, so a value that prints UNKNOWN can still
        // be told.
        LINE_DETAIL(l, "set sv_sys=%s (%c)", systems(first(arg)), first(arg));
        break;
    case 5:
        LINE_DETAIL(l, "set nmea version=%.*s", len(arg), txt(arg));
        break;
    case 6:
        LINE_DETAIL(l, "query info=%.*s", len(arg), txt(arg));
        break;
    case 8:
        LINE_DETAIL(l, "bds mask=%.*s", len(arg), txt(arg));
        break;
    case 10:
        LINE_DETAIL(l, "reboot=%s", reboot(first(arg)));
        break;
    case 12:
        LINE_DETAIL(l, "stand by=%.*s secs", len(arg), txt(arg));
        break;
    case 20:
        LINE_DETAIL(l, "enter update state");
        break;
    // Takes -1 and also the numbers without a case: PKEO07 prints cmd=PKEO07.
    default:
        LINE_DETAIL(l, "cmd=%.*s", len(cmd), txt(cmd));
        break;
    }
    pushRecord(0, l.name, l.detail);
}

// The name comes from the peer, so there is no fixed set of them; this is why fitNames limits how
// many it remembers.
void PackageView::recvNmeaUnknown(const nmea_common &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "%.*s", len(m.fields[0]), txt(m.fields[0]));
    LINE_DETAIL(l, "cmd=%.*s tok1=%.*s tok2=%.*s", len(m.fields[0]), txt(m.fields[0]),
                len(m.fields[1]), txt(m.fields[1]), len(m.fields[2]), txt(m.fields[2]));
    pushRecord(0, l.name, l.detail);
}

// The first of the binary describers. Kind 1 makes pushRecord take the KEOBIN length and compare
// the sender with the KEOBIN parser. Values are read by payload offset through field, so a changed
// layout has to be followed here by hand.
void PackageView::recvNavStatus(const NavStatus &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "NAV-STATUS");
    const uint8_t pos = field<uint8_t, 6>(m);
    const uint8_t vel = field<uint8_t, 7>(m);
    // The one-byte values become int when passed on, which is what "%d" expects. The number stands
    // beside the name so the raw mode is never lost.
    LINE_DETAIL(l, "pos_valid=%s(%d) vel_valid=%s(%d)", keobin_fix_mode_name(pos), pos,
                keobin_fix_mode_name(vel), vel);
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavDop(const NavDop &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "NAV-DOP");
    // Rounded to one decimal: 1.26 shows as 1.3.
    LINE_DETAIL(l, "pdop=%.1f hdop=%.1f vdop=%.1f", double(field<float, 4>(m)),
                double(field<float, 8>(m)), double(field<float, 12>(m)));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavSol(const NavSol &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "NAV-SOL");
    // The fix mode is byte 4 here but byte 6 in NAV-STATUS.
    const uint8_t pos = field<uint8_t, 4>(m);
    LINE_DETAIL(l, "pos_valid=%s(%d) num_sv=%d week=%d tow=%.3f", keobin_fix_mode_name(pos), pos,
                field<uint8_t, 8>(m), field<uint16_t, 14>(m), field<double, 16>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavPv(const NavPv &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "NAV-PV");
    const uint8_t pos = field<uint8_t, 4>(m);
    // Longitude lies before latitude in the payload, at 16 and 24, and is printed after it;
    // swapping the two offsets would still compile.
    LINE_DETAIL(l,
                "pos_valid=%s(%d) num_sv=%d lat=%.8f lon=%.8f height=%.1f speed2d=%.1f "
                "heading=%.1f",
                keobin_fix_mode_name(pos), pos, field<uint8_t, 7>(m), field<double, 24>(m),
                field<double, 16>(m), double(field<float, 32>(m)), double(field<float, 64>(m)),
                double(field<float, 68>(m)));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavTimeUtc(const NavTimeUtc &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "NAV-TIMEUTC");
    // Only the time is padded: month 3 prints as 3, minute 5 as 05.
    LINE_DETAIL(l, "date=%d-%d-%d time=%02d:%02d:%02d", field<uint16_t, 14>(m),
                field<uint8_t, 16>(m), field<uint8_t, 17>(m), field<uint8_t, 18>(m),
                field<uint8_t, 19>(m), field<uint8_t, 20>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavClock(const NavClock &m, int)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "NAV-CLOCK");
    // The speed of light in metres per second. Dividing by it turns metres into seconds and metres
    // per second into a plain ratio; the factor of a million then gives microseconds or ppm.
    const double c = 299792458.0;
    // A frequency field of 299.792458 prints as 1 ppm. The two accuracies are stored squared,
    // hence the roots: a root of 299.792458 metres is 1 microsecond.
    LINE_DETAIL(l, "freq_bias=%fppm t_acc=%fus f_acc=%fppm",
                double(field<float, 4>(m)) / c * 1000000.0,
                double(std::sqrt(field<float, 8>(m))) / c * 1000000.0,
                double(std::sqrt(field<float, 12>(m))) / c * 1000000.0);
    pushRecord(1, l.name, l.detail);
}

namespace {
// The three satellite info messages share one record type and layout, so only the name differs.
// Only the two counts are shown, not the satellites themselves.
void describeInfo(Line &l, const char *name, const NavGnssInfo &m)
{
    LINE_NAME(l, "%s", name);
    LINE_DETAIL(l, "sv_view=%d sv_fix=%d", field<uint8_t, 4>(m), field<uint8_t, 5>(m));
}
} // namespace

// The record is of the same type for each system, so the slot that was called is what tells GPS
// from BDS and GLN.
void PackageView::recvNavGpsInfo(const NavGnssInfo &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeInfo(l, "NAV-GPSINFO", m);
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavBdsInfo(const NavGnssInfo &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeInfo(l, "NAV-BDSINFO", m);
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavGlnInfo(const NavGnssInfo &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeInfo(l, "NAV-GLNINFO", m);
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvNavImuAtt(const nav_imu_att &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "NAV-IMUATT");
    // Only the value 1 counts as valid. Any other, 0 or 3 alike, prints invalid, with the byte in
    // hex to tell them apart.
    const uint8_t flag = field<uint8_t, 6>(m);
    // The angles are whole numbers in steps of 0.00001: 9000000 prints as 90.000. The tow is a
    // whole number here, where other messages hold it as a double.
    LINE_DETAIL(l, "tow=%d week=%d flag=%s(0x%02x) roll=%.3f pitch=%.3f heading=%.3f",
                field<int32_t, 0>(m), field<uint16_t, 4>(m), flag == 1 ? "valid" : "invalid", flag,
                field<int32_t, 8>(m) * 0.00001, field<int32_t, 12>(m) * 0.00001,
                field<int32_t, 16>(m) * 0.00001);
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvTimTp(const TimTp &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "TIM-TP");
    LINE_DETAIL(l, "tow=%.3f wn=%d", field<double, 8>(m), field<uint16_t, 16>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvRxmMeasX(const RxmMeasX &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "RXM-MEASX");
    // The leap seconds lie before the measurement count in the payload, at 10 and 11, and are read
    // as signed.
    LINE_DETAIL(l, "tow=%.3f wn=%d num_meas=%d leap_s=%d", field<double, 0>(m),
                field<int16_t, 8>(m), field<uint8_t, 11>(m), field<int8_t, 10>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvRxmSvPos(const RxmSvPos &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "RXM-SVPOS");
    // Close to RXM-MEASX, but the count is byte 10 here and byte 11 there and in RXM-SENSOR.
    LINE_DETAIL(l, "tow=%.3f wn=%d num_meas=%d", field<double, 0>(m), field<int16_t, 8>(m),
                field<uint8_t, 10>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvRxmSensor(const rxm_sensor &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "RXM-SENSOR");
    LINE_DETAIL(l, "rcv_tow=%.3f wn=%d num_meas=%d", field<double, 0>(m), field<int16_t, 8>(m),
                field<uint8_t, 11>(m));
    pushRecord(1, l.name, l.detail);
}

namespace {
// The detail names the message being answered, from the class and sub id in the payload's first
// two bytes. The buffer has to last until LINE_DETAIL has copied the name into l.
void describeAck(Line &l, const char *name, uint8_t cls, uint8_t sub)
{
    char message[KEOBIN_MESSAGE_NAME_SIZE];
    LINE_NAME(l, "%s", name);
    LINE_DETAIL(l, "%s", keobin_message_name(cls, sub, message));
}

// Record is in no parameter, so the compiler can not deduce it and each call has to name it.
template <typename Record> void describeValid(Line &l, const char *name, uint8_t valid)
{
    LINE_NAME(l, "%s", name);
    LINE_DETAIL(l, "valid=%d", valid);
}

// Takes the two values and not the record, because the three ephemeris messages keep them at
// different offsets.
void describeEph(Line &l, const char *name, uint8_t svid, uint8_t valid)
{
    LINE_NAME(l, "%s", name);
    LINE_DETAIL(l, "svid=%d valid=%d", svid, valid);
}
} // namespace

void PackageView::recvAckNAck(const AckNAck &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeAck(l, "ACK-NACK", field<uint8_t, 0>(m), field<uint8_t, 1>(m));
    pushRecord(1, l.name, l.detail);
}

// Same two bytes as ACK-NACK; only the name tells accepted from refused.
void PackageView::recvAckAck(const AckAck &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeAck(l, "ACK-ACK", field<uint8_t, 0>(m), field<uint8_t, 1>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMsgBdsUtc(const MsgGnssUtc &m)
{
    if (lineUnwanted())
        return;
    Line l;
    // The BDS and GPS messages share this record type, so the offset 18 has to stay the same in
    // both slots.
    describeValid<MsgGnssUtc>(l, "MSG-BDSUTC", field<uint8_t, 18>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMsgBdsIon(const MsgGnssIon &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeValid<MsgGnssIon>(l, "MSG-BDSION", field<uint8_t, 12>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMsgBdsEph(const MsgBdsEph &m)
{
    if (lineUnwanted())
        return;
    Line l;
    // Bytes 88 and 89 here, 68 and 69 for GPS: each offset belongs to its own record type, and
    // field checks only that it lies inside.
    describeEph(l, "MSG-BDSEPH", field<uint8_t, 88>(m), field<uint8_t, 89>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMsgGpsUtc(const MsgGnssUtc &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeValid<MsgGnssUtc>(l, "MSG-GPSUTC", field<uint8_t, 18>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMsgGpsIon(const MsgGnssIon &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeValid<MsgGnssIon>(l, "MSG-GPSION", field<uint8_t, 12>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMsgGpsEph(const MsgGpsEph &m)
{
    if (lineUnwanted())
        return;
    Line l;
    describeEph(l, "MSG-GPSEPH", field<uint8_t, 68>(m), field<uint8_t, 69>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMsgGlnEph(const MsgGlnEph &m)
{
    if (lineUnwanted())
        return;
    Line l;
    // The two bytes are not neighbours here: valid is at 64, not 63.
    describeEph(l, "MSG-GLNEPH", field<uint8_t, 62>(m), field<uint8_t, 64>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMonVer(const MonVer &m)
{
    // The texts are read without field, so this check stands in for the one made there.
    static_assert(sizeof(MonVer) >= 64, "two 32-byte version texts");
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "MSG-MONVER");
    const char *bytes = reinterpret_cast<const char *>(&m);
    // A version that fills all 32 bytes has no NUL, and strnlen then stops it from running on into
    // the next text.
    LINE_DETAIL(l, "sw=%.*s hw=%.*s", int(strnlen(bytes, 32)), bytes, int(strnlen(bytes + 32, 32)),
                bytes + 32);
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvMonHw(const MonHw &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "MSG-MONHW");
    LINE_DETAIL(l, "ant_status=%d", field<uint8_t, 14>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvAidIni(const AidIni &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "MSG-AIDINI");
    // Each label gives both readings of its double, x or latitude and so on; the line does not say
    // which of them the message uses.
    LINE_DETAIL(l, "tow=%.3f wn=%d x-lat=%f y-lon=%f z-alt=%f", field<double, 24>(m),
                field<uint16_t, 52>(m), field<double, 0>(m), field<double, 8>(m),
                field<double, 16>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvCfgPrt(const CfgPrt &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "CFG-PRT");
    // The baud rate is unsigned and the format signed, so values up to 2147483647 print as they
    // are; 115200 is far below that.
    LINE_DETAIL(l, "port=%d baudrate=%d", field<uint8_t, 0>(m), int(field<uint32_t, 4>(m)));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvCfgMsg(const CfgMsg &m)
{
    if (lineUnwanted())
        return;
    Line l;
    // Must live until LINE_DETAIL is done, as the name may be built in it.
    char message[KEOBIN_MESSAGE_NAME_SIZE];
    LINE_NAME(l, "CFG-MSG");
    LINE_DETAIL(l, "msg=%s rate=%d",
                keobin_message_name(field<uint8_t, 0>(m), field<uint8_t, 1>(m), message),
                field<uint16_t, 2>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvCfgTp(const CfgTp &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "CFG-TP");
    // The delay is stored in seconds and shown in nanoseconds: 0.00000005 prints as about 50. The
    // interval is already in microseconds, 1000000 being one second.
    LINE_DETAIL(l, "interval=%dus userdelay=%fns", int(field<uint32_t, 0>(m)),
                double(field<float, 12>(m)) * 1000000000.0);
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvCfgTMode(const cfg_tmode &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "CFG-TMODE");
    // "%g" keeps six digits: -2148744.5 prints as -2.14874e+06, enough to recognize a position but
    // not to copy it. None of the doubles lies at a multiple of 8, which is why they are read
    // through field.
    LINE_DETAIL(l, "mode=%d x=%g y=%g z=%g", int(field<uint32_t, 0>(m)), field<double, 4>(m),
                field<double, 12>(m), field<double, 20>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvCfgNavX(const cfg_navx &m)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "CFG-NAVX");
    LINE_DETAIL(l, "dyn_model=%d fix_mode=%d", field<uint8_t, 4>(m), field<uint8_t, 5>(m));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvCfgQuery(int sub_id)
{
    if (lineUnwanted())
        return;
    Line l;
    LINE_NAME(l, "CFG-QUERY");
    // Stays null for a sub id without a case, which picks the second form below.
    const char *text = nullptr;
    switch (sub_id) {
    case 0x00:
        text = "PRT";
        break;
    case 0x03:
        text = "TP";
        break;
    case 0x06:
        text = "TMODE";
        break;
    case 0x07:
        text = "NAVX";
        break;
    case 0x11:
        text = "RST2";
        break;
    case 0x12:
        text = "TPX";
        break;
    case 0x13:
        text = "SYS";
        break;
    case 0x14:
        text = "WNROLLOVER";
        break;
    case 0x15:
        text = "NAVLMT";
        break;
    }
    if (text)
        LINE_DETAIL(l, "query: CFG-%s", text);
    else
        LINE_DETAIL(l, "query: CFG-?? sub-id=%02X", unsigned(sub_id));
    pushRecord(1, l.name, l.detail);
}

void PackageView::recvKeobinUnknown(int cls_id, int sub_id)
{
    if (lineUnwanted())
        return;
    Line l;
    // Each pair of ids gets a name of its own, so unknown messages can be told apart in the Name
    // column: class 0x0A with sub id 0x1F gives 0x0A-1F.
    LINE_NAME(l, "0x%02X-%02X", unsigned(cls_id), unsigned(sub_id));
    LINE_DETAIL(l, "cls_id=0x%02x sub_id=0x%02x", unsigned(cls_id), unsigned(sub_id));
    pushRecord(1, l.name, l.detail);
}
