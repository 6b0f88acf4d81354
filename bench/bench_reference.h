#ifndef BENCH_REFERENCE_H
#define BENCH_REFERENCE_H

// What the receive-road benchmarks compare with: the least any NMEA framing
// must do (find "\n", XOR from "$" to "*", compare), its best speed over a
// stream, and a runner that reports MB/s and the ratio to that reference
// measured in the same run.

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

inline int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline int reference_pass(const QByteArray &data)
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

inline double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of several passes, so the ratio compares steady states.
inline double measure_reference_mbps(const QByteArray &stream)
{
    double best = 0;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(reference_pass(stream));
        best = std::max(best, stream.size() / seconds_since(t0) / 1e6);
    }
    return best;
}

// The reference speed measured on the stream of this run.
inline double &reference_mbps()
{
    static double mbps = 0;
    return mbps;
}

template <typename Pass>
void run_stream(benchmark::State &state, const QByteArray &stream, Pass pass)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        pass();
    const double mbps =
        double(stream.size()) * double(state.iterations()) / seconds_since(t0) / 1e6;
    state.SetBytesProcessed(int64_t(stream.size()) * state.iterations());
    state.counters["MB/s"] = mbps;
    state.counters["ratio"] = reference_mbps() > 0 ? mbps / reference_mbps() : 0;
}

// Measures the reference on the stream, adds the reference loop as a
// benchmark of its own, prints the description and runs every benchmark.
inline int run_main(int argc, char **argv, const QByteArray &stream, const char *description)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    reference_mbps() = measure_reference_mbps(stream);
    benchmark::RegisterBenchmark("BM_ReferenceLoop", [&stream](benchmark::State &state) {
        run_stream(state, stream, [&] { benchmark::DoNotOptimize(reference_pass(stream)); });
    })->Unit(benchmark::kMillisecond);
    std::printf("%s: %lld bytes; reference loop %.1f MB/s\n", description,
                static_cast<long long>(stream.size()), reference_mbps());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#endif // BENCH_REFERENCE_H
