// The live receive road at a sustained 921600-baud equivalent: a simulated
// receiver in a child process streams NMEA and KEOBIN over a pseudo-terminal
// pair; the main window reads, records nothing, publishes and parses it all.
// The receiver sends NAV-PV, NAV-DOP and NAV-TIMEUTC with its sentences and,
// with info:1, also the three satellite-information frames every epoch, as
// a receiver of this family does.
// Reported: the CPU share of this process, the lag of its event loop, and
// whether every sentence and frame arrived; once with no view open and once
// with every view of the factory open in its sub-window, painting as it
// would live. The `stream:2` sets stream the generated inspection recording
// instead (every message of the message view's tree, 10 epochs a second,
// paced by the byte rate) with no view, the five inspection views (the
// message view on its NAV2-SAT page, the consoles following the end) and
// every view. With ntrip:1 the NTRIP view also streams corrections from a
// caster on loopback (rtklib's str2str, fed 2 kB/s of RTCM3 frames) to the
// receiver. Each run also reports the resident memory at its end; that is
// the memory of the case only when the case runs in a process of its own
// (one --benchmark_filter per run), as the figures in docs/performance.md are
// taken.
//
//   bench_receive_road [--seconds=N] [--benchmark_...]
//
// N is how long the receiver streams (5 s unless given; 60 for the figure of
// a minute).
#include "InspectionRecording.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "NtripView.h"
#include "PtyPair.h"
#include "SimulatedReceiver.h"
#include "Str2strCaster.h"
#include "bench_road.h"
#include "ntrip_view_rig.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <vector>

namespace {

const int bytesPerSecond = 92160; // 921600 baud, ten bits a byte
int seconds = 5;

enum stream_kind
{
    PlainStream = 0,
    SatelliteInfoStream = 1, // with the three satellite-information frames
    InspectionStream = 2
};

// The child: stream for the given time at the given rate, end on a whole
// epoch, report what was sent.
int feed(const QString &pty, int rate, int duration, int kind)
{
    SimulatedReceiver receiver(10);
    receiver.stream().setSatelliteInfo(kind == SatelliteInfoStream);
    InspectionRecording inspection(10);
    if (kind == InspectionStream)
        receiver.setEpochSource([&inspection] { return inspection.nextEpoch(); });
    if (!receiver.attachPty(pty))
        return 2;
    receiver.setByteRate(rate);
    receiver.start();
    QTimer::singleShot(duration * 1000, Qt::PreciseTimer, [&] {
        receiver.stop();
        receiver.finishEpoch();
        QTimer::singleShot(500, [&] {
            long long sentences = receiver.stream().sentences().size();
            long long frames = receiver.stream().frames().size();
            if (kind == InspectionStream) {
                sentences = 0;
                for (const InspectionRecording::Message &m : inspection.messages())
                    sentences += m.cls == 0x4E;
                frames = inspection.messages().size() - sentences;
            }
            printf("%lld %lld %lld\n", static_cast<long long>(receiver.sent().size()), sentences,
                   frames);
            fflush(stdout);
            QCoreApplication::quit();
        });
    });
    return QCoreApplication::exec();
}

} // namespace

