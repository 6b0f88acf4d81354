#ifndef MIXEDSTREAMGENERATOR_H
#define MIXEDSTREAMGENERATOR_H

// The 10 Hz NMEA stream of NmeaStreamGenerator with NAV-PV, NAV2-PVH,
// NAV2-SAT and RXM-MEASX frames after every epoch, as a receiver that sends
// both protocols puts them on the line. Deterministic, so runs compare.

#include "NmeaStreamGenerator.h"
#include "keobin_reader.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace mixed_stream {

enum
{
    SATELLITES = 40,
    MEASUREMENTS = 32,
    FRAMES_PER_EPOCH = 4
};

template <typename T> void put(QByteArray &payload, int offset, T value)
{
    qToLittleEndian<T>(value, payload.data() + offset);
}

inline QByteArray keobinEpoch(int e)
{
    QByteArray pv(80, '\0');
    pv[4] = 7;
    pv[5] = 7;
    put<float>(pv, 12, 1.1f);
    put<double>(pv, 16, 8.5652 + 1e-6 * e);
    put<double>(pv, 24, 47.2852 + 1e-6 * e);
    put<float>(pv, 32, 499.6f);
    put<float>(pv, 64, 0.05f);
    put<float>(pv, 68, 77.5f);

    QByteArray pvh(80, '\0');
    std::memcpy(pvh.data(), pv.constData(), 36);
    put<float>(pvh, 56, 0.05f);
    put<float>(pvh, 60, 77.5f);

    QByteArray sat(12 + 12 * SATELLITES, '\0');
    put<uint32_t>(sat, 0, uint32_t(e * 100));
    sat[4] = char(SATELLITES);
    for (int k = 0; k < SATELLITES; ++k) {
        char *r = sat.data() + 12 + 12 * k;
        r[1] = char(1 + k % 20);
        r[2] = char(k / 20 ? 1 : 0); // GPS, then BDS
        r[3] = 1;
        r[5] = char(30 + k % 20);
        r[6] = char(k % 2 ? 2 : 0);
        r[7] = char(10 + k);
        qToLittleEndian<uint16_t>(uint16_t(k * 9), r + 8);
    }

    QByteArray measx(16 + 32 * MEASUREMENTS, '\0');
    put<double>(measx, 0, 302400.0 + 0.1 * e);
    measx[11] = char(MEASUREMENTS);
    for (int k = 0; k < MEASUREMENTS; ++k) {
        char *r = measx.data() + 16 + 32 * k;
        qToLittleEndian<double>(2.1e7 + k, r);
        r[21] = char(1 + k);
        r[26] = char(40);
    }
    return keobin_make_frame(0x01, 0x03, pv) + keobin_make_frame(0x11, 0x03, pvh) +
           keobin_make_frame(0x11, 0x04, sat) + keobin_make_frame(0x03, 0x10, measx);
}

// The NMEA stream of epochs epochs cut at each epoch's GGA, with the
// epoch's frames after it, then what extra (when given) adds for the epoch.
inline QByteArray generate(int epochs, QByteArray (*extra)(int epoch) = nullptr)
{
    const QByteArray nmea = NmeaStreamGenerator::generate(epochs);
    QByteArray out;
    out.reserve(nmea.size() + qsizetype(epochs) * 1800);
    int epoch = 0;
    qsizetype from = 0;
    while (from < nmea.size()) {
        qsizetype next = nmea.indexOf("$GNGGA", from + 1);
        if (next < 0)
            next = nmea.size();
        out += nmea.mid(from, next - from);
        out += keobinEpoch(epoch);
        if (extra)
            out += extra(epoch);
        ++epoch;
        from = next;
    }
    return out;
}

} // namespace mixed_stream

#endif // MIXEDSTREAMGENERATOR_H
