// The time plots' hot path: one epoch of values into six plots, for a whole
// day at 10 Hz, and the redraw of all six plots once that day is in them.

#include "PlotsView.h"
#include "QCustomPlotWrapper.h"
#include "bench_road.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

const int kEpochsPerDay = 86400 * 10;

// One epoch as the NMEA parser delivers it: GGA then RMC.
void feedEpoch(PlotsView &view, int i)
{
    const int tenths = i % kEpochsPerDay;
    const gnss_time t{tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10 * 100, 1};
    view.onGnssTime(t);
    view.onGnssFixQuality(i % 1000 < 50 ? '2' : '1');
    const gnss_latlong pos{30.5 + 1e-4 * std::sin(i * 1e-3), 120.25 + 1e-4 * std::cos(i * 1e-3), 1};
    view.onGnssLatlong(pos);
    view.onGnssAltitude(gnss_altitude{40.0 + 3.0 * std::sin(i * 1e-2), 1});
    view.onGnssTime(t);
    view.onGnssLatlong(pos);
    view.onGnssVelocity(gnss_velocity{float(5.0 + std::sin(i * 1e-2)), float(i % 3600) / 10.0f, 1});
}

std::unique_ptr<PlotsView> showAllPlots()
{
    QSettings().setValue(QStringLiteral("PlotsView/PlotsMask"), 63u);
    auto view = std::make_unique<PlotsView>();
    view->resize(1200, 900);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

void BM_DayAt10Hz(benchmark::State &state)
{
    for (auto _ : state) {
        const double rssBefore = bench::resident_megabytes();
        std::unique_ptr<PlotsView> view = showAllPlots();
        QElapsedTimer clock;
        clock.start();
        qint64 lastHourStart = 0;
        for (int i = 0; i < kEpochsPerDay; ++i) {
            if (i == kEpochsPerDay - 36000)
                lastHourStart = clock.nsecsElapsed();
            feedEpoch(*view, i);
        }
        const qint64 total = clock.nsecsElapsed();
        state.SetIterationTime(total / 1e9);
        state.counters["ns_per_epoch"] = double(total) / kEpochsPerDay;
        state.counters["ns_per_epoch_last_hour"] = double(total - lastHourStart) / 36000;
        int points = 0;
        for (int p = 0; p < PlotsView::PlotCount; ++p)
            points += view->plot(p)->graph(0)->data()->size();
        state.counters["points_kept"] = points;
        state.counters["rss_growth_MB"] = bench::resident_megabytes() - rssBefore;
    }
}
BENCHMARK(BM_DayAt10Hz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What one tick of the view's timer costs at worst: all six plots redrawn,
// after a minute and after a full day of epochs.
void BM_RedrawSixPlots(benchmark::State &state)
{
    std::unique_ptr<PlotsView> view = showAllPlots();
    const int epochs = int(state.range(0));
    for (int i = 0; i < epochs; ++i)
        feedEpoch(*view, i);
    // Let the view's timer bring the axes and the drawing up to date.
    QTest::qWait(250);
    for (auto _ : state)
        for (int p = 0; p < PlotsView::PlotCount; ++p)
            view->plot(p)->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_RedrawSixPlots)->Arg(600)->Arg(kEpochsPerDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3-bench"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
