// The memory view's dump: building the hex text of 1 MiB and 16 MiB against
// a plain loop writing the same text into a preallocated buffer, and putting
// a 1 MiB dump into the view's editor against one setPlainText of the same
// text into a bare editor. Both sides of each ratio measured in the same run.
#include "FlashRamView.h"
#include "MemWidget.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()> &f)
{
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

QByteArray memory(int bytes)
{
    QByteArray m(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        m[i] = char(i * 7 + (i >> 10));
    return m;
}

// The least a dump needs: a table lookup per nibble into a buffer made once.
void plainDump(const QByteArray &bytes, QByteArray &out)
{
    static const char digits[] = "0123456789ABCDEF";
    char *p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        p[0] = digits[b >> 4];
        p[1] = digits[b & 0x0F];
        p[2] = ' ';
        p += 3;
        if ((i + 1) % 32 == 0)
            *p++ = '\n';
    }
}

void BM_DumpText(benchmark::State &state)
{
    const QByteArray bytes = memory(int(state.range(0)) << 20);
    QByteArray out(bytes.size() * 3 + bytes.size() / 32, '\0');
    double reference = 0, dump = 0;
    for (auto _ : state) {
        reference += secondsOf([&] { plainDump(bytes, out); });
        const double d = secondsOf([&] { benchmark::DoNotOptimize(MemWidget::dumpText(bytes)); });
        dump += d;
        state.SetIterationTime(d);
    }
    state.counters["ratio_to_plain_loop"] = reference / dump;
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_DumpIntoEditor(benchmark::State &state)
{
    QPlainTextEdit bare;
    bare.resize(600, 400);
    bare.show();
    const QByteArray block = memory(1024);
    const QString text = QString::fromLatin1(MemWidget::dumpText(memory(1 << 20)));
    double reference = 0, shown = 0;
    for (auto _ : state) {
        reference += secondsOf([&] { bare.setPlainText(text); });
        FlashRamView view;
        view.resize(600, 400);
        view.show();
        MemWidget *widget = view.findChild<MemWidget *>("widgetFlash");
        widget->findChild<QSpinBox *>("spinBoxSize")->setValue(1024);
        // 1023 blocks arrive before the timing; the last one builds and shows
        // the whole 1 MiB dump.
        for (int i = 0; i < 1023; ++i)
            widget->receiveBlock(quint32(i) * 1024, block);
        const double v = secondsOf([&] { widget->receiveBlock(1023 * 1024, block); });
        shown += v;
        state.SetIterationTime(v);
    }
    state.counters["ratio_to_set_plain_text"] = shown / reference;
}

} // namespace

BENCHMARK(BM_DumpText)
    ->Arg(1)
    ->Arg(16)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpIntoEditor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The per-block receive line would swamp the output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
