// The receiver figures over a day at 10 Hz: 864,000 figures into one frame of
// four plots with four values each, then Re Calculate and the CSV export of a
// day's plot, each against a reference measured in the same run.
//
// Per figure: the cost in the last hour against the first (replots are
// coalesced to one per 100 ms, so they are timed apart: one replot after an
// hour and after a day). Re Calculate of 4 graphs x 864,000 points against
// std::sort of the same values; the export of 864,000 keys x 4 graphs against
// writing the same lines with snprintf. Reference and numerator alternate,
// five times each, and the ratios divide the medians.

#include "FigureFrame.h"
#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "bench_road.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int kFiguresPerDay = 86400 * 10;
const int kFiguresPerHour = 36000;
const int kRounds = 5;

figure_s makeFigure(int i)
{
    figure_s f;
    std::memset(&f, 0, sizeof f);
    f.number = 1;
    for (int p = 0; p < 4; ++p) {
        figure_plot &r = f.plots[p];
        r.valid = 1;
        std::snprintf(r.title, sizeof r.title, "Plot %d", p);
        r.x = float(i) / 10;
        for (int v = 0; v < 4; ++v) {
            r.y[v] = float(std::sin(i * 1e-3 * (v + 1) + p) * (10 + v));
            r.has_y[v] = 1;
        }
        r.count = 4;
    }
    return f;
}

using bench::median;
using bench::seconds;

// A frame holding a day of figures, shared by the later cases. It goes with
// the application: a widget destroyed after it crashes the exit.
FigureFrame *dayFrame()
{
    static FigureFrame *frame = nullptr;
    if (!frame) {
        frame = new FigureFrame;
        qAddPostRoutine([] {
            delete frame;
            frame = nullptr;
        });
        frame->resize(1200, 1000);
        frame->show();
        for (int i = 0; i < kFiguresPerDay; ++i)
            frame->showFigure(makeFigure(i));
    }
    return frame;
}

