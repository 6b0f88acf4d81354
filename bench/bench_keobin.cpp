// Throughput of the receive road on two-protocol streams, fed as the main
// window feeds them (every byte to the NMEA side, then to the KEOBIN side),
// with one receiver on the position signals of each parser:
//
// - mixed10hz: the 10 Hz NMEA stream with NAV-PV, NAV2-PVH, NAV2-SAT and
//   RXM-MEASX frames after every epoch;
// - capture1hz: what a receiver of this family sends at 1 Hz, NMEA mixed
//   with NAV-STATUS, NAV-DOP, NAV-PV, NAV-TIMEUTC and the three
//   satellite-information frames NAV-GPSINFO, NAV-BDSINFO and NAV-GLNINFO
//   every epoch (the frames that dominate a real capture), with the odd
//   faulty frame and stray byte between them.
//
// The table after the run gives each benchmark's median MB/s and its ratio to
// the reference loop's median on the same stream.

#include "KeobinParser.h"
#include "MixedStreamGenerator.h"
#include "NmeaParser.h"
#include "ReceiveRoadPass.h"
#include "bench_reference.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "road_streams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

enum
{
    MIXED_EPOCHS = 600,    // one minute at 10 Hz
    CAPTURE_EPOCHS = 3600, // an hour at 1 Hz
};

const QByteArray &mixed()
{
    static const QByteArray s = mixed_stream::generate(MIXED_EPOCHS);
    return s;
}

const QByteArray &capture()
{
    static const QByteArray s = road_two_protocol_stream(CAPTURE_EPOCHS).bytes;
    return s;
}

struct stream_case
{
    const char *name;
    const QByteArray &(*bytes)();
};
const stream_case streamCases[] = {{"mixed10hz", mixed}, {"capture1hz", capture}};

void receiveRoad(benchmark::State &state, const stream_case &s)
{
    ReceiveRoadPass road;
    int frames = 0;
    QObject::connect(&road.keobin, &KeobinParser::broadcastKeobinLength,
                     [&frames](uint) { ++frames; });
    road.listenToPositions();
    bench::run_stream(state, s.name, s.bytes(), [&] { road.feed(s.bytes()); });
    if (s.bytes == mixed &&
        frames != int(state.iterations()) * MIXED_EPOCHS * mixed_stream::FRAMES_PER_EPOCH)
        state.SkipWithError("frames were lost");
    benchmark::DoNotOptimize(road.positions);
}

void keobinSide(benchmark::State &state, const stream_case &s)
{
    KeobinParser keobin;
    auto keobinReader = std::make_unique<keobin_reader>();
    keobin_reader_clear(*keobinReader);
    bench::run_stream(state, s.name, s.bytes(), [&] {
        for (char c : s.bytes())
            keobin.parseByte(*keobinReader, static_cast<uchar>(c));
    });
}

} // namespace

int main(int argc, char **argv)
{
    for (const stream_case &s : streamCases) {
        std::printf("%s: %lld bytes\n", s.name, static_cast<long long>(s.bytes().size()));
        bench::add_reference(s.name, s.bytes);
        benchmark::RegisterBenchmark((std::string("BM_ReceiveRoad/") + s.name).c_str(), receiveRoad,
                                     s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_KeobinSide/") + s.name).c_str(), keobinSide,
                                     s)
            ->Unit(benchmark::kMillisecond);
    }
    return bench::run_benchmarks(argc, argv);
}
