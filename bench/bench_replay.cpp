// Throughput of a replay at "Maximum" of a 100 MB generated recording (the
// mixed NMEA and KEOBIN stream) with no view open, against the parsers alone
// fed the same bytes in memory in the same run. Reports MB/s of both and the
// replay's ratio to parsing alone: what the loop adds for reading the file,
// cutting and publishing chunks and moving the progress slider. Then the same
// replay with every view of the factory open, and its ratio to the replay
// with no view open.

#include "MainWindow.h"
#include "MixedStreamGenerator.h"
#include "ReceiveRoadPass.h"
#include "bench_reference.h"
#include "bench_road.h"
#include "dialog_hooks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

// About 100 MB: some 3.8 KB per epoch.
const QByteArray &recording()
{
    static const QByteArray s = mixed_stream::generate(26200);
    return s;
}

double g_parse_mbps = 0;
double g_replay_mbps = 0;

// The best pass of a run: on a shared machine the slower passes measure the
// other load, not the code.
template <typename Pass> double bestMbps(benchmark::State &state, Pass pass)
{
    double best = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pass();
        best = std::max(best, double(recording().size()) / bench::seconds_since(t0) / 1e6);
    }
    state.SetBytesProcessed(int64_t(recording().size()) * state.iterations());
    state.counters["MB/s(best)"] = best;
    return best;
}

void BM_ParseOnly(benchmark::State &state)
{
    ReceiveRoadPass road;
    g_parse_mbps = bestMbps(state, [&road] { road.feed(recording()); });
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReplayMaximum(benchmark::State &state)
{
    QTemporaryDir dir;
    MainWindow w;
    if (state.range(0))
        state.counters["views"] = bench::open_every_view(w);
    QToolButton *play = bench::replay_at_maximum(w, dir, recording());
    if (!play) {
        state.SkipWithError("cannot write the recording");
        return;
    }

    // Each click returns when the whole file has been replayed.
    const double mbps = bestMbps(state, [play] { play->click(); });
    state.counters["ratio_to_parse"] = g_parse_mbps > 0 ? mbps / g_parse_mbps : 0;
    if (!state.range(0))
        g_replay_mbps = mbps;
    else
        state.counters["ratio_to_no_view"] = g_replay_mbps > 0 ? mbps / g_replay_mbps : 0;
}
// With no view open, then with every view of the factory open and tiled.
BENCHMARK(BM_ReplayMaximum)
    ->ArgName("views")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // A window of its own: no settings of the user's (so no views reopen),
    // and the status log in a scratch folder.
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir::setCurrent(scratch.path());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    std::printf("Replay of %lld bytes\n", static_cast<long long>(recording().size()));
    return bench::run_main(argc, argv, recording(),
                           "Mixed recording, 26200 epochs at 10 Hz with four frames each");
}
