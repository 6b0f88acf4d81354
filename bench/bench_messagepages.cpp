// The message view's record pages, each against a reference measured in the
// same run:
// - BM_WriteFullPage: one write of a full record page on screen, every cell
//   changed since the last write: NAV2-SAT with 200 satellites and
//   NAV-SATINFO with 64. "share" = write time / the 100 ms between page
//   writes (aim for NAV2-SAT at most 0.03).
// - BM_WriteNav2Sat40After40: a 40-satellite NAV2-SAT page after another
//   40-satellite one, every filled cell changed, against the full 200-row
//   page measured in the same run. "ratio" = 40-row time / full time (aim at
//   most 1/3: rows past the count are emptied only where the last write
//   filled them).
// The cost of the whole stream with every page hidden is bench_messageview's
// BM_RoadWithMessageView.

#include "MessageView.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace {

double secondsOf(const std::chrono::steady_clock::time_point &t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Two NAV2-SAT records whose shown fields all differ, of n satellites.
std::pair<nav2_sat, nav2_sat> nav2SatPair(int n)
{
    std::pair<nav2_sat, nav2_sat> pair{};
    nav2_sat *both[] = {&pair.first, &pair.second};
    for (int i = 0; i < 2; ++i) {
        nav2_sat &m = *both[i];
        m.tow = 1000u + unsigned(i);
        m.svNumView = uint8_t(n);
        m.svNumUsed = uint8_t(n / 2 + i);
        for (int k = 0; k < 200; ++k) {
            nav2_sat_sv &sv = m.Svs[k];
            sv.chn = uint8_t(k + i);
            sv.svid = uint8_t(k + 1 + i);
            sv.gnssid = uint8_t((k + i) % 7);
            sv.flagx = uint8_t(4 + i);
            sv.quality = uint8_t(6 + i);
            sv.cn0 = uint8_t(30 + i + k % 20);
            sv.sigid = uint8_t((k + i) % 24);
            sv.elev = uint8_t(10 + i + k % 80);
            sv.azim = uint16_t(k + i);
            sv.prresi = int16_t(k - 100 + i);
        }
    }
    return pair;
}

std::pair<nav_satinfo, nav_satinfo> satInfoPair()
{
    std::pair<nav_satinfo, nav_satinfo> pair{};
    nav_satinfo *both[] = {&pair.first, &pair.second};
    for (int i = 0; i < 2; ++i) {
        nav_satinfo &m = *both[i];
        m.RunTime = 1000u + unsigned(i);
        m.NumViewGps = 16;
        m.NumFixGps = uint8_t(10 + i);
        m.NumViewBds = 16;
        m.NumFixBds = uint8_t(10 + i);
        m.NumViewGln = 16;
        m.NumFixGln = uint8_t(10 + i);
        m.NumViewGal = 16;
        m.NumFixGal = uint8_t(10 + i);
        for (int k = 0; k < 64; ++k) {
            nav_satinfo_sat &sat = m.Sats[k];
            sat.Chn = uint8_t(k + i);
            sat.SVID = uint8_t(k + 1 + i);
            sat.System = uint8_t((k + i) % 4);
            sat.SatFlags = uint8_t(0x0C + i);
            sat.MeasQuality = uint8_t(6 + i);
            sat.CN0 = uint8_t(30 + i + k % 20);
            sat.Elev = int8_t(10 + i + k % 80);
            sat.Azim = int16_t(k + i);
            sat.prRes = int16_t(k - 30 + i);
        }
    }
    return pair;
}

// A shown view with the page of path on screen.
struct ShownPage
{
    MessageView view;
    explicit ShownPage(const char *path)
    {
        view.resize(964, 560);
        view.show();
        auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (MessageView::itemPath(*it) == QLatin1String(path))
                tree->setCurrentItem(*it);
    }
};

// Seconds per write, alternating the two records.
template <typename Record, typename Slot>
double secondsPerWrite(MessageView &view, Slot slot, const std::pair<Record, Record> &pair,
                       int writes)
{
    (view.*slot)(pair.second);
    view.refreshPage();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < writes; ++i) {
        (view.*slot)(i % 2 ? pair.second : pair.first);
        view.refreshPage();
    }
    return secondsOf(t0) / writes;
}

void BM_WriteFullPage(benchmark::State &state)
{
    const bool nav2 = state.range(0) == 0;
    ShownPage page(nav2 ? "NAV2 > SAT" : "NAV > SATINFO");
    const auto nav2Records = nav2SatPair(200);
    const auto satInfoRecords = satInfoPair();
    double seconds = 0;
    int writes = 0;
    for (auto _ : state) {
        seconds += nav2
                       ? secondsPerWrite(page.view, &MessageView::onNav2Sat, nav2Records, 10)
                       : secondsPerWrite(page.view, &MessageView::onNavSatInfo, satInfoRecords, 10);
        ++writes;
    }
    const double perWrite = seconds / writes;
    state.SetLabel(nav2 ? "NAV2-SAT 200" : "NAV-SATINFO 64");
    state.counters["write_ms"] = perWrite * 1e3;
    state.counters["share"] = perWrite * 1e3 / MessageView::WriteIntervalMs;
}
BENCHMARK(BM_WriteFullPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteNav2Sat40After40(benchmark::State &state)
{
    ShownPage page("NAV2 > SAT");
    const auto full = nav2SatPair(200);
    const auto forty = nav2SatPair(40);
    double fullSeconds = 0;
    double fortySeconds = 0;
    for (auto _ : state) {
        fullSeconds += secondsPerWrite(page.view, &MessageView::onNav2Sat, full, 10);
        fortySeconds += secondsPerWrite(page.view, &MessageView::onNav2Sat, forty, 10);
    }
    state.counters["ratio"] = fortySeconds / fullSeconds;
    state.counters["forty_ms"] = fortySeconds / double(state.iterations()) * 1e3;
    state.counters["full_ms"] = fullSeconds / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_WriteNav2Sat40After40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every view made logs its fonts.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
