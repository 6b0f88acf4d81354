// The firmware update's file and frame work on an 8 MiB UBF file of eight
// sections: loading it with every check and CRC-32 verified, against a plain
// table CRC-32 loop over the same bytes; and building every package frame,
// escaping included, against one memcpy of the same bytes (and, more
// strictly, against copying them package by package into the same frame
// buffer). All as ratios to references measured in the same run.

#include "plain_crc32.h"
#include "ubf_file.h"
#include "ubf_section_table.h"
#include "vqbup.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

enum : int
{
    SECTIONS = 8,
    FILE_SIZE = 8 << 20,
    IMAGE_SIZE = FILE_SIZE / SECTIONS - UBF_HEADER_SIZE - UBF_TRAILER_SIZE,
};

// Eight firmware images of random bytes (so 0xDB, 0xDC and 0xDE turn up as
// often as in real code), each with a good descriptor, joined.
QByteArray make_file()
{
    QRandomGenerator rng(8);
    QByteArray file;
    QByteArray image(IMAGE_SIZE, 0);
    QByteArray out(int(ubf_file_size(IMAGE_SIZE)), 0);
    for (int s = 0; s < SECTIONS; ++s) {
        rng.fillRange(reinterpret_cast<quint32 *>(image.data()), IMAGE_SIZE / 4);
        auto *d = reinterpret_cast<uint8_t *>(image.data()) + UBF_INFO_OFFSET;
        const uint32_t words[4] = {0x01020300u + uint32_t(s), ~(0x01020300u + uint32_t(s)),
                                   0x00010000u, ~0x00010000u};
        for (int i = 0; i < 4; ++i)
            ubf_put_u32(d + 4 * i, words[i]);
        const int n =
            ubf_make_file(reinterpret_cast<const uint8_t *>(image.constData()), IMAGE_SIZE, "bench",
                          "2026-01-01 00:00:00", reinterpret_cast<uint8_t *>(out.data()));
        file += out.left(n);
    }
    return file;
}

const QByteArray &file()
{
    static const QByteArray f = make_file();
    return f;
}

struct table_deleter
{
    void operator()(ubf_section_table *t) const { ubf_section_table::destroy(t); }
};
using table_ptr = std::unique_ptr<ubf_section_table, table_deleter>;

using bench::plain_crc32;

uint8_t frame[VQBUP_FRAME_MAX];

// Steps through every package of every section, as an update sends them.
template <typename Step> void for_each_package(ubf_section_table &t, Step step)
{
    t.rewind();
    for (t.current = 0; t.current < t.count; ++t.current) {
        const ubf_section &s = t.sections[t.current];
        for (int i = 1; i <= s.package_count; ++i) {
            step(s);
            if (i < s.package_count)
                t.nextPackage();
        }
    }
}

int64_t build_all_frames(ubf_section_table &t)
{
    int64_t wire = 0;
    for_each_package(t, [&](const ubf_section &) { wire += t.packagePayload(frame); });
    return wire;
}

// The references of the frames: each section copied whole with one memcpy
// into a buffer of its own ("ratio"), and the package bytes copied one
// package at a time into the same frame buffer, the frame work without the
// escaping ("ratio_package_copy").
int64_t copy_all_packages(ubf_section_table &t)
{
    int64_t copied = 0;
    for_each_package(t, [&](const ubf_section &s) {
        std::memcpy(frame, s.position, size_t(s.package_length));
        copied += s.package_length;
    });
    benchmark::DoNotOptimize(frame);
    return copied;
}

