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
// The inspection sets feed the generated inspection recording (every message
// of the message view's tree at 10 Hz) into both parsers for a minute and
// an hour, with no view, the five inspection views (the message view on its
// NAV2-SAT page, the consoles following the end) and every view. What the
// inspection views keep grows up to their limits: the NMEA console 57,600
// lines, the hex and debug consoles 1,000,000 lines each, the package log
// 500,000 rows. BM_ConsoleAtLimit gives the resident cost of each alone,
// filled from that recording to its limit and past it.
//
//   bench_views_memory [--benchmark_filter=...]
#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "DebugView.h"
#include "FixView.h"
#include "FlushPacer.h"
#include "HexView.h"
#include "InspectionRecording.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "NmeaView.h"
#include "PackageView.h"
#include "PlotsView.h"
#include "QCustomPlotWrapper.h"
#include "bench_road.h"
#include "fixpoint.h"
#include "keobin_reader.h"

#include <QAbstractItemModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QToolButton>

#include <QLoggingCategory>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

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

// The inspection recording's minute at 10 Hz, an epoch a block.
std::vector<QByteArray> inspectionMinute(int minute)
{
    InspectionRecording recording(
        10, QDateTime(QDate(2026, 3, 14), QTime(8, 0), Qt::UTC).addSecs(60 * minute));
    std::vector<QByteArray> epochs;
    epochs.reserve(kEpochsPerMinute);
    for (int i = 0; i < kEpochsPerMinute; ++i)
        epochs.push_back(recording.nextEpoch());
    return epochs;
}

// The window's receive road for a block: the block to its listeners (the
// debug view), every byte to both parsers.
class WindowRoad
{
public:
    explicit WindowRoad(MainWindow &win)
        : m_win(win), m_nmea(win.findChild<NmeaParser *>()),
          m_keobin(win.findChild<KeobinParser *>())
    {
        nmea_reader_clear(*m_nmeaReader);
        keobin_reader_clear(*m_keobinReader);
    }
    void feed(const QByteArray &block)
    {
        Q_EMIT m_win.broadcastSerialData(block);
        for (const char c : block) {
            m_nmea->parseByte(*m_nmeaReader, c);
            m_keobin->parseByte(*m_keobinReader, uchar(c));
        }
    }

private:
    MainWindow &m_win;
    NmeaParser *m_nmea;
    KeobinParser *m_keobin;
    std::unique_ptr<nmea_reader> m_nmeaReader = std::make_unique<nmea_reader>();
    std::unique_ptr<keobin_reader> m_keobinReader = std::make_unique<keobin_reader>();
};

// Resident memory with what the allocator keeps free handed back.
double trimmedResidentMegabytes()
{
    malloc_trim(0);
    return bench::resident_megabytes();
}

void BM_HourInspection(benchmark::State &state)
{
    const int minutes = int(state.range(1));
    for (auto _ : state) {
        MainWindow win;
        state.counters["views"] = bench::open_views(win, int(state.range(0)));
        QCoreApplication::processEvents();
        WindowRoad road(win);
        double rssMinute = 0;
        qint64 bytes = 0;
        const double cpu0 = bench::cpu_seconds();
        for (int m = 0; m < minutes; ++m) {
            int e = 0;
            for (const QByteArray &epoch : inspectionMinute(m)) {
                road.feed(epoch);
                if (++e % 10 == 0)
                    QCoreApplication::processEvents();
                bytes += epoch.size();
            }
            if (m == 0)
                rssMinute = trimmedResidentMegabytes();
        }
        const double rssEnd = trimmedResidentMegabytes();
        state.SetIterationTime(bench::cpu_seconds() - cpu0);
        state.counters["stream_MB"] = double(bytes) / 1e6;
        state.counters["rss_minute_MB"] = rssMinute;
        state.counters["rss_end_MB"] = rssEnd;
        state.counters["growth_MB"] = rssEnd - rssMinute;
    }
}
// No view, the five inspection views, every view; a minute, then an hour.
BENCHMARK(BM_HourInspection)
    ->ArgNames({"views", "minutes"})
    ->Args({bench::NoView, 60})
    ->Args({bench::InspectionViews, 60})
    ->Args({bench::EveryView, 60})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Writes the inspection recording, its epochs going on in time, to path a
