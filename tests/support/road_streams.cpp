/*
 * Builds receiver streams in memory, epoch by epoch, together with the clock that goes with their
 * bytes. An epoch first moves now on and records the offset at which its bytes begin, then appends
 * its sentences and, in the two-protocol stream, its frames. Values and rare events come from
 * remainders and quotients of the epoch number, with no random source. Sentence helpers append to
 * the caller's array, while frame helpers return their own. A capture is taken as it is, and its
 * clock is derived from its line ends.
 */
#include "road_streams.h"

#include "keobin_reader.h"
#include "nmea_reader.h"

#include <QtEndian>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const int64_t startMs = 1796126400000; // 2026-12-12 12:00:00 UTC

// Satellite numbers run on from firstSv, count of them. GSA carries systemId as its last field,
// because its talker is GN for all. A stream that sends no signal ids leaves signalIds at zero.
struct constellation
{
    const char *talker;
    char systemId;
    int firstSv;
    int count;
    int signalIds[2];
};

void add(QByteArray &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void add(QByteArray &out, const char *format, ...)
{
    char body[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(body, sizeof body, format, args);
    va_end(args);
    out += nmea_make_sentence(body);
}

// Satellite k of a constellation leaves the sky now and then for longer than
// any table keeps an entry unreported.
bool present(int k, int epoch, int period)
{
    // A satellite is away for one block of period epochs in seven. With period 25, k = 0 is away
    // in epochs 0 to 24 and again from 175, k = 1 in 100 to 124, so neighbours leave at different
    // times.
    return (epoch / period + k * 3) % 7 != 0;
}

void addTime(char *out, size_t size, int64_t ms)
{
    const int64_t day = ms % 86400000;
    std::snprintf(out, size, "%02d%02d%02d.%02d", int(day / 3600000), int(day / 60000 % 60),
                  int(day / 1000 % 60), int(day % 1000 / 10));
}

// GSV groups of one constellation and signal: the satellites present, four a
// sentence; without a signal id (NMEA 4.0) when signal is negative, and then
// the last satellite's C/N0 may be empty (in view, not tracked).
void addGsv(QByteArray &out, const constellation &c, int signal, int epoch, int period)
{
    // Room for 16, so no constellation's count may be larger.
    int numbers[16];
    int n = 0;
    for (int k = 0; k < c.count; ++k)
        if (present(k, epoch, period))
            numbers[n++] = k;
    // An empty sky still sends one sentence, with 00 in view; 9 satellites give (9 + 3) / 4 = 3
    // sentences.
    const int total = n == 0 ? 1 : (n + 3) / 4;
    for (int m = 0; m < total; ++m) {
        char body[200];
        int len = std::snprintf(body, sizeof body, "%sGSV,%d,%d,%02d", c.talker, total, m + 1, n);
        for (int j = m * 4; j < n && j < m * 4 + 4; ++j) {
            const int k = numbers[j];
            const int el = 5 + (k * 37 + epoch / 50) % 85;
            const int az = (k * 53 + epoch / 20) % 360;
            const int cn0 = 20 + (k * 7 + signal + epoch / 10) % 30;
            if (signal < 0 && j == n - 1 && epoch % 3 == 0)
                len += std::snprintf(body + len, sizeof body - len, ",%02d,%02d,%03d,",
                                     c.firstSv + k, el, az);
            else
                len += std::snprintf(body + len, sizeof body - len, ",%02d,%02d,%03d,%02d",
                                     c.firstSv + k, el, az, cn0);
        }
        if (signal >= 0)
            std::snprintf(body + len, sizeof body - len, ",%X", signal);
        out += nmea_make_sentence(body);
    }
}

void addGsa(QByteArray &out, const constellation &c, int epoch, int period)
{
    char body[200];
    const bool fix = epoch % 41 != 7;
    int len = std::snprintf(body, sizeof body, "GNGSA,A,%d", fix ? 3 : 1);
    int used = 0;
    for (int k = 0; k < c.count && used < 12; ++k) {
        if (fix && present(k, epoch, period) && k % 4 != 3) {
            len += std::snprintf(body + len, sizeof body - len, ",%02d", c.firstSv + k);
            ++used;
        }
    }
    for (; used < 12; ++used)
        len += std::snprintf(body + len, sizeof body - len, ",");
    std::snprintf(body + len, sizeof body - len, ",1.%02d,0.%02d,0.%02d,%c", epoch % 90 + 10,
                  epoch % 50 + 40, epoch % 70 + 20, c.systemId);
    out += nmea_make_sentence(body);
}

// One text goes out every 17 epochs, so a stream needs at least 222 epochs to carry all 14 (the
// last comes at e = 221).
const char *const g_texts[] = {
    "GPTXT,01,01,02,MO=GBRE",
    "GPTXT,01,01,02,SM=3F",
    "GPTXT,01,01,02,SW=,KEO-2.1.7",
    "GPTXT,01,01,02,BS=,BL-1.3",
    "GPTXT,01,01,02,HW=KEO9300",
    "GPTXT,01,01,02,IC=,0x1A2B3C",
    "GPTXT,01,01,02,BR=115200",
    "GPTXT,01,01,02,DM=4",
    "GPTXT,01,01,02,FR=10",
    "GPTXT,01,01,02,NV=411",
    "GPTXT,01,01,02,ACK,PKEO60",
    "GPTXT,01,01,02,NACK,PKEO60",
    "GPTXT,01,01,02,NS=1,1,0,1,0,1,1,0,0,0,0,0,0,1",
    "GPTXT,01,01,02,ANTENNA OK",
};

// What a real line may carry besides the sentences of every epoch.
void addExtras(QByteArray &out, int e, const char *time)
{
    if (e % 5 == 0)
        add(out, "GNGLL,4717.%05d,N,00833.%05d,E,%s,A,%c", 11437 + e % 100, 91522 + e % 50, time,
            "ADNE"[e / 5 % 4]);
    if (e % 10 == 3) {
        add(out, "GNGST,%s,1.%d,0.9,0.7,33.1,0.%d,0.%d,1.%d", time, e % 9, e % 7 + 1, e % 5 + 2,
            e % 3);
        add(out, "GNDHV,%s,0.%03d,0.01,-0.02,0.00,0.%03d", time, e % 1000, e % 900);
        add(out, "GNPPS,%d,1,1,%d,-%d.5,0,0,,,1,%d,3.25", e % 4, e, e % 20, e / 2);
    }
    if (e % 2 == 0)
        add(out, "GNTHS,%d.%d,%c", (e * 7) % 360, e % 10, "AEMSV"[e / 2 % 5]);
    if (e % 17 == 0)
        add(out, "%s", g_texts[e / 17 % (sizeof g_texts / sizeof *g_texts)]);
    if (e % 60 == 30) {
        add(out, "PLOT,%d,2,1,Clock bias,%d.5,%d,%d,,4", e / 60 % 4 + 1, e, e % 13, e % 7);
        add(out, "PLOT,%d,2,2,Drift,%d.5,-%d", e / 60 % 4 + 1, e, e % 11);
    }
    // Dividing by 50 before taking the remainder steps through all the choices: e = 20, 70, 120,
    // 170 gives 0, 1, 2, 3, where e % 4 would give just 0 and 2.
    if (e % 50 == 20) {
        add(out, "PKEO22,1,%d,OK", e);
        add(out, "PKEO30,%d", e / 50 % 4);
        add(out, "GPXYZ,unknown,%d", e);
        add(out, "SNDFILE,%c", "CKN"[e / 50 % 3]);
    }
    if (e % 37 == 5) {
        // A line whose checksum is wrong.
        QByteArray bad = nmea_make_sentence("GNGGA,120000.00,,,,,0,00,,,M,,M,,");
        // The third byte from the end is the last checksum digit, before CR LF. Putting 1 for a 0
        // and 0 for the rest changes it whatever it was.
        bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
        out += bad;
    }
    if (e % 150 == 75)
        add(out, "GPTXT,01,01,02,Pemrix boot %d", e);
    if (e % 200 == 110) {
        // Longer than a reader holds: it wraps over itself.
        QByteArray longLine("$GNTXT,01,01,02,");
        longLine += QByteArray(300, 'x') + "*00\r\n";
        out += longLine;
        add(out, "GN");
        // The length is given because the first byte is zero. The closing $$ stands right before
        // the next epoch's first sentence.
        out += QByteArray("\x00\xff stray\r\n$$", 12);
    }
}

} // namespace

road_stream road_nmea_stream(int epochs)
{
    static const constellation constellations[] = {
        {"GP", '1', 1, 12, {1, 8}},
        {"GL", '2', 65, 8, {1, 3}},
        {"GA", '3', 1, 10, {7, 1}},
        {"GB", '4', 1, 14, {1, 5}},
    };
    road_stream s;
    int64_t now = startMs;
    for (int e = 0; e < epochs; ++e) {
        // Gaps in the line longer than any table keeps an entry, and once a
        // clock set back.
        if (e % 120 == 119)
            now += 3000;
        // Unless a gap falls on the same epoch, the clock then reads 4.9 s less than one epoch
        // before; offsets go on rising while the times do not.
        if (e == epochs / 2)
            now -= 5000;
        now += 100;
        // Recorded before the epoch's first byte is appended, so the time holds from that byte on;
        // epoch 0 gives the offset 0 the table must start with.
        s.clock.append({s.bytes.size(), now});
        char time[16];
        addTime(time, sizeof time, now);
        const double lat = 4717.11437 + 0.00001 * (e % 100);
        const double lon = 833.91522 + 0.00002 * (e % 50);
        // The first test that holds wins: epoch 231, divisible by 33 and by 7, gets 6, and epoch
        // 350 gets 0. RMC's V below uses the same test as the 0, so both sentences lose the fix
        // together.
        const char quality = e % 50 == 0 ? '0' : e % 33 == 0 ? '6' : e % 7 == 0 ? '2' : '1';
        add(s.bytes, "GNGGA,%s,%.5f,N,%09.5f,E,%c,%02d,0.%02d,%.1f,M,47.9,M,,", time, lat, lon,
            quality, 20 + e % 10, 50 + e % 40, 499.6 + 0.1 * (e % 7));
        add(s.bytes, "GNRMC,%s,%c,%.5f,N,%09.5f,E,0.%03d,77.52,121226,,,%c,V", time,
            e % 50 == 0 ? 'V' : 'A', lat, lon, e % 1000, "ADNE"[e % 4]);
        const int period = 25; // 2.5 s away: longer than the NMEA side keeps an entry
        for (const constellation &c : constellations)
            addGsa(s.bytes, c, e, period);
        for (const constellation &c : constellations) {
            // Now and then a receiver of NMEA 4.0 (no signal id) for GPS.
            if (c.talker[1] == 'P' && e % 50 >= 45) {
                addGsv(s.bytes, c, -1, e, period);
                continue;
            }
            for (int signal : c.signalIds)
                addGsv(s.bytes, c, signal, e, period);
        }
        add(s.bytes, "GNVTG,77.52,T,,M,0.%03d,N,0.%03d,K,%c", e % 1000, e % 1000 * 1852 / 1000,
            "ADN"[e % 3]);
        add(s.bytes, "GNZDA,%s,12,12,2026,00,00", time);
        addExtras(s.bytes, e, time);
    }
    return s;
}

namespace {

// Writes sizeof(T) bytes, low byte first; the payload must already reach that far. T is spelled
// out at the calls because it sets the width: put<uint16_t>(status, 4, 1000) fills bytes 4 and 5
// with E8 03.
template <typename T> void put(QByteArray &payload, int offset, T value)
{
    qToLittleEndian<T>(value, payload.data() + offset);
}

// NAV-xxxINFO: eight bytes of head, then 12 bytes a satellite.
QByteArray gnssInfo(int system, int epoch, int count)
{
    QByteArray p(8 + 12 * count, '\0');
    put<uint32_t>(p, 0, uint32_t(epoch * 1000));
    int n = 0;
    // In systems 0 and 1 the satellite numbers have a hole: k = 9 is number 10 and k = 10 is
    // number 14, which leaves out 11 to 13. k = 13 is reached only with a count of 14 or more.
    for (int k = 0; k < count; ++k) {
        // Away two epochs in a row now and then: older than the table keeps.
        if (!present(k, epoch, 2))
            continue;
        // n moves on for present satellites only, so the records lie without gaps, and r[0] below
        // counts from 1.
        char *r = p.data() + 8 + 12 * n++;
        r[0] = char(n);
        // Number 0 is no satellite: the table skips it.
        r[1] = char(k == 13 ? 0 : system == 2 ? 1 + k : 1 + k + (k > 9 ? 3 : 0));
        r[2] = char(k % 3 != 2 ? 1 : 0);
        r[4] = char(22 + (k * 5 + epoch) % 28);
        r[5] = char(5 + (k * 13 + epoch / 30) % 85);
        qToLittleEndian<uint16_t>(uint16_t((k * 41 + epoch / 10) % 360), r + 6);
    }
    p.resize(8 + 12 * n);
    p[4] = char(n);
    p[5] = char(n / 2);
    p[6] = char(system);
    return p;
}

QByteArray nav2Sat(int epoch)
{
    const int count = 20;
    QByteArray p(12 + 12 * count, '\0');
    put<uint32_t>(p, 0, uint32_t(epoch * 1000));
    p[4] = char(count);
    for (int k = 0; k < count; ++k) {
        char *r = p.data() + 12 + 12 * k;
        // Both systems use the numbers 1 to 10, so k = 0 and k = 10 are told apart by the system
        // byte r[2], not by number.
        r[1] = char(1 + k % 10);
        r[2] = char(k / 10 ? 1 : 0); // GPS, then BDS
        r[3] = char(k % 2);
        r[5] = char(30 + k);
        r[6] = char(k % 3);
        r[7] = char(10 + k * 3);
        qToLittleEndian<uint16_t>(uint16_t(k * 17), r + 8);
    }
    return p;
}

QByteArray navFrames(int e, int64_t now)
{
    QByteArray out;
    QByteArray status(80, '\0');
    put<uint32_t>(status, 0, uint32_t(e * 1000));
    put<uint16_t>(status, 4, 1000);
    status[6] = char(e % 11 == 0 ? 4 : e % 5 == 0 ? 8 : 6);
    status[7] = 6;
    out += keobin_make_frame(0x01, 0x00, status);

    QByteArray dop(28, '\0');
    put<float>(dop, 4, 1.2f + 0.01f * float(e % 30));
    put<float>(dop, 8, 0.7f + 0.01f * float(e % 20));
    put<float>(dop, 12, 0.9f);
    out += keobin_make_frame(0x01, 0x01, dop);

    QByteArray pv(80, '\0');
    // Zero in the epochs whose GGA has quality 0 (e % 9 == 0), so both protocols lose the fix
    // together.
    pv[4] = char(e % 9 == 0 ? 0 : 7);
    pv[5] = 7;
    put<float>(pv, 12, 1.1f);
    put<double>(pv, 16, 8.5652 + 1e-6 * e);
    // The sentences' place in plain degrees: 4717.11437 there is 47 + 17.11437 / 60 = 47.28524.
    put<double>(pv, 24, 47.2852 + 1e-6 * e);
    put<float>(pv, 32, 499.6f + float(e % 10));
    put<float>(pv, 64, 0.05f * float(e % 4));
    put<float>(pv, 68, 77.5f);
    out += keobin_make_frame(0x01, 0x03, pv);

    QByteArray utc(24, '\0');
    const int64_t day = now % 86400000;
    put<uint16_t>(utc, 12, uint16_t(now % 1000));
    put<uint16_t>(utc, 14, 2026);
    utc[16] = 12;
    utc[17] = 12;
    utc[18] = char(day / 3600000);
    utc[19] = char(day / 60000 % 60);
    utc[20] = char(day / 1000 % 60);
    utc[21] = char(e % 13 ? 7 : 0);
    utc[23] = char(e % 13 ? 1 : 0);
    out += keobin_make_frame(0x01, 0x10, utc);

    out += keobin_make_frame(0x01, 0x20, gnssInfo(0, e, 14));
    out += keobin_make_frame(0x01, 0x21, gnssInfo(1, e, 16));
    out += keobin_make_frame(0x01, 0x22, gnssInfo(2, e, 10));
    return out;
}

// Now and then what a line also carries: frames that fail, polls, frames of
// no decoder, and stray bytes that look like a frame's start.
QByteArray oddFrames(int e)
{
    QByteArray out;
    // Remainders 0 and 8 send nothing from here; the NAV2-SAT below the switch may join any case.
    switch (e % 9) {
    case 1: {
        QByteArray bad = keobin_make_frame(0x01, 0x03, QByteArray(80, '\x11'));
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x40);
        out += bad;
        break;
    }
    case 2:
        out += keobin_make_frame(0x06, 0x01, QByteArray());
        out += keobin_make_frame(0x0F, 0x02, QByteArray(8, '\x05'));
        out += keobin_make_frame(0x11, 0x09, QByteArray(4, '\x01'));
        break;
    case 3:
        // A length no frame has: refused, the hunt starts over.
        out += QByteArray("\xBA\xCE\xFF\xFF\x01\x03", 6);
        out += QByteArray(40, '\x20');
        break;
    case 4: {
        // More satellites announced than the frame carries.
        QByteArray info = gnssInfo(0, e, 6);
        // Changed before the frame is made, so the checksum covers it and just the count is false:
        // 30 for at most 6 records.
        info[4] = char(30);
        out += keobin_make_frame(0x01, 0x20, info);
        break;
    }
    case 5:
        // The last BA stands right before the BA CE of the frame that follows, so a hunt must take
        // a repeated BA as a possible start.
        out += QByteArray("\xBA\x00\xBA\xBA", 4);
        out += keobin_make_frame(0x05, 0x01, QByteArray("\x06\x01\x00\x00", 4));
        break;
    case 6:
        // A short NAV-PV: the record holds its checksum and zeros after it.
        out += keobin_make_frame(0x01, 0x03, QByteArray(20, '\x02'));
        break;
    case 7:
        out += keobin_make_frame(0x0A, 0x04, QByteArray(40, 'v'));
        break;
    default:
        break;
    }
    if (e % 40 == 39)
        out += keobin_make_frame(0x11, 0x04, nav2Sat(e));
    return out;
}

} // namespace

