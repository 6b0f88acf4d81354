// The window's worst pause while the correction and assistance services
// face peers that misbehave, the cases of the hostile-services suite: the
// largest aid reply sent on to the receiver, a caster's floods, a data
// service's dribble, "SendLTO" given paths that never end, a source table
// with a line of a megabyte. Each repetition runs the case once in a fresh
// window and reports the longest stretch its event loop was away (the
// benchmark's time); the reference is the same window doing nothing for a
// second, its worst pause being the machine's and the toolkit's own.
//
//   bench_hostile --benchmark_repetitions=9 [--benchmark_out=run.json]
//
// The aim is 100 ms for every case, whatever the load; the suite judges the
// same cases by how much one turn of the event loop takes in, and on the
// wall clock only with room for a busy machine.
#include "AGNSSView.h"
#include "AgnssRig.h"
#include "HostilePeer.h"
#include "NtripView.h"
#include "Str2strCaster.h"
#include "agnss_fixtures.h"
#include "dialog_hooks.h"
#include "ntrip_view_rig.h"
#include "rtcm3_single_pass.h"
#include "window_pause.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace {

// Far beyond any case: a bench measures, it does not judge.
constexpr int measureLimitMs = 60000;

QByteArray repeatedTo(const QByteArray &unit, int size)
{
    return unit.repeated(size / unit.size() + 1).left(size);
}

void report(benchmark::State &state, const WindowPause &pause)
{
    if (pause.longestMs < 0) {
        state.SkipWithError("the case never finished");
        return;
    }
    state.SetIterationTime(pause.longestMs / 1000.0);
}

template <class Rig> bool started(benchmark::State &state, Rig &rig)
{
    if (rig.start())
        return true;
    state.SkipWithError("no window");
    return false;
}

void BM_IdleWindow(benchmark::State &state)
{
    for (auto _ : state) {
        AgnssRig rig;
        if (!started(state, rig))
            return;
        bool done = false;
        QTimer::singleShot(1000, [&done] { done = true; });
        report(state, longest_window_pause_until([&] { return done; }, measureLimitMs,
                                                 measureLimitMs));
    }
}

void BM_LargestAidReply(benchmark::State &state)
{
    const QByteArray frame = agnss_gps_eph_frame(5, 300, 225);
    const QByteArray data = frame.repeated(int(AgnssReply::LengthBound / frame.size()));
    for (auto _ : state) {
        QTemporaryDir dir;
        AgnssRig rig;
        rig.answers = false;
        if (!started(state, rig))
            return;
        rig.view->findChild<QLineEdit *>(QStringLiteral("lineEditSaveName"))
            ->setText(dir.filePath(QStringLiteral("big.ful")));
        HostilePeer service;
        service.script = agnss_reply_header(data.size()) + data;
        service.piece = 256 * 1024;
        service.listen();
        rig.receiver.reserveReceived(data.size());
        rig.download(service.server.serverPort());
        report(state, longest_window_pause_until(
                          [&] { return rig.receiver.received().size() >= data.size(); },
                          measureLimitMs, measureLimitMs));
    }
}

// The caster's floods: 0xD3 bytes, frames, false frame starts.
void BM_CasterFlood(benchmark::State &state)
{
    const QByteArray icy("ICY 200 OK\r\n");
    QByteArray flood;
    QString logged;
    switch (state.range(0)) {
    case 0:
        flood = QByteArray(2 * 1024 * 1024, '\xD3');
        break;
    case 1:
        flood = Str2strCaster::rtcm1005(3).repeated(2 * 1024 * 1024 / 25) +
                Str2strCaster::rtcm1005(7);
        logged = QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(7)");
        break;
    default:
        flood = repeatedTo(QByteArray("\xD3\x03", 2), 512 * 1024);
        break;
    }
    qsizetype decided = 0;
    rtcm3_single_pass(flood, &decided);
    for (auto _ : state) {
        NtripRig rig;
        if (!started(state, rig) || !rig.main->serialPortObject()->setBaudRate(40000000))
            return;
        HostilePeer caster;
        caster.script = icy + flood;
        caster.piece = 64 * 1024;
        caster.gapMs = 40;
        caster.listen();
        setServer(rig.view, QStringLiteral("127.0.0.1"), caster.server.serverPort());
        setMountPoints(rig.view, {QStringLiteral("MP1")});
        rig.view->findChild<QPushButton *>(QStringLiteral("pushButtonGetRTCM"))->click();
        report(state, longest_window_pause_until(
                          [&] {
                              return rig.received.size() >= decided &&
                                     (logged.isEmpty() || logText(rig.view).contains(logged));
                          },
                          measureLimitMs, measureLimitMs));
    }
}

