// Throughput of the NMEA receive road, byte by byte, against a reference loop
// that only finds line ends and checks the XOR checksum. Each benchmark
// reports MB/s and its ratio to the reference measured in the same run.

#include "NmeaStreamGenerator.h"
#include "nmea_reader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

const QByteArray &stream()
{
    static const QByteArray s = NmeaStreamGenerator::generate(600); // one minute at 10 Hz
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

double g_reference_mbps = 0;

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of several passes, so the ratio compares steady states.
double measure_reference_mbps()
{
    double best = 0;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(reference_pass(stream()));
        best = std::max(best, stream().size() / seconds_since(t0) / 1e6);
    }
    return best;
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
    state.counters["ratio"] = g_reference_mbps > 0 ? mbps / g_reference_mbps : 0;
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

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_reference_mbps = measure_reference_mbps();
    std::printf("Stream: %lld bytes, %d epochs at 10 Hz; reference loop %.1f MB/s\n",
                static_cast<long long>(stream().size()), 600, g_reference_mbps);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
