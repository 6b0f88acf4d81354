// The package log on the receive road, in one run: a minute of the generated
// 10 Hz stream (NMEA with KEOBIN frames) through both parsers into the view
// as its factory row connects it, its flush delivered every second of stream
// time, against the parsers alone; one flush of 1,024 records into a table of
// 499,000 rows against one into an empty table; and the bytes a row costs.
#include "KeobinParser.h"
#include "MixedStreamGenerator.h"
#include "NmeaParser.h"
#include "PackageLogModel.h"
#include "PackageView.h"
#include "bench_road.h"

#include <QApplication>
#include <QTableView>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

const QList<QByteArray> &seconds()
{
    // Ten epochs a second of stream time.
    static const QList<QByteArray> list = [] {
        const QByteArray all = mixed_stream::generate(600);
        QList<QByteArray> out;
        qsizetype from = 0;
        int epoch = 0;
        qsizetype next = 0;
        while (from < all.size()) {
            next = all.indexOf("$GNGGA", next + 1);
            if (next < 0)
                next = all.size();
            if (++epoch % 10 == 0 || next == all.size()) {
                out << all.mid(from, next - from);
                from = next;
            }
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

    void feed(const QByteArray &bytes)
    {
        for (char c : bytes) {
            nmea.parseByte(nmeaReader, c);
            keobin.parseByte(keobinReader, uchar(c));
        }
    }
};

// The connections of the view's factory row, on the bench's own parsers.
void connectView(Road &road, PackageView *v)
{
    const NmeaParser *n = &road.nmea;
    const KeobinParser *k = &road.keobin;
    QObject::connect(n, &NmeaParser::broadcastNmeaGGA, v, &PackageView::recvNmeaGGA);
    QObject::connect(n, &NmeaParser::broadcastNmeaGLL, v, &PackageView::recvNmeaGLL);
    QObject::connect(n, &NmeaParser::broadcastNmeaGSA, v, &PackageView::recvNmeaGSA);
    QObject::connect(n, &NmeaParser::broadcastNmeaGSV, v, &PackageView::recvNmeaGSV);
    QObject::connect(n, &NmeaParser::broadcastNmeaRMC, v, &PackageView::recvNmeaRMC);
    QObject::connect(n, &NmeaParser::broadcastNmeaVTG, v, &PackageView::recvNmeaVTG);
    QObject::connect(n, &NmeaParser::broadcastNmeaZDA, v, &PackageView::recvNmeaZDA);
    QObject::connect(n, &NmeaParser::broadcastNmeaGST, v, &PackageView::recvNmeaGST);
    QObject::connect(n, &NmeaParser::broadcastNmeaTXT, v, &PackageView::recvNmeaTXT);
    QObject::connect(n, &NmeaParser::broadcastNmeaLength, v, &PackageView::onNmeaLength);
    QObject::connect(k, &KeobinParser::broadcastNavPv, v, &PackageView::recvNavPv);
    QObject::connect(k, &KeobinParser::broadcastRxmMeasX, v, &PackageView::recvRxmMeasX);
    QObject::connect(k, &KeobinParser::broadcastKeobinUnknown, v, &PackageView::recvKeobinUnknown);
    QObject::connect(k, &KeobinParser::broadcastKeobinLength, v, &PackageView::onKeobinLength);
}

void flush(PackageView &view)
{
    QTimerEvent event(view.flushTimer());
    QCoreApplication::sendEvent(&view, &event);
}

void BM_ReceiveRoad(benchmark::State &state)
{
    Road alone;
    Road road;
    PackageView view;
    view.resize(800, 400);
    view.show();
    connectView(road, &view);
    double parse = 0, withView = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const QByteArray &second : seconds())
            alone.feed(second);
        auto t1 = Clock::now();
        for (const QByteArray &second : seconds()) {
            road.feed(second);
            flush(view);
        }
        auto t2 = Clock::now();
        parse += std::chrono::duration<double>(t1 - t0).count();
        const double v = std::chrono::duration<double>(t2 - t1).count();
        withView += v;
        state.SetIterationTime(v);
    }
    state.counters["ratio_to_parsers"] = parse / withView;
    state.counters["rows"] = double(view.findChild<QTableView *>()->model()->rowCount());
}

// One flush of 1,024 records into a table already holding rows rows.
double timeFlush(int rows, double *bytesPerRow)
{
    PackageView view;
    view.resize(800, 400);
    view.show();
    auto *model = qobject_cast<PackageLogModel *>(view.findChild<QTableView *>()->model());
    std::vector<package_record> block(1000);
    for (int k = 0; k < 1000; ++k) {
        package_record &r = block[std::size_t(k)];
        r.kind = 1;
        std::snprintf(r.name, sizeof r.name, "NAV-PV");
        std::snprintf(r.detail, sizeof r.detail,
                      "pos_valid=3D(7) num_sv=%d lat=47.28520000 lon=8.56520000 height=499.6 "
                      "speed2d=0.1 heading=77.5",
                      k % 40);
    }
    const double before = bench::resident_megabytes();
    for (int done = 0; done < rows; done += 1000)
        model->appendRecords(block.data(), std::min(1000, rows - done), 0);
    QCoreApplication::processEvents();
    // The first table of the run grows the process; later ones may reuse
    // what an earlier one freed, so keep the largest figure.
    if (bytesPerRow && rows > 0)
        *bytesPerRow =
            std::max(*bytesPerRow, (bench::resident_megabytes() - before) * 1024 * 1024 / rows);
    for (int k = 0; k < 1024; ++k)
        QMetaObject::invokeMethod(&view, [&view] { view.recvNavPv(NavPv{}); });
    const auto t0 = Clock::now();
    flush(view);
    QCoreApplication::processEvents(); // the table lays the new rows out
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FlushIntoFullTable(benchmark::State &state)
{
    double empty = 0, full = 0, bytesPerRow = 0;
    for (auto _ : state) {
        empty += timeFlush(0, nullptr);
        const double f = timeFlush(499000, &bytesPerRow);
        full += f;
        state.SetIterationTime(f);
    }
    state.counters["full_over_empty"] = full / empty;
    state.counters["bytes_per_row"] = bytesPerRow;
}

} // namespace

BENCHMARK(BM_ReceiveRoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlushIntoFullTable)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
