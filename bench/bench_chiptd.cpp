// A chip tester log of 80 data columns by 100,000 chips made into its PDF
// report (ChipTdView's "Make PDF" for one file), against a reference that only
// reads the same file in the same chunks and converts every cell with atof,
// measured in the same run. Reports the seconds of both, their ratio, and the
// peak resident memory the report added over the samples it must hold.

#include "ChipTdView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const int columns = 80;
const int rows = 100000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString logPath()
{
    return scratch().filePath(QStringLiteral("lot.xls"));
}

bool writeLog()
{
    QFile file(logPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray head[3];
    for (int k = 1; k <= columns; ++k) {
        head[0] += "=\"" + QByteArray::number(k) + ".Q" + QByteArray::number(k) + "\"\t";
        head[1] += QByteArray::number(k - 0.4) + "\t";
        head[2] += QByteArray::number(k + 0.4) + "\t";
    }
    file.write(head[0] + "\r\n" + head[1] + "\r\n" + head[2] + "\r\nUnit\t\r\nBin\t\r\n");
    unsigned seed = 12345;
    char cell[32];
    for (int r = 0; r < rows; ++r) {
        QByteArray line;
        line.reserve(columns * 10);
        for (int k = 1; k <= columns; ++k) {
            seed = seed * 1103515245u + 12345u;
            const double noise = ((seed >> 8) % 20001) / 20000.0 - 0.5;
            const int n = std::snprintf(cell, sizeof cell, "%.6g\t", k + 0.6 * noise);
            line.append(cell, n);
        }
        line += "\r\n";
        if (file.write(line) != line.size())
            return false;
    }
    return true;
}

// Reads the file as the report does, in 1 MiB chunks, and converts every
// cell of every line with atof; nothing is kept.
double referencePass()
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const size_t chunkSize = 1 << 20;
    std::unique_ptr<char[]> buf(new char[chunkSize + 64 * 1024 + 1]);
    size_t held = 0;
    double sum = 0;
    for (;;) {
        const qint64 n = file.read(buf.get() + held, chunkSize);
        if (n <= 0)
            break;
        held += size_t(n);
        buf[held] = '\0';
        char *p = buf.get();
        char *const end = p + held;
        for (;;) {
            char *nl = static_cast<char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!nl)
                break;
            for (char *cell = p; cell < nl;) {
                char *tab = static_cast<char *>(std::memchr(cell, '\t', size_t(nl - cell)));
                if (!tab)
                    break;
                sum += std::atof(cell);
                cell = tab + 1;
            }
            p = nl + 1;
        }
        held = size_t(end - p);
        std::memmove(buf.get(), p, held);
    }
    return sum;
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

double g_reference = 0;

void BM_ReferenceReadAtof(benchmark::State &state)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(referencePass());
        best = std::min(best, secondsSince(t0));
    }
    g_reference = best;
    state.counters["seconds(best)"] = best;
}
BENCHMARK(BM_ReferenceReadAtof)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MakePdf(benchmark::State &state)
{
    ChipTdView view;
    const long peakBefore = peakResidentKiB();
    long peakFirst = 0;
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        bool made = false;
        QMetaObject::invokeMethod(&view, "makepdf", Qt::DirectConnection, Q_RETURN_ARG(bool, made),
                                  Q_ARG(QString, logPath()));
        best = std::min(best, secondsSince(t0));
        if (!peakFirst)
            peakFirst = peakResidentKiB();
        if (!made)
            state.SkipWithError("no report made");
    }
    state.counters["seconds(best)"] = best;
    state.counters["ratio"] = g_reference > 0 ? best / g_reference : 0;
    // The sample stores: 80 columns of 100,000 doubles in blocks of 1024.
    const double samplesMiB = columns * ((rows + 1023) / 1024 * 1024) * 8.0 / 1048576;
    state.counters["samples_MiB"] = samplesMiB;
    // The first pass alone, then all passes: freed stores leave the allocator
    // serving the later passes from its heap rather than fresh mappings.
    state.counters["peak_added_first_MiB"] = (peakFirst - peakBefore) / 1024.0;
    state.counters["peak_added_MiB"] = (peakResidentKiB() - peakBefore) / 1024.0;
}
BENCHMARK(BM_MakePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!writeLog()) {
        std::fprintf(stderr, "cannot write the log\n");
        return 1;
    }
    std::printf("Chip log: %d data columns x %d rows, %lld bytes\n", columns, rows,
                static_cast<long long>(QFile(logPath()).size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
