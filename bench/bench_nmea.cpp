// Throughput of the NMEA receive road, byte by byte, against a reference loop
// that only finds line ends and checks the XOR checksum. Each benchmark
// reports MB/s and its ratio to the reference measured in the same run.

#include "NmeaStreamGenerator.h"
#include "bench_reference.h"
#include "nmea_reader.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QByteArray &stream()
{
    static const QByteArray s = NmeaStreamGenerator::generate(600); // one minute at 10 Hz
    return s;
}

template <typename Pass> void run_stream(benchmark::State &state, Pass pass)
{
    bench::run_stream(state, stream(), pass);
}

void BM_Framing(benchmark::State &state)
{
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    run_stream(state, [&] {
        int lines = 0;
        for (char c : stream())
            lines += nmea_reader_push(*reader, c) == 1;
        benchmark::DoNotOptimize(lines);
    });
}
BENCHMARK(BM_Framing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_main(argc, argv, stream(), "NMEA stream, 600 epochs at 10 Hz");
}
