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
// case, new values in every field of every answer. The same with the
// answers of the later pages (navigation, restart, extended time pulse,
// systems, week reference, limits, group delays and the six systems'
// satellite selections), the view open on its first page and on the
// satellite page (ratio at least 0.8). Satellite flip: one satellite answer
// that turns all 96 boxes of the grid over through their nested group slots,
// against setting the same boxes with their signals blocked, in the same run
// (ratio at most 3).

#include "ConfigureView.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "MixedStreamGenerator.h"
#include "NmeaParser.h"
#include "ViewFactory.h"
#include "bench_road.h"
#include "ui_ConfigureView.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMenu>
#include <QTableWidget>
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

// The answers of the later pages, with the six systems' satellite
// selections: repeated every epoch ...
QByteArray laterPageAnswers(int epoch);
QByteArray repeatedLaterAnswers(int)
{
    static const QByteArray answers = laterPageAnswers(1);
    return answers;
}

// ... or new in every field every epoch.
QByteArray laterPageAnswers(int epoch)
{
    cfg_navx navx{};
    navx.mask = uint32_t(epoch & 0x3FEF);
    navx.dynModel = uint8_t(epoch % 8);
    navx.fixMode = uint8_t(epoch % 4 | (epoch & 0x30));
    navx.minSVs = uint8_t(epoch);
    navx.maxSVs = uint8_t(epoch + 1);
    navx.minCN0 = uint8_t(epoch + 2);
    navx.init3DFix = uint8_t(epoch + 3);
    navx.minElev = int8_t(epoch % 181 - 90);
    navx.drLimit = uint8_t(epoch + 4);
    navx.navSystem = uint8_t(epoch % 8);
    navx.wnRollOver = uint16_t(epoch);
    navx.fixedAlt = float(epoch) * 0.25f;
    navx.fixedAltVar = float(epoch % 100);
    navx.pDop = float(epoch % 1000) * 0.5f;
    navx.tDop = float(epoch % 99);
    navx.pAcc = float(epoch % 10000);
    navx.tAcc = float(epoch % 5000);
    navx.staticHoldTh = float(epoch) * 0.01f;
    cfg_restart restart{};
    restart.startMode = uint8_t(epoch % 4);
    cfg_tpx tpx{};
    tpx.interval = uint32_t(1000000 + epoch);
    tpx.width = uint32_t(100000 + epoch);
    tpx.ppsOutMode = uint8_t(epoch % 4);
    tpx.ppsOutMask = uint8_t(epoch % 3);
    tpx.polarity = uint8_t(epoch % 2);
    tpx.timeRef = uint8_t(epoch / 2 % 2);
    tpx.timeSource = uint8_t(epoch % 9);
    tpx.antCableDelay = int16_t(epoch % 1000 - 500);
    tpx.userDelay = epoch * 7;
    cfg_sys sys{};
    sys.systemMask = uint8_t(epoch % 16);
    cfg_wnref wnref{};
    wnref.wnRollOver = uint16_t(epoch % 10000);
    cfg_navlmt navlmt{};
    navlmt.mask = uint32_t(epoch % 256);
    navlmt.minSVs = uint8_t(epoch % 99);
    navlmt.maxSVs = uint8_t((epoch + 1) % 99);
    navlmt.minCN0 = uint8_t((epoch + 2) % 99);
    navlmt.minElev = uint8_t((epoch + 3) % 99);
    navlmt.pDop = float(epoch % 99) + 0.5f;
    navlmt.tDop = float(epoch % 98) + 0.25f;
    navlmt.pAcc = float(epoch % 99999);
    navlmt.tAcc = float(epoch % 9999);
    cfg_tpgrp tpgrp{};
    tpgrp.hwDelayGps = int16_t(epoch % 2000 - 1000);
    tpgrp.hwDelayBds = int16_t(epoch % 300);
    tpgrp.hwDelayGln = int16_t(-epoch % 400);
    QByteArray frames = cfgFrame(0x07, navx) + cfgFrame(0x11, restart) + cfgFrame(0x12, tpx) +
                        cfgFrame(0x13, sys) + cfgFrame(0x14, wnref) + cfgFrame(0x15, navlmt) +
                        cfgFrame(0x20, tpgrp);
    for (int system = 0; system < 6; ++system) {
        cfg_sat sat{};
        sat.system = uint8_t(system);
        for (int n = 0; n < 48; ++n)
            sat.selection[n] = uint8_t((n + epoch + system) % 3);
        frames += cfgFrame(0x21, sat);
    }
    return frames;
}