// piece at a time until it holds at least bytes, so no copy of it stays in
// memory. Its size, or -1 when it cannot be written.
qint64 writeInspectionRecording(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    InspectionRecording recording(10);
    qint64 size = 0;
    while (size < bytes) {
        const QByteArray piece = recording.epochs(100);
        if (file.write(piece) != piece.size())
            return -1;
        size += piece.size();
    }
    return size;
}

// A replay at "Maximum" of 100 MB of the inspection recording, ten times
// over in one window: the peak resident memory after the first 100 MB and
// after the whole gigabyte. The recording goes to the file a piece at a
// time, so no copy of it stays in memory; the peak counts from the window
// with its views open.
void BM_ReplayGigabyte(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.dat"));
    const qint64 size = writeInspectionRecording(path, 100 * 1000 * 1000);
    if (size < 0) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    for (auto _ : state) {
        MainWindow win;
        state.counters["views"] = bench::open_views(win, int(state.range(0)));
        QCoreApplication::processEvents();
        QToolButton *play = bench::replay_at_maximum_file(win, path);
        malloc_trim(0);
        bench::reset_peak_resident();
        const double start = bench::peak_resident_megabytes();
        const double cpu0 = bench::cpu_seconds();
        double first = 0;
        // The CPU time of each 100 MB: what the views keep grows up to
        // their limits, and a cost that grew with it would show here.
        double passCpu[10] = {};
        for (int i = 0; i < 10; ++i) {
            const double passStart = bench::cpu_seconds();
            play->click();
            QCoreApplication::processEvents();
            passCpu[i] = bench::cpu_seconds() - passStart;
            if (i == 0)
                first = bench::peak_resident_megabytes();
        }
        for (int i = 0; i < 10; ++i)
            state.counters[QStringLiteral("cpu_s_100MB_%1")
                               .arg(i + 1, 2, 10, QLatin1Char('0'))
                               .toStdString()] = passCpu[i];
        state.counters["cpu_last_to_first"] = passCpu[0] > 0 ? passCpu[9] / passCpu[0] : 0;
        state.counters["cpu_most_to_least"] =
            *std::max_element(passCpu, passCpu + 10) / *std::min_element(passCpu, passCpu + 10);
        state.SetIterationTime(bench::cpu_seconds() - cpu0);
        const double end = bench::peak_resident_megabytes();
        state.counters["stream_MB"] = 10.0 * double(size) / 1e6;
        state.counters["peak_start_MiB"] = start;
        state.counters["peak_100MB_MiB"] = first;
        state.counters["peak_1GB_MiB"] = end;
        state.counters["peak_ratio"] = first > 0 ? end / first : 0;
    }
}
// One recording of a gigabyte (the inspection recording, its epochs going on
// in time) replayed at "Maximum" with every view open: the CPU time of each
// 100 MB of it as the replay passes, so a cost that grows with what the
// views hold, or with where the replay stands in its file, shows.
void BM_ReplayOneFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.dat"));
    const qint64 hundred = 100 * 1000 * 1000;
    const int pieces = int(state.range(1));
    if (writeInspectionRecording(path, pieces * hundred) < 0) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    for (auto _ : state) {
        MainWindow win;
        state.counters["views"] = bench::open_views(win, int(state.range(0)));
        QCoreApplication::processEvents();
        QToolButton *play = bench::replay_at_maximum_file(win, path);
        std::vector<double> marks{bench::cpu_seconds()};
        qint64 replayed = 0;
        QObject::connect(&win, &MainWindow::broadcastReplayData, [&](const QByteArray &data) {
            replayed += data.size();
            if (replayed >= qint64(marks.size()) * hundred)
                marks.push_back(bench::cpu_seconds());
        });
        play->click();
        QCoreApplication::processEvents();
        marks.push_back(bench::cpu_seconds());
        state.SetIterationTime(marks.back() - marks.front());
        double least = 1e9, most = 0;
        for (size_t i = 1; i < marks.size() && i <= size_t(pieces); ++i) {
            const double cost = marks[i] - marks[i - 1];
            state.counters
                [QStringLiteral("cpu_s_100MB_%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()] =
                cost;
            least = std::min(least, cost);
            most = std::max(most, cost);
        }
        state.counters["cpu_most_to_least"] = most / least;
        state.counters["stream_MB"] = double(replayed) / 1e6;
    }
}
BENCHMARK(BM_ReplayOneFile)
    ->ArgNames({"views", "hundred_MB"})
    ->Args({bench::EveryView, 10})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_ReplayGigabyte)
    ->ArgName("views")
    ->Arg(bench::NoView)
    ->Arg(bench::EveryView)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

