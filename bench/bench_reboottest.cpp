// The reboot test view with 100, 10,000 and 99,999 rows: one tick of a
// running task, and one statistics update (the last row's cost written
// again, then the line refreshed), beside a reference that sums the same
// costs from an array, measured in the same run. Each figure is also given
// as a ratio to the same operation at 100 rows.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_reboottest

#include "ManualRebootClock.h"
#include "RebootTestView.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const gnss_latlong validFix = {31.5, 121.25, 1};

struct Rig
{
    std::unique_ptr<RebootTestView> view;
    ManualRebootClock *clock = nullptr;
    std::vector<float> costs;

    void tick(int ms)
    {
        clock->advance(ms);
        QTimerEvent event(view->tickTimerId());
        QCoreApplication::sendEvent(view.get(), &event);
    }
};

// A shown view whose loop has run rows - 1 fixed tasks and waits in the last
// one, restarted at run time 0.
Rig &rigWithRows(int rows)
{
    static std::map<int, std::unique_ptr<Rig>> rigs;
    std::unique_ptr<Rig> &slot = rigs[rows];
    if (slot)
        return *slot;
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("RebootTestView/TestCount"), 99999);
    settings.setValue(QStringLiteral("RebootTestView/TimePloy"), 1);
    settings.setValue(QStringLiteral("RebootTestView/MinHolding"), 1);
    settings.setValue(QStringLiteral("RebootTestView/MaxHolding"), 1);
    settings.setValue(QStringLiteral("RebootTestView/TestTimeout"), 999999);
    slot = std::make_unique<Rig>();
    Rig &rig = *slot;
    rig.view = std::make_unique<RebootTestView>();
    rig.view->resize(760, 430);
    rig.view->show();
    auto clock = std::make_unique<ManualRebootClock>();
    rig.clock = clock.get();
    rig.view->setClock(std::move(clock));
    QObject::connect(rig.view.get(), &RebootTestView::pollSerialportIsOpen, rig.view.get(),
                     [&rig] { rig.view->onSerialportIsOpen(true); });
    rig.view->findChild<QPushButton *>(QStringLiteral("pushButtonTest"))->click();
    const auto t0 = std::chrono::steady_clock::now();
    unsigned seed = 99;
    for (int i = 0; i + 1 < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int cost = 100 + int((seed >> 16) % 90000);
        rig.view->onNmeaMessage("$GPTXT,01,01,02,GASGN*00\r\n");
        rig.tick(cost);
        rig.view->onGnssLatlong(validFix);
        rig.costs.push_back(QString::asprintf("%.1f", cost / 1000.0).toFloat());
        rig.tick(1000);
    }
    rig.view->onNmeaMessage("$GPTXT,01,01,02,GASGN*00\r\n");
    rig.costs.push_back(0.0f);
    std::printf("%d rows made in %.2f s\n", rig.view->findChild<QTableWidget *>()->rowCount(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return rig;
}

std::map<std::string, double> &baseline()
{
    static std::map<std::string, double> times;
    return times;
}

// Reports the mean time per iteration in ns and its ratio to the same
// benchmark at 100 rows.
template <typename Body> void timed(benchmark::State &state, const std::string &name, Body body)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
        double(state.iterations());
    if (state.range(0) == 100)
        baseline()[name] = ns;
    state.counters["ns"] = ns;
    state.counters["ratio_to_100"] = baseline()[name] > 0 ? ns / baseline()[name] : 0;
}

void BM_Tick(benchmark::State &state)
{
    Rig &rig = rigWithRows(int(state.range(0)));
    // The task waits for its fix; its run time grows 33 ms a tick, and the
    // run-time cell changes with it.
    timed(state, "tick", [&] { rig.tick(33); });
}

void BM_StatisticsUpdate(benchmark::State &state)
{
    Rig &rig = rigWithRows(int(state.range(0)));
    // A fix at run time 0 leaves the task unfixed: every position writes
    // the last row's cost again and refreshes the line.
    timed(state, "update", [&] { rig.view->onGnssLatlong(validFix); });
}

void BM_ReferenceSum(benchmark::State &state)
{
    Rig &rig = rigWithRows(int(state.range(0)));
    timed(state, "reference", [&] {
        float sum = 0;
        for (float c : rig.costs)
            sum += c;
        benchmark::DoNotOptimize(sum);
    });
}

} // namespace

// The updates first: they need the last task still at run time 0.
BENCHMARK(BM_StatisticsUpdate)->Arg(100)->Arg(10000)->Arg(99999);
BENCHMARK(BM_Tick)->Arg(100)->Arg(10000)->Arg(99999);
BENCHMARK(BM_ReferenceSum)->Arg(100)->Arg(10000)->Arg(99999);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3-bench"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
