// The configuration view's cost. Opening: the view made through the factory
// (form, tree, page set-up, settings, its 30 connections) against building
// its Designer form alone on a bare widget, in the same run; the code around
// the form should add at most as much again (ratio at most 2). Idle answers:
// a replay at "Maximum" of a generated recording with the view open against
// no view open, in the same run; the view's answer slots cost nothing while
// nothing is asked (ratio at least 0.9).

#include "ConfigureView.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "MixedStreamGenerator.h"
#include "NmeaParser.h"
#include "ViewFactory.h"
#include "bench_road.h"
#include "ui_ConfigureView.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

double g_form_ms = 0;
double g_no_view_mbps = 0;

// The best pass: on a shared machine slower passes measure the other load.
template <typename Pass> double bestMs(benchmark::State &state, Pass pass)
{
    // Untimed passes first: the first widgets of a run load the style, fonts
    // and icons for every later one.
    for (int i = 0; i < 3; ++i)
        pass();
    double best = 1e300;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        pass();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["ms(best)"] = best;
    return best;
}

void BM_FormAlone(benchmark::State &state)
{
    g_form_ms = bestMs(state, [] {
        QWidget widget;
        Ui::ConfigureView ui;
        ui.setupUi(&widget);
        benchmark::DoNotOptimize(ui.stackedWidget);
    });
}
BENCHMARK(BM_FormAlone)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_OpenThroughFactory(benchmark::State &state)
{
    MainWindow window;
    const view_row *row = ViewFactory::row(6);
    if (!row) {
        state.SkipWithError("no row for view 6");
        return;
    }
    const view_wiring wiring{&window, window.findChild<NmeaParser *>(),
                             window.findChild<KeobinParser *>()};
    const double ms = bestMs(state, [&] {
        QWidget *view = ViewFactory::create(*row, wiring);
        benchmark::DoNotOptimize(view);
        delete view;
    });
    state.counters["ratio_to_form"] = g_form_ms > 0 ? ms / g_form_ms : 0;
}
BENCHMARK(BM_OpenThroughFactory)->Unit(benchmark::kMillisecond)->Iterations(30);

// About 20 MB of the mixed NMEA and KEOBIN stream.
const QByteArray &recording()
{
    static const QByteArray s = mixed_stream::generate(5200);
    return s;
}

void BM_ReplayMaximum(benchmark::State &state)
{
    QTemporaryDir dir;
    MainWindow window;
    window.resize(1500, 950);
    window.show();
    if (state.range(0))
        QMetaObject::invokeMethod(&window, "onSubwndToolbtnClicked", Q_ARG(int, 6));
    state.counters["views"] = double(window.findChild<QMdiArea *>()->subWindowList().size());
    QToolButton *play = bench::replay_at_maximum(window, dir, recording());
    if (!play) {
        state.SkipWithError("cannot write the recording");
        return;
    }

    double best = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        play->click(); // returns when the whole file has been replayed
        best = std::max(best, double(recording().size()) / (double(t.nsecsElapsed()) / 1e9) / 1e6);
    }
    state.SetBytesProcessed(int64_t(recording().size()) * state.iterations());
    state.counters["MB/s(best)"] = best;
    if (!state.range(0))
        g_no_view_mbps = best;
    else
        state.counters["ratio_to_no_view"] = g_no_view_mbps > 0 ? best / g_no_view_mbps : 0;
}
BENCHMARK(BM_ReplayMaximum)
    ->ArgName("configview")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_gui_benchmarks(argc, argv);
}
