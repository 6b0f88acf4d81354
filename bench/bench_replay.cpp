// Throughput of a replay at "Maximum" of a 100 MB generated recording (the
// mixed NMEA and KEOBIN stream) with no view open, against the parsers alone
// fed the same bytes in memory in the same run: what the loop adds for
// reading the file, cutting and publishing chunks and moving the progress
// slider. Then the same replay with every position view open (the seven of
// views/, tiled), against the replay with no view open. Each is repeated
// (interleaved); the table at the end divides medians.
//
// The inspection sets replay a 100 MB generated inspection recording (every
// message of the message view's tree at 10 epochs a second) with no view,
// with the five inspection views (the message view on its NAV2-SAT page,
// the consoles following the end) and with every view, each against the
// no-view replay of the same recording.

#include "InspectionRecording.h"
#include "MainWindow.h"
#include "MixedStreamGenerator.h"
#include "ReceiveRoadPass.h"
#include "ScratchHome.h"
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

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// About 100 MB: some 3.8 KB per epoch.
const QByteArray &recording()
{
    static const QByteArray s = mixed_stream::generate(26200);
    return s;
}

const char *const streamName = "recording";

// About 100 MB of the inspection recording at 10 Hz.
const QByteArray &inspectionRecording()
{
    static const QByteArray s = [] {
        InspectionRecording recording(10);
        QByteArray bytes;
        while (bytes.size() < 100 * 1000 * 1000)
            bytes += recording.epochs(100);
        return bytes;
    }();
    return s;
}

const char *const inspectionName = "inspection";

void BM_ParseOnly(benchmark::State &state)
{
    ReceiveRoadPass road;
    bench::run_stream(state, streamName, recording(), [&road] { road.feed(recording()); });
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReplayMaximum(benchmark::State &state)
{
    QTemporaryDir dir;
    MainWindow w;
    if (state.range(0))
        state.counters["views"] = bench::open_position_views(w);
    QToolButton *play = bench::replay_at_maximum(w, dir, recording());
    if (!play) {
        state.SkipWithError("cannot write the recording");
        return;
    }

    // Each click returns when the whole file has been replayed.
    bench::run_stream(state, streamName, recording(), [play] { play->click(); });
}
// With no view open, then with every position view open and tiled.
BENCHMARK(BM_ReplayMaximum)
    ->ArgName("views")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ReplayInspection(benchmark::State &state)
{
    QTemporaryDir dir;
    MainWindow w;
    state.counters["views"] = bench::open_views(w, int(state.range(0)));
    QToolButton *play = bench::replay_at_maximum(w, dir, inspectionRecording());
    if (!play) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    bench::run_stream(state, inspectionName, inspectionRecording(), [play] { play->click(); });
}
BENCHMARK(BM_ReplayInspection)
    ->ArgName("views")
    ->Arg(bench::NoView)
    ->Arg(bench::InspectionViews)
    ->Arg(bench::EveryView)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // A window of its own: no settings of the user's (so no views reopen),
    // and the status log in the scratch home.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::enter_scratch_folder(argc, argv);
    QApplication app(argc, argv);
    // The debug view's line per received block (and the parsers' debug
    // lines) would fill the terminal; the views' work is measured, not it.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    std::printf("recording: mixed NMEA and KEOBIN, 26200 epochs at 10 Hz with four frames "
                "each, %lld bytes\n",
                static_cast<long long>(recording().size()));
    std::printf("inspection: the generated inspection recording at 10 Hz, %lld bytes\n",
                static_cast<long long>(inspectionRecording().size()));
    bench::add_reference(streamName, recording);
    bench::add_reference(inspectionName, inspectionRecording);
    bench::comparisons() = {
        {"BM_ReplayMaximum/views:0/iterations:1", "BM_ParseOnly/iterations:1"},
        {"BM_ReplayMaximum/views:1/iterations:1", "BM_ReplayMaximum/views:0/iterations:1"},
        {"BM_ReplayInspection/views:2/iterations:1", "BM_ReplayInspection/views:0/iterations:1"},
        {"BM_ReplayInspection/views:1/iterations:1", "BM_ReplayInspection/views:0/iterations:1"}};
    return bench::run_benchmarks(argc, argv);
}