road_stream road_two_protocol_stream(int epochs)
{
    static const constellation constellations[] = {
        {"GP", '1', 1, 12, {0, 0}},
        {"BD", '4', 1, 14, {0, 0}},
        {"GL", '2', 65, 8, {0, 0}},
    };
    road_stream s;
    int64_t now = startMs;
    for (int e = 0; e < epochs; ++e) {
        if (e % 50 == 49)
            now += 2000;
        now += 1000;
        s.clock.append({s.bytes.size(), now});
        char time[16];
        addTime(time, sizeof time, now);
        const double lat = 4717.11437 + 0.00001 * (e % 100);
        const double lon = 833.91522 + 0.00002 * (e % 50);
        add(s.bytes, "GNGGA,%s,%.5f,N,%09.5f,E,%c,%02d,0.%02d,%.1f,M,47.9,M,,", time, lat, lon,
            e % 9 == 0 ? '0' : '1', 18 + e % 8, 50 + e % 40, 499.6 + 0.1 * (e % 7));
        add(s.bytes, "GNRMC,%s,A,%.5f,N,%09.5f,E,0.%03d,77.52,121226,,,%c,V", time, lat, lon,
            e % 1000, "ADN"[e % 3]);
        for (const constellation &c : constellations)
            addGsa(s.bytes, c, e, 3);
        for (const constellation &c : constellations)
            addGsv(s.bytes, c, -1, e, 3);
        add(s.bytes, "GNZDA,%s,12,12,2026,00,00", time);
        if (e % 17 == 0)
            add(s.bytes, "%s", g_texts[e / 17 % (sizeof g_texts / sizeof *g_texts)]);
        s.bytes += navFrames(e, now);
        // Sent after the good frames, so the short NAV-PV and the NAV-GPSINFO with a false count
        // are the last of their kind in their epoch.
        s.bytes += oddFrames(e);
    }
    return s;
}

road_stream road_capture_stream(const QByteArray &bytes)
{
    road_stream s;
    s.bytes = bytes;
    int64_t now = startMs;
    s.clock.append({0, now});
    int lines = 0;
    for (qsizetype at = bytes.indexOf('\n'); at >= 0 && at + 1 < bytes.size();
         at = bytes.indexOf('\n', at + 1)) {
        if (++lines % 10 == 0) {
            now += 100;
            s.clock.append({at + 1, now});
        }
    }
    return s;
}
