// A firmware update as the user runs it, through the main window's "Update
// GNSS code" entry over a pseudo-terminal, against the update device model in
// a process of its own behind a line paced at the port's rate
// (tests/tools/line_device): a 1 MiB image at 115200, 460800 and 921600 baud.
// Each run gives the wall time from the entry to the update's end, the link
// time of the bytes both ways at ten bits a byte (the least any program can
// take on that line, a stop-and-wait protocol sending one way at a time),
// their ratio (aim at most 1.1) and the share of one core this process took
// meanwhile (aim under 15 %). A plain loop sending the same frames over the
// same line in the same run shows what the line and its helper add by
// themselves on this machine.

#include "GnssUpdateDialog.h"
#include "GnssUpdater.h"
#include "LinePeer.h"
#include "MainWindow.h"
#include "dialog_hooks.h"
#include "ubf_file.h"
#include "ubf_section_table.h"
#include "vqbup.h"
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

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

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

// One run of each at each rate.
void atTheRates(benchmark::internal::Benchmark *b)
{
    b->Arg(115200)
        ->Arg(460800)
        ->Arg(921600)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
}

// The plain loops' walls so far, by rate; the window's run divides by their
// median.
std::map<int, std::vector<double>> g_plainLoopSeconds;

double plainLoopMedian(int baud)
{
    std::vector<double> v = g_plainLoopSeconds[baud];
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Reads from fd until count bytes equal to end have come; false after a
// second of nothing.
bool readUntil(int fd, char end, int count)
{
    char buffer[4096];
    while (count > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        count -= int(std::count(buffer, buffer + n, end));
    }
    return true;
}

bool writeAll(int fd, const void *bytes, int n)
{
    return ::write(fd, bytes, size_t(n)) == n;
}

// The reference: the same file's frames, built by the same table code, from
// a plain loop over the same paced line that writes one and blocks until
// its reply has come (the package's and, after a section's last, the
// check's), with no window, dialog or event loop, nor the updater's fixed
// waits after the rate change and the reboot. What it takes beyond the link
// time is the line's and the helper's own latency on this machine.
void BM_PlainUpdateLoop(benchmark::State &state)
{
    const int baud = int(state.range(0));
    QTemporaryDir dir;
    QFile file(writeUbf(dir));
    LinePeer peer;
    if (!file.open(QIODevice::ReadOnly) || !peer.start("receiver", baud)) {
        state.SkipWithError("no UBF file or no line_device");
        return;
    }
    const QByteArray bytes = file.readAll();
    const int fd = ::open(peer.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    ubf_section_table *table = ubf_section_table::create();
    uint8_t frame[VQBUP_FRAME_MAX];
    for (auto _ : state) {
        if (ubf_section_table::parseGnss(table, bytes.constData(), bytes.size()).status != UBF_OK) {
            state.SkipWithError("the file does not parse");
            break;
        }
        const qint64 bytesBefore = peer.linkBytes();
        QElapsedTimer clock;
        clock.start();
        uint8_t index = 5;
        for (int i = 1; i < VQBUP_RATE_COUNT; ++i)
            if (baud > 115200 && vqbup_rates[i] == baud)
                index = uint8_t(i);
        static const char enter[] = "$PKEO20*13\r\n";
        bool ok = writeAll(fd, enter, int(sizeof enter - 1)) && readUntil(fd, '\n', 1);
        int n = vqbup_make_frame(VQBUP_CMD_BAUDRATE, &index, 1, frame);
        ok = ok && writeAll(fd, frame, n) && readUntil(fd, char(VQBUP_END), 1);
        table->rewind();
        for (table->current = 0; ok && table->current < table->count; ++table->current) {
            n = table->optionsPayload(frame);
            ok = writeAll(fd, frame, n) && readUntil(fd, char(VQBUP_END), 1);
            const int packages = table->sections[table->current].package_count;
            for (int p = 1; ok && p <= packages; ++p) {
                n = table->packagePayload(frame);
                // The last package's reply and then the check's.
                ok = writeAll(fd, frame, n) && readUntil(fd, char(VQBUP_END), p < packages ? 1 : 2);
                if (p < packages)
                    table->nextPackage();
            }
        }
        ok = ok && writeAll(fd, vqbup_reboot_frame, VQBUP_REBOOT_FRAME_SIZE);
        const double wall = clock.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("a reply did not come");
            break;
        }
        const double link = (peer.linkBytes() - bytesBefore) * 10.0 / baud;
        g_plainLoopSeconds[baud].push_back(wall);
        state.counters["wall_s"] = wall;
        state.counters["link_s"] = link;
        state.counters["ratio"] = wall / link;
    }
    ubf_section_table::destroy(table);
    ::close(fd);
}
BENCHMARK(BM_PlainUpdateLoop)->Apply(atTheRates);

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
        const double plain = plainLoopMedian(baud);
        state.counters["ratio_to_plain_loop"] = plain > 0 ? wall / plain : 0;
        state.counters["cpu_share"] = cpu / wall;
        state.counters["link_bytes"] = double(bytes);
    }
    dialog_hooks::setExecDialogHook({});
    dialog_hooks::setOpenFileHook({});
}
BENCHMARK(BM_UpdateThroughWindow)->Apply(atTheRates);

} // namespace

int main(int argc, char **argv)
{
    return line_bench_main(argc, argv);
}
