// The firmware updater's own cost on the transfer: over a pseudo-terminal
// against the unpaced update device model, the host time from a package
// reply arriving to the next package written, p50 and p99, as ratios to the
// time a full package spends on a 921600 baud link; the allocations the
// updater makes per package; and the processor share of the progress
// dialog's tick and repaints while packages stream in at that link's rate.

#include "GnssUpdateDialog.h"
#include "GnssUpdater.h"
#include "NmeaParser.h"
#include "PtyPair.h"
#include "UpdateReceiverModel.h"
#include "nmea_reader.h"
#include "ubf_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <vector>

// Counts the heap blocks taken while `counting` is set.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace
extern "C" void *malloc(size_t n)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, size_t n)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

namespace {

enum : int
{
    IMAGE_SIZE = 256 << 10, // 256 full packages and one of 4 bytes
    LINK_RATE = 921600,
};

// One firmware image of random bytes with a good descriptor, as a UBF file.
QByteArray make_file()
{
    QByteArray image(IMAGE_SIZE, 0);
    QRandomGenerator rng(29);
    rng.fillRange(reinterpret_cast<quint32 *>(image.data()), IMAGE_SIZE / 4);
    auto *d = reinterpret_cast<uint8_t *>(image.data()) + UBF_INFO_OFFSET;
    const uint32_t words[4] = {0x01020304u, ~0x01020304u, 0x00010000u, ~0x00010000u};
    for (int i = 0; i < 4; ++i)
        ubf_put_u32(d + 4 * i, words[i]);
    QByteArray out(int(ubf_file_size(IMAGE_SIZE)), 0);
    const int n =
        ubf_make_file(reinterpret_cast<const uint8_t *>(image.constData()), IMAGE_SIZE, "bench",
                      "2026-01-01 00:00:00", reinterpret_cast<uint8_t *>(out.data()));
    return out.left(n);
}

QString file_path()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("bench.ubf"));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(make_file());
        return p;
    }();
    return path;
}