void BM_DayOfFigures(benchmark::State &state)
{
    for (auto _ : state) {
        FigureFrame frame;
        frame.resize(1200, 1000);
        frame.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        double firstHour = 0, lastHour = 0, replotHour = 0, replotDay = 0;
        // Thread CPU time beside the wall clock: the hours lie far apart,
        // and what other processes take of the cores shows only in the latter.
        double cpuMark = 0, cpuFirst = 0, cpuLast = 0;
        clock.start();
        cpuMark = bench::thread_cpu_ms();
        for (int i = 0; i < kFiguresPerDay; ++i) {
            if (i == kFiguresPerHour) {
                firstHour = clock.nsecsElapsed() / 1e9;
                cpuFirst = bench::thread_cpu_ms() - cpuMark;
                frame.replotNow(); // axes up to date; the redraw alone is timed
                replotHour = seconds([&] {
                    for (int k = 0; k < 4; ++k)
                        frame.plot(k)->replot(QCustomPlot::rpRefreshHint);
                });
                clock.restart();
            }
            if (i == kFiguresPerDay - kFiguresPerHour) {
                clock.restart();
                cpuMark = bench::thread_cpu_ms();
            }
            frame.showFigure(makeFigure(i));
        }
        lastHour = clock.nsecsElapsed() / 1e9;
        cpuLast = bench::thread_cpu_ms() - cpuMark;
        frame.replotNow();
        replotDay = seconds([&] {
            for (int k = 0; k < 4; ++k)
                frame.plot(k)->replot(QCustomPlot::rpRefreshHint);
        });
        state.SetIterationTime(firstHour + lastHour);
        state.counters["us_per_figure_first_hour"] = firstHour / kFiguresPerHour * 1e6;
        state.counters["us_per_figure_last_hour"] = lastHour / kFiguresPerHour * 1e6;
        state.counters["ratio_last_to_first_hour"] = lastHour / firstHour;
        state.counters["ratio_last_to_first_hour_cpu"] = cpuLast / cpuFirst;
        state.counters["ms_replot_4_plots_after_hour"] = replotHour * 1e3;
        state.counters["ms_replot_4_plots_after_day"] = replotDay * 1e3;
        state.counters["points_per_graph"] = frame.plot(0)->graph(0)->dataCount();
    }
}
BENCHMARK(BM_DayOfFigures)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ReCalculateDay(benchmark::State &state)
{
    FigureFrame *frame = dayFrame();
    QCustomPlot *plot = frame->plot(0);
    plot->xAxis->setRange(-1, kFiguresPerDay);
    StatisticsPanel *panel = frame->panel(0);
    std::vector<std::vector<double>> values(4);
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < plot->graph(g)->dataCount(); ++i)
            values[size_t(g)].push_back(plot->graph(g)->dataMainValue(i));
    for (auto _ : state) {
        std::vector<double> mine, reference;
        for (int r = 0; r < kRounds; ++r) {
            reference.push_back(seconds([&] {
                for (const auto &v : values) {
                    std::vector<double> copy = v;
                    std::sort(copy.begin(), copy.end());
                    benchmark::DoNotOptimize(copy.data());
                }
            }));
            mine.push_back(seconds([&] { panel->recalculate(); }));
        }
        state.SetIterationTime(median(mine));
        state.counters["ms_recalculate"] = median(mine) * 1e3;
        state.counters["ms_std_sort"] = median(reference) * 1e3;
        state.counters["ratio_to_std_sort"] = median(mine) / median(reference);
        state.counters["count_graph0"] = panel->channel(0).count;
    }
}
BENCHMARK(BM_ReCalculateDay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportDay(benchmark::State &state)
{
    FigureFrame *frame = dayFrame();
    QCustomPlot *plot = frame->plot(0);
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("mine.CSV"));
    const QByteArray reference = dir.filePath(QStringLiteral("reference.CSV")).toLocal8Bit();
    const int keys = plot->graph(0)->dataCount();
    // The reference writes the same lines from plain arrays: every graph
    // has a point at every key here.
    std::vector<double> k(static_cast<size_t>(keys)), v[4];
    for (int i = 0; i < keys; ++i)
        k[size_t(i)] = plot->graph(0)->dataMainKey(i);
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < keys; ++i)
            v[g].push_back(plot->graph(g)->dataMainValue(i));
    const auto writeReference = [&] {
        std::FILE *out = std::fopen(reference.constData(), "wb");
        std::fputs("Keys,Graph 1,Graph 2,Graph 3,Graph 4\n", out);
        char line[512];
        for (int i = 0; i < keys; ++i) {
            const int n =
                std::snprintf(line, sizeof line, "%f,%f,%f,%f,%f\n", k[size_t(i)], v[0][size_t(i)],
                              v[1][size_t(i)], v[2][size_t(i)], v[3][size_t(i)]);
            std::fwrite(line, 1, size_t(n), out);
        }
        std::fclose(out);
    };
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int r = 0; r < kRounds; ++r) {
            theirs.push_back(seconds(writeReference));
            ours.push_back(seconds([&] { frame->exportPlot(plot, mine); }));
        }
        QFile a(mine), b(QString::fromLocal8Bit(reference));
        a.open(QIODevice::ReadOnly);
        b.open(QIODevice::ReadOnly);
        const bool same = a.readAll() == b.readAll();
        state.SetIterationTime(median(ours));
        state.counters["ms_export"] = median(ours) * 1e3;
        state.counters["ms_snprintf_reference"] = median(theirs) * 1e3;
        state.counters["ratio_to_snprintf"] = median(ours) / median(theirs);
        state.counters["files_identical"] = same ? 1 : 0;
    }
}
BENCHMARK(BM_ExportDay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // One debug line per figure would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return bench::run_gui_benchmarks(argc, argv);
}
