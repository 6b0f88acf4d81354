// NMEA to KML: a day of 10 Hz NMEA (864,000 epochs of GGA, RMC, GSA, GSV, VTG,
// ZDA and GST) through a private parser into the KML writer, as plain text
// and as HTML, both with satellites and error ellipses. Each reports MB/s,
// its ratio to parsing the same log with no writer (measured in the same
// run) and how far resident memory grew over the day. The log is made in
// ten-minute pieces outside the timed part, so it never sits in memory
// whole. Last, the dialog converts an hour's log from a file while a 10 ms
// timer measures how late its event loop serves it.

#include "KmlCreator.h"
#include "NMEAtoKMLDialog.h"
#include "NmeaParser.h"
#include "NmeaStreamGenerator.h"
#include "ScratchHome.h"
#include "bench_reference.h"
#include "bench_road.h"
#include "dialog_hooks.h"
#include "nmea_reader.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const int k_day_epochs = 864000;
const int k_piece_epochs = 6000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

double g_parse_mbps = 0;

enum Writer
{
    NoWriter,
    PlainText,
    Html
};

void runDay(benchmark::State &state, Writer kind)
{
    for (auto _ : state) {
        NmeaParser parser;
        auto reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(*reader);
        const QString path = scratch().filePath(QStringLiteral("day.kml"));
        std::unique_ptr<KmlCreator> writer;
        if (kind != NoWriter) {
            writer = std::make_unique<KmlCreator>(path, true, kind == PlainText, true,
                                                  QStringLiteral("bench"));
            writer->begin();
            writer->setStyle(QColor(231, 76, 60), 0, false);
            nmea_to_kml_connect(&parser, writer.get());
        }
        double seconds = 0, bytes = 0, rssStart = 0, rssMax = 0;
        for (int first = 0; first < k_day_epochs; first += k_piece_epochs) {
            const QByteArray piece = NmeaStreamGenerator::generate(k_piece_epochs, first, true);
            const auto t0 = std::chrono::steady_clock::now();
            for (char c : piece)
                parser.parseByte(*reader, c);
            seconds += bench::seconds_since(t0);
            bytes += piece.size();
            const double rss = bench::resident_megabytes();
            if (first == 0)
                rssStart = rss;
            rssMax = std::max(rssMax, rss);
        }
        if (writer) {
            const auto t0 = std::chrono::steady_clock::now();
            writer->end();
            seconds += bench::seconds_since(t0);
            state.counters["KML_MB"] = QFileInfo(path).size() / 1e6;
            QFile::remove(path);
        }
        state.SetIterationTime(seconds);
        const double mbps = bytes / seconds / 1e6;
        state.counters["log_MB"] = bytes / 1e6;
        state.counters["MB/s"] = mbps;
        state.counters["rss_growth_MB"] = rssMax - rssStart;
        if (kind == NoWriter)
            g_parse_mbps = mbps;
        else
            state.counters["ratio_to_parse"] = g_parse_mbps > 0 ? mbps / g_parse_mbps : 0;
    }
}

void BM_DayParseOnly(benchmark::State &state)
{
    runDay(state, NoWriter);
}
BENCHMARK(BM_DayParseOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_DayKmlPlainText(benchmark::State &state)
{
    runDay(state, PlainText);
}
BENCHMARK(BM_DayKmlPlainText)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_DayKmlHtml(benchmark::State &state)
{
    runDay(state, Html);
}
BENCHMARK(BM_DayKmlHtml)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The dialog's own loop on an hour's log read from a file.
void BM_DialogStall(benchmark::State &state)
{
    const QString log = scratch().filePath(QStringLiteral("hour.txt"));
    {
        QFile file(log);
        file.open(QIODevice::WriteOnly);
        for (int first = 0; first < 36000; first += k_piece_epochs)
            file.write(NmeaStreamGenerator::generate(k_piece_epochs, first, true));
    }
    const double megabytes = QFileInfo(log).size() / 1e6;
    dialog_hooks::setMessageBoxHook([](QWidget *, QMessageBox::Icon, const QString &,
                                       const QString &,
                                       QMessageBox::StandardButtons) { return QMessageBox::Yes; });
    for (auto _ : state) {
        NMEAtoKMLDialog dlg;
        dlg.findChild<QCheckBox *>(QStringLiteral("checkBoxAutoOpenKML"))->setChecked(false);
        QMetaObject::invokeMethod(&dlg, "addNmeaFile", Q_ARG(QString, log));
        dlg.show();
        bench::LagProbe probe;
        probe.start();
        const auto t0 = std::chrono::steady_clock::now();
        dlg.findChild<QPushButton *>(QStringLiteral("pushButtonCreate"))->click();
        const double seconds = bench::seconds_since(t0);
        const std::vector<double> &lags = probe.stop();
        state.SetIterationTime(seconds);
        state.counters["MB/s"] = megabytes / seconds;
        state.counters["lag_max_ms"] = lags.empty() ? 0 : lags.back();
        state.counters["busy_lag_max_ms"] = probe.busyLags().empty() ? 0 : probe.busyLags().back();
        state.counters["ticks"] = double(lags.size());
    }
    QFile::remove(log);
}
BENCHMARK(BM_DialogStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::enter_scratch_folder(argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    // The writer's two diagnostic lines per ellipse go to the debug log; the
    // figures measure the conversion, not the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("A day of 10 Hz NMEA with GST, %d epochs, made in pieces of %d\n", k_day_epochs,
                k_piece_epochs);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
