// The IF chart view on MON-HIST and MON-SPECTRUM frames through the window's
// KEOBIN parser: one epoch is the I and Q histogram and spectrum of the
// displayed channel (4 frames), or of all eight slots (16 frames, one
// channel shown). Reports milliseconds per record and the ratio to parsing
// the same frames with no view connected, measured in the same run, and the
// share of one core that ten epochs a second of all eight slots take.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_ifchartview

#include "IFChartView.h"
#include "KeobinParser.h"
#include "keobin_reader.h"

#include <QApplication>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

QByteArray histFrame(int channel, int signal, int epoch)
{
    QByteArray payload(1028, '\0');
    qToLittleEndian<quint16>(4092, payload.data());
    payload[2] = char(channel);
    payload[3] = char(signal);
    for (int v = 0; v < 10; ++v) {
        const auto count = quint16(12000 * std::exp(-v * v / 8.0) + (epoch * 7 + v) % 50);
        qToLittleEndian<quint16>(count, payload.data() + 4 + 2 * v);
        qToLittleEndian<quint16>(count, payload.data() + 4 + 2 * (256 + v));
    }
    return keobin_make_frame(0x0A, 0x30, payload);
}

QByteArray spectrumFrame(int channel, int signal, int epoch)
{
    QByteArray payload(524, '\0');
    qToLittleEndian<quint16>(4092, payload.data());
    payload[2] = char(channel);
    payload[3] = char(signal);
    qToLittleEndian<quint32>(1000000, payload.data() + 4);
    qToLittleEndian<quint32>(25000, payload.data() + 8);
    for (int i = 0; i < 256; ++i)
        qToLittleEndian<quint16>(
            quint16(300 + 9000 / (1 + std::pow((i - 128) / 40.0, 6)) + (i * 37 + epoch) % 400),
            payload.data() + 12 + 2 * i);
    return keobin_make_frame(0x0A, 0x31, payload);
}

// Ten epochs of frames, so the filter sees changing values.
QByteArray epochs(bool allSlots, int *recordsPerEpoch)
{
    QByteArray bytes;
    const int channels = allSlots ? 4 : 1;
    for (int epoch = 0; epoch < 10; ++epoch)
        for (int c = 0; c < channels; ++c)
            for (int s = 0; s < 2; ++s)
                bytes += histFrame(c, s, epoch) + spectrumFrame(c, s, epoch);
    *recordsPerEpoch = channels * 4;
    return bytes;
}

void feed(KeobinParser &parser, keobin_reader &reader, const QByteArray &bytes)
{
    for (char c : bytes)
        parser.parseByte(reader, uchar(c));
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Each iteration passes the same ten epochs through a parser with no view
// and through one with the view connected, one after the other.
void run(benchmark::State &state, bool allSlots)
{
    int perEpoch = 0;
    const QByteArray bytes = epochs(allSlots, &perEpoch);
    KeobinParser bare, wired;
    keobin_reader bareReader{}, wiredReader{};
    IFChartView view(nullptr);
    view.resize(760, 700);
    view.show();
    QObject::connect(&wired, &KeobinParser::broadcastMonHist, &view, &IFChartView::onRecvMonHist);
    QObject::connect(&wired, &KeobinParser::broadcastMonSpectrum, &view,
                     &IFChartView::onRecvMonSpectrum);
    QCoreApplication::processEvents();
    std::chrono::steady_clock::duration parseOnly{}, withView{};
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        feed(bare, bareReader, bytes);
        parseOnly += std::chrono::steady_clock::now() - t0;
        t0 = std::chrono::steady_clock::now();
        feed(wired, wiredReader, bytes);
        QCoreApplication::processEvents();
        withView += std::chrono::steady_clock::now() - t0;
    }
    const double records = double(state.iterations()) * 10 * perEpoch;
    state.counters["ms_per_record_view"] = 1e3 * seconds(withView) / records;
    state.counters["ms_per_record_parse_only"] = 1e3 * seconds(parseOnly) / records;
    state.counters["view_over_parse_only"] = seconds(withView) / seconds(parseOnly);
    // Ten epochs are one second of traffic at 10 Hz.
    state.counters["core_share_at_10Hz"] = seconds(withView) / double(state.iterations());
}

void BM_ShownChannel(benchmark::State &state)
{
    run(state, false);
}
void BM_AllEightSlots(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(BM_ShownChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllEightSlots)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
