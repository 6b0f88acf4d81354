// A firmware update as the user runs it, through the main window's "Update
// GNSS code" entry over a pseudo-terminal, against the update device model in
// a process of its own behind a line paced at the port's rate
// (tests/tools/line_device): a 1 MiB image at 115200, 460800 and 921600 baud.
// Each run gives the wall time from the entry to the update's end, the link
// time of the bytes both ways at ten bits a byte (the least any program can
// take on that line, a stop-and-wait protocol sending one way at a time),
// their ratio (aim at most 1.1) and the share of one core this process took
// meanwhile (aim under 15 %).

#include "GnssUpdateDialog.h"
#include "GnssUpdater.h"
#include "LinePeer.h"
#include "MainWindow.h"
#include "dialog_hooks.h"
#include "ubf_file.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kImageBytes = 1 << 20;

// A 1 MiB firmware image with a good descriptor as a one-section UBF file.
QString writeUbf(const QTemporaryDir &dir)
{
    QByteArray image(kImageBytes, '\0');
    QRandomGenerator(30).fillRange(reinterpret_cast<quint32 *>(image.data()), kImageBytes / 4);
    auto *d = reinterpret_cast<uint8_t *>(image.data()) + UBF_INFO_OFFSET;
    const uint32_t words[4] = {0x01020304u, ~0x01020304u, 0x00010000u, ~0x00010000u};
    for (int i = 0; i < 4; ++i)
        ubf_put_u32(d + 4 * i, words[i]);
    QByteArray file(int(ubf_file_size(kImageBytes)), '\0');
    const int n =
        ubf_make_file(reinterpret_cast<const uint8_t *>(image.constData()), kImageBytes, "big.bin",
                      "2026-12-12 21:00:00", reinterpret_cast<uint8_t *>(file.data()));
    const QString path = dir.filePath(QStringLiteral("big.ubf"));
    QFile out(path);
    if (n <= 0 || !out.open(QIODevice::WriteOnly) || out.write(file.left(n)) != n)
        return QString();
    return path;
}

void BM_UpdateThroughWindow(benchmark::State &state)
{
    const int baud = int(state.range(0));
    QTemporaryDir dir;
    const QString ubf = writeUbf(dir);
    if (ubf.isEmpty()) {
        state.SkipWithError("the UBF file cannot be written");
        return;
    }
    LinePeer peer;
    std::unique_ptr<MainWindow> window;
    if (!peer.startWithWindow("receiver", baud, window, state))
        return;
    QAction *entry =
        window_menu_entry(*window, QStringLiteral("&Tools"),
                          QCoreApplication::translate("MainWindow", "Update GNSS code"));
    // The window enables its update entries once it has seen the port open.
    if (!entry || !QTest::qWaitFor([entry] { return entry->isEnabled(); }, 5000)) {
        state.SkipWithError("no update entry");
        return;
    }
    dialog_hooks::setOpenFileHook(
        [&ubf](QWidget *, const QString &, const QString &, const QString &) { return ubf; });

    for (auto _ : state) {
        bool ok = false;
        double wall = 0;
        double cpu = 0;
        const qint64 bytesBefore = peer.linkBytes();
        QElapsedTimer clock;
        double cpuBefore = 0;
        dialog_hooks::setExecDialogHook([&](QDialog *dialog) {
            auto *updater = window->findChild<GnssUpdater *>();
            if (!updater)
                return int(QDialog::Rejected);
            QEventLoop loop;
            QObject::connect(updater, &GnssUpdater::updateFinished, &loop, [&](bool good) {
                wall = clock.nsecsElapsed() / 1e9;
                cpu = process_cpu_seconds() - cpuBefore;
                ok = good;
                loop.quit();
            });
            dialog->open();
            loop.exec();
            dialog->close();
            return dialog->result();
        });
        cpuBefore = process_cpu_seconds();
        clock.start();
        entry->trigger();
        const qint64 bytes = peer.linkBytes() - bytesBefore;
        const QByteArray sections = peer.ask("sections", true);
        const QByteArray expected = QByteArray("0 ") +
                                    QByteArray::number(ubf_type_of_kind(0x00010000u)) + ' ' +
                                    QByteArray::number(kImageBytes + 4) + " 0\n";
        if (!ok || !sections.endsWith(expected)) {
            state.SkipWithError(("the update failed: " + sections).constData());
            break;
        }
        const double link = bytes * 10.0 / baud;
        state.counters["wall_s"] = wall;
        state.counters["link_s"] = link;
        state.counters["ratio"] = wall / link;
        state.counters["cpu_share"] = cpu / wall;
        state.counters["link_bytes"] = double(bytes);
    }
    dialog_hooks::setExecDialogHook({});
    dialog_hooks::setOpenFileHook({});
}
BENCHMARK(BM_UpdateThroughWindow)
    ->Arg(115200)
    ->Arg(460800)
    ->Arg(921600)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return line_bench_main(argc, argv);
}