void BM_DataServiceDribble(benchmark::State &state)
{
    for (auto _ : state) {
        AgnssRig rig;
        if (!started(state, rig))
            return;
        HostilePeer service;
        service.script = agnss_reply_header(1000).left(40);
        service.piece = 1;
        service.gapMs = 50;
        service.closeAtEnd = true;
        service.listen();
        rig.download(service.server.serverPort());
        report(state, longest_window_pause_until(
                          [&] { return logText(rig.view).contains(QStringLiteral("Socket error: ")); },
                          measureLimitMs, measureLimitMs));
    }
}

// "SendLTO" given /dev/zero, a pipe without a writer, a folder.
void BM_NeverEndingFile(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        QString path;
        switch (state.range(0)) {
        case 0:
            path = QStringLiteral("/dev/zero");
            break;
        case 1:
            path = dir.filePath(QStringLiteral("fifo"));
            mkfifo(QFile::encodeName(path).constData(), 0600);
            break;
        default:
            path = dir.path();
            break;
        }
        AgnssRig rig;
        if (!started(state, rig))
            return;
        dialog_hooks::setOpenFileHook(
            [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
        bool returned = false;
        QTimer::singleShot(0, rig.view, [&] {
            rig.view->findChild<QPushButton *>(QStringLiteral("pushButtonSendLTO"))->click();
            returned = true;
        });
        const WindowPause pause =
            longest_window_pause_until([&] { return returned; }, measureLimitMs, measureLimitMs);
        dialog_hooks::setOpenFileHook(nullptr);
        report(state, pause);
    }
}

void BM_SourceTableMegabyteLine(benchmark::State &state)
{
    const QByteArray line = "STR;MP1;" + QByteArray(1000 * 1000, 'x') + ";";
    for (auto _ : state) {
        NtripRig rig;
        if (!started(state, rig))
            return;
        HostilePeer caster;
        caster.script = "SOURCETABLE 200 OK\r\n\r\n" + line + "\r\nSTR;MP2;;\r\nENDSOURCETABLE\r\n";
        caster.piece = 64 * 1024;
        caster.listen();
        setServer(rig.view, QStringLiteral("127.0.0.1"), caster.server.serverPort());
        rig.view->findChild<QPushButton *>(QStringLiteral("pushButtonMountPoint"))->click();
        report(state, longest_window_pause_until(
                          [&] {
                              return logText(rig.view).contains(
                                  QStringLiteral("Disconnected From Server"));
                          },
                          measureLimitMs, measureLimitMs));
    }
}

double least(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double most(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

void hostileCase(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", least)
        ->ComputeStatistics("max", most);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    benchmark::Initialize(&argc, argv);
    hostileCase(benchmark::RegisterBenchmark("BM_IdleWindow", BM_IdleWindow));
    hostileCase(benchmark::RegisterBenchmark("BM_LargestAidReply", BM_LargestAidReply));
    hostileCase(benchmark::RegisterBenchmark("BM_CasterFlood", BM_CasterFlood)
                    ->ArgName("d3_frames_falsestarts")
                    ->DenseRange(0, 2));
    hostileCase(benchmark::RegisterBenchmark("BM_DataServiceDribble", BM_DataServiceDribble));
    hostileCase(benchmark::RegisterBenchmark("BM_NeverEndingFile", BM_NeverEndingFile)
                    ->ArgName("zero_fifo_folder")
                    ->DenseRange(0, 2));
    hostileCase(
        benchmark::RegisterBenchmark("BM_SourceTableMegabyteLine", BM_SourceTableMegabyteLine));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
