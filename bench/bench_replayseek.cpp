// The replay's seek on a large file: the token search in pieces (with the
// window's events handled between pieces, as the seek does) against reading
// the same file in the same pieces and doing nothing else, in the same run.
// Two files of 192 MiB: an ordinary log of lines, and one line without a line
// feed. On the log, the line-by-line search decoding every line as text (how
// the seek searched before) is measured as well. The token is absent, so
// every search reads to the end.

#include "bench_reference.h"
#include "replay_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype fileBytes = qsizetype(192) << 20;
const QString token = QStringLiteral("$GNRMC,235959.00");

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The file's bytes, for the stream's size only; the benchmarks read the file.
QString writeFile(const char *name, bool lines)
{
    const QString path = scratch().filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block;
    for (int i = 0; block.size() < (1 << 20); ++i)
        block += lines ? QString::asprintf("$GNGGA,%06d.00,3100.00,N,12100.0,E,1,10,0.9,10,M,0,M,,"
                                           "*43\r\n",
                                           i % 235959)
                             .toLatin1()
                       : QByteArray(64, 'x');
    block.truncate(1 << 20);
    for (qsizetype written = 0; written < fileBytes; written += block.size())
        file.write(block);
    return path;
}

const QByteArray &streamSize()
{
    static const QByteArray s(fileBytes, '\0');
    return s;
}

struct seek_file
{
    const char *name;
    QString path;
};

seek_file files[] = {{"log", {}}, {"oneline", {}}};

void readPieces(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    qint64 total = 0;
    for (;;) {
        const QByteArray piece = file.read(REPLAY_SEEK_PIECE);
        if (piece.isEmpty())
            break;
        total += piece.size();
    }
    benchmark::DoNotOptimize(total);
}

void searchPieces(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    bool found = false;
    benchmark::DoNotOptimize(replay_find_token(file, token, &found, [](qint64, qint64) {
        QCoreApplication::processEvents();
        return true;
    }));
}

// How the seek searched before: whole lines, each decoded as text.
void searchLines(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    for (;;) {
        const QByteArray line = file.readLine();
        if (line.isEmpty() || QString::fromUtf8(line).contains(token))
            break;
    }
}

void registerFile(seek_file &f, bool lines)
{
    f.path = writeFile(f.name, lines);
    const std::string reference = std::string("BM_ReadPieces/") + f.name;
    bench::declare_stream(f.name, fileBytes, reference);
    const QString path = f.path;
    const char *name = f.name;
    benchmark::RegisterBenchmark(reference.c_str(), [name, path](benchmark::State &state) {
        bench::run_stream(state, name, streamSize(), [&path] { readPieces(path); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_SeekPieces/") + name).c_str(),
                                 [name, path](benchmark::State &state) {
                                     bench::run_stream(state, name, streamSize(),
                                                       [&path] { searchPieces(path); });
                                 })
        ->Unit(benchmark::kMillisecond);
    if (lines)
        benchmark::RegisterBenchmark((std::string("BM_SeekLines/") + name).c_str(),
                                     [name, path](benchmark::State &state) {
                                         bench::run_stream(state, name, streamSize(),
                                                           [&path] { searchLines(path); });
                                     })
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerFile(files[0], true);
    registerFile(files[1], false);
    std::printf("files: %lld bytes each, read from the page cache after the first pass\n",
                static_cast<long long>(fileBytes));
    return bench::run_benchmarks(argc, argv);
}
