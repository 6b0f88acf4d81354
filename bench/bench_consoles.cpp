// The three consoles on the receive road: a minute of the generated 10 Hz
// stream (NMEA with KEOBIN frames) through both parsers into each console,
// its waiting text written after every 0.1 s of stream time, against the
// parsers alone, and with the console's panes empty against full to their
// limits (57,600 and 1,000,000 lines), filled through their own input. Both sides of every ratio
// are measured in the same iterations of the same run.
#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "DebugView.h"
#include "FlushPacer.h"
#include "HexView.h"
#include "KeobinParser.h"
#include "MixedStreamGenerator.h"
#include "NmeaParser.h"
#include "NmeaView.h"
#include "bench_road.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

// One epoch (0.1 s of stream time) per element.
const QList<QByteArray> &epochs()
{
    static const QList<QByteArray> list = [] {
        const QByteArray all = mixed_stream::generate(600);
        QList<QByteArray> out;
        qsizetype from = 0;
        while (from < all.size()) {
            qsizetype next = all.indexOf("$GNGGA", from + 1);
            if (next < 0)
                next = all.size();
            out << all.mid(from, next - from);
            from = next;
        }
        return out;
    }();
    return list;
}

struct Road
{
    NmeaParser nmea;
    KeobinParser keobin;
    nmea_reader nmeaReader{};
    keobin_reader keobinReader{};
};

// Feeds every epoch; each 4 KiB piece goes to sink (the debug view's raw
// blocks) before its bytes reach the parsers; after each epoch the
// console's waiting text is written.
double runStream(Road &road, QWidget *console, const std::function<void(const QByteArray &)> &sink)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (const QByteArray &epoch : epochs()) {
        for (qsizetype at = 0; at < epoch.size(); at += 4096) {
            const QByteArray piece = epoch.mid(at, 4096);
            if (sink)
                sink(piece);
            for (char c : piece) {
                road.nmea.parseByte(road.nmeaReader, c);
                road.keobin.parseByte(road.keobinReader, uchar(c));
            }
        }
        if (console)
            for (FlushPacer *pacer : console->findChildren<FlushPacer *>())
                pacer->flushNow();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const QByteArray gsvLine = "$GNGSV,3,1,12,02,67,045,48,05,23,301,37,06,12,035,33*7A\r\n";

// A console filled to its limit through its own input.
void fill(NmeaView &view, ConsolePane *pane, int limit)
{
    while (pane->lines()->count() < limit)
        view.onNmeaMessage(gsvLine);
}

void fill(HexView &view, ConsolePane *pane, int limit)
{
    keobin_reader reader{};
    const QByteArray frame = keobin_make_frame(0x11, 0x01, QByteArray(28, 'x'));
    std::memcpy(reader.buf, frame.constData(), size_t(frame.size()));
    reader.count = uint32_t(frame.size());
    while (pane->lines()->count() < limit)
        view.onKeobinMessage(reader);
}

void fill(DebugView &view, ConsolePane *pane, int limit)
{
    const QByteArray block = gsvLine.repeated(1000);
    while (pane->lines()->count() < limit)
        view.onData(block);
}

template <class View> void connectConsole(Road &road, View *view);

template <> void connectConsole(Road &road, NmeaView *view)
{
    QObject::connect(&road.nmea, &NmeaParser::broadcastNmeaMessage, view, &NmeaView::onNmeaMessage);
    QObject::connect(&road.nmea, &NmeaParser::broadcastNmeaChecksumError, view,
                     &NmeaView::onNmeaChecksumError);
    QObject::connect(&road.keobin, &KeobinParser::broadcastKeobinMessage, view,
                     &NmeaView::onKeobinMessage);
}

template <> void connectConsole(Road &road, HexView *view)
{
    QObject::connect(&road.keobin, &KeobinParser::broadcastKeobinMessage, view,
                     &HexView::onKeobinMessage);
}

template <> void connectConsole(Road &, DebugView *) {}

// Panes a console keeps and their block limits.
struct PaneSetup
{
    const char *name;
    int limit;
};

template <class View>
void BM_Console(benchmark::State &state, std::vector<PaneSetup> panes, const char *clearButton)
{
    Road reference;
    Road emptyRoad;
    Road fullRoad;
    View empty;
    View full;
    empty.resize(600, 400);
    full.resize(600, 400);
    empty.show();
    full.show();
    connectConsole(emptyRoad, &empty);
    connectConsole(fullRoad, &full);
    std::function<void(const QByteArray &)> emptySink, fullSink;
    if constexpr (std::is_same_v<View, DebugView>) {
        emptySink = [&](const QByteArray &b) { empty.onData(b); };
        fullSink = [&](const QByteArray &b) { full.onData(b); };
    }
    const double rssBefore = bench::resident_megabytes();
    for (const PaneSetup &p : panes)
        fill(full, full.template findChild<ConsolePane *>(p.name), p.limit);
    const double paneMB = bench::resident_megabytes() - rssBefore;

    double parse = 0, withEmpty = 0, withFull = 0;
    for (auto _ : state) {
        empty.template findChild<QPushButton *>(clearButton)->click();
        parse += runStream(reference, nullptr, nullptr);
        const double e = runStream(emptyRoad, &empty, emptySink);
        withEmpty += e;
        withFull += runStream(fullRoad, &full, fullSink);
        state.SetIterationTime(e);
    }
    state.counters["ratio_to_parsers"] = parse / withEmpty;
    state.counters["full_over_empty"] = withFull / withEmpty;
    state.counters["panes_at_limit_MB"] = paneMB;
    for (const PaneSetup &p : panes)
        state.counters[std::string("lines_") + p.name] =
            double(full.template findChild<ConsolePane *>(p.name)->lines()->count());
}

void BM_NmeaView(benchmark::State &state)
{
    BM_Console<NmeaView>(state, {{"plainTextEditConsole", 57600}}, "pushButtonClear");
}

void BM_HexView(benchmark::State &state)
{
    BM_Console<HexView>(state, {{"plainTextEdit", 1000000}}, "pushButtonClear");
}

void BM_DebugView(benchmark::State &state)
{
    // The raw pane grows; the visual pane holds one block at a time.
    BM_Console<DebugView>(state, {{"plainTextEditRaw", 1000000}}, "pushButtonClear");
}

} // namespace

BENCHMARK(BM_NmeaView)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexView)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DebugView)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
