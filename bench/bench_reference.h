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

template <typename Pass>
void run_stream(benchmark::State &state, const QByteArray &stream, double reference_mbps, Pass pass)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        pass();
    const double mbps =
        double(stream.size()) * double(state.iterations()) / seconds_since(t0) / 1e6;
    state.SetBytesProcessed(int64_t(stream.size()) * state.iterations());
    state.counters["MB/s"] = mbps;
    state.counters["ratio"] = reference_mbps > 0 ? mbps / reference_mbps : 0;
}

} // namespace bench

#endif // BENCH_REFERENCE_H
