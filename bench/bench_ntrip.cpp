// The NTRIP view's chunk path (status line, RTCM3 frame walk with its log
// lines, save file, send to the receiver) over 1 MB of RTCM cut into chunks
// of 1 to 8 KiB, as MB/s and as a ratio to a plain append of the same chunks
// measured in the same run. Then two figures of its own:
//  - growth: 4 MB with no RTCM3 frame; the mean cost of a chunk over the
//    last 100 chunks against that over the first 100;
//  - live load: a 10 kB/s stream (ten times a busy caster) into a shown view
//    for a few seconds; the process's CPU time as a share of one core.
//
//   bench_ntrip [--seconds=N] [--benchmark_...]
#include "NtripView.h"
#include "rtcm3_header.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

int liveSeconds = 5;

QByteArray rtcmFrame(const QByteArray &payload)
{
    QByteArray f;
    f.append(char(0xD3));
    f.append(char(payload.size() >> 8 & 0x03));
    f.append(char(payload.size() & 0xFF));
    f.append(payload);
    const uint32_t crc =
        rtcm3_crc24q(reinterpret_cast<const unsigned char *>(f.constData()), size_t(f.size()));
    f.append(char(crc >> 16));
    f.append(char(crc >> 8));
    f.append(char(crc));
    return f;
}

// Station, observation-like and ephemeris-like messages of RTCM's usual sizes.
QByteArray rtcmStream(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out;
    static const int sizes[] = {19, 180, 240, 120, 62};
    static const int types[] = {1005, 1077, 1087, 1127, 1019};
    int k = 0;
    while (out.size() < size) {
        QByteArray payload(sizes[k % 5], '\0');
        for (char &c : payload)
            c = char(rng.bounded(256));
        payload[0] = char(types[k % 5] >> 4);
        payload[1] = char((types[k % 5] & 0x0F) << 4);
        out += rtcmFrame(payload);
        ++k;
    }
    return out;
}

QByteArray noRtcmStream(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, '\0');
    for (char &c : out) {
        c = char(rng.bounded(256));
        if (c == char(0xD3))
            c = char(0xD2);
    }
    return out;
}

