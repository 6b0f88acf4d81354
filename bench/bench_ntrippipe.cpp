// The RTCM pipe between instances: a provider view forwarding 4 MB of
// chunks of 1 to 8 KiB to four consumers over the local socket, until all
// four have read every byte, as MB/s delivered to one consumer and as a ratio
// to a raw QLocalServer/QLocalSocket set of the same shape moving the same
// chunks, measured in the same run (medians of interleaved repetitions).
// Then the GGA upload under the regular policy: the CPU time of one GGA
// received and sent to a caster on loopback, and its share of one core at
// 10 Hz.
//
//   bench_ntrippipe [--benchmark_...]
#include "NtripView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const int Consumers = 4;
const qint64 StreamBytes = 4 * 1000 * 1000;
// Filled once in main before any pass; both benchmarks then send this same list, so their times
// are comparable.
std::vector<QByteArray> chunks;
std::vector<double> pipeSeconds, rawSeconds;

// Counts only this thread's work, so time spent blocked does not show up in the GGA figure.
double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Four readers of one server name that count what they read.
struct Readers
{
    QLocalSocket sockets[Consumers];
    qint64 got[Consumers] = {};

    // Each lambda holds this and an index into got, so the object must stay where it is once
    // connected. readyRead arrives through the event loop, so got only grows while events are
    // processed.
    bool connect(const QString &name)
    {
        for (int i = 0; i < Consumers; ++i) {
            QObject::connect(&sockets[i], &QLocalSocket::readyRead,
                             [this, i] { got[i] += sockets[i].readAll().size(); });
            sockets[i].connectToServer(name);
            if (!sockets[i].waitForConnected(3000))
                return false;
        }
        return true;
    }
    // Call only when the previous pass has fully arrived; late bytes would count towards the next
    // one.
    void reset() { std::fill(std::begin(got), std::end(got), 0); }
    bool done(qint64 bytes) const
    {
        return std::all_of(std::begin(got), std::end(got),
                           [bytes](qint64 g) { return g >= bytes; });
    }
};

// Sorts its own copy. For an even count it takes the upper middle value: of 10 repetitions, index
// 5, the sixth smallest. An empty list, as when a filter skips a benchmark, gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

// Stays outside the unnamed namespace so that a declaration in another file can name this class.
class NtripPipeBench
{
public:
    static void forward(NtripView &view, const QByteArray &chunk)
    {
        view.forwardToConsumers(chunk);
    }
    static void startProviding(NtripView &view) { view.on_pushButtonProvider_clicked(true); }
    static void gga(NtripView &view, const QByteArray &sen) { view.onRecvNmeaMessage(sen); }
    // Borrowed pointer; the view keeps ownership.
    static QTcpSocket *caster(NtripView &view) { return view.m_caster.get(); }
    static qsizetype consumers(NtripView &view) { return view.m_consumers.size(); }
};

