#ifndef NMEASTREAMGENERATOR_H
#define NMEASTREAMGENERATOR_H

// A synthetic 10 Hz multi-constellation NMEA 4.11 stream as a receiver at the
// bench sends it: per epoch GGA, RMC, one GSA per constellation, GSV groups
// per constellation and signal id, VTG and ZDA (and GST on request), for GPS,
// GLONASS, Galileo and BeiDou. Deterministic, so runs compare.

#include "nmea_reader.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>

class NmeaStreamGenerator
{
public:
    struct Constellation
    {
        const char *talker;
        char systemId;    // GSA system id of NMEA 4.11
        int firstSv;      // satellite number as the talker sends it
        int count;        // satellites in view
        int signalIds[2]; // GSV signal ids reported
    };

    // epochs of 100 ms each, epoch 0 at 12:00:00.00 on 2026-12-12; a long
    // stream can be made in pieces from epoch first on.
    static QByteArray generate(int epochs, int first = 0, bool gst = false)
    {
        static const Constellation constellations[] = {
            {"GP", '1', 1, 12, {1, 8}}, // L1 C/A, L5Q
            {"GL", '2', 65, 8, {1, 3}}, // G1 C/A, G2 C/A
            {"GA", '3', 1, 10, {7, 1}}, // E1, E5a
            {"GB", '4', 1, 14, {1, 5}}, // B1I, B2a
        };
        QByteArray out;
        out.reserve(epochs * 3200);
        char body[200];
        for (int e = first; e < first + epochs; ++e) {
            const int tenths = e % 864000;
            const int hh = (12 + tenths / 36000) % 24, mm = tenths / 600 % 60,
                      ss = tenths / 10 % 60, cs = tenths % 10 * 10;
            char time[16];
            std::snprintf(time, sizeof time, "%02d%02d%02d.%02d", hh, mm, ss, cs);
            const double lat = 4717.11437 + 0.00001 * (e % 100);
            const double lon = 833.91522 + 0.00002 * (e % 50);
            std::snprintf(body, sizeof body, "GNGGA,%s,%.5f,N,%09.5f,E,1,%02d,0.62,%.1f,M,47.9,M,,",
                          time, lat, lon, 24, 499.6 + 0.1 * (e % 7));
            out += nmea_make_sentence(body);
            std::snprintf(body, sizeof body, "GNRMC,%s,A,%.5f,N,%09.5f,E,0.%03d,77.52,121226,,,A,V",
                          time, lat, lon, e % 1000);
            out += nmea_make_sentence(body);
            for (const Constellation &c : constellations) {
                int n = std::snprintf(body, sizeof body, "GNGSA,A,3");
                for (int i = 0; i < 12; ++i) {
                    if (i < c.count - 2)
                        n += std::snprintf(body + n, sizeof body - n, ",%02d", c.firstSv + i);
                    else
                        n += std::snprintf(body + n, sizeof body - n, ",");
                }
                std::snprintf(body + n, sizeof body - n, ",1.04,0.62,0.83,%c", c.systemId);
                out += nmea_make_sentence(body);
            }
            for (const Constellation &c : constellations) {
                for (int signal : c.signalIds) {
                    const int total = (c.count + 3) / 4;
                    for (int m = 0; m < total; ++m) {
                        int n = std::snprintf(body, sizeof body, "%sGSV,%d,%d,%02d", c.talker,
                                              total, m + 1, c.count);
                        for (int k = m * 4; k < c.count && k < m * 4 + 4; ++k) {
                            const int el = 5 + (k * 37 + e / 600) % 85;
                            const int az = (k * 53 + e / 300) % 360;
                            const int cn0 = 28 + (k * 7 + signal) % 22;
                            n += std::snprintf(body + n, sizeof body - n, ",%02d,%02d,%03d,%02d",
                                               c.firstSv + k, el, az, cn0);
                        }
                        std::snprintf(body + n, sizeof body - n, ",%X", signal);
                        out += nmea_make_sentence(body);
                    }
                }
            }
            std::snprintf(body, sizeof body, "GNVTG,77.52,T,,M,0.%03d,N,0.%03d,K,A", e % 1000,
                          e % 1000 * 1852 / 1000);
            out += nmea_make_sentence(body);
            std::snprintf(body, sizeof body, "GNZDA,%s,12,12,2026,00,00", time);
            out += nmea_make_sentence(body);
            if (gst) {
                std::snprintf(body, sizeof body, "GNGST,%s,1.8,2.1,1.4,35.0,%.1f,%.1f,%.1f", time,
                              1.2 + 0.1 * (e % 9), 1.0 + 0.1 * (e % 7), 2.5 + 0.1 * (e % 5));
                out += nmea_make_sentence(body);
            }
        }
        return out;
    }
};

#endif // NMEASTREAMGENERATOR_H
