// Throughput of the receive road on two-protocol streams, fed as the main
// window feeds them (every byte to the NMEA side, then to the KEOBIN side),
// with one receiver on the position signals of each parser:
//
// - mixed10hz: the 10 Hz NMEA stream with NAV-PV, NAV2-PVH, NAV2-SAT and
//   RXM-MEASX frames after every epoch;
// - capture1hz: what a receiver of this family sends at 1 Hz, NMEA mixed
//   with NAV-STATUS, NAV-DOP, NAV-PV, NAV-TIMEUTC and the three
//   satellite-information frames NAV-GPSINFO, NAV-BDSINFO and NAV-GLNINFO
//   every epoch (the frames that dominate a real capture), with the odd
//   faulty frame and stray byte between them;
// - captures: the real captures of seventeen receivers (tests/data/
//   nmea-captures) one after the other, NMEA with another binary protocol
//   between the sentences of one of them;
// - falsestarts: a hostile peer's megabyte of nothing but KEOBIN sync pairs
//   claiming the longest frame, one every four bytes: each false start's
//   bytes are searched again once it fails, the worst the reader meets.
//
// The road takes each stream as the window takes a block it reads (blocks of
// 4096 bytes, as a serial port at speed or a replay hands them over), and
// once more a byte at a time as it did before, for comparison. The position
// receivers are the least a window listens with; BM_ReceiveRoadEverySignal
// puts a receiver that does nothing on every signal of both parsers, as
// with every view open, so every record is made.
//
// The table after the run gives each benchmark's median MB/s and its ratio to
// the reference loop's median on the same stream.

#include "KeobinParser.h"
#include "MixedStreamGenerator.h"
#include "NmeaParser.h"
#include "ReceiveRoadPass.h"
#include "bench_reference.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "road_streams.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>

class SignalSink : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void heard() { ++count; }

public:
    int64_t count = 0;
};

namespace {

enum
{
    MIXED_EPOCHS = 600,    // one minute at 10 Hz
    CAPTURE_EPOCHS = 3600, // an hour at 1 Hz
};

const QByteArray &mixed()
{
    static const QByteArray s = mixed_stream::generate(MIXED_EPOCHS);
    return s;
}

const QByteArray &capture()
{
    static const QByteArray s = road_two_protocol_stream(CAPTURE_EPOCHS).bytes;
    return s;
}

const QByteArray &captures()
{
    static const QByteArray s = [] {
        QByteArray all;
        const QDir dir(QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures"));
        for (const QString &name :
             dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }();
    return s;
}

const QByteArray &falseStarts()
{
    static const QByteArray s = QByteArray("\xBA\xCE\xFF\x1F", 4).repeated(256 * 1024);
    return s;
}

struct stream_case
{
    const char *name;
    const QByteArray &(*bytes)();
};
const stream_case streamCases[] = {{"mixed10hz", mixed},
                                   {"capture1hz", capture},
                                   {"captures", captures},
                                   {"falsestarts", falseStarts}};

enum
{
    BLOCK = 4096,
    EVERY_SIGNAL = 2 // blocks, and a receiver on every signal
};

void feedBlocks(ReceiveRoadPass &road, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size(); at += BLOCK)
        road.feed(QByteArray::fromRawData(bytes.constData() + at,
                                          std::min<qsizetype>(BLOCK, bytes.size() - at)));
}

void receiveRoad(benchmark::State &state, const stream_case &s)
{
    ReceiveRoadPass road;
    int frames = 0;
    QObject::connect(&road.keobin, &KeobinParser::broadcastKeobinLength,
                     [&frames](uint) { ++frames; });
    road.listenToPositions();
    SignalSink sink;
    if (state.range(0) == EVERY_SIGNAL)
        road.listenToEverySignal(
            &sink, sink.metaObject()->method(sink.metaObject()->indexOfSlot("heard()")));
    const bool blocks = state.range(0) != 0;
    bench::run_stream(state, s.name, s.bytes(), [&] {
        if (blocks)
            feedBlocks(road, s.bytes());
        else
            road.feedBytes(s.bytes());
    });
    if (s.bytes == mixed &&
        frames != int(state.iterations()) * MIXED_EPOCHS * mixed_stream::FRAMES_PER_EPOCH)
        state.SkipWithError("frames were lost");
    benchmark::DoNotOptimize(road.positions);
}

void keobinSide(benchmark::State &state, const stream_case &s)
{
    KeobinParser keobin;
    auto keobinReader = std::make_unique<keobin_reader>();
    keobin_reader_clear(*keobinReader);
    bench::run_stream(state, s.name, s.bytes(), [&] {
        keobin.parseBlock(*keobinReader, s.bytes().constData(), s.bytes().size());
    });
}

} // namespace

int main(int argc, char **argv)
{
    for (const stream_case &s : streamCases) {
        std::printf("%s: %lld bytes\n", s.name, static_cast<long long>(s.bytes().size()));
        bench::add_reference(s.name, s.bytes);
        benchmark::RegisterBenchmark((std::string("BM_ReceiveRoad/") + s.name).c_str(), receiveRoad,
                                     s)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ReceiveRoadByteByByte/") + s.name).c_str(),
                                     receiveRoad, s)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ReceiveRoadEverySignal/") + s.name).c_str(),
                                     receiveRoad, s)
            ->Arg(EVERY_SIGNAL)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_KeobinSide/") + s.name).c_str(), keobinSide,
                                     s)
            ->Unit(benchmark::kMillisecond);
    }
    return bench::run_benchmarks(argc, argv);
}

#include "bench_keobin.moc"