bool is_package(const QByteArray &frame)
{
    return frame.size() > 5 && quint8(frame[0]) == 0xDB && quint8(frame[4]) == 0x05;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double process_cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A whole update over the pty: from a reply read to the next package handed
// to the port (the ratios), and to the port having written it, which adds
// the event loop's turn and the pseudo-terminal's own buffering.
void BM_ReplyToNextPackage(benchmark::State &state)
{
    PtyPair pty;
    if (!pty.start()) {
        state.SkipWithError("socat is missing");
        return;
    }
    UpdateReceiverModel device(false, LINK_RATE);
    device.setPaced(false);
    device.attachPty(pty.peerEnd());
    QSerialPort port(pty.appEnd());
    port.setBaudRate(LINK_RATE);
    if (!port.open(QIODevice::ReadWrite)) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    std::vector<double> handoff, written;
    double fullPackageBytes = 0;
    int fullPackages = 0;
    NmeaParser nmea;
    static nmea_reader reader{};
    nmea_reader_clear(reader);
    for (auto _ : state) {
        GnssUpdater updater;
        // The receiver's update-mode answer comes as a sentence.
        QObject::connect(&nmea, &NmeaParser::broadcastEnterUpdate, &updater,
                         &GnssUpdater::onEnterUpdateMode);
        updater.setUpdateBaudrate(LINK_RATE);
        updater.load(file_path(), &port);
        QElapsedTimer clock;
        clock.start();
        qint64 readAt = -1;
        bool packageOut = false;
        bool finished = false;
        QObject::connect(&port, &QIODevice::readyRead, &updater, [&] {
            readAt = clock.nsecsElapsed();
            const QByteArray block = port.readAll();
            updater.onSerialData(block);
            for (char c : block)
                nmea.parseByte(reader, c);
        });
        QObject::connect(&updater, &GnssUpdater::sendMessage, &updater, [&](QByteArray frame) {
            if (is_package(frame) && readAt >= 0) {
                handoff.push_back(double(clock.nsecsElapsed() - readAt) * 1e-3);
                packageOut = true;
                if (frame.size() > 1000) {
                    fullPackageBytes += double(frame.size());
                    ++fullPackages;
                }
            }
            port.write(frame);
        });
        QObject::connect(&port, &QIODevice::bytesWritten, &updater, [&](qint64) {
            if (packageOut && port.bytesToWrite() == 0) {
                written.push_back(double(clock.nsecsElapsed() - readAt) * 1e-3);
                packageOut = false;
            }
        });
        QObject::connect(&updater, &GnssUpdater::updateFinished, &updater,
                         [&](bool) { finished = true; });
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            QObject::connect(&updater, &GnssUpdater::reportStatus, &updater,
                             [](const QString &t) { fprintf(stderr, "%s\n", qPrintable(t)); });
        updater.begin();
        if (!QTest::qWaitFor([&] { return finished; }, 120000))
            state.SkipWithError("the update did not end");
        QObject::disconnect(&port, nullptr, &updater, nullptr);
    }
    // One full package on the link: its wire bytes, ten bits each.
    const double linkUs = fullPackages ? fullPackageBytes / fullPackages * 10e6 / LINK_RATE : 1;
    state.counters["packages"] = double(handoff.size());
    state.counters["link_us"] = linkUs;
    state.counters["handoff_p50_us"] = percentile(handoff, 0.5);
    state.counters["handoff_p99_us"] = percentile(handoff, 0.99);
    state.counters["written_p50_us"] = percentile(written, 0.5);
    state.counters["written_p99_us"] = percentile(written, 0.99);
    state.counters["ratio_p50"] = percentile(handoff, 0.5) / linkUs;
    state.counters["ratio_p99"] = percentile(handoff, 0.99) / linkUs;
}
BENCHMARK(BM_ReplyToNextPackage)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap blocks the updater takes per package: the reply parsed, the next
// frame built and handed on.
void BM_AllocationsPerPackage(benchmark::State &state)
{
    long blocks = 0;
    long packages = 0;
    for (auto _ : state) {
        GnssUpdater updater;
        updater.load(file_path(), nullptr);
        int lastNumber = 0;
        QObject::connect(&updater, &GnssUpdater::sendMessage, &updater,
                         [&](const QByteArray &frame) {
                             if (is_package(frame))
                                 lastNumber = quint8(frame.at(7)) | quint8(frame.at(8)) << 8;
                         });
        updater.begin();
        updater.onEnterUpdateMode();
        updater.onSerialData(UpdateReceiverModel::frame(0x01, QByteArray(2, 0)));
        updater.onSerialData(UpdateReceiverModel::frame(0x02, QByteArray(3, 0)));
        std::vector<QByteArray> replies;
        for (int n = 1; n <= IMAGE_SIZE / 1024 + 1; ++n) {
            QByteArray payload(3, 0);
            payload[0] = char(n & 0xFF);
            payload[1] = char(n >> 8);
            replies.push_back(UpdateReceiverModel::frame(0x05, payload));
        }
        allocations = 0;
        for (const QByteArray &reply : replies) {
            if (lastNumber == 0)
                break;
            counting = true;
            updater.onSerialData(reply);
            counting = false;
            ++packages;
        }
        blocks += allocations;
        updater.end(3);
    }
    state.counters["allocations_per_package"] = packages ? double(blocks) / double(packages) : -1;
}
BENCHMARK(BM_AllocationsPerPackage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The dialog shown for three seconds, alone or while progress and status
// arrive at the 921600 baud package rate: processor time over wall time.
void BM_DialogShare(benchmark::State &state)
{
    for (auto _ : state) {
        GnssUpdateDialog dialog;
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            state.SkipWithError("the dialog was not shown");
        dialog.onSection(QStringLiteral("Section[1/1]: bench V1.2.3.4."));
        int n = 0;
        QTimer packages;
        packages.setTimerType(Qt::PreciseTimer);
        const bool toDialog = state.range(0) == 1;
        QObject::connect(&packages, &QTimer::timeout, &dialog, [&] {
            ++n;
            const QString text = QStringLiteral("Transfer code data: %1/%2.").arg(n).arg(257);
            if (!toDialog)
                return;
            dialog.onProgress(n * 100 / 257 % 101);
            dialog.onStatus(text);
        });
        if (state.range(0))
            packages.start(11);
        const double cpu0 = process_cpu_seconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(3000);
        const double share = (process_cpu_seconds() - cpu0) / (double(wall.nsecsElapsed()) * 1e-9);
        state.counters["core_share_percent"] = share * 100;
        state.counters["updates"] = n;
    }
}
// Argument 0: the dialog alone (its tick and animation); 1: with the
// packages' progress and status; 2: the packages' timer and texts made but
// not handed to the dialog, the reference that 1 is compared with.
BENCHMARK(BM_DialogShare)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1)->Arg(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Debug lines are made only when shown; a user's run has them off.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
