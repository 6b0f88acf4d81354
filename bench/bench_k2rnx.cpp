// The RINEX converter on a day of 1 Hz raw data: 86,400 RXM-MEASX frames of
// 32 measurements each (16 GPS satellites on L1 C/A and L2C), about 91 MB,
// made once before anything is timed. The reference reads the same file in
// the same 64 KiB pieces and finds its frames with the same reader, and does
// nothing with them; the conversion writes the observation file whole (to
// its temporary name, synced, renamed). Each runs five times, alternating;
// the end prints the medians of both, wall and CPU, their ratio and the
// machine's load over the run.
//
// With K2RNX_BEFORE naming another build of the converter (such as the one
// before a change), a third row runs it and this build's tools/k2rnx.exe as
// processes of their own on a day whose Dopplers measure how its ranges
// move, as a receiver's do (so every epoch is judged by its measurements):
// seven rounds, each converter in turn, the one first alternating; the end
// prints the median CPU time (user and system) of each and their ratio.
// With K2RNX_STATION_LOG naming a log too (such as the ten days of 30 s
// station data the converter suite writes with K2RNX_LONG_LOGS), seven more
// rounds do the same on it.
//
// A second row converts a log of a million distinct ephemerides (GPS and
// BDS, every issue new) between a thousand epochs, once, and prints its time
// and how far the process's peak resident memory rose above where it stood
// before: the ephemerides go through a spool of their own, so the figure
// stays a few megabytes however many the log holds.

#include "RinexConverter.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

const int k_epochs = 86400;
const int k_ephemerides = 1000000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Epoch `e` of the day: 16 GPS satellites on L1 C/A and L2C, locked since
// the day began.
QByteArray dayEpoch(int e)
{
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
        r.Locktime = uint16_t(std::min(1000LL * e, 65535LL)); // ms
        r.CN0 = uint8_t(35 + sat % 15);
        r.TrkStat = 0x07;
    }
    return keobin_make_frame(0x03, 0x10, QByteArray(reinterpret_cast<const char *>(&m), sizeof m));
}

// Epoch `e` of a day whose Dopplers measure its ranges: 16 GPS satellites,
// each moving at a rate and acceleration of its own, L1 C/A in one frame and
// L2C in the next.
QByteArray judgedEpoch(int e)
{
    QByteArray out;
    for (int signal = 0; signal < 2; ++signal) {
        RxmMeasX m{};
        m.RcvTime = 86400.0 + e;
        m.WN = 2410;
        m.LeapS = 18;
        m.NumMeas = 16;
        const double lambda = signal ? 0.2442102134 : 0.1902936728;
        for (int sat = 0; sat < 16; ++sat) {
            rxm_measx_meas &r = m.Meas[sat];
            const double rate = -700 + 90.0 * sat, acc = 0.05 - 0.007 * sat, t = e;
            r.PrMes = 20000000.0 + 250000.0 * sat + rate * t + acc * t * t / 2;
            r.CpMes = r.PrMes / lambda + 0.25;
            r.DoMes = float(-(rate + acc * t) / lambda);
            r.Gnssid = 0;
            r.Svid = uint8_t(1 + sat);
            r.Freqid = uint8_t(signal);
            r.Locktime = uint16_t(std::min(1000LL * e, 65535LL));
            r.CN0 = uint8_t(35 + sat % 15);
            r.TrkStat = 0x07;
        }
        out += keobin_make_frame(0x03, 0x10,
                                 QByteArray(reinterpret_cast<const char *>(&m), 16 + 16 * 32));
    }
    return out;
}

// A log in the scratch folder, made by `write` on first use.
template <typename Write> std::string madeOnce(std::string &path, const char *name, Write write)
{
    if (path.empty()) {
        path = scratch().filePath(QString::fromLatin1(name)).toStdString();
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::WriteOnly);
        write(file);
    }
    return path;
}

std::string dayLog()
{
    static std::string path;
    return madeOnce(path, "day.log", [](QFile &file) {
        for (int e = 0; e < k_epochs; ++e)
            file.write(dayEpoch(e));
    });
}

