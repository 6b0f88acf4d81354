// Throughput of the NMEA receive road, byte by byte, against a reference loop
// that only finds line ends and checks the XOR checksum: the table after the
// run gives each benchmark's median MB/s and its ratio to the reference's
// median in the same run.

#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "ReceiveRoadPass.h"
#include "bench_reference.h"
#include "nmea_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QByteArray &stream()
{
    static const QByteArray s = NmeaStreamGenerator::generate(600); // one minute at 10 Hz
    return s;
}

const char *const streamName = "nmea10hz";

template <typename Pass> void run_stream(benchmark::State &state, Pass pass)
{
    bench::run_stream(state, streamName, stream(), pass);
}

void BM_Framing(benchmark::State &state)
{
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    run_stream(state, [&] {
        int lines = 0;
        for (char c : stream())
            lines += nmea_reader_push(*reader, c) == 1;
        benchmark::DoNotOptimize(lines);
    });
}
BENCHMARK(BM_Framing)->Unit(benchmark::kMillisecond);

void parse_stream(benchmark::State &state, NmeaParser &parser)
{
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    run_stream(state, [&] {
        for (char c : stream())
            parser.parseByte(*reader, c);
    });
}

void BM_ParserNoReceivers(benchmark::State &state)
{
    NmeaParser parser;
    parse_stream(state, parser);
}
BENCHMARK(BM_ParserNoReceivers)->Unit(benchmark::kMillisecond);

// One counting receiver on every generic GNSS signal, as the views connect.
void BM_ParserGenericReceivers(benchmark::State &state)
{
    NmeaParser parser;
    int64_t calls = 0;
    const auto count = [&calls] { ++calls; };
    QObject::connect(&parser, &NmeaParser::broadcastGnssTime, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssDate, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssLatlong, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssAltitude, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssLocation, count);
    QObject::connect(&parser, &NmeaParser::broadcastNumSvInUse, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssHDop, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssVDop, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssPDop, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssSatellites, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssVelocity, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssFixQuality, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssFixMode, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssNavMode, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssYaw, count);
    QObject::connect(&parser, &NmeaParser::broadcastTesselFixMode, count);
    QObject::connect(&parser, &NmeaParser::broadcastPrRMS, count);
    QObject::connect(&parser, &NmeaParser::broadcastGnssStd, count);
    parse_stream(state, parser);
    state.counters["signals/epoch"] = double(calls) / double(state.iterations()) / 600;
}
BENCHMARK(BM_ParserGenericReceivers)->Unit(benchmark::kMillisecond);

// Both parsers, as the window feeds every byte, with one receiver on the
// position signals.
void BM_ReceiveRoad(benchmark::State &state)
{
    ReceiveRoadPass road;
    road.listenToPositions();
    run_stream(state, [&] { road.feed(stream()); });
}
BENCHMARK(BM_ReceiveRoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::printf("nmea10hz: NMEA stream, 600 epochs at 10 Hz, %lld bytes\n",
                static_cast<long long>(stream().size()));
    bench::add_reference(streamName, stream);
    return bench::run_benchmarks(argc, argv);
}
