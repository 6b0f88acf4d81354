// The configuration view read out whole as the user does it: the main window
// on a pseudo-terminal at 115200 baud, the view opened by its button, Query
// on select pressed and every item of the command tree selected in turn,
// each page left once it shows the receiver's values. The receiver's
// configuration model runs in a process of its own behind a line paced at
// that rate (tests/tools/line_device). The wall time of the walk against the
// link time of its bytes both ways at ten bits a byte (aim: at most 1.5),
// and the share of one core this process took meanwhile. Every repetition
// walks a fresh window, so every page waits for its answer. A plain loop
// sending the same polls over the same line in the same run shows what the
// line and its helper add by themselves on this machine.

#include "ConfigureView.h"
#include "LinePeer.h"
#include "MainWindow.h"
#include "config_walk.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The plain loop's walls so far; the walk divides by their median.
std::vector<double> g_plainLoopSeconds;

double plainLoopMedian()
{
    if (g_plainLoopSeconds.empty())
        return 0;
    std::vector<double> v = g_plainLoopSeconds;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Reads from fd until n bytes have come or a wait of timeoutMs passes with
// nothing; the bytes read.
qint64 readBytes(int fd, qint64 n, int timeoutMs)
{
    qint64 got = 0;
    char buffer[4096];
    while (n < 0 || got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            break;
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r <= 0)
            break;
        got += r;
    }
    return got;
}

// The reference: the same polls in the same order over the same paced line
// from a plain loop that writes a page's polls and blocks until as many
// answer bytes have come as that page gets, with no window, parser or page
// behind it. What it takes beyond the link time is the line's and the
// helper's own latency on this machine.
void BM_PlainPollLoop(benchmark::State &state)
{
    const int baud = int(state.range(0));
    LinePeer peer;
    const int fd = peer.start("config", baud)
                       ? ::open(peer.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY)
                       : -1;
    if (fd < 0) {
        state.SkipWithError("no line_device");
        return;
    }
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    const auto writePolls = [fd](int page) {
        const QList<QByteArray> polls = ConfigureView::pollMessages(page);
        for (const QByteArray &poll : polls)
            if (::write(fd, poll.constData(), size_t(poll.size())) != poll.size())
                return false;
        return true;
    };
    // How many answer bytes each page gets, learnt once by waiting for quiet.
    QList<qint64> answerBytes;
    for (int page = 0; page < ConfigureView::PageCount; ++page) {
        writePolls(page);
        answerBytes << readBytes(fd, -1, 100);
    }
    for (auto _ : state) {
        const qint64 bytesBefore = peer.linkBytes();
        QElapsedTimer clock;
        clock.start();
        for (int page = 0; page < ConfigureView::PageCount; ++page) {
            if (!writePolls(page) || readBytes(fd, answerBytes[page], 1000) < answerBytes[page]) {
                state.SkipWithError("an answer did not come");
                break;
            }
        }
        const double wall = clock.nsecsElapsed() / 1e9;
        const double link = (peer.linkBytes() - bytesBefore) * 10.0 / baud;
        g_plainLoopSeconds.push_back(wall);
        state.counters["wall_s"] = wall;
        state.counters["link_s"] = link;
        state.counters["ratio"] = wall / link;
    }
    ::close(fd);
}
BENCHMARK(BM_PlainPollLoop)
    ->Arg(115200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseRealTime();

void BM_ConfigurationWalk(benchmark::State &state)
{
    const int baud = int(state.range(0));
    LinePeer peer;
    std::unique_ptr<MainWindow> window;
    if (!peer.startWithWindow("config", baud, window, state))
        return;
    window->findChild<QButtonGroup *>()->button(6)->click();
    auto *view = window->findChild<ConfigureView *>();
    if (!view || !QTest::qWaitForWindowExposed(view)) {
        state.SkipWithError("the configuration view does not open");
        return;
    }
    for (auto _ : state) {
        ConfigWalk walker(view);
        const qint64 bytesBefore = peer.linkBytes();
        const double cpuBefore = process_cpu_seconds();
        QElapsedTimer clock;
        clock.start();
        const config_walk_result walk = walker.run(5000);
        const double wall = clock.nsecsElapsed() / 1e9;
        const double cpu = process_cpu_seconds() - cpuBefore;
        if (!walk.failure.isEmpty()) {
            state.SkipWithError(qPrintable(walk.failure));
            break;
        }
        const qint64 bytes = peer.linkBytes() - bytesBefore;
        const double link = bytes * 10.0 / baud;
        state.counters["wall_s"] = wall;
        state.counters["link_s"] = link;
        state.counters["ratio"] = wall / link;
        const double plain = plainLoopMedian();
        state.counters["ratio_to_plain_loop"] = plain > 0 ? wall / plain : 0;
        state.counters["cpu_share"] = cpu / wall;
        state.counters["link_bytes"] = double(bytes);
        state.counters["pages"] = double(walk.pages.size());
        qint64 selecting = 0;
        for (qint64 ns : walk.selectNs)
            selecting += ns;
        state.counters["select_s"] = selecting / 1e9;
        if (qEnvironmentVariableIsSet("ORBALYX_WALK_PAGES")) {
            for (int i = 0; i < walk.pages.size(); ++i)
                std::printf("page %2d: selected in %.2f ms, shown after %.2f ms\n", walk.pages[i],
                            walk.selectNs[i] / 1e6, walk.shownNs[i] / 1e6);
        }
    }
}
BENCHMARK(BM_ConfigurationWalk)
    ->Arg(115200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return line_bench_main(argc, argv);
}