namespace {

// Writer and readers share one thread, so events are run after every write to let the data drain
// as it is sent. The clock stops when the slowest reader has everything, or after 60 s, and the
// time is recorded either way.
void runPass(const std::function<void(const QByteArray &)> &write, Readers &readers,
             std::vector<double> &seconds)
{
    readers.reset();
    QElapsedTimer t;
    t.start();
    for (const QByteArray &c : chunks) {
        write(c);
        QCoreApplication::processEvents();
    }
    while (!readers.done(StreamBytes) && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    seconds.push_back(double(t.nsecsElapsed()) / 1e9);
}

// Benchmark functions receive only the state, so main passes its local objects through these
// pointers, set before the benchmarks run.
NtripView *provider;
Readers *providerReaders;
QList<QLocalSocket *> rawAccepted;
Readers *rawReaders;

void BM_ProviderToFourConsumers(benchmark::State &state)
{
    for (auto _ : state)
        runPass([](const QByteArray &c) { NtripPipeBench::forward(*provider, c); },
                *providerReaders, pipeSeconds);
    // Counts the stream once, not once per consumer, to match the per-consumer MB/s printed by
    // main.
    state.SetBytesProcessed(state.iterations() * StreamBytes);
}

void BM_RawLocalSockets(benchmark::State &state)
{
    for (auto _ : state)
        runPass(
            [](const QByteArray &c) {
                for (QLocalSocket *s : qAsConst(rawAccepted))
                    s->write(c);
            },
            *rawReaders, rawSeconds);
    state.SetBytesProcessed(state.iterations() * StreamBytes);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    // Set before any server listens, as Qt on Unix places plain local server names in the
    // temporary directory. This keeps raw-pipe apart from sockets of other processes.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QRandomGenerator rng(1);
    QByteArray stream(int(StreamBytes), '\0');
    for (char &c : stream)
        c = char(rng.bounded(256));
    for (int i = 0; i < stream.size();) {
        // The upper bound is exclusive, so n is 1024 to 8192. mid() clips at the end: with 3000
        // bytes left and n at 5000, the last chunk has 3000. The chunks thus add up to exactly
        // StreamBytes, which done() waits for.
        const int n = int(rng.bounded(1024, 8193));
        chunks.push_back(stream.mid(i, n));
        i += n;
    }

    NtripView view;
    provider = &view;
    NtripPipeBench::startProviding(view);
    Readers pr;
    providerReaders = &pr;
    if (!pr.connect(NtripView::pipePath()))
        return 1;
    QElapsedTimer waited;
    waited.start();
    // A client can be connected before the server side has accepted it. Chunks forwarded before
    // all four are in m_consumers would miss some readers, and their counts would never reach
    // StreamBytes.
    while (NtripPipeBench::consumers(view) < Consumers && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (NtripPipeBench::consumers(view) < Consumers)
        return 1;

    QLocalServer raw;
    raw.listen(QStringLiteral("raw-pipe"));
    Readers rr;
    rawReaders = &rr;
    if (!rr.connect(QStringLiteral("raw-pipe")))
        return 1;
    // One wait may bring in several connections, so the inner loop empties the queue before
    // waiting again.
    while (rawAccepted.size() < Consumers && raw.waitForNewConnection(3000))
        while (raw.hasPendingConnections())
            rawAccepted.append(raw.nextPendingConnection());

    // One iteration per repetition makes each repetition add one time to the list behind the
    // median.
    benchmark::RegisterBenchmark("BM_ProviderToFourConsumers", BM_ProviderToFourConsumers)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(10);
    benchmark::RegisterBenchmark("BM_RawLocalSockets", BM_RawLocalSockets)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(10);
    benchmark::RunSpecifiedBenchmarks();

    // For example, a median of 0.02 s gives 4,000,000 / 0.02 / 1e6 = 200 MB/s. A ratio below 1
    // means the provider is slower than the raw sockets.
    const double pipeMBps = double(StreamBytes) / median(pipeSeconds) / 1e6;
    const double rawMBps = double(StreamBytes) / median(rawSeconds) / 1e6;
    std::printf("pipe: %lld bytes in %zu chunks of 1 to 8 KiB to %d consumers: provider %.1f MB/s, "
                "raw local sockets %.1f MB/s, ratio %.2f\n",
                static_cast<long long>(StreamBytes), chunks.size(), Consumers, pipeMBps, rawMBps,
                pipeMBps / rawMBps);

    // The GGA upload at policy 1 with interval 0: every sentence is sent.
    QTcpServer caster;
    // No port is given, so the system picks a free one, which serverPort() reports below.
    caster.listen(QHostAddress::LocalHost);
    QTcpSocket *socket = NtripPipeBench::caster(view);
    socket->connectToHost(QHostAddress::LocalHost, caster.serverPort());
    socket->waitForConnected(3000);
    caster.waitForNewConnection(3000);
    QTcpSocket *far = caster.nextPendingConnection();
    view.findChild<QComboBox *>(QStringLiteral("comboBoxLocationPloy"))->setCurrentIndex(1);
    view.findChild<QSpinBox *>(QStringLiteral("spinBoxInterval"))->setValue(0);
    const QByteArray gga = "$GPGGA,080910.00,3000.0000000,N,12000.0000000,E,1,12,0.9,10.0,M,"
                           "7.8,M,,*4C\r\n";
    const int n = 2000;
    const double cpu0 = threadCpuSeconds();
    for (int i = 0; i < n; ++i) {
        NtripPipeBench::gga(view, gga);
        QCoreApplication::processEvents();
        // Reading the far end keeps its buffer from filling up; this work is part of the measured
        // CPU time.
        if (far)
            far->readAll();
    }
    // At 50 us per sentence, 10 Hz takes 500 us of each second, printed as 0.05 %.
    const double perGga = (threadCpuSeconds() - cpu0) / n;
    std::printf("GGA upload: %.1f us of CPU per sentence sent; at 10 Hz %.4f %% of one core\n",
                perGga * 1e6, perGga * 10 * 100);
    benchmark::Shutdown();
    return 0;
}
