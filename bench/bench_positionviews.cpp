// The position views' hot paths. The fix scatter painted at its cap of
// 604800 points: the steady state (one new epoch per paint), a full rebuild
// of the dot layer (zoom, drag, follow) and the cap itself (the oldest point
// leaves with every epoch). The data tables view's cost per epoch: one
// satellite table of a four-constellation receiver with two or three signals
// per satellite, and the read-outs of one fix.

#include "DataView.h"
#include "FixView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

const int kWidth = 800;
const int kHeight = 600;

gnss_time second_of_day(long n)
{
    return gnss_time{int(n / 3600 % 24), int(n / 60 % 60), int(n % 60), 0, 1};
}

// A receiver standing still: fixes scattered about 15 m around one point,
// shown at 0.1 m per pixel so that they cover most of the canvas.
struct Scatter
{
    std::mt19937 rng{42};
    std::normal_distribution<double> metres{0.0, 15.0};
    long next = 0;

    void epoch(FixView &view)
    {
        const double lat = 31.2 + metres(rng) / 111000.0;
        const double lon = 121.5 + metres(rng) / 95000.0;
        view.onGnssTime(second_of_day(next++));
        view.onGnssFixQuality("1245"[next % 4]);
        view.onGnssLatlong({lat, lon, 1});
    }
};

struct Canvas
{
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    void paint(FixView &view)
    {
        image.fill(Qt::white);
        QPainter p(&image);
        view.paintCanvas(p, kWidth, kHeight);
    }
};

void fill(FixView &view, Scatter &scatter, long count)
{
    for (long i = 0; i < count; ++i)
        scatter.epoch(view);
    view.zoomOut(); // to level 5 ...
    for (int i = 0; i < 4; ++i)
        view.zoomOut(); // ... and on to 9: 0.1 m per pixel
}

// Stays below the cap for the benchmark's iterations.
void BM_PaintNewEpoch(benchmark::State &state)
{
    FixView view;
    Scatter scatter;
    Canvas canvas;
    fill(view, scatter, state.range(0) - 1);
    canvas.paint(view);
    for (auto _ : state) {
        state.PauseTiming();
        scatter.epoch(view);
        state.ResumeTiming();
        canvas.paint(view);
    }
    state.counters["points"] = double(view.pointCount());
    state.counters["drawn"] = view.paintedPointCount();
}

void BM_PaintRebuild(benchmark::State &state)
{
    FixView view;
    Scatter scatter;
    Canvas canvas;
    fill(view, scatter, state.range(0));
    int step = 0;
    for (auto _ : state) {
        // Alternate between two zoom levels: every paint redraws every dot.
        if (step++ % 2)
            view.zoomIn();
        else
            view.zoomOut();
        canvas.paint(view);
    }
    state.counters["points"] = double(view.pointCount());
}

void BM_PaintAtCap(benchmark::State &state)
{
    FixView view;
    Scatter scatter;
    Canvas canvas;
    fill(view, scatter, long(FixView::kMaxPoints));
    canvas.paint(view);
    for (auto _ : state) {
        state.PauseTiming();
        scatter.epoch(view); // the oldest point leaves
        state.ResumeTiming();
        canvas.paint(view);
    }
    state.counters["points"] = double(view.pointCount());
}

gnss_sate_table busy_sky()
{
    gnss_sate_table t{};
    auto add = [&t](int index, int prn, std::initializer_list<int> ids) {
        gnss_sate &s = t.sates[index];
        s.valid = 1;
        s.used = index % 3 != 0;
        s.prn = uint8_t(prn);
        s.elevation = uint8_t(10 + index % 70);
        s.azimuth = int16_t(index * 37 % 360);
        for (int id : ids) {
            s.signals[id].id = uint8_t(id);
            s.signals[id].valid = 1;
            s.signals[id].reported = 1;
            s.signals[id].cn0 = uint8_t(30 + (index + id) % 20);
        }
    };
    for (int prn = 1; prn <= 12; ++prn)
        add(prn, prn, {1, 5, 7}); // GPS L1, L2, L5
    for (int slot = 1; slot <= 8; ++slot)
        add(64 + slot, slot, {1, 3}); // GLONASS R1F, R2F
    for (int sv = 1; sv <= 10; ++sv)
        add(100 + sv, sv, {7, 1}); // Galileo E1b, E5a
    for (int sv = 1; sv <= 14; ++sv)
        add(200 + sv, sv, {1, 5, 3}); // BDS B1I, B2a, B1C
    return t;
}

void BM_SatelliteTableEpoch(benchmark::State &state)
{
    DataView view;
    gnss_sate_table sky = busy_sky();
    int epoch = 0;
    for (auto _ : state) {
        // Each epoch moves one C/N0 per satellite, as a live receiver does.
        for (auto &s : sky.sates)
            if (s.valid)
                s.signals[1].cn0 = uint8_t(30 + (epoch + s.prn) % 20);
        view.onGnssSatesInfo(sky);
        ++epoch;
    }
}

void BM_ReadoutsEpoch(benchmark::State &state)
{
    DataView view;
    int epoch = 0;
    for (auto _ : state) {
        view.onGnssTime({12, 0, epoch % 60, 0, 1});
        view.onGnssLatlong({31.2 + epoch * 1e-7, 121.5, 1});
        view.onGnssAltitude({10.0 + epoch % 10, 1});
        view.onGnssVelocity({0.5f, 12.0f, 1});
        view.onGnssFixQuality('1');
        view.onGnssHDop(0.8);
        ++epoch;
    }
}

} // namespace

BENCHMARK(BM_PaintNewEpoch)->Arg(3600)->Arg(600000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRebuild)->Arg(3600)->Arg(604800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAtCap)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SatelliteTableEpoch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadoutsEpoch)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
