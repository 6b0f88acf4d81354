/*
 * Builds a repeatable NMEA stream from a fixed satellite table, with no clock or random source.
 * Elevation, azimuth, signal strength and heading are functions of the epoch number, and
 * view_sample_stream() prints those same functions' results, so a test can call them to learn what
 * a view should show. Each epoch gives twenty sentences: GGA, RMC, five GSA, twelve GSV and THS.
 */
#include "view_sample_stream.h"

#include "nmea_reader.h"

#include <cstdio>
#include <cstring>

namespace {

// The functions below take a row's index as i, and view_sample_cn0() also computes with it, so
// reordering rows changes the expected strengths. Rows marked false are left out of GSA but still
// listed in GSV.
const view_sample_satellite kSats[] = {
    {"GP", 2, 2, 62, 40, true},      {"GP", 5, 5, 35, 110, true},    {"GP", 12, 12, 18, 200, true},
    {"GP", 15, 15, 48, 290, true},   {"GP", 24, 24, 8, 330, false},  {"GP", 29, 29, 74, 160, true},
    {"GL", 67, 67, 41, 60, true},    {"GL", 70, 70, 23, 250, true},  {"GL", 81, 81, 12, 140, false},
    {"GA", 4, 104, 55, 230, true},   {"GA", 11, 111, 29, 20, true},  {"GA", 26, 126, 15, 95, false},
    {"GB", 6, 206, 44, 175, true},   {"GB", 19, 219, 66, 300, true}, {"GB", 22, 222, 25, 75, true},
    {"GB", 30, 230, 10, 260, false}, {"GQ", 3, 195, 58, 135, true},
};
const int kSatCount = int(sizeof kSats / sizeof kSats[0]);

struct talker_signals
{
    const char *talker;
    char systemId;
    int ids[2];
};

const talker_signals kTalkers[] = {
    {"GP", '1', {1, 8}}, // L1 C/A, L5Q
    {"GL", '2', {1, 3}}, // R1F, R2F
    {"GA", '3', {7, 1}}, // E1b, E5a
    {"GB", '4', {1, 5}}, // B1I, B2a
    {"GQ", '5', {1, 8}}, // L1 C/A, L5Q
};

} // namespace

const view_sample_satellite *view_sample_satellites(int *count)
{
    *count = kSatCount;
    return kSats;
}

// Climbs one degree every 20 epochs for nine steps, then drops back: row 0 starts at 62, has 64 at
// epoch 50 and 62 again at epoch 200.
int view_sample_elevation(int i, int epoch)
{
    const int e = kSats[i].elevation + (epoch / 20) % 10;
    return e > 85 ? 85 : e;
}

// Turns one degree every 10 epochs and stays within 0 to 359: a row at 330 reaches 360 at epoch
// 290, which wraps to 0.
int view_sample_azimuth(int i, int epoch)
{
    return (kSats[i].azimuth + epoch / 10 + 1) % 360;
}

// The last term sets rows and signals apart. Row 0 at epoch 0 gives 22 + 18 + 3 = 43 for signal 1
// and 22 + 18 + 6 = 46 for signal 8.
int view_sample_cn0(int i, int signalId, int epoch)
{
    return 22 + (view_sample_elevation(i, epoch) * 3 / 10) + (i * 5 + signalId * 3) % 9;
}

double view_sample_heading(int epoch)
{
    return 37.25 + 1.5 * epoch;
}

QByteArray view_sample_stream(int epochs, int rate)
{
    QByteArray out;
    char body[200];
    for (int e = 0; e < epochs; ++e) {
        // rate is in epochs per second and must not be 0. At rate 5, epoch 7 is 14 tenths, printed
        // as 080001.40.
        const int tenths = e * 10 / rate;
        char time[16];
        std::snprintf(time, sizeof time, "08%02d%02d.%02d", tenths / 600 % 60, tenths / 10 % 60,
                      tenths % 10 * 10);
        std::snprintf(body, sizeof body,
                      "GNGGA,%s,4717.11437,N,00833.91522,E,1,%02d,0.62,499.6,M,47.9,M,,", time, 12);
        out += nmea_make_sentence(body);
        std::snprintf(body, sizeof body,
                      "GNRMC,%s,A,4717.11437,N,00833.91522,E,0.010,77.52,140326,,,A,V", time);
        out += nmea_make_sentence(body);
        for (const talker_signals &t : kTalkers) {
            int n = std::snprintf(body, sizeof body, "GNGSA,A,3");
            int listed = 0;
            for (int i = 0; i < kSatCount; ++i)
                if (!std::strcmp(kSats[i].talker, t.talker) && kSats[i].used && listed < 12) {
                    n += std::snprintf(body + n, sizeof body - n, ",%02d", kSats[i].number);
                    ++listed;
                }
            // Empty fields fill the twelve satellite places, so the values after them keep their
            // position: five used GP satellites leave seven empty.
            for (; listed < 12; ++listed)
                n += std::snprintf(body + n, sizeof body - n, ",");
            std::snprintf(body + n, sizeof body - n, ",1.04,0.62,0.83,%c", t.systemId);
            out += nmea_make_sentence(body);
        }
        for (const talker_signals &t : kTalkers) {
            int members[kSatCount];
            int count = 0;
            for (int i = 0; i < kSatCount; ++i)
                if (!std::strcmp(kSats[i].talker, t.talker))
                    members[count++] = i;
            for (int signal : t.ids) {
                // Rounds up to four satellites a sentence: the six GP rows make two sentences,
                // with four and two. The whole group is sent again for the second signal, with its
                // own strengths.
                const int total = (count + 3) / 4;
                for (int m = 0; m < total; ++m) {
                    int n = std::snprintf(body, sizeof body, "%sGSV,%d,%d,%02d", t.talker, total,
                                          m + 1, count);
                    for (int k = m * 4; k < count && k < m * 4 + 4; ++k) {
                        const int i = members[k];
                        n +=
                            std::snprintf(body + n, sizeof body - n, ",%02d,%02d,%03d,%02d",
                                          kSats[i].number, view_sample_elevation(i, e),
                                          view_sample_azimuth(i, e), view_sample_cn0(i, signal, e));
                    }
                    std::snprintf(body + n, sizeof body - n, ",%X", signal);
                    out += nmea_make_sentence(body);
                }
            }
        }
        // The mode letter is A for epochs 0 to 19 of every 30 and E for the other ten, so a stream
        // of more than 20 epochs shows both.
        std::snprintf(body, sizeof body, "GNTHS,%.2f,%c", view_sample_heading(e),
                      e % 30 < 20 ? 'A' : 'E');
        out += nmea_make_sentence(body);
    }
    return out;
}
