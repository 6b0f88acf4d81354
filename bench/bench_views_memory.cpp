// Resident memory of the window with every view open, after a minute and
// after an hour of a 10 Hz multi-constellation stream (with a heading for the
// heading view). The stream goes straight into the window's parsers at full
// speed, a minute of it made at a time, and the event loop runs after each
// second of it so the views repaint what they took in. What may grow is
// what the views keep by design below their caps: a point per epoch in the
// fix scatter and in each time plot. The bench reports that budget beside the
// growth.
//
// BM_ToolsWithEveryView feeds the test tools and analysis views as well:
// a "$VQPPS" time-pulse sentence each second, a receiver figure of two plots
// each epoch and MON-HIST and MON-SPECTRUM frames each second, through the
// window's parsers as they arrive from a receiver.
//
//   bench_views_memory [--benchmark_filter=...]
#include "FixView.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "PlotsView.h"
#include "QCustomPlotWrapper.h"
#include "bench_road.h"
#include "fixpoint.h"
#include "keobin_reader.h"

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

// What a receiver of the test tools adds to epoch e: a time pulse each
// second, a figure each epoch, the IF frames each second.
QByteArray toolsInput(int e)
{
    char body[128];
    QByteArray out;
    std::snprintf(body, sizeof body, "PLOTS,1,2,1,Clock bias,%d.5,%d,%d", e, e % 13, e % 7);
    out += nmea_make_sentence(body);
    std::snprintf(body, sizeof body, "PLOTS,1,2,2,Drift,%d.5,-%d", e, e % 11);
    out += nmea_make_sentence(body);
    if (e % 10 != 0)
        return out;
    QByteArray pps = "VQPPS," + QByteArray::number(e / 10) + ",8";
    for (int k = 0; k < 8; ++k)
        pps +=
            ",1," + QByteArray::number(e / 10 + k) + "," + QByteArray::number(e % 97 - 48) + ",0";
    out += nmea_make_sentence(pps);
    QByteArray hist(1028, '\x01'), spectrum(524, '\x02');
    hist[2] = spectrum[2] = 0;
    out += keobin_make_frame(0x0A, 0x30, hist);
    out += keobin_make_frame(0x0A, 0x31, spectrum);
    return out;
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

void everyViewFor(benchmark::State &state, bool tools)
{
    const int minutes = int(state.range(0));
    for (auto _ : state) {
        MainWindow win;
        state.counters["views"] = bench::open_every_view(win);
        QCoreApplication::processEvents();
        auto *parser = win.findChild<NmeaParser *>();
        auto reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(*reader);
        auto *keobin = win.findChild<KeobinParser *>();
        auto frames = std::make_unique<keobin_reader>();
        keobin_reader_clear(*frames);
        const bool fixView = win.findChild<FixView *>() != nullptr;

        double rssMinute = 0;
        qint64 pointsMinute = 0;
        qint64 bytes = 0;
        const double cpu0 = bench::cpu_seconds();
        for (int m = 0; m < minutes; ++m) {
            int e = 0;
            for (QByteArray &epoch : minuteOfEpochs(m)) {
                if (tools)
                    epoch += toolsInput(m * kEpochsPerMinute + e);
                for (const char c : epoch) {
                    parser->parseByte(*reader, c);
                    if (tools)
                        keobin->parseByte(*frames, uint8_t(c));
                }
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
void BM_HourWithEveryView(benchmark::State &state)
{
    everyViewFor(state, false);
}
BENCHMARK(BM_HourWithEveryView)
    ->ArgName("minutes")
    ->Arg(60)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ToolsWithEveryView(benchmark::State &state)
{
    everyViewFor(state, true);
}
BENCHMARK(BM_ToolsWithEveryView)
    ->ArgName("minutes")
    ->Arg(60)
    ->Arg(240)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_gui_benchmarks(argc, argv);
}