// About 20 MB of the mixed NMEA and KEOBIN stream: without the pages'
// answers (0), with repeated (1) or with changing answers (2), with the later
// pages' answers repeated (3) or changing (4).
const QByteArray &recording(int answers)
{
    static const QByteArray recordings[5] = {mixed_stream::generate(kEpochs),
                                             mixed_stream::generate(kEpochs, repeatedAnswers),
                                             mixed_stream::generate(kEpochs, pageAnswers),
                                             mixed_stream::generate(kEpochs, repeatedLaterAnswers),
                                             mixed_stream::generate(kEpochs, laterPageAnswers)};
    return recordings[answers];
}

// Arguments: the view (0 none, 1 open on its first page, 2 open on the
// time-pulse page, 3 open on the satellite page) and the recording (answers
// 0 none, 1 repeated, 2 changing, 3 and 4 the later pages').
void BM_ReplayMaximum(benchmark::State &state)
{
    static double noViewMbps[5] = {0, 0, 0, 0, 0};
    const int viewArg = int(state.range(0));
    const int answers = int(state.range(1));
    const QByteArray &data = recording(answers);
    QTemporaryDir dir;
    MainWindow window;
    window.resize(1500, 950);
    window.show();
    if (viewArg)
        QMetaObject::invokeMethod(&window, "onSubwndToolbtnClicked", Q_ARG(int, 6));
    if (viewArg >= 2) {
        const int page = viewArg == 2 ? ConfigureView::PageCfgTp : ConfigureView::PageCfgSat;
        auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == page)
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
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({3, 3})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Args({3, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// Turning the whole satellite grid over: answers alternately all used and
// all off, through the view's slot (each box's group slot runs nested) or
// straight onto the boxes with their signals blocked.
double g_satBlockedUs = 0;

void BM_CfgSatFlip(benchmark::State &state)
{
    const bool throughSlots = state.range(0) != 0;
    // The debug line of every cleared signal is not the cost measured here.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    ConfigureView view;
    view.resize(900, 560);
    view.show();
    auto *table = view.findChild<QTableWidget *>(QStringLiteral("tableWidgetNavSat"));
    QList<QCheckBox *> boxes;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column : {1, 2})
            boxes << qobject_cast<QCheckBox *>(table->cellWidget(row, column));
    cfg_sat records[2] = {};
    for (uint8_t &selection : records[0].selection)
        selection = 2;
    int flips = 0;
    auto flip = [&] {
        if (throughSlots) {
            view.onCfgSat(records[flips % 2]);
        } else {
            const bool on = flips % 2 == 0;
            for (QCheckBox *box : std::as_const(boxes)) {
                const QSignalBlocker block(box);
                box->setChecked(on);
            }
        }
        ++flips;
    };
    double best = 1e300;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 100; ++i)
            flip();
        best = std::min(best, double(t.nsecsElapsed()) / 1e3 / 100);
    }
    QLoggingCategory::setFilterRules(QString());
    if (boxes.size() != 96 || boxes.at(0)->isChecked() != (flips % 2 == 1)) {
        state.SkipWithError("the grid did not turn over");
        return;
    }
    state.counters["us_per_flip(best)"] = best;
    if (!throughSlots)
        g_satBlockedUs = best;
    else
        state.counters["ratio_to_blocked"] = g_satBlockedUs > 0 ? best / g_satBlockedUs : 0;
}
BENCHMARK(BM_CfgSatFlip)
    ->ArgName("slots")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_gui_benchmarks(argc, argv);
}
