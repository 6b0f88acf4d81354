// Throughput of the NMEA receive road, byte by byte, against a reference loop
// that only finds line ends and checks the XOR checksum. Each benchmark
// reports MB/s and its ratio to the reference measured in the same run.

#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "nmea_reader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

const int k_epochs = 600; // one minute at 10 Hz

const QByteArray &stream()
{
    static const QByteArray s = NmeaStreamGenerator::generate(k_epochs);
    return s;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The least any framing must do: find "\n", XOR from "$" to "*", compare.
int reference_pass(const QByteArray &data)
{
    int good = 0;
    const char *p = data.constData();
    const char *const end = p + data.size();
    const char *line = p;
    for (; p < end; ++p) {
        if (*p != '\n')
            continue;
        const char *q = line;
        if (q < p && *q == '$')
            ++q;
        unsigned char x = 0;
        while (q < p && *q != '*')
            x ^= static_cast<unsigned char>(*q++);
        if (p - q >= 3 && hex_value(q[1]) * 16 + hex_value(q[2]) == x)
            ++good;
        line = p + 1;
    }
    return good;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The reference over at least 50 ms, measured right after each benchmark so
// the ratio compares two runs under the same machine load.
double measure_reference_mbps()
{
    int passes = 0;
    const auto t0 = std::chrono::steady_clock::now();
    do {
        benchmark::DoNotOptimize(reference_pass(stream()));
        ++passes;
    } while (seconds_since(t0) < 0.05);
    return double(stream().size()) * passes / seconds_since(t0) / 1e6;
}

template <typename Pass> void run_stream(benchmark::State &state, Pass pass)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        pass();
    const double mbps =
        double(stream().size()) * double(state.iterations()) / seconds_since(t0) / 1e6;
    state.SetBytesProcessed(int64_t(stream().size()) * state.iterations());
    state.counters["MB/s"] = mbps;
    state.counters["ratio"] = mbps / measure_reference_mbps();
}

void BM_ReferenceLoop(benchmark::State &state)
{
    run_stream(state, [] { benchmark::DoNotOptimize(reference_pass(stream())); });
}
BENCHMARK(BM_ReferenceLoop)->Unit(benchmark::kMillisecond);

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
    state.counters["signals/epoch"] = double(calls) / double(state.iterations()) / k_epochs;
}
BENCHMARK(BM_ParserGenericReceivers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Stream: %lld bytes, %d epochs at 10 Hz\n", static_cast<long long>(stream().size()),
                k_epochs);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
