// Resident memory of the window with every view open, after a minute and
// after an hour of a 10 Hz multi-constellation stream (with a heading for the
// heading view). The stream goes straight into the window's parsers at full
// speed, a minute of it made at a time, and the event loop runs after each
// second of it so the views repaint what they took in. What may grow is
// what the views keep by design below their caps: a point per epoch in the
// fix scatter and in each time plot. The bench reports that budget beside the
// growth.
//
//   bench_views_memory [--benchmark_min_time=...]
#include "FixView.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "PlotsView.h"
#include "QCustomPlotWrapper.h"
#include "bench_road.h"
#include "fixpoint.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kEpochsPerMinute = 600;

// The epochs of one minute of stream, each with a heading sentence.
std::vector<QByteArray> minuteOfEpochs(int minute)
{
    std::vector<QByteArray> epochs;
    epochs.reserve(kEpochsPerMinute);
    char body[64];
    for (int i = 0; i < kEpochsPerMinute; ++i) {
        const int e = minute * kEpochsPerMinute + i;
        QByteArray epoch = NmeaStreamGenerator::generate(1, e);
        std::snprintf(body, sizeof body, "GNTHS,%.2f,A", double(e % 3600) / 10.0);
        epoch += nmea_make_sentence(body);
        epochs.push_back(epoch);
    }
    return epochs;
}

// Points the time plots hold, over all plots.
qint64 plotPoints(MainWindow &win)
{
    qint64 points = 0;
    for (PlotsView *view : win.findChildren<PlotsView *>())
        for (int p = 0; p < PlotsView::PlotCount; ++p)
            points += view->plot(p)->graph(0)->data()->size();
    return points;
}

void BM_HourWithEveryView(benchmark::State &state)
{
    const int minutes = int(state.range(0));
    for (auto _ : state) {
        MainWindow win;
        state.counters["views"] = bench::open_every_view(win);
        QCoreApplication::processEvents();
        auto *parser = win.findChild<NmeaParser *>();
        auto reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(*reader);
        const bool fixView = win.findChild<FixView *>() != nullptr;

        double rssMinute = 0;
        qint64 pointsMinute = 0;
        qint64 bytes = 0;
        const double cpu0 = bench::cpu_seconds();
        for (int m = 0; m < minutes; ++m) {
            int e = 0;
            for (const QByteArray &epoch : minuteOfEpochs(m)) {
                for (const char c : epoch)
                    parser->parseByte(*reader, c);
                if (++e % 10 == 0)
                    QCoreApplication::processEvents();
                bytes += epoch.size();
            }
            if (m == 0) {
                rssMinute = bench::resident_megabytes();
                pointsMinute = plotPoints(win);
            }
        }
        const double cpu = bench::cpu_seconds() - cpu0;
        const double rssEnd = bench::resident_megabytes();
        const qint64 epochsAfterMinute = qint64(minutes - 1) * kEpochsPerMinute;
        // What the views keep by design: a scatter point (with the link of
        // its canvas pixel chain) per epoch, a graph point per plotted value.
        const double budget =
            ((fixView ? double(epochsAfterMinute) * (sizeof(fixpoint) + sizeof(int32_t)) : 0.0) +
             double(plotPoints(win) - pointsMinute) * sizeof(QCPGraphData)) /
            (1024.0 * 1024.0);
        state.SetIterationTime(cpu);
        state.counters["stream_MB"] = double(bytes) / 1e6;
        state.counters["rss_minute_MB"] = rssMinute;
        state.counters["rss_end_MB"] = rssEnd;
        state.counters["growth_MB"] = rssEnd - rssMinute;
        state.counters["kept_by_design_MB"] = budget;
        state.counters["plot_points"] = double(plotPoints(win));
    }
}
BENCHMARK(BM_HourWithEveryView)
    ->ArgName("minutes")
    ->Arg(60)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_gui_benchmarks(argc, argv);
}
