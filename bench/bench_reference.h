#ifndef BENCH_REFERENCE_H
#define BENCH_REFERENCE_H

// What every receive-road benchmark compares with: a plain loop that finds
// every NMEA line and every KEOBIN frame of the stream with memchr and checks
// each one's checksum, both protocols, so the reference does all the framing
// the road does and nothing more. It is run as a benchmark of its own on each
// stream, and a reporter puts every benchmark of a stream against it.
//
// Numerator and reference are measured alike: each is a Google Benchmark
// case, one pass over the stream an iteration, repeated (10 times unless
// --benchmark_repetitions says otherwise) in random interleaving so a load
// that comes and goes falls on all of them; a ratio divides the medians of
// the two over their repetitions, of the wall-clock time and of the CPU
// time of the thread (what other processes take of the cores shows in the
// first only).

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Every line from its last "$" to its "\n" whose XOR up to "*" matches the
// two hexadecimal digits after it.
inline int64_t reference_nmea_lines(const char *p, const char *end)
{
    int64_t good = 0;
    while (p < end) {
        const auto *feed = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!feed)
            break;
        const auto *dollar = static_cast<const char *>(memrchr(p, '$', size_t(feed - p)));
        if (dollar) {
            const char *q = dollar + 1;
            unsigned char x = 0;
            while (q < feed && *q != '*')
                x ^= static_cast<unsigned char>(*q++);
            good += feed - q >= 3 && hex_value(q[1]) * 16 + hex_value(q[2]) == x;
        }
        p = feed + 1;
    }
    return good;
}

// Every frame from 0xBA 0xCE whose length is at most 8192 and whose sum of
// little-endian words matches its checksum; a good frame is skipped whole.
inline int64_t reference_keobin_frames(const char *data, const char *end)
{
    const auto *p = reinterpret_cast<const uint8_t *>(data);
    const auto *const stop = reinterpret_cast<const uint8_t *>(end);
    int64_t good = 0;
    while (p < stop) {
        p = static_cast<const uint8_t *>(std::memchr(p, 0xBA, size_t(stop - p)));
        if (!p || stop - p < 10)
            break;
        const int len = p[2] | p[3] << 8;
        if (p[1] != 0xCE || len > 8192 || stop - p < len + 10) {
            ++p;
            continue;
        }
        uint32_t sum = 0;
        for (int i = 0; i + 4 <= len + 4; i += 4) {
            uint32_t word;
            std::memcpy(&word, p + 2 + i, 4);
            sum += word;
        }
        uint32_t stored;
        std::memcpy(&stored, p + 6 + len, 4);
        if (sum == stored) {
            ++good;
            p += len + 10;
        } else {
            ++p;
        }
    }
    return good;
}

inline int64_t reference_pass(const QByteArray &data)
{
    const char *const p = data.constData();
    return reference_nmea_lines(p, p + data.size()) + reference_keobin_frames(p, p + data.size());
}

// One pass over the named stream per iteration: the label ties the
// benchmark to the stream and so to that stream's reference.
template <typename Pass>
void run_stream(benchmark::State &state, const char *streamName, const QByteArray &stream,
                Pass pass)
{
    for (auto _ : state)
        pass();
    state.SetBytesProcessed(int64_t(stream.size()) * state.iterations());
    state.SetLabel(streamName);
}

struct stream_info
{
    qsizetype bytes = 0;
    std::string reference; // name of the benchmark the stream's ratios divide by
};

inline std::map<std::string, stream_info> &streams()
{
    static std::map<std::string, stream_info> s;
    return s;
}

// Pairs (numerator, denominator) of benchmark names whose ratio is printed
// besides the ratios to the reference.
inline std::vector<std::pair<std::string, std::string>> &comparisons()
{
    static std::vector<std::pair<std::string, std::string>> c;
    return c;
}

// Declares a stream and the benchmark its ratios divide by.
inline void declare_stream(const char *name, qsizetype bytes, const std::string &reference)
{
    streams()[name] = stream_info{bytes, reference};
}

// Declares a stream and adds the reference loop on it as a benchmark.
inline void add_reference(const char *name, const QByteArray &(*stream)())
{
    const std::string bm = std::string("BM_ReferenceLoop/") + name;
    declare_stream(name, stream().size(), bm);
    benchmark::RegisterBenchmark(bm.c_str(), [name, stream](benchmark::State &state) {
        run_stream(state, name, stream(),
                   [&] { benchmark::DoNotOptimize(reference_pass(stream())); });
    })->Unit(benchmark::kMillisecond);
}

// The console output, then a table of medians: MB/s and the ratio to the
// stream's reference for every benchmark, and the declared comparisons.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // Without repetitions the one run stands for its median.
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name != "median"
                                                  : run.repetitions > 1)
                continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_medians[run.run_name.str()] = {run.report_label, run.GetAdjustedRealTime() / unit,
                                             run.GetAdjustedCPUTime() / unit};
            m_order.push_back(run.run_name.str());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nMedians over the repetitions:\n");
        std::printf("  %-48s %9s  %-6s %-6s %s\n", "", "MB/s", "ratio", "(CPU)", "of");
        for (const std::string &name : m_order) {
            const median &m = m_medians[name];
            const auto s = streams().find(m.label);
            if (s == streams().end()) {
                std::printf("  %-48s %10.3f ms\n", name.c_str(), m.wall * 1e3);
                continue;
            }
            const auto ref = m_medians.find(s->second.reference);
            const bool known = ref != m_medians.end() && m.wall > 0 && m.cpu > 0;
            std::printf("  %-48s %9.1f  %.3f  %.3f  %s\n", name.c_str(),
                        double(s->second.bytes) / m.wall / 1e6,
                        known ? ref->second.wall / m.wall : 0, known ? ref->second.cpu / m.cpu : 0,
                        s->second.reference.c_str());
        }
        for (const auto &[numerator, denominator] : comparisons()) {
            const auto a = m_medians.find(numerator);
            const auto b = m_medians.find(denominator);
            if (a != m_medians.end() && b != m_medians.end() && a->second.wall > 0 &&
                a->second.cpu > 0)
                std::printf("  %s / %s: %.3f (CPU %.3f)\n", numerator.c_str(), denominator.c_str(),
                            b->second.wall / a->second.wall, b->second.cpu / a->second.cpu);
        }
    }

private:
    struct median
    {
        std::string label;
        double wall = 0; // seconds an iteration
        double cpu = 0;
    };
    std::map<std::string, median> m_medians;
    std::vector<std::string> m_order;
};

// Runs every benchmark with the ratio table, repeated and interleaved unless
// the command line says otherwise.
inline int run_benchmarks(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    bool repetitions = false;
    bool interleaving = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        repetitions |= a.rfind("--benchmark_repetitions", 0) == 0;
        interleaving |= a.rfind("--benchmark_enable_random_interleaving", 0) == 0;
    }
    static char defaultRepetitions[] = "--benchmark_repetitions=10";
    static char defaultInterleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    if (!repetitions)
        args.push_back(defaultRepetitions);
    if (!interleaving)
        args.push_back(defaultInterleaving);
    args.push_back(aggregatesOnly);
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#endif // BENCH_REFERENCE_H
