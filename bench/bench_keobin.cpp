// Throughput of the receive road on a mixed stream: the 10 Hz NMEA stream
// with NAV-PV, NAV2-PVH, NAV2-SAT and RXM-MEASX frames after every epoch,
// fed as the main window feeds it (every byte to the NMEA side, then to the
// KEOBIN side). Reports MB/s and the ratio to the reference loop measured on
// the same stream in the same run.

#include "KeobinParser.h"
#include "MixedStreamGenerator.h"
#include "NmeaParser.h"
#include "ReceiveRoadPass.h"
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
    EPOCHS = 600 // one minute at 10 Hz
};

const QByteArray &stream()
{
    static const QByteArray s = mixed_stream::generate(EPOCHS);
    return s;
}

template <typename Pass> void run_stream(benchmark::State &state, Pass pass)
{
    bench::run_stream(state, stream(), pass);
}

void BM_ReceiveRoad(benchmark::State &state)
{
    ReceiveRoadPass road;
    int frames = 0;
    QObject::connect(&road.keobin, &KeobinParser::broadcastKeobinLength,
                     [&frames](uint) { ++frames; });
    run_stream(state, [&] { road.feed(stream()); });
    if (frames != int(state.iterations()) * EPOCHS * mixed_stream::FRAMES_PER_EPOCH)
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
