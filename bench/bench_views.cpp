// Cost of the open views on a live stream: the 10 Hz multi-constellation
// NMEA stream is fed epoch by epoch through the main window's parser, byte by
// byte as the receive road feeds it, with no view open and then with every
// view of the factory open in its sub-window; the event loop runs after each
// epoch, so every view repaints once per epoch as it would live. Reports the
// CPU share at 10 Hz and the longest event-loop turn (the lag a user feels).
// Run it on a display (or QT_QPA_PLATFORM=offscreen).
#include "MainWindow.h"
#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "ViewFactory.h"

#include <QApplication>
#include <QMdiArea>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// One minute of stream cut into its 600 epochs (an epoch opens with GGA).
// Each epoch is sent several times over so that the stream carries at least
// 92 KB/s, what a busy multi-band receiver sends at 10 Hz; the views then
// get several tables per epoch, which makes the figure an upper bound.
const std::vector<QByteArray> &epochs()
{
    static const std::vector<QByteArray> cut = [] {
        const QByteArray s = NmeaStreamGenerator::generate(600);
        const int copies = int((92000 * 60 + s.size() - 1) / s.size());
        std::vector<QByteArray> out;
        qsizetype start = 0;
        while (start < s.size()) {
            qsizetype next = s.indexOf("$GNGGA", start + 1);
            if (next < 0)
                next = s.size();
            out.push_back(s.mid(start, next - start).repeated(copies));
            start = next;
        }
        return out;
    }();
    return cut;
}

double cpu_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// rows: the factory rows to open, as indexes into its table.
void run(benchmark::State &state, const std::vector<int> &rows)
{
    MainWindow main;
    main.resize(1500, 950);
    main.show();
    for (int i : rows)
        QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked",
                                  Q_ARG(int, ViewFactory::rowAt(i).id));
    main.findChild<QMdiArea *>()->tileSubWindows();
    QCoreApplication::processEvents();
    auto *parser = main.findChild<NmeaParser *>();
    auto reader = std::make_unique<nmea_reader>();

    // The first turns include the views' first show and font loading.
    const int warmUp = 10;
    double firstTurns = 0;
    double worstTurn = 0;
    qint64 bytes = 0;
    qint64 epochCount = 0;
    const double cpu0 = cpu_seconds();
    for (auto _ : state) {
        for (const QByteArray &epoch : epochs()) {
            const auto t0 = clock_type::now();
            for (char c : epoch)
                parser->parseByte(*reader, c);
            QCoreApplication::processEvents();
            const double turn =
                std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
            if (epochCount < warmUp)
                firstTurns = std::max(firstTurns, turn);
            else
                worstTurn = std::max(worstTurn, turn);
            bytes += epoch.size();
            ++epochCount;
        }
    }
    const double cpu = cpu_seconds() - cpu0;
    // Stream time covered: epochs at 10 Hz.
    const double streamSeconds = epochCount / 10.0;
    state.counters["views"] = double(rows.size());
    state.counters["KB/s of stream"] = bytes / streamSeconds / 1000.0;
    state.counters["CPU % at 10 Hz"] = 100.0 * cpu / streamSeconds;
    state.counters["worst turn ms"] = worstTurn;
    state.counters["first turns ms"] = firstTurns;
    state.counters["mean epoch ms"] = 1000.0 * cpu / epochCount;
}

void BM_LiveStreamNoViews(benchmark::State &state)
{
    run(state, {});
}
BENCHMARK(BM_LiveStreamNoViews)->Unit(benchmark::kMillisecond)->Iterations(2);

// One view at a time, to see which one costs what.
void BM_LiveStreamOneView(benchmark::State &state)
{
    const int row = int(state.range(0));
    state.SetLabel(ViewFactory::rowAt(row).className);
    run(state, {row});
}
BENCHMARK(BM_LiveStreamOneView)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->DenseRange(0, ViewFactory::rowCount() - 1);

void BM_LiveStreamViewsOpen(benchmark::State &state)
{
    std::vector<int> rows;
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        rows.push_back(i);
    run(state, rows);
}
BENCHMARK(BM_LiveStreamViewsOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3-bench"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
