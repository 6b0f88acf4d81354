// Throughput of the receive road on a mixed stream: the 10 Hz NMEA stream
// with NAV-PV, NAV2-PVH, NAV2-SAT and RXM-MEASX frames after every epoch,
// fed as the main window feeds it (every byte to the NMEA side, then to the
// KEOBIN side). Reports MB/s and the ratio to the reference loop measured on
// the same stream in the same run.

#include "KeobinParser.h"
#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "bench_reference.h"
#include "keobin_reader.h"
#include "nmea_reader.h"

#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

enum
{
    EPOCHS = 600, // one minute at 10 Hz
    SATELLITES = 40,
    MEASUREMENTS = 32
};

template <typename T> void put(QByteArray &payload, int offset, T value)
{
    qToLittleEndian<T>(value, payload.data() + offset);
}

QByteArray keobinEpoch(int e)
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

// The NMEA stream cut at each epoch's GGA, with the epoch's frames after it.
const QByteArray &stream()
{
    static const QByteArray s = [] {
        const QByteArray nmea = NmeaStreamGenerator::generate(EPOCHS);
        QByteArray out;
        int epoch = 0;
        qsizetype from = 0;
        while (from < nmea.size()) {
            qsizetype next = nmea.indexOf("$GNGGA", from + 1);
            if (next < 0)
                next = nmea.size();
            out += nmea.mid(from, next - from);
            out += keobinEpoch(epoch++);
            from = next;
        }
        return out;
    }();
    return s;
}

template <typename Pass> void run_stream(benchmark::State &state, Pass pass)
{
    bench::run_stream(state, stream(), pass);
}

void BM_ReceiveRoad(benchmark::State &state)
{
    NmeaParser nmea;
    KeobinParser keobin;
    auto nmeaReader = std::make_unique<nmea_reader>();
    auto keobinReader = std::make_unique<keobin_reader>();
    nmea_reader_clear(*nmeaReader);
    keobin_reader_clear(*keobinReader);
    int frames = 0;
    QObject::connect(&keobin, &KeobinParser::broadcastKeobinLength, [&frames](uint) { ++frames; });
    run_stream(state, [&] {
        for (char c : stream()) {
            nmea.parseByte(*nmeaReader, c);
            keobin.parseByte(*keobinReader, static_cast<uchar>(c));
        }
    });
    if (frames != int(state.iterations()) * EPOCHS * 4)
        state.SkipWithError("frames were lost");
}
BENCHMARK(BM_ReceiveRoad)->Unit(benchmark::kMillisecond);

void BM_KeobinSide(benchmark::State &state)
{
    KeobinParser keobin;
    auto keobinReader = std::make_unique<keobin_reader>();
    keobin_reader_clear(*keobinReader);
    run_stream(state, [&] {
        for (char c : stream())
            keobin.parseByte(*keobinReader, static_cast<uchar>(c));
    });
}
BENCHMARK(BM_KeobinSide)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_main(
        argc, argv, stream(),
        "Mixed stream, 600 epochs at 10 Hz with NAV-PV, NAV2-PVH, NAV2-SAT and RXM-MEASX");
}