std::string judgedDayLog()
{
    static std::string path;
    return madeOnce(path, "judged-day.log", [](QFile &file) {
        QByteArray chunk;
        for (int e = 0; e < k_epochs; ++e) {
            chunk += judgedEpoch(e);
            if (chunk.size() >= (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
    });
}

// A thousand epochs of the day, one a second, with a thousand ephemerides
// after each: GPS and BDS in turn, each with a reference time or
// issue not given before.
std::string ephemerisLog()
{
    static std::string path;
    return madeOnce(path, "ephemerides.log", [](QFile &file) {
        QByteArray chunk;
        for (int i = 0; i < k_ephemerides; ++i) {
            if (i % 1000 == 0)
                chunk += dayEpoch(i / 1000);
            const int n = i / 2;
            if (i % 2 == 0) {
                MsgGpsEph e{};
                const int k = n / 32;
                e.Svid = uint8_t(1 + n % 32);
                e.Toe = uint16_t(k % 37800);
                e.Toc = uint32_t(k % 37800);
                e.Iodc = uint16_t(k / 37800 % 1024);
                e.WN = 2410 % 1024;
                e.Sqra = 2702000000u + uint32_t(n);
                e.Valid = 1;
                chunk += keobin_make_frame(
                    0x08, 0x07, QByteArray(reinterpret_cast<const char *>(&e), sizeof e));
            } else {
                MsgBdsEph e{};
                const int k = n / 63;
                e.Svid = uint8_t(1 + n % 63);
                e.Toe = uint32_t(k % 75600);
                e.Toc = uint32_t(k % 75600);
                e.Iode = uint8_t(k / 75600);
                e.WN = 2410 - 1356;
                e.Sqra = 2651000000u + uint32_t(n);
                e.Valid = 1;
                chunk += keobin_make_frame(
                    0x08, 0x02, QByteArray(reinterpret_cast<const char *>(&e), sizeof e));
            }
            if (chunk.size() >= (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
    });
}

// A line of /proc/self/status, in kB.
long statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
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

// The conversion at a 1 s interval; what it said.
std::string convert1s(benchmark::State &state, const std::string &log, const std::string &output)
{
    RinexOptions o;
    o.interval = 1;
    o.runBy = o.agency = o.observer = "bench";
    o.input = log;
    o.output = output;
    std::ostringstream steps;
    std::string error;
    if (!RinexConverter(o).run(steps, error))
        state.SkipWithError(error.c_str());
    return steps.str();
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
            convert1s(state, log, output);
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

double g_ephWall = 0, g_ephMegabytes = 0, g_navMegabytes = 0;
long g_ephRiseKb = -1, g_ephBeforeKb = -1;
std::string g_ephSteps;

void BM_ManyEphemerides(benchmark::State &state)
{
    const std::string log = ephemerisLog();
    g_ephMegabytes = double(QFile(QString::fromStdString(log)).size()) / 1e6;
    const std::string output = scratch().filePath(QStringLiteral("eph.rnx")).toStdString();
    for (auto _ : state) {
        // The peak from here on: the kernel's high-water mark set back to
        // what is resident now.
        std::ofstream("/proc/self/clear_refs") << "5";
        g_ephBeforeKb = statusKb("VmRSS:");
        const auto t0 = std::chrono::steady_clock::now();
        g_ephSteps = convert1s(state, log, output);
        g_ephWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        g_ephRiseKb = statusKb("VmHWM:") - g_ephBeforeKb;
        state.SetIterationTime(g_ephWall);
        const QString nav = scratch().filePath(QStringLiteral("eph.nav"));
        g_navMegabytes = double(QFile(nav).size()) / 1e6;
        state.counters["peak_rise_MB"] = double(g_ephRiseKb) / 1024;
        QFile::remove(QString::fromStdString(output));
        QFile::remove(nav);
    }
}

// The CPU time (user and system) a converter process took on `log`; a
// negative figure when it failed.
double childCpu(const std::string &program, const std::string &log)
{
    const std::string output = scratch().filePath(QStringLiteral("child.rnx")).toStdString();
    std::vector<std::string> args{program, "-n", "1",     "-r", "bench", "-a",
                                  "bench", "-b", "bench", "-o", output,  log};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    QFile::remove(QString::fromStdString(output));
    QFile::remove(QString::fromStdString(output.substr(0, output.size() - 3) + "nav"));
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Of the judged day, and of the station log.
Times g_before, g_after, g_stationBefore, g_stationAfter;

void BM_BeforeAndAfter(benchmark::State &state)
{
    const bool station = state.range(1) != 0;
    const std::string log = station ? std::getenv("K2RNX_STATION_LOG") : judgedDayLog();
    Times &before = station ? g_stationBefore : g_before;
    Times &after = station ? g_stationAfter : g_after;
    const std::string beforeProgram = std::getenv("K2RNX_BEFORE");
    const std::string afterProgram =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../tools/k2rnx.exe")
            .string();
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool first = (state.range(0) + k) % 2 == 0;
            const double cpu = childCpu(first ? beforeProgram : afterProgram, log);
            if (cpu < 0) {
                state.SkipWithError("a converter failed");
                return;
            }
            (first ? before : after).cpu.push_back(cpu);
        }
        state.SetIterationTime(after.cpu.back());
        state.counters["before_cpu_s"] = before.cpu.back();
        state.counters["after_cpu_s"] = after.cpu.back();
    }
}

void printBeforeAndAfter(const char *what, const std::string &log, const Times &before,
                         const Times &after)
{
    if (after.cpu.empty())
        return;
    std::printf("k2rnx, %s (%.1f MB) in processes of their own: CPU %.2f s (%.2f-%.2f) this "
                "build, %.2f s (%.2f-%.2f) %s; ratio of medians %.3f; load average %.1f\n",
                what, double(QFile(QString::fromStdString(log)).size()) / 1e6, median(after.cpu),
                *std::min_element(after.cpu.begin(), after.cpu.end()),
                *std::max_element(after.cpu.begin(), after.cpu.end()), median(before.cpu),
                *std::min_element(before.cpu.begin(), before.cpu.end()),
                *std::max_element(before.cpu.begin(), before.cpu.end()),
                std::getenv("K2RNX_BEFORE"), median(after.cpu) / median(before.cpu), loadAverage());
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
    if (std::getenv("K2RNX_BEFORE"))
        for (const int station : {0, 1}) {
            if (station && !std::getenv("K2RNX_STATION_LOG"))
                continue;
            for (int round = 0; round < 7; ++round)
                benchmark::RegisterBenchmark(
                    ((station ? "BM_BeforeAndAfterStation/round" : "BM_BeforeAndAfter/round") +
                     std::to_string(round))
                        .c_str(),
                    BM_BeforeAndAfter)
                    ->Args({round, station})
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond);
        }
    benchmark::RegisterBenchmark("BM_ManyEphemerides", BM_ManyEphemerides)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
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
    printBeforeAndAfter("a judged day of 1 Hz MEASX", judgedDayLog(), g_before, g_after);
    if (std::getenv("K2RNX_STATION_LOG"))
        printBeforeAndAfter("the station log", std::getenv("K2RNX_STATION_LOG"), g_stationBefore,
                            g_stationAfter);
    if (g_ephWall > 0)
        std::printf("k2rnx, %d ephemerides among 1000 epochs (%.1f MB): %.2f s wall, a %.1f MB "
                    "navigation file; peak resident memory %.1f MB above the %.1f MB before; "
                    "load average %.1f\n%s",
                    k_ephemerides, g_ephMegabytes, g_ephWall, g_navMegabytes,
                    double(g_ephRiseKb) / 1024, double(g_ephBeforeKb) / 1024, loadAverage(),
                    g_ephSteps.c_str());
    return 0;
}
