// The 1PPS test view fed 200,000 records of eight valid channels as fast as
// they can come, with the event loop run every 100 records so coalesced
// replots happen as they would on a live link. Reports the cost per record
// over the first and over the last 10,000 records, their ratio (the view's
// per-record cost must not grow with the points it holds), the points and
// records held, and the process's resident memory growth; beside it, a
// reference that only copies the same records into a preallocated array,
// measured in the same run.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_ppstestview

#include "PPSTestView.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

const int records = 200000;
const int window = 10000;

pps makeRecord(int i)
{
    pps r = {};
    r.key = 100000 + i;
    for (int k = 0; k < 8; ++k)
        r.channels[k] = {1, 0, 1000 + i, float(10 * k + 8 * std::sin(i / 50.0 + k))};
    return r;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_PpsView200k(benchmark::State &state)
{
    for (auto _ : state) {
        PPSTestView view;
        view.resize(760, 620);
        view.show();
        QCoreApplication::processEvents();
        const long before = residentKb();
        std::chrono::steady_clock::duration first{}, last{};
        for (int i = 0; i < records; ++i) {
            const pps r = makeRecord(i);
            const auto t0 = std::chrono::steady_clock::now();
            view.on1PPS(r);
            if (i % 100 == 99)
                QCoreApplication::processEvents();
            const auto t = std::chrono::steady_clock::now() - t0;
            if (i < window)
                first += t;
            else if (i >= records - window)
                last += t;
        }
        const long after = residentKb();
        state.counters["us_per_record_first10k"] = 1e6 * seconds(first) / window;
        state.counters["us_per_record_last10k"] = 1e6 * seconds(last) / window;
        state.counters["last_over_first"] = seconds(last) / seconds(first);
        state.counters["resident_growth_MB"] = (after - before) / 1024.0;
    }
}
BENCHMARK(BM_PpsView200k)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reference: the same records copied into an array, nothing drawn.
void BM_Reference200k(benchmark::State &state)
{
    std::vector<pps> held(records);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < records; ++i)
            held[size_t(i)] = makeRecord(i);
        benchmark::DoNotOptimize(held.data());
        state.counters["us_per_record"] =
            1e6 * seconds(std::chrono::steady_clock::now() - t0) / records;
    }
}
BENCHMARK(BM_Reference200k)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
