#include "NmeaParser.h"

#include "gnss_clock.h"
#include "gnss_entry_bits.h"
#include "gnss_helpers.h"
#include "nmea_fields.h"

#include <QDebug>
#include <QMetaMethod>
#include <QtAlgorithms>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// The fields of one prepared line: spans into the reader's buffer.
struct nmea_field_list
{
    nmea_token field[NMEA_MAX_FIELDS];
    int count;
    // The line ends with a comma: the empty text after it is not a field, but
    // a GSV still needs to know that the last satellite's C/N0 was sent empty.
    bool trailing_comma;

    nmea_token operator[](int i) const { return i < count ? field[i] : nmea_token_absent_view(); }
    bool has(int i) const { return i < count; }
};

namespace {

// Drops "$", the line end and the checksum, then splits at ",". The text
// after the last comma is a field only when it is not empty.
void split_line(const nmea_reader &reader, nmea_field_list &out)
{
    const char *begin = reader.buf;
    const char *end = reader.buf + reader.count;
    if (begin < end && *begin == '$')
        ++begin;
    if (begin < end && end[-1] == '\n') {
        --end;
        if (begin < end && end[-1] == '\r')
            --end;
    } else if (begin < end && end[-1] == '\r') {
        --end;
    }
    if (end - begin >= 3 && end[-3] == '*')
        end -= 3;
    out.count = 0;
    const char *start = begin;
    for (const char *p = begin; p < end; ++p) {
        if (*p != ',')
            continue;
        if (out.count < NMEA_MAX_FIELDS)
            out.field[out.count++] = nmea_token{start, p};
        start = p + 1;
    }
    if (start < end && out.count < NMEA_MAX_FIELDS)
        out.field[out.count++] = nmea_token{start, end};
    out.trailing_comma = begin < end && end[-1] == ',' && out.count < NMEA_MAX_FIELDS;
}

bool starts_with(nmea_token token, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(nmea_token_length(token)) >= n && std::memcmp(token.begin, prefix, n) == 0;
}

// The constellation a talker stands for; anything else, GP and GN included,
// counts as GPS.
int talker_constellation(nmea_token address)
{
    const char a = address.begin[0], b = address.begin[1];
    if ((a == 'B' && b == 'D') || (a == 'G' && b == 'B'))
        return GNSS_BDS;
    if (a == 'G' && b == 'L')
        return GNSS_GLN;
    if (a == 'G' && b == 'A')
        return GNSS_GAL;
    if ((a == 'Q' && b == 'Z') || (a == 'G' && b == 'Q'))
        return GNSS_QZSS;
    if ((a == 'I' && b == 'R') || (a == 'G' && b == 'I'))
        return GNSS_IRNSS;
    return GNSS_GPS;
}

// A GN talker's GSA without a system id (NMEA before 4.10): one sentence per
// system, its satellites in the single numbering of the combined talker, so
// their ranges tell the system. SBAS satellites count with GPS, as the
// system ids have none of their own. The system most of the satellites
// belong to (on a tie the one that got there first); without any, GPS.
int gsa_numbers_constellation(const nmea_field_list &f)
{
    int count[GNSS_UNKNOWN] = {};
    int best = -1;
    for (int i = 3; i < 15; ++i) {
        const int number = nmea_token_to_int(f[i]);
        if (number <= 0)
            continue;
        int c = gnss_index_to_constellation(number);
        if (c == GNSS_SBAS)
            c = GNSS_GPS;
        if (c < 0 || c >= GNSS_UNKNOWN)
            continue;
        ++count[c];
        if (best < 0 || count[c] > count[best])
            best = c;
    }
    return best < 0 ? int(GNSS_GPS) : best;
}

// A proprietary address of four characters, "P" and a maker's three (as
// $PSTI): a well-formed sentence with nothing this parser reads. The
// receiver's own figure sentences need more than "PLOT": without their
// number they are faulty.
bool short_proprietary_address(nmea_token address)
{
    if (nmea_token_length(address) != 4 || address.begin[0] != 'P' ||
        std::memcmp(address.begin, "PLOT", 4) == 0)
        return false;
    return std::all_of(address.begin + 1, address.end,
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The GSA system id of NMEA 4.11, 0 to 6 ("0" is what some receivers send
// for QZSS); -1 where the field holds none. Some receivers append a fourth
// DOP ("3.3") where the id would be: a field that is not a whole number in
// that range names no system.
int gsa_system_id(nmea_token field)
{
    const int length = nmea_token_length(field);
    if (length < 1 || length > 2)
        return -1;
    const int id = nmea_token_to_int(field);
    return id >= 0 && id <= 6 ? id : -1;
}

int gsa_system_constellation(int id, int fallback)
{
    switch (id) {
    case 0:
    case 5:
        return GNSS_QZSS;
    case 1:
        return GNSS_GPS;
    case 2:
        return GNSS_GLN;
    case 3:
        return GNSS_GAL;
    case 4:
        return GNSS_BDS;
    case 6:
        return GNSS_IRNSS;
    default:
        return fallback;
    }
}

// A real truncated toward zero for a record field of narrower width: the
// value wraps like the receiver's own code (-5 as 251 in 8 bits); what no
// integer holds becomes 0.
int64_t truncate_real(double v)
{
    return std::fabs(v) < 9.0e18 ? int64_t(v) : 0;
}

// The maker's name in a line announces a reboot. A lower-case "x" is rare in
// sentences: one pass finds it, and only then is the rest compared.
bool mentions_reboot(const char *p, size_t n)
{
    static const char word[] = "Pemrix";
    const size_t before = sizeof word - 2; // characters ahead of the "x"
    const char *const end = p + n;
    for (const char *x = p + std::min(before, n); x < end; ++x) {
        x = static_cast<const char *>(std::memchr(x, 'x', size_t(end - x)));
        if (!x)
            return false;
        if (std::memcmp(x - before, word, before) == 0)
            return true;
    }
    return false;
}

// The table entries of each constellation, as entry bits, looked up once.
struct constellation_entries
{
    uint32_t words[32][GNSS_ENTRY_BIT_WORDS] = {};
    constellation_entries()
    {
        for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i)
            gnss_entry_bit_set(words[gnss_index_to_constellation(i) & 31], i);
    }
    // The entries of `from` that belong to a constellation of `mask`.
    void select(uint32_t mask, const uint32_t *from, uint32_t *out) const
    {
        std::fill(out, out + GNSS_ENTRY_BIT_WORDS, 0u);
        for (; mask; mask &= mask - 1) {
            const uint32_t *c = words[qCountTrailingZeroBits(mask)];
            for (int w = 0; w < GNSS_ENTRY_BIT_WORDS; ++w)
                out[w] |= c[w];
        }
        for (int w = 0; w < GNSS_ENTRY_BIT_WORDS; ++w)
            out[w] &= from[w];
    }
};

bool type_is(nmea_token address, const char *type3)
{
    return std::memcmp(address.begin + 2, type3, 3) == 0;
}

template <typename T> void fill_tokens(T &record, const nmea_field_list &f, int first, int n)
{
    auto *tokens = reinterpret_cast<nmea_token *>(&record);
    for (int i = 0; i < n; ++i)
        tokens[i] = f[first + i];
}

int64_t report_time(nmea_reader &reader)
{
    if (reader.block_clock == 0)
        return gnss_clock_now_ms();
    if (reader.block_clock == 1) {
        reader.block_now = gnss_clock_now_ms();
        reader.block_clock = 2;
    }
    return reader.block_now;
}

nmea_common make_common(const nmea_field_list &f)
{
    nmea_common c;
    c.address = f[0];
    for (int i = 0; i < NMEA_MAX_FIELDS; ++i)
        c.fields[i] = f[i];
    return c;
}

gnss_velocity make_velocity(nmea_token speed, nmea_token course)
{
    gnss_velocity v = {};
    if (nmea_token_length(speed) > 0) {
        v.speed = float(nmea_token_to_double(speed));
        if (nmea_token_length(course) > 0) {
            v.course = float(nmea_token_to_double(course));
            v.valid = 1;
        }
    }
    return v;
}

} // namespace

NmeaParser::NmeaParser(QObject *parent) : QObject(parent) {}

void NmeaParser::set_decode(bool flag)
{
    m_decode = flag;
}

void NmeaParser::lineComplete(nmea_reader &reader)
{
    // The raw line is copied into a byte array only for a signal that has a
    // receiver: the parser of the replay probe and the package log listen to
    // neither.
    const auto line = [&reader] { return QByteArray(reader.buf, int(reader.count)); };
    if (nmea_checksum_check_enabled() && !nmea_reader_checksum_ok(reader)) {
        if (heard<&NmeaParser::broadcastNmeaChecksumError>())
            Q_EMIT broadcastNmeaChecksumError(line());
        return;
    }
    if (heard<&NmeaParser::broadcastNmeaMessage>())
        Q_EMIT broadcastNmeaMessage(line());
    parseSentence(reader);
}

void NmeaParser::emitPosition(gnss_latlong pos)
{
    Q_EMIT broadcastGnssLatlong(m_decode ? gnss_latlong_decode(pos) : pos);
}

void NmeaParser::parseSentence(nmea_reader &reader)
{
    nmea_field_list f;
    split_line(reader, f);

    Q_EMIT broadcastNmeaLength(reader.count);
    if (mentions_reboot(reader.buf, reader.count))
        Q_EMIT broadcastNmeaReboot();

    const nmea_token address = f[0];
    if (f.count == 0 || nmea_token_length(address) < 5) {
        if (!short_proprietary_address(address))
            qDebug().noquote() << "Nmea Id too short."
                               << QByteArray(address.begin, nmea_token_length(address));
        return;
    }
    const int constellation = talker_constellation(address);

    if (type_is(address, "GGA")) {
        nmea_gga gga;
        fill_tokens(gga, f, 0, 13);
        Q_EMIT broadcastNmeaGGA(gga);
        Q_EMIT broadcastGnssTime(nmea_parse_time(f[1]));
        const fix_quality quality = nmea_token_first(f[6]);
        Q_EMIT broadcastGnssFixQuality(quality);
        const int valid = gnss_fix_quality_valid(quality) ? 1 : 0;
        gnss_latlong pos =
            nmea_parse_latlong(f[2], nmea_token_first(f[3]), f[4], nmea_token_first(f[5]));
        pos.valid = valid;
        emitPosition(pos);
        const gnss_altitude alt = {nmea_token_to_double(f[9]), valid};
        Q_EMIT broadcastGnssAltitude(alt);
        Q_EMIT broadcastGnssHDop(nmea_token_to_double(f[8]));
        Q_EMIT broadcastNumSvInUse(nmea_token_to_int(f[7]));
        Q_EMIT broadcastGnssLocation(pos, alt);
    } else if (type_is(address, "GSA")) {
        parseGsa(reader, f, constellation);
    } else if (type_is(address, "GSV")) {
        parseGsv(reader, f, constellation);
    } else if (type_is(address, "RMC")) {
        nmea_rmc rmc;
        fill_tokens(rmc, f, 0, 10);
        rmc.mode = f[12];
        rmc.nav_status = f[13];
        Q_EMIT broadcastNmeaRMC(rmc);
        Q_EMIT broadcastGnssTime(nmea_parse_time(f[1]));
        const fix_mode mode = nmea_token_first(f[12]);
        Q_EMIT broadcastGnssFixMode(mode);
        Q_EMIT broadcastGnssDate(nmea_parse_date(f[9]));
        gnss_latlong pos =
            nmea_parse_latlong(f[3], nmea_token_first(f[4]), f[5], nmea_token_first(f[6]));
        pos.valid = nmea_position_fix(f[2], f[12]) ? 1 : 0;
        emitPosition(pos);
        Q_EMIT broadcastGnssVelocity(make_velocity(f[7], f[8]));
    } else if (type_is(address, "VTG")) {
        nmea_vtg vtg;
        fill_tokens(vtg, f, 0, 10);
        Q_EMIT broadcastNmeaVTG(vtg);
        Q_EMIT broadcastGnssVelocity(make_velocity(f[5], f[1]));
    } else if (type_is(address, "GLL")) {
        Q_EMIT broadcastGnssTime(nmea_parse_time(f[5]));
        const fix_mode mode = nmea_token_first(f[7]);
        Q_EMIT broadcastGnssFixMode(mode);
        gnss_latlong pos =
            nmea_parse_latlong(f[1], nmea_token_first(f[2]), f[3], nmea_token_first(f[4]));
        pos.valid = nmea_position_fix(f[6], f[7]) ? 1 : 0;
        emitPosition(pos);
        nmea_gll gll;
        fill_tokens(gll, f, 0, 8);
        Q_EMIT broadcastNmeaGLL(gll);
    } else if (type_is(address, "ZDA")) {
        nmea_zda zda;
        fill_tokens(zda, f, 0, 5);
        Q_EMIT broadcastNmeaZDA(zda);
    } else if (type_is(address, "THS")) {
        Q_EMIT broadcastGnssYaw(nmea_token_to_double(f[1]));
        Q_EMIT broadcastTesselFixMode(nmea_token_first(f[2]));
    } else if (type_is(address, "GST")) {
        Q_EMIT broadcastPrRMS(nmea_token_to_double(f[2]));
        Q_EMIT broadcastGnssStd(nmea_token_to_double(f[6]), nmea_token_to_double(f[7]),
                                nmea_token_to_double(f[8]));
        const nmea_gst gst = {f[0], f[2], f[6], f[7], f[8]};
        Q_EMIT broadcastNmeaGST(gst);
    } else if (type_is(address, "PPS")) {
        parsePps(f);
    } else if (type_is(address, "DHV")) {
        nmea_dhv dhv;
        fill_tokens(dhv, f, 0, 7);
        Q_EMIT broadcastNmeaDHV(dhv);
    } else if (type_is(address, "TXT")) {
        parseTxt(f);
    } else if (starts_with(address, "PKEO")) {
        if (starts_with(address, "PKEO30") && nmea_token_first(f[1]) == '3')
            Q_EMIT broadcastEnterUpdate();
        if (heard<&NmeaParser::broadcastNmeaPKEO>())
            Q_EMIT broadcastNmeaPKEO(make_common(f));
    } else if (starts_with(address, "SNDFILE")) {
        Q_EMIT broadcastSendFileAck(nmea_token_first(f[1]));
    } else if (starts_with(address, "PLOT")) {
        parsePlot(reader, f);
    } else if (heard<&NmeaParser::broadcastNmeaUnknown>()) {
        // Copying the fields of every sentence it does not know, most of
        // them with no one listening, was a fifth of the parsing.
        Q_EMIT broadcastNmeaUnknown(make_common(f));
    }
    std::memcpy(reader.last_id, address.begin, sizeof reader.last_id);
}

void NmeaParser::parseGsa(nmea_reader &reader, const nmea_field_list &f, int talker)
{
    const nav_mode fixType = nmea_token_first(f[2]);
    Q_EMIT broadcastGnssNavMode(fixType);
    Q_EMIT broadcastGnssPDop(nmea_token_to_double(f[15]));
    Q_EMIT broadcastGnssHDop(nmea_token_to_double(f[16]));
    Q_EMIT broadcastGnssVDop(nmea_token_to_double(f[17]));

    // The system id of NMEA 4.10 on names the system and the numbering;
    // without one the talker does, and a GN talker's satellites number in
    // its single numbering, whose ranges name the system.
    const int systemId = gsa_system_id(f[18]);
    const bool hasSystemId = systemId >= 0;
    const bool combined = starts_with(f[0], "GN");
    const int numbering = gsa_system_constellation(systemId, talker);
    const int constellation = hasSystemId || !combined ? numbering : gsa_numbers_constellation(f);
    gnss_sate *const sates = reader.sate_table.sates;
    // One GSA per constellation: consecutive ones add up, the first GSA after
    // any other sentence starts the used set afresh.
    if (std::memcmp(reader.last_id + 2, "GSA", 3) != 0) {
        gnss_for_each_entry_bit(reader.sate_used, [sates](int index) { sates[index].used = 0; });
        std::memset(reader.sate_used, 0, sizeof reader.sate_used);
    }

    nmea_gsa gsa = {};
    gsa.address = f[0];
    gsa.selection_mode = f[1];
    gsa.fix_type = f[2];
    gsa.pdop = f[15];
    gsa.hdop = f[16];
    gsa.vdop = f[17];
    gsa.system_id = f[18];
    if (fixType != '\0' && fixType != '1') {
        gsa.sate_count = 12;
        for (int i = 0; i < 12; ++i) {
            gsa.sates[i] = f[3 + i];
            const int number = nmea_token_to_int(gsa.sates[i]);
            if (number <= 0)
                continue;
            const int index = gnss_svid_to_index(numbering, number);
            if (index >= 1 && index < GNSS_SATE_TABLE_SIZE) {
                sates[index].used = 1;
                gnss_entry_bit_set(reader.sate_used, index);
            }
        }
    }
    Q_EMIT broadcastNmeaGSA(gsa, constellation);
}

void NmeaParser::parseGsv(nmea_reader &reader, const nmea_field_list &f, int talker)
{
    nmea_gsv gsv = {};
    gsv.address = f[0];
    gsv.total_token = f[1];
    gsv.number_token = f[2];
    gsv.in_view = f[3];
    gsv.total = nmea_token_to_int(f[1]);
    gsv.number = nmea_token_to_int(f[2]);
    const int inView = nmea_token_to_int(f[3]);
    gnss_sate *const sates = reader.sate_table.sates;
    const int64_t now = report_time(reader);

    if (gsv.number == 1) {
        reader.gsv_sate_count = 0;
        reader.gsv_mask = 0;
        ageTable(reader, now);
    }

    if (inView < 1) {
        Q_EMIT broadcastNmeaGSV(gsv, talker);
        if (gsv.number == gsv.total) {
            reader.gsv_mask = 0;
            publishTable(reader);
        }
        return;
    }

    int reported[4];
    int reportedCount = 0;
    int k = 0;
    for (; k < 4; ++k) {
        const int i = 4 + 4 * k;
        // Receivers without signal ids end the sentence with the last C/N0,
        // which is empty for a satellite in view but not tracked
        // ("...,27,56,093,*70"): that satellite is still in view.
        const bool hasCn0 = f.has(i + 3) || (f.trailing_comma && i + 3 == f.count);
        if (!hasCn0 || reader.gsv_sate_count >= inView)
            break;
        const int number = nmea_token_to_int(f[i]);
        if (number > 0) {
            const int index = gnss_svid_to_index(talker, number);
            if (index >= 1 && index < GNSS_SATE_TABLE_SIZE) {
                reader.gsv_mask |= 1u << gnss_index_to_constellation(index);
                gnss_sate &s = sates[index];
                s.prn = uint8_t(gnss_index_to_prn(index, number));
                s.elevation = uint8_t(truncate_real(nmea_token_to_double(f[i + 1])));
                s.azimuth = int16_t(truncate_real(nmea_token_to_double(f[i + 2])));
                s.cn0 = uint8_t(truncate_real(nmea_token_to_double(f[i + 3])));
                s.valid = 1;
                s.updated = 1;
                s.time = now;
                gnss_entry_bit_set(reader.sate_touched, index);
                gnss_entry_bit_set(reader.sate_marked, index);
                reported[reportedCount++] = index;
            }
            nmea_gsv_group &g = gsv.groups[gsv.group_count++];
            g = nmea_gsv_group{f[i], f[i + 1], f[i + 2], f[i + 3]};
        }
        ++reader.gsv_sate_count;
    }
    // The field after the last examined group: the signal id of NMEA 4.10 and
    // later; sentences without one fill slot 0.
    const int id = gnss_hex_digit(nmea_token_first(f[4 + 4 * k]));
    for (int r = 0; r < reportedCount; ++r) {
        gnss_sate &s = sates[reported[r]];
        gnss_sate_signal &slot = s.signals[id];
        slot.cn0 = s.cn0;
        slot.reported = 1;
        slot.id = uint8_t(id);
        slot.valid = 1;
        slot.time = s.time;
        reader.slots_touched[reported[r]] |= uint16_t(1u << id);
    }
    if (reportedCount > 0) {
        reader.time_low = std::min(reader.time_low, now);
        reader.time_high = std::max(reader.time_high, now);
    }
    Q_EMIT broadcastNmeaGSV(gsv, talker);

    if (gsv.number == gsv.total) {
        // A signal of this group's constellations that the group did not
        // report has disappeared.
        // Entries without their touched bit hold no valid slot.
        static const constellation_entries constellations;
        uint32_t entries[GNSS_ENTRY_BIT_WORDS];
        constellations.select(reader.gsv_mask, reader.sate_touched, entries);
        gnss_for_each_entry_bit(entries, [&](int index) {
            gnss_sate_signal &slot = sates[index].signals[id];
            if (!slot.reported)
                slot.valid = 0;
        });
        reader.gsv_mask = 0;
        publishTable(reader);
    }
}

void NmeaParser::ageTable(nmea_reader &reader, int64_t now)
{
    static const int64_t maxAgeMs = 2000;
    gnss_sate *const sates = reader.sate_table.sates;
    if (now - reader.time_low <= maxAgeMs && reader.time_high - now <= maxAgeMs) {
        // Nothing is past the limit: only the flags of the last reports go.
        gnss_for_each_entry_bit(reader.sate_marked, [&](int index) {
            gnss_sate &s = sates[index];
            s.updated = 0;
            for (uint32_t bits = reader.slots_touched[index]; bits; bits &= bits - 1)
                s.signals[qCountTrailingZeroBits(bits)].reported = 0;
        });
        std::memset(reader.sate_marked, 0, sizeof reader.sate_marked);
        return;
    }

    // Entries without their touched bit are all zero but for the used flag,
    // which ageing keeps: nothing to do there. The times that stay make the
    // new bounds.
    int64_t low = now;
    int64_t high = now;
    const auto bound = [&low, &high](int64_t t) {
        low = std::min(low, t);
        high = std::max(high, t);
    };
    gnss_for_each_entry_bit(reader.sate_touched, [&](int index) {
        gnss_sate &s = sates[index];
        if (std::llabs(now - s.time) > maxAgeMs) {
            s.prn = 0;
            s.cn0 = 0;
            s.azimuth = 0;
            s.elevation = 0;
            s.valid = 0;
            s.time = 0;
        }
        // What is left is gathered on the way, to drop slots and entries
        // that became blank.
        int64_t left = s.prn | s.cn0 | s.azimuth | s.elevation | s.valid | s.time;
        if (left)
            bound(s.time);
        uint16_t &slotBits = reader.slots_touched[index];
        for (uint32_t bits = slotBits; bits; bits &= bits - 1) {
            const int id = int(qCountTrailingZeroBits(bits));
            gnss_sate_signal &slot = s.signals[id];
            if (std::llabs(now - slot.time) > maxAgeMs) {
                slot.cn0 = 0;
                slot.id = 0;
                slot.valid = 0;
                slot.time = 0;
            }
            slot.reported = 0;
            if ((slot.cn0 | slot.id | slot.valid | slot.time) == 0)
                slotBits &= uint16_t(~(1u << id));
            else
                bound(slot.time);
        }
        left |= slotBits;
        s.updated = 0;
        if (left == 0)
            gnss_entry_bit_clear(reader.sate_touched, index);
    });
    reader.time_low = low;
    reader.time_high = high;
    std::memset(reader.sate_marked, 0, sizeof reader.sate_marked);
}

// Every entry that can hold anything has its touched bit, and every slot
// reported since the table last aged has its entry's marked bit: what a
// receiver of the table needs to visit. The published copy takes what may
// be non-zero now or was when it was last published, entry by entry and slot
// by slot: the rest is zero in both. A receiver of several constellations
// publishes some nine tables an epoch, most slots of each entry unused.
void NmeaParser::publishTable(nmea_reader &reader)
{
    if (!heard<&NmeaParser::broadcastGnssSatellites>())
        return;
    PublishedTable &published = *m_publishedTable;
    gnss_sate_table &table = published.table;
    for (int w = 0; w < GNSS_ENTRY_BIT_WORDS; ++w) {
        const uint32_t filled = reader.sate_touched[w] | reader.sate_used[w];
        for (uint32_t bits = filled | published.filled[w]; bits; bits &= bits - 1) {
            const int index = w * 32 + int(qCountTrailingZeroBits(bits));
            gnss_sate &to = table.sates[index];
            const gnss_sate &from = reader.sate_table.sates[index];
            std::memcpy(static_cast<void *>(&to), &from, offsetof(gnss_sate, signals));
            const uint16_t slots = reader.slots_touched[index];
            for (uint32_t s = slots | published.slots[index]; s; s &= s - 1) {
                const int k = int(qCountTrailingZeroBits(s));
                to.signals[k] = from.signals[k];
            }
            published.slots[index] = slots;
        }
        published.filled[w] = filled;
    }
    const Publishing publishing(
        m_published, gnss_sate_table_marks{&table, reader.sate_touched, reader.sate_marked});
    Q_EMIT broadcastGnssSatellites(table);
}

void NmeaParser::parseTxt(const nmea_field_list &f)
{
    const nmea_token text = f[4];
    const nmea_token next = f[5];
    const auto after = [&text](int keyLength) {
        return nmea_token{text.begin + keyLength, text.end};
    };
    const auto bytes = [](nmea_token t) { return QByteArray(t.begin, nmea_token_length(t)); };

    if (starts_with(text, "MO=")) {
        int mask = 0;
        for (const char *p = text.begin + 3; p < text.end; ++p) {
            switch (*p) {
            case 'G':
                mask |= 0x01;
                break;
            case 'B':
                mask |= 0x02;
                break;
            case 'R':
                mask |= 0x04;
                break;
            case 'E':
                mask |= 0x08;
                break;
            case 'Q':
                mask |= 0x10;
                break;
            case 'S':
                mask |= 0x20;
                break;
            case 'N':
                mask |= 0x40;
                break;
            default:
                break;
            }
        }
        Q_EMIT broadcastConstellMode(mask);
    } else if (starts_with(text, "SM=")) {
        bool ok = false;
        const uint sm = bytes(after(3)).toUInt(&ok, 16);
        if (ok)
            Q_EMIT broadcastSignalMask(sm);
    } else if (starts_with(text, "ACK") || starts_with(text, "NACK")) {
        if (starts_with(next, "PKEO60"))
            Q_EMIT broadcastChipSelected(starts_with(text, "ACK") ? 1 : 0);
    } else if (starts_with(text, "SW=")) {
        Q_EMIT broadcastGnssCodeVersion(bytes(next));
    } else if (starts_with(text, "BS=")) {
        Q_EMIT broadcastBootloaderVersion(bytes(next));
    } else if (starts_with(text, "HW=")) {
        Q_EMIT broadcastHardwareType(bytes(after(3)));
    } else if (starts_with(text, "IC=")) {
        Q_EMIT broadcastChipId(bytes(next));
    } else if (starts_with(text, "BR=")) {
        Q_EMIT broadcastBaudrate(nmea_token_to_int(after(3)));
    } else if (starts_with(text, "DM=")) {
        Q_EMIT broadcastDynamicModel(nmea_token_to_int(after(3)));
    } else if (starts_with(text, "FR=")) {
        Q_EMIT broadcastFixFreq(nmea_token_to_int(after(3)));
    } else if (starts_with(text, "NV=")) {
        Q_EMIT broadcastNmeaVersion(nmea_token_to_int(after(3)));
    } else if (starts_with(text, "NS=")) {
        nmea_sens_freq freq = {};
        freq.rates[0] = nmea_token_to_int(after(3));
        for (int i = 1; i < 14; ++i)
            freq.rates[i] = nmea_token_to_int(f[4 + i]);
        Q_EMIT broadcastNmeaSensFreq(freq);
    }
    const nmea_txt txt = {text};
    Q_EMIT broadcastNmeaTXT(txt);
}

void NmeaParser::parsePlot(nmea_reader &reader, const nmea_field_list &f)
{
    const int figureNumber = nmea_token_to_int(f[1]);
    const int plotCount = nmea_token_to_int(f[2]);
    const int plotNumber = nmea_token_to_int(f[3]);
    if (figureNumber < 1 || figureNumber > 4 || plotNumber < 1 || plotNumber > 4)
        return;
    figure_s &figure = reader.figure;
    if (plotNumber == 1)
        std::memset(&figure, 0, sizeof figure);
    figure.number = figureNumber;
    figure_plot &plot = figure.plots[plotNumber - 1];
    plot.valid = 1;
    const nmea_token title = f[4];
    const size_t titleLength = size_t(std::min(nmea_token_length(title), 62));
    std::memset(plot.title, 0, sizeof plot.title);
    std::memcpy(plot.title, title.begin, titleLength);
    plot.x = float(nmea_token_to_double(f[5]));
    int count = 0;
    for (int i = 0; i < 16 && f.has(6 + i); ++i) {
        plot.y[i] = float(nmea_token_to_double(f[6 + i]));
        plot.has_y[i] = nmea_token_length(f[6 + i]) > 0 ? 1 : 0;
        count = i + 1;
    }
    plot.count = count;
    if (plotCount == plotNumber)
        Q_EMIT broadcastFigure(figure);
}

void NmeaParser::parsePps(const nmea_field_list &f)
{
    pps line = {};
    line.key = nmea_token_to_int(f[1]);
    for (int k = 0; k < 8; ++k) {
        pps_channel &c = line.channels[k];
        c.valid = uint8_t(nmea_token_to_int(f[3 + 4 * k]));
        c.count = nmea_token_to_int(f[4 + 4 * k]);
        c.offset = float(nmea_token_to_double(f[5 + 4 * k]));
    }
    Q_EMIT broadcast1PPS(line);
}
