// Making an 8 MiB UBF file, as a ratio to a plain table CRC-32 loop over the
// same 8 MiB measured in the same run (aim: at least 0.7): the writer alone
// into a buffer allocated once, and the maker dialog's whole Make UBF of one
// input, from reading the file on disk to the new file written and in place.

#include "MakeUBFDlg.h"
#include "bench_reference.h"
#include "dialog_hooks.h"
#include "plain_crc32.h"
#include "ubf_file.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char stream[] = "8 MiB image";
const qsizetype inputSize = 8 << 20;

// A firmware image of random bytes with a good descriptor.
const QByteArray &image()
{
    static const QByteArray b = [] {
        QByteArray b(inputSize, 0);
        QRandomGenerator(30).fillRange(reinterpret_cast<quint32 *>(b.data()), inputSize / 4);
        auto *d = reinterpret_cast<uint8_t *>(b.data()) + UBF_INFO_OFFSET;
        const uint32_t words[4] = {0x01020304u, ~0x01020304u, 0x00010000u, ~0x00010000u};
        for (int i = 0; i < 4; ++i)
            ubf_put_u32(d + 4 * i, words[i]);
        return b;
    }();
    return b;
}

const uint8_t *bytes()
{
    return reinterpret_cast<const uint8_t *>(image().constData());
}

void BM_PlainCrc32(benchmark::State &state)
{
    bench::run_stream(state, stream, image(), [] {
        benchmark::DoNotOptimize(bench::plain_crc32(bytes(), size_t(inputSize)));
    });
}

void BM_MakeFileInMemory(benchmark::State &state)
{
    std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(ubf_file_size(inputSize))]);
    bench::run_stream(state, stream, image(), [&] {
        benchmark::DoNotOptimize(
            ubf_make_file(bytes(), uint32_t(inputSize), "bench", "2026-01-01 00:00:00", out.get()));
        benchmark::ClobberMemory();
    });
}

// The dialog on disk: each press reads the input, makes the file and
// replaces the output made by the press before.
void BM_MakeUbfDialog(benchmark::State &state)
{
    QTemporaryDir dir(QFileInfo(QStringLiteral(".")).absoluteFilePath() +
                      QStringLiteral("/bench_makeubf-XXXXXX"));
    const QString input = dir.filePath(QStringLiteral("gnss.bin"));
    QFile f(input);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(image()) != inputSize) {
        state.SkipWithError("cannot write the input");
        return;
    }
    f.close();
    MakeUBFDlg dialog;
    dialog_hooks::setOpenFilesHook([&](QWidget *, const QString &, const QString &,
                                       const QString &) { return QStringList{input}; });
    dialog_hooks::setMessageBoxHook([](QWidget *, QMessageBox::Icon, const QString &,
                                       const QString &,
                                       QMessageBox::StandardButtons) { return QMessageBox::Yes; });
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAdd"))->click();
    auto *make = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonMakeUBF"));
    auto *line = dialog.findChild<QLabel *>(QStringLiteral("labelStatus"));
    bench::run_stream(state, stream, image(), [&] { make->click(); });
    if (line->text() != QStringLiteral("1 ubf(s) made.") ||
        QFileInfo(dir.filePath(QStringLiteral("gnss.ubf"))).size() != ubf_file_size(inputSize))
        state.SkipWithError(qPrintable(line->text()));
    dialog_hooks::setOpenFilesHook({});
    dialog_hooks::setMessageBoxHook({});
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::declare_stream(stream, inputSize, "BM_PlainCrc32");
    benchmark::RegisterBenchmark("BM_PlainCrc32", BM_PlainCrc32)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MakeFileInMemory", BM_MakeFileInMemory)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MakeUbfDialog", BM_MakeUbfDialog)
        ->Unit(benchmark::kMillisecond);
    return bench::run_benchmarks(argc, argv);
}