class ReceiveRoadBench
{
public:
    static void run(benchmark::State &state)
    {
        for (auto _ : state) {
            PtyPair pty;
            if (!pty.start()) {
                state.SkipWithError("socat did not start");
                return;
            }
            QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
            QSettings().setValue(QStringLiteral("SerialPortBaudrate"), 921600);
            MainWindow win;
            bench::open_views(win, int(state.range(0)));
            state.counters["views"] = double(win.mdiArea->subWindowList().size());
            qint64 sentences = 0;
            qint64 frames = 0;
            qint64 bytes = 0;
            qint64 blocks = 0;
            QObject::connect(win.nmeaParser, &NmeaParser::broadcastNmeaMessage,
                             [&](const QByteArray &) { ++sentences; });
            QObject::connect(win.keobinParser, &KeobinParser::broadcastKeobinMessage,
                             [&](const keobin_reader &) { ++frames; });
            QObject::connect(&win, &MainWindow::broadcastSerialData, [&](const QByteArray &block) {
                bytes += block.size();
                ++blocks;
            });
            win.serialPortButton->click();
            if (!win.serialPort->isOpen()) {
                state.SkipWithError("port did not open");
                return;
            }

            // A caster streaming to the NTRIP view, which passes the
            // corrections on to the receiver.
            Str2strCaster caster;
            QTimer base;
            int station = 0;
            if (state.range(2)) {
                auto *ntrip = win.findChild<NtripView *>();
                if (!ntrip || !caster.start(QStringLiteral("u"), QStringLiteral("p"),
                                            QStringLiteral("MP1"))) {
                    state.SkipWithError("no NTRIP view or no str2str");
                    return;
                }
                setServer(ntrip, QStringLiteral("127.0.0.1"), caster.port());
                setCredentials(ntrip, QStringLiteral("u"), QStringLiteral("p"));
                setMountPoints(ntrip, {QStringLiteral("MP1")});
                ntrip->findChild<QPushButton *>(QStringLiteral("pushButtonGetRTCM"))->click();
                QObject::connect(&base, &QTimer::timeout, [&] {
                    QByteArray frames;
                    while (frames.size() < 200)
                        frames += Str2strCaster::rtcm1005(station++ % 4096);
                    caster.feed(frames);
                });
                base.start(100);
            }

            // The lag probe with the port open and nothing arriving: the
            // machine's own jitter, to read the streaming figures against.
            // The views settle first: what they do right after opening is
            // not what they cost while idle.
            QTest::qWait(5000);
            bench::LagProbe probe;
            probe.start();
            const double idleCpu0 = bench::cpu_seconds();
            QTest::qWait(2000);
            const double idleCpu = bench::cpu_seconds() - idleCpu0;
            state.counters["idle_cpu_percent"] = 100.0 * idleCpu / 2.0;
            state.counters["idle_lag_p99_ms"] = bench::percentile(probe.stop(), 0.99);

            QProcess feeder;
            feeder.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--feed"), pty.peerEnd(), QString::number(bytesPerSecond),
                          QString::number(seconds), QString::number(state.range(1))});
            feeder.waitForStarted();
            const double cpu0 = bench::cpu_seconds();
            QElapsedTimer wall;
            wall.start();
            probe.start();
            QEventLoop loop;
            QObject::connect(&feeder, &QProcess::finished, &loop, &QEventLoop::quit);
            loop.exec();
            const std::vector<double> &lags = probe.stop();
            // The last bytes in flight.
            QElapsedTimer settle;
            settle.start();
            const QList<QByteArray> report = feeder.readAllStandardOutput().trimmed().split(' ');
            const qint64 sent = report.value(0).toLongLong();
            while (bytes < sent && settle.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const double cpu = bench::cpu_seconds() - cpu0;
            const double elapsed = wall.nsecsElapsed() / 1e9;
            state.SetIterationTime(elapsed);

            state.counters["seconds"] = seconds;
            state.counters["cpu_percent"] = 100.0 * cpu / elapsed;
            state.counters["lag_p50_ms"] = bench::percentile(lags, 0.5);
            state.counters["lag_p99_ms"] = bench::percentile(lags, 0.99);
            state.counters["lag_max_ms"] = bench::percentile(lags, 1.0);
            state.counters["busy_lag_p99_ms"] = bench::percentile(probe.busyLags(), 0.99);
            state.counters["busy_lag_max_ms"] = bench::percentile(probe.busyLags(), 1.0);
            state.counters["busy_lag_max_at_s"] = probe.worstBusyAt();
            state.counters["bytes_per_s"] = double(bytes) / seconds;
            // Each read is a turn of the event loop that views may repaint in.
            state.counters["reads_per_s"] = double(blocks) / seconds;
            state.counters["bytes_missing"] = double(sent - bytes);
            state.counters["sentences_missing"] = double(report.value(1).toLongLong() - sentences);
            state.counters["frames_missing"] = double(report.value(2).toLongLong() - frames);
            state.counters["rss_mb"] = bench::resident_megabytes();
            if (bytes != sent || sentences != report.value(1).toLongLong() ||
                frames != report.value(2).toLongLong())
                state.SkipWithError("the stream was not parsed whole");
        }
    }
};

BENCHMARK(ReceiveRoadBench::run)
    ->Name("receive_road_921600")
    ->ArgNames({"views", "stream", "ntrip"})
    ->Args({bench::NoView, PlainStream, 0})
    ->Args({bench::EveryView, PlainStream, 0})
    ->Args({bench::NoView, SatelliteInfoStream, 0})
    ->Args({bench::EveryView, SatelliteInfoStream, 0})
    ->Args({bench::NoView, InspectionStream, 0})
    ->Args({bench::InspectionViews, InspectionStream, 0})
    ->Args({bench::EveryView, InspectionStream, 0})
    ->Args({bench::EveryView, PlainStream, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--feed") == 0) {
        QCoreApplication app(argc, argv);
        return feed(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    }
    // Our own option, taken out before the benchmark library reads the rest.
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--seconds=", 10) == 0) {
            seconds = std::max(1, atoi(argv[i] + 10));
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    // The debug view's line per received block (and the parsers' debug
    // lines) would fill the terminal; the views' work is measured, not it.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return bench::run_gui_benchmarks(argc, argv);
}