int64_t memcpy_sections(ubf_section_table &t, uint8_t *to)
{
    int64_t copied = 0;
    for (int i = 0; i < t.count; ++i) {
        const ubf_section &s = t.sections[i];
        std::memcpy(to + copied, s.data_begin, s.size);
        copied += s.size;
    }
    benchmark::DoNotOptimize(to);
    return copied;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename Pass> double best_mbps(int64_t bytes, Pass pass)
{
    double best = 0;
    for (int i = 0; i < 10; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        pass();
        best = std::max(best, double(bytes) / seconds_since(t0) / 1e6);
    }
    return best;
}

double crc_reference_mbps = 0;
double copy_reference_mbps = 0;
double memcpy_reference_mbps = 0;
std::vector<uint8_t> copy_target(FILE_SIZE);

template <typename Pass>
void run(benchmark::State &state, int64_t bytes, double reference, Pass pass,
         double second_reference = 0)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        pass();
    const double mbps = double(bytes) * double(state.iterations()) / seconds_since(t0) / 1e6;
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["MB/s"] = mbps;
    state.counters["ratio"] = reference > 0 ? mbps / reference : 0;
    if (second_reference > 0)
        state.counters["ratio_package_copy"] = mbps / second_reference;
}

void BM_PlainCrc32(benchmark::State &state)
{
    const auto *p = reinterpret_cast<const uint8_t *>(file().constData());
    run(state, file().size(), crc_reference_mbps,
        [&] { benchmark::DoNotOptimize(plain_crc32(p, size_t(file().size()))); });
}
BENCHMARK(BM_PlainCrc32)->Unit(benchmark::kMillisecond);

void BM_LoadCheckVerify(benchmark::State &state)
{
    table_ptr t(ubf_section_table::create());
    run(state, file().size(), crc_reference_mbps, [&] {
        const ubf_parse_result r =
            ubf_section_table::parseGnss(t.get(), file().constData(), file().size());
        if (r.status != UBF_OK || t->count != SECTIONS)
            state.SkipWithError("the file was refused");
    });
}
BENCHMARK(BM_LoadCheckVerify)->Unit(benchmark::kMillisecond);

void BM_CopyPackages(benchmark::State &state)
{
    table_ptr t(ubf_section_table::create());
    ubf_section_table::parseGnss(t.get(), file().constData(), file().size());
    const int64_t bytes = copy_all_packages(*t);
    run(state, bytes, copy_reference_mbps, [&] { copy_all_packages(*t); });
}
BENCHMARK(BM_CopyPackages)->Unit(benchmark::kMillisecond);

void BM_BuildPackageFrames(benchmark::State &state)
{
    table_ptr t(ubf_section_table::create());
    ubf_section_table::parseGnss(t.get(), file().constData(), file().size());
    const int64_t bytes = copy_all_packages(*t);
    run(
        state, bytes, memcpy_reference_mbps,
        [&] { benchmark::DoNotOptimize(build_all_frames(*t)); }, copy_reference_mbps);
}
BENCHMARK(BM_BuildPackageFrames)->Unit(benchmark::kMillisecond);

void BM_MemcpySections(benchmark::State &state)
{
    table_ptr t(ubf_section_table::create());
    ubf_section_table::parseGnss(t.get(), file().constData(), file().size());
    const int64_t bytes = memcpy_sections(*t, copy_target.data());
    run(state, bytes, memcpy_reference_mbps, [&] { memcpy_sections(*t, copy_target.data()); });
}
BENCHMARK(BM_MemcpySections)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const auto *p = reinterpret_cast<const uint8_t *>(file().constData());
    crc_reference_mbps = best_mbps(
        file().size(), [&] { benchmark::DoNotOptimize(plain_crc32(p, size_t(file().size()))); });
    table_ptr t(ubf_section_table::create());
    ubf_section_table::parseGnss(t.get(), file().constData(), file().size());
    const int64_t packageBytes = copy_all_packages(*t);
    copy_reference_mbps = best_mbps(packageBytes, [&] { copy_all_packages(*t); });
    memcpy_reference_mbps =
        best_mbps(packageBytes, [&] { memcpy_sections(*t, copy_target.data()); });
    std::printf("UBF file of %d sections, %lld bytes; plain CRC-32 loop %.1f MB/s; package "
                "copy %.1f MB/s; section memcpy %.1f MB/s\n",
                SECTIONS, static_cast<long long>(file().size()), crc_reference_mbps,
                copy_reference_mbps, memcpy_reference_mbps);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
