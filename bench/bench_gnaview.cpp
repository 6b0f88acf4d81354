// The analysis view's two heavy moments, each against a reference measured
// in the same run:
// - a day of 10 Hz results (864,000 lines, 16 value columns in two groups)
//   plotted into one shown figure, queued replot and statistics included,
//   against reading the same file's lines with getline and converting
//   every field with strtod;
// - opening the view (32 figures of eight plots and eight statistics
//   panels) against making 256 bare QCustomPlot widgets in one layout;
//   taking either down is not timed.
// Reference and numerator alternate, five times each, and the ratios divide
// the medians.

#include "GNAFigure.h"
#include "GNAView.h"
#include "QCustomPlotWrapper.h"
#include "bench_road.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int kLinesPerDay = 86400 * 10;
const int kValues = 16;
const int kRounds = 5;

using bench::median;
using bench::seconds;

// Two groups of eight series, values with three decimals, stamps from
// 2023-04-15 00:00:00.0 in tenths of a second.
QString writeDay(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("day.csv"));
    std::FILE *out = std::fopen(path.toLocal8Bit().constData(), "wb");
    std::fputs("date_time", out);
    for (int g = 1; g <= 2; ++g)
        for (int s = 1; s <= 8; ++s)
            std::fprintf(out, ",G%02d-s%d", g, s);
    std::fputc('\n', out);
    for (int i = 0; i < kLinesPerDay; ++i) {
        const int t = i / 10;
        std::fprintf(out, "230415%02d%02d%02d.%d", t / 3600, t / 60 % 60, t % 60, i % 10);
        for (int v = 0; v < kValues; ++v)
            std::fprintf(out, ",%.3f", std::sin(i * 1e-4 * (v + 1)) * (10 + v) + 40);
        std::fputc('\n', out);
    }
    std::fclose(out);
    return path;
}

// The least any reader of the file does: every line, every field through
// strtod.
double readWithStrtod(const QByteArray &path)
{
    std::FILE *in = std::fopen(path.constData(), "rb");
    char *line = nullptr;
    size_t capacity = 0;
    double sum = 0;
    while (getline(&line, &capacity, in) > 0) {
        char *p = line;
        for (;;) {
            char *end = nullptr;
            sum += std::strtod(p, &end);
            while (*end && *end != ',')
                ++end;
            if (*end != ',')
                break;
            p = end + 1;
        }
    }
    std::free(line);
    std::fclose(in);
    return sum;
}

void BM_DayOfResultsIntoOneFigure(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeDay(dir);
    const QStringList groups{QStringLiteral("G01"), QStringLiteral("G02")};
    GNAFigure figure;
    figure.resize(1200, 1000);
    figure.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        std::vector<double> mine, reference;
        for (int r = 0; r < kRounds; ++r) {
            reference.push_back(
                seconds([&] { benchmark::DoNotOptimize(readWithStrtod(path.toLocal8Bit())); }));
            mine.push_back(seconds([&] {
                figure.plotCsvFile(path, groups);
                // The queued replots of the two plots.
                QCoreApplication::processEvents();
            }));
        }
        state.SetIterationTime(median(mine));
        state.counters["s_plot_day"] = median(mine);
        state.counters["s_getline_strtod"] = median(reference);
        state.counters["ratio_to_strtod"] = median(mine) / median(reference);
        state.counters["points_per_graph"] = figure.plot(1)->graph(7)->dataCount();
    }
}
BENCHMARK(BM_DayOfResultsIntoOneFigure)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_OpenView(benchmark::State &state)
{
    QSettings().clear();
    for (auto _ : state) {
        std::vector<double> mine, reference;
        for (int r = 0; r < kRounds; ++r) {
            // Taking them down is no part of opening.
            std::unique_ptr<QWidget> parent;
            reference.push_back(seconds([&] {
                parent = std::make_unique<QWidget>();
                auto *layout = new QHBoxLayout(parent.get());
                for (int i = 0; i < GNAView::Figures * GNAFigure::Plots; ++i)
                    layout->addWidget(new QCustomPlot(parent.get()));
            }));
            parent.reset();
            std::unique_ptr<GNAView> view;
            mine.push_back(seconds([&] { view = std::make_unique<GNAView>(); }));
            view.reset();
        }
        state.SetIterationTime(median(mine));
        state.counters["ms_open_view"] = median(mine) * 1e3;
        state.counters["ms_256_bare_plots"] = median(reference) * 1e3;
        state.counters["ratio_to_bare_plots"] = median(mine) / median(reference);
    }
}
BENCHMARK(BM_OpenView)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // One debug line per figure would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return bench::run_gui_benchmarks(argc, argv);
}
