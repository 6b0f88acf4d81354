// The assisted-GNSS download: a reply of 2 MB and of 4 MB arriving in
// 1460-byte chunks, assembled to completion, against only appending the same
// chunks, measured in the same run; with and without each chunk's log text.
// Then the listing of a data part's frames into the shown view's log pane,
// 20,000 and 40,000 frames.
//
//   bench_agnss [--benchmark_...]
#include "AGNSSView.h"
#include "AgnssReply.h"
#include "agnss_request.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int chunkSize = 1460;

QByteArray gpsEphFrame(int svid)
{
    MsgGpsEph m;
    std::memset(&m, 0, sizeof m);
    m.Svid = uint8_t(svid);
    m.WN = 300;
    m.Toe = 225;
    return keobin_make_frame(0x08, 0x07, QByteArray(reinterpret_cast<const char *>(&m), sizeof m));
}

QByteArray frames(int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data += gpsEphFrame(1 + i % 32);
    return data;
}

std::vector<QByteArray> replyChunks(int dataBytes)
{
    QByteArray data = frames(dataBytes / 82 + 1);
    data.truncate(dataBytes);
    const QByteArray reply =
        "HTTP/1.1 200 OK\r\nDataLength: " + QByteArray::number(dataBytes) + "\r\n\r\n" + data;
    std::vector<QByteArray> chunks;
    for (int i = 0; i < reply.size(); i += chunkSize)
        chunks.push_back(reply.mid(i, chunkSize));
    return chunks;
}

double appendOnly(const std::vector<QByteArray> &chunks)
{
    QByteArray sink;
    for (const QByteArray &c : chunks)
        sink += c;
    benchmark::DoNotOptimize(sink.data());
    return double(sink.size());
}

// What the view does per chunk short of the pane: the log text with its
// preview, then the assembly.
bool assemble(const std::vector<QByteArray> &chunks, bool withLogText)
{
    AgnssReply reply;
    QString text;
    for (const QByteArray &c : chunks) {
        if (withLogText) {
            text = agnss_chunk_line(c);
            benchmark::DoNotOptimize(text.data());
        }
        if (reply.take(c) != AgnssReply::Waiting)
            break;
    }
    return reply.state() == AgnssReply::Complete;
}

template <class F, class S = void (*)()>
double bestSeconds(
    int passes, F &&f, S &&setup = [] {})
{
    double best = 1e9;
    for (int i = 0; i < passes; ++i) {
        setup();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

std::vector<QByteArray> chunks2MB;
std::vector<QByteArray> chunks4MB;

void BM_AppendOnly2MB(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(appendOnly(chunks2MB));
}

void BM_Assemble2MB(benchmark::State &state)
{
    for (auto _ : state)
        if (!assemble(chunks2MB, false))
            state.SkipWithError("incomplete");
}

void BM_AssembleWithLogText2MB(benchmark::State &state)
{
    for (auto _ : state)
        if (!assemble(chunks2MB, true))
            state.SkipWithError("incomplete");
}

} // namespace

// A shown view that lists frames into its pane.
class AgnssListingBench
{
public:
    AgnssListingBench()
    {
        view.resize(858, 599);
        view.show();
    }
    void clear()
    {
        view.on_pushButtonClear_clicked();
        QCoreApplication::processEvents();
    }
    void list(const QByteArray &data)
    {
        view.listFrames(data);
        QCoreApplication::processEvents();
    }
    int lines() const { return view.findChild<QPlainTextEdit *>()->blockCount(); }

    AGNSSView view;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    chunks2MB = replyChunks(2 * 1000 * 1000);
    chunks4MB = replyChunks(4 * 1000 * 1000);

    benchmark::RegisterBenchmark("BM_AppendOnly2MB", BM_AppendOnly2MB)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Assemble2MB", BM_Assemble2MB)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_AssembleWithLogText2MB", BM_AssembleWithLogText2MB)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double append2 = bestSeconds(30, [] { appendOnly(chunks2MB); });
    const double append4 = bestSeconds(30, [] { appendOnly(chunks4MB); });
    const double reply2 = bestSeconds(30, [] { assemble(chunks2MB, false); });
    const double reply4 = bestSeconds(30, [] { assemble(chunks4MB, false); });
    const double text2 = bestSeconds(30, [] { assemble(chunks2MB, true); });
    const double text4 = bestSeconds(30, [] { assemble(chunks4MB, true); });
    std::printf("reply, %zu chunks of %d bytes (2 MB): append only %.3f ms; assembly %.3f ms "
                "(%.2fx append); with each chunk's log text %.3f ms (%.2fx append)\n",
                chunks2MB.size(), chunkSize, append2 * 1e3, reply2 * 1e3, reply2 / append2,
                text2 * 1e3, text2 / append2);
    std::printf("reply, 4 MB: append only %.3f ms; assembly %.3f ms (%.2fx the 2 MB assembly); "
                "with log text %.3f ms (%.2fx the 2 MB one)\n",
                append4 * 1e3, reply4 * 1e3, reply4 / reply2, text4 * 1e3, text4 / text2);

    AgnssListingBench listing;
    const QByteArray frames20k = frames(20000);
    const QByteArray frames40k = frames(40000);
    // Alternated, best of several, so both sizes meet the same load.
    const auto clear = [&] { listing.clear(); };
    double list20 = 1e9;
    double list40 = 1e9;
    for (int i = 0; i < 7; ++i) {
        list20 = std::min(list20, bestSeconds(
                                      1, [&] { listing.list(frames20k); }, clear));
        list40 = std::min(list40, bestSeconds(
                                      1, [&] { listing.list(frames40k); }, clear));
    }
    std::printf("listing into the shown pane: 20,000 frames %.1f ms, 40,000 frames %.1f ms "
                "(%.2fx), %d lines\n",
                list20 * 1e3, list40 * 1e3, list40 / list20, listing.lines());
    return 0;
}
