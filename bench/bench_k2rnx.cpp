// The RINEX converter on a day of 1 Hz raw data: 86,400 RXM-MEASX frames of
// 32 measurements each (16 GPS satellites on L1 C/A and L2C), about 91 MB,
// made once before anything is timed. The reference reads the same file in
// the same 64 KiB pieces and finds its frames with the same reader, and does
// nothing with them; the conversion writes the observation file whole (to
// its temporary name, synced, renamed). Each runs five times, alternating;
// the end prints the medians of both, wall and CPU, their ratio and the
// machine's load over the run.

#include "RinexConverter.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

const int k_epochs = 86400;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

std::string dayLog()
{
    static std::string path;
    if (!path.empty())
        return path;
    path = scratch().filePath(QStringLiteral("day.log")).toStdString();
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    for (int e = 0; e < k_epochs; ++e) {
        RxmMeasX m{};
        m.RcvTime = 86400.0 + e;
        m.WN = 2410;
        m.LeapS = 18;
        m.NumMeas = 32;
        for (int k = 0; k < 32; ++k) {
            rxm_measx_meas &r = m.Meas[k];
            const int sat = k / 2, signal = k % 2;
            r.PrMes = 20000000.0 + 250000.0 * sat + 700.0 * e + 0.137 * k;
            r.CpMes = (r.PrMes / (signal ? 0.2442102134 : 0.1902936728)) + 0.25;
            r.DoMes = float(-3000 + 400 * sat + 0.01 * e);
            r.Gnssid = 0;
            r.Svid = uint8_t(1 + sat);
            r.Freqid = uint8_t(signal);
            r.Locktime = uint16_t(std::min(e, 65535));
            r.CN0 = uint8_t(35 + sat % 15);
            r.TrkStat = 0x07;
        }
        file.write(keobin_make_frame(0x03, 0x10,
                                     QByteArray(reinterpret_cast<const char *>(&m), sizeof m)));
    }
    return path;
}

struct Times
{
    std::vector<double> wall, cpu;
};
Times g_reference, g_convert;
double g_megabytes = 0;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// What the converter cannot do without: read the file piece by piece and
// find its frames.
long long findFrames(const std::string &path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path.c_str(), "rb"),
                                                        &std::fclose);
    auto reader = std::make_unique<keobin_reader>();
    keobin_reader_clear(*reader);
    std::vector<uint8_t> piece(1 << 16);
    long long frames = 0;
    size_t n;
    while ((n = std::fread(piece.data(), 1, piece.size(), in.get())) > 0)
        for (size_t i = 0; i < n; ++i)
            frames += keobin_reader_push(*reader, piece[i]);
    return frames;
}

void measure(benchmark::State &state, Times &times, bool convert)
{
    const std::string log = dayLog();
    g_megabytes = double(QFile(QString::fromStdString(log)).size()) / 1e6;
    const std::string output = scratch().filePath(QStringLiteral("day.rnx")).toStdString();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        if (convert) {
            RinexOptions o;
            o.interval = 1;
            o.runBy = o.agency = o.observer = "bench";
            o.input = log;
            o.output = output;
            std::ostringstream steps;
            std::string error;
            if (!RinexConverter(o).run(steps, error))
                state.SkipWithError(error.c_str());
        } else {
            benchmark::DoNotOptimize(findFrames(log));
        }
        const double cpu = cpuSeconds() - c0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(wall);
        times.wall.push_back(wall);
        times.cpu.push_back(cpu);
        state.counters["MB/s"] = g_megabytes / wall;
        state.counters["cpu_s"] = cpu;
        if (convert) {
            state.counters["rnx_MB"] = double(QFile(QString::fromStdString(output)).size()) / 1e6;
            QFile::remove(QString::fromStdString(output));
        }
    }
}

// One repetition of each in turn, so a change of load weighs on both.
void BM_DayRound(benchmark::State &state)
{
    const bool convert = state.range(0) == 1;
    measure(state, convert ? g_convert : g_reference, convert);
}

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    dayLog();
    const double loadBefore = loadAverage();
    for (int round = 0; round < 5; ++round) {
        benchmark::RegisterBenchmark(("BM_FindFrames/round" + std::to_string(round)).c_str(),
                                     BM_DayRound)
            ->Arg(0)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("BM_ConvertDay/round" + std::to_string(round)).c_str(),
                                     BM_DayRound)
            ->Arg(1)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double refWall = median(g_reference.wall), refCpu = median(g_reference.cpu);
    const double convWall = median(g_convert.wall), convCpu = median(g_convert.cpu);
    if (refWall > 0 && convWall > 0)
        std::printf("k2rnx, a day of 1 Hz MEASX (%.1f MB): convert %.2f s wall %.2f s CPU, "
                    "find frames %.2f s wall %.2f s CPU; ratio of medians (find / convert) "
                    "wall %.2f, CPU %.2f; load average %.1f before, %.1f after\n",
                    g_megabytes, convWall, convCpu, refWall, refCpu, refWall / convWall,
                    refCpu / convCpu, loadBefore, loadAverage());
    return 0;
}
