// Painting the fix scatter at its cap of 604800 points: the steady state
// (one new epoch per paint), a full rebuild of the dot layer (zoom, drag,
// follow), and the cap itself (the oldest point leaves with every epoch).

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

} // namespace

BENCHMARK(BM_PaintNewEpoch)->Arg(3600)->Arg(600000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRebuild)->Arg(3600)->Arg(604800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAtCap)->Unit(benchmark::kMillisecond);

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
