// The configuration view's cost. Opening: the view made through the factory
// (form, tree, page set-up, settings, its 30 connections) against building
// its Designer form alone on a bare widget, in the same run; the code around
// the form should add at most as much again (ratio at most 2). Idle answers:
// a replay at "Maximum" of a generated recording with the view open against
// no view open, in the same run; the view's answer slots cost nothing while
// nothing is asked (ratio at least 0.9). Answers: the same with the
// CFG-PRT, CFG-TP and CFG-TMODE answers that fill the binary pages in every
// 10 Hz epoch, the view open on its first page and on the time-pulse page
// against no view: repeated settings (ratio at least 0.8) and, as the worst
// case, new values in every field of every answer.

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
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

double g_form_ms = 0;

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

constexpr int kEpochs = 5200;

template <class T> QByteArray cfgFrame(int subId, const T &record)
{
    return keobin_make_frame(0x06, subId,
                             QByteArray(reinterpret_cast<const char *>(&record), sizeof record));
}

// The answers to the polls of the port, time-pulse and timing-mode pages:
// the same settings every epoch, as a receiver repeats them ...
QByteArray pageAnswers(int epoch);
QByteArray repeatedAnswers(int)
{
    static const QByteArray answers = pageAnswers(1);
    return answers;
}

// ... or new values in every field every epoch, the most a fill can cost.
QByteArray pageAnswers(int epoch)
{
    CfgPrt prt{};
    prt.portId = 0xFF;
    prt.protoMask = uint8_t(epoch & 0x33);
    prt.mode = uint16_t(0x08C0);
    prt.baudRate = epoch % 2 ? 115200u : 9600u;
    CfgTp tp{};
    tp.interval = uint32_t(1000000 - epoch);
    tp.width = uint32_t(100000 + epoch);
    tp.enable = uint8_t(epoch % 8);
    tp.polarity = uint8_t(epoch % 2);
    tp.timeRef = uint8_t(epoch / 2 % 2);
    tp.timeSource = uint8_t(epoch % 9);
    tp.userDelay = float(epoch % 5000) * 1e-9f;
    cfg_tmode tmode{};
    tmode.mode = epoch % 3;
    tmode.fixedPosX = -2148412.125 + epoch;
    tmode.fixedPosY = 4426641.5 - epoch;
    tmode.fixedPosZ = 4044675.75 + 0.001 * epoch;
    tmode.fixedPosAcc = float(epoch) * 0.5f;
    tmode.svinMinDur = epoch;
    tmode.svinVarLimit = 2.5f;
    return cfgFrame(0x00, prt) + cfgFrame(0x03, tp) + cfgFrame(0x06, tmode);
}

// About 20 MB of the mixed NMEA and KEOBIN stream: without the pages'
// answers (0), with repeated (1) or with changing answers (2).
const QByteArray &recording(int answers)
{
    static const QByteArray recordings[3] = {mixed_stream::generate(kEpochs),
                                             mixed_stream::generate(kEpochs, repeatedAnswers),
                                             mixed_stream::generate(kEpochs, pageAnswers)};
    return recordings[answers];
}

// Arguments: the view (0 none, 1 open on its first page, 2 open on the
// time-pulse page) and the recording (answers 0 none, 1 repeated, 2
// changing).
void BM_ReplayMaximum(benchmark::State &state)
{
    static double noViewMbps[3] = {0, 0, 0};
    const int viewArg = int(state.range(0));
    const int answers = int(state.range(1));
    const QByteArray &data = recording(answers);
    QTemporaryDir dir;
    MainWindow window;
    window.resize(1500, 950);
    window.show();
    if (viewArg)
        QMetaObject::invokeMethod(&window, "onSubwndToolbtnClicked", Q_ARG(int, 6));
    if (viewArg == 2) {
        auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == ConfigureView::PageCfgTp)
                tree->setCurrentItem(*it);
    }
    state.counters["views"] = double(window.findChild<QMdiArea *>()->subWindowList().size());
    QToolButton *play = bench::replay_at_maximum(window, dir, data);
    if (!play) {
        state.SkipWithError("cannot write the recording");
        return;
    }

    double best = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        play->click(); // returns when the whole file has been replayed
        best = std::max(best, double(data.size()) / (double(t.nsecsElapsed()) / 1e9) / 1e6);
    }
    state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
    state.counters["MB/s(best)"] = best;
    if (!viewArg)
        noViewMbps[answers] = best;
    else
        state.counters["ratio_to_no_view"] =
            noViewMbps[answers] > 0 ? best / noViewMbps[answers] : 0;
}
BENCHMARK(BM_ReplayMaximum)
    ->ArgNames({"configview", "answers"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_gui_benchmarks(argc, argv);
}