std::vector<QByteArray> cut(const QByteArray &stream, int minSize, int maxSize, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<QByteArray> chunks;
    for (int i = 0; i < stream.size();) {
        const int n = int(rng.bounded(minSize, maxSize + 1));
        chunks.push_back(stream.mid(i, n));
        i += n;
    }
    return chunks;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double cpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

// A shown view whose stream was accepted, saving to a scratch file and
// sending to a sink that only counts.
class NtripChunkBench
{
public:
    NtripChunkBench()
    {
        view.resize(710, 624);
        view.show();
        QObject::connect(&view, &NtripView::sendMessage,
                         [this](const QByteArray &b) { sent += b.size(); });
        view.m_saveFile.setFileName(dir.filePath(QStringLiteral("rtcm.bin")));
        view.m_saveFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        view.takeChunk("ICY 200 OK\r\n");
    }
    void take(const QByteArray &chunk) { view.takeChunk(chunk); }
    // The whole flush at once: the bench counts its work, not the turns of
    // the event loop it is spread over.
    void flushLog()
    {
        view.flushLog();
        while (view.m_flushLeft > 0)
            view.writeLogSlice();
        view.m_logSlice.stop();
    }
    void restartSaveFile()
    {
        view.m_saveFile.resize(0);
        view.m_saveFile.seek(0);
    }
    void restartScan()
    {
        view.m_reply.reset();
        view.takeChunk("ICY 200 OK\r\n");
    }

    QTemporaryDir dir;
    NtripView view;
    qint64 sent = 0;
};

namespace {

QByteArray stream1MB;
std::vector<QByteArray> chunks1MB;
double referenceMBps = 0;

double plainAppendPass(QByteArray &sink)
{
    const auto t0 = std::chrono::steady_clock::now();
    sink.resize(0);
    for (const QByteArray &c : chunks1MB)
        sink.append(c);
    benchmark::DoNotOptimize(sink.data());
    return seconds_since(t0);
}

void BM_PlainAppend(benchmark::State &state)
{
    QByteArray sink;
    sink.reserve(stream1MB.size());
    double total = 0;
    for (auto _ : state)
        total += plainAppendPass(sink);
    const double mbps = double(stream1MB.size()) * double(state.iterations()) / total / 1e6;
    state.SetBytesProcessed(int64_t(stream1MB.size()) * state.iterations());
    state.counters["MB/s"] = mbps;
    state.counters["ratio"] = 1.0;
}

void BM_ChunkPath(benchmark::State &state)
{
    NtripChunkBench bench;
    double total = 0;
    for (auto _ : state) {
        bench.restartSaveFile();
        const auto t0 = std::chrono::steady_clock::now();
        for (const QByteArray &c : chunks1MB)
            bench.take(c);
        bench.flushLog();
        total += seconds_since(t0);
    }
    const double mbps = double(stream1MB.size()) * double(state.iterations()) / total / 1e6;
    state.SetBytesProcessed(int64_t(stream1MB.size()) * state.iterations());
    state.counters["MB/s"] = mbps;
    state.counters["ratio"] = mbps / referenceMBps;
}

// The mean cost of a chunk over the first and over the last 100 chunks of
// 4 MB without a single RTCM3 frame.
void printGrowth()
{
    const QByteArray stream = noRtcmStream(4 * 1000 * 1000, 7);
    const std::vector<QByteArray> chunks = cut(stream, 1024, 8192, 8);
    double first = 1e9, last = 1e9;
    // Best of several runs, so a scheduler hiccup does not make the figure.
    for (int run = 0; run < 5; ++run) {
        NtripChunkBench bench;
        std::vector<double> cost;
        cost.reserve(chunks.size());
        for (const QByteArray &c : chunks) {
            const auto t0 = std::chrono::steady_clock::now();
            bench.take(c);
            cost.push_back(seconds_since(t0));
        }
        double a = 0, b = 0;
        for (size_t i = 0; i < 100; ++i) {
            a += cost[i];
            b += cost[cost.size() - 100 + i];
        }
        first = std::min(first, a / 100);
        last = std::min(last, b / 100);
    }
    std::printf("growth: 4 MB without RTCM3 in %zu chunks: first 100 %.1f us/chunk, last 100 "
                "%.1f us/chunk, ratio %.2f (bound 1.5)\n",
                chunks.size(), first * 1e6, last * 1e6, last / first);
}

// The process's CPU time over liveSeconds as a share of one core, with a
// shown view that takes 10 kB/s in 1 kB chunks every 100 ms, or nothing.
double liveShare(bool fed, qint64 *sent)
{
    NtripChunkBench bench;
    const QByteArray stream = rtcmStream(10000 * liveSeconds + 10000, 9);
    int pos = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        bench.take(stream.mid(pos, 1000));
        pos += 1000;
    });
    // Settle the first paint before measuring.
    {
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (fed)
        feed.start(100);
    QEventLoop loop;
    QTimer::singleShot(liveSeconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    feed.stop();
    *sent = bench.sent;
    return (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
}

void printLiveLoad()
{
    qint64 sent = 0;
    const double idle = liveShare(false, &sent);
    const double fed = liveShare(true, &sent);
    std::printf("live load: shown view for %d s: idle %.2f%% of a core; with 10 kB/s in 1 kB "
                "chunks (%lld bytes sent) %.2f%%; the stream's cost %.2f%% (bound 2%%)\n",
                liveSeconds, idle * 100.0, static_cast<long long>(sent), fed * 100.0,
                (fed - idle) * 100.0);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            liveSeconds = std::max(1, std::atoi(argv[i] + 10));
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    stream1MB = rtcmStream(1000 * 1000, 1);
    chunks1MB = cut(stream1MB, 1024, 8192, 2);
    {
        QByteArray sink;
        sink.reserve(stream1MB.size());
        double best = 1e9;
        for (int i = 0; i < 50; ++i)
            best = std::min(best, plainAppendPass(sink));
        referenceMBps = double(stream1MB.size()) / best / 1e6;
    }
    std::printf("chunk path: %lld bytes of RTCM in %zu chunks of 1 to 8 KiB; plain append %.1f "
                "MB/s\n",
                static_cast<long long>(stream1MB.size()), chunks1MB.size(), referenceMBps);
    benchmark::RegisterBenchmark("BM_PlainAppend", BM_PlainAppend)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ChunkPath", BM_ChunkPath)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printGrowth();
    printLiveLoad();
    return 0;
}