enum console
{
    NmeaConsole = 0,
    HexConsole = 1,
    DebugConsole = 2,
    PackageLog = 3
};

// What the console holds: lines of its pane, rows of the log.
int heldCount(QWidget *view, int which)
{
    if (which == PackageLog)
        return view->findChild<QTableView *>(QStringLiteral("tableWidget"))->model()->rowCount();
    const char *pane = which == NmeaConsole  ? "plainTextEditConsole"
                       : which == HexConsole ? "plainTextEdit"
                                             : "plainTextEditRaw";
    return view->findChild<ConsolePane *>(QLatin1String(pane))->lines()->count();
}

void BM_ConsoleAtLimit(benchmark::State &state)
{
    const int which = int(state.range(0));
    static const int ids[] = {0, 1, 11, 14};
    static const int limits[] = {57600, 1000000, 1000000, 500000};
    const int limit = limits[which];
    for (auto _ : state) {
        MainWindow win;
        win.resize(1500, 950);
        win.show();
        QCoreApplication::processEvents();
        const double rss0 = trimmedResidentMegabytes();
        QMetaObject::invokeMethod(&win, "onSubwndToolbtnClicked", Q_ARG(int, ids[which]));
        QWidget *view = win.findChild<QMdiArea *>()->subWindowList().value(0)->widget();
        view->parentWidget()->showMaximized();
        QCoreApplication::processEvents();
        const double rssOpen = trimmedResidentMegabytes();
        WindowRoad road(win);
        auto *log = qobject_cast<PackageView *>(view);
        // Filled to the limit, then with a tenth as much input again, so
        // what goes at the limit goes as well.
        qint64 passes = 0;
        qint64 atLimit = -1;
        const double cpu0 = bench::cpu_seconds();
        for (int m = 0; m < 1000 && (atLimit < 0 || passes < atLimit + atLimit / 10); ++m) {
            for (const QByteArray &epoch : inspectionMinute(m)) {
                road.feed(epoch);
                if (log) {
                    // A second's flush for every epoch: the log takes at most
                    // 1,024 messages between two.
                    QTimerEvent flush(log->flushTimer());
                    QCoreApplication::sendEvent(log, &flush);
                } else {
                    for (FlushPacer *pacer : view->findChildren<FlushPacer *>())
                        pacer->flushNow();
                }
                ++passes;
                if (atLimit < 0 && heldCount(view, which) >= limit)
                    atLimit = passes;
                if (atLimit >= 0 && passes >= atLimit + atLimit / 10)
                    break;
            }
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const double rssFull = trimmedResidentMegabytes();
        state.SetIterationTime(bench::cpu_seconds() - cpu0);
        state.counters["limit"] = limit;
        state.counters["held"] = heldCount(view, which);
        state.counters["epochs_fed"] = double(passes);
        state.counters["rss_open_MB"] = rssOpen - rss0;
        state.counters["rss_full_MB"] = rssFull - rss0;
        state.counters["bytes_per_held"] =
            (rssFull - rssOpen) * 1024 * 1024 / heldCount(view, which);
    }
}
BENCHMARK(BM_ConsoleAtLimit)
    ->ArgName("console")
    ->Arg(NmeaConsole)
    ->Arg(HexConsole)
    ->Arg(DebugConsole)
    ->Arg(PackageLog)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // The debug view's line per received block (and the parsers' debug
    // lines) would fill the terminal; the views' work is measured, not it.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return bench::run_gui_benchmarks(argc, argv);
}
