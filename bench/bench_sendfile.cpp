// The configuration view's file sending over a pseudo-terminal pair to the
// file-taking receiver model, which runs in a process of its own
// (tests/tools/file_receiver) so its work is not counted here.
//
// Timer mode, 256 bytes every 4 ms from a 10 MB file: the share of one core
// this process takes while the sending waits (aim: under 10 %), and how much
// its resident memory grows meanwhile (the file is read package by package).
// Ack mode, 1024-byte packages: packages per second against a plain loop
// that writes a package to the same pty and blocks until the acknowledgement
// is read, in the same run (aim: a ratio of at least 0.8).

#include "ConfigureView.h"
#include "NmeaParser.h"
#include "PtyPair.h"
#include "config_test_support.h"
#include "nmea_reader.h"
#include "nmea_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kFileBytes = 10 * 1024 * 1024;
constexpr int kRunMs = 3000;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

QString bigFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block(1 << 20, '\0');
    QRandomGenerator gen(7);
    for (qint64 done = 0; done < kFileBytes; done += block.size()) {
        for (char &c : block)
            c = char(gen.bounded(256));
        file.write(block);
    }
    return path;
}

// The pty pair with the receiver model on its far end, in its own process.
struct Peer
{
    PtyPair pty;
    QProcess process;

    bool start(int packageSize, const char *answer)
    {
        if (!pty.start())
            return false;
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/file_receiver");
        process.start(tool, {pty.peerEnd(), QString::number(packageSize), QLatin1String(answer)});
        return process.waitForReadyRead(10000) && process.readAll().startsWith("ready");
    }
    ~Peer()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
};

// The view on its send-file page, wired to a serial port as the window does.
struct Sender
{
    ConfigureView view;
    QSerialPort port;
    NmeaParser parser;
    std::unique_ptr<nmea_reader> reader = std::make_unique<nmea_reader>();
    qint64 packages = 0;

    bool open(const QString &path, const QString &file, int packageSize, int mode, int intervalMs)
    {
        nmea_reader_clear(*reader);
        port.setPortName(path);
        if (!port.open(QIODevice::ReadWrite))
            return false;
        QObject::connect(&view, &ConfigureView::sendMessage, &port, [this](const QByteArray &b) {
            port.write(b);
            ++packages;
        });
        QObject::connect(&port, &QSerialPort::readyRead, &port,
                         [this] { nmea_test_feed(parser, *reader, port.readAll()); });
        QObject::connect(&parser, &NmeaParser::broadcastSendFileAck, &view,
                         &ConfigureView::onSendFileAck);
        auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        tree->setCurrentItem(config_test_item(tree, ConfigureView::PageSendFile));
        view.findChild<QLineEdit *>(QStringLiteral("lineEditSendFile"))->setText(file);
        view.findChild<QSpinBox *>(QStringLiteral("spinBoxPackageSize"))->setValue(packageSize);
        view.findChild<QComboBox *>(QStringLiteral("comboBoxIntervalType"))->setCurrentIndex(mode);
        view.findChild<QSpinBox *>(QStringLiteral("spinBoxInterval"))->setValue(intervalMs);
        return true;
    }
    QPushButton *send() { return view.findChild<QPushButton *>(QStringLiteral("pushButtonSend")); }
};

double g_ackReferencePerSecond = 0;

// A 10 MB file, the peer and the view on the pty, ready to send.
struct Rig
{
    QTemporaryDir dir;
    QString file;
    Peer peer;
    Sender sender;

    bool start(benchmark::State &state, int packageSize, const char *answer, int mode,
               int intervalMs)
    {
        file = bigFile(dir);
        if (file.isEmpty() || !peer.start(packageSize, answer)) {
            state.SkipWithError("no peer");
            return false;
        }
        if (!sender.open(peer.pty.appEnd(), file, packageSize, mode, intervalMs)) {
            state.SkipWithError("no port");
            return false;
        }
        return true;
    }

    // Presses Send, and Send again (stop) after the run's time unless the
    // file ran out first; atStop runs at the end with the seconds since the
    // start.
    template <class AtStop> void sendForAWhile(AtStop atStop)
    {
        QElapsedTimer clock;
        bool stopped = false;
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, &sender.view, [&] {
            stopped = true;
            atStop(clock.nsecsElapsed() / 1e9);
            sender.send()->click();
        });
        stop.start(kRunMs);
        clock.start();
        sender.send()->click();
        if (!stopped)
            atStop(clock.nsecsElapsed() / 1e9);
    }
};

void BM_TimerModeWaiting(benchmark::State &state)
{
    Rig rig;
    if (!rig.start(state, 256, "none", 0, 4))
        return;
    for (auto _ : state) {
        const long rssBefore = residentKb();
        const double cpuBefore = cpuSeconds();
        double share = 0;
        long rssAfter = 0;
        rig.sendForAWhile([&](double seconds) {
            share = (cpuSeconds() - cpuBefore) / seconds;
            rssAfter = residentKb();
        });
        state.counters["cpu_share_of_core"] = share;
        state.counters["packages"] = double(rig.sender.packages);
        state.counters["rss_growth_kB"] = double(rssAfter - rssBefore);
    }
}
BENCHMARK(BM_TimerModeWaiting)->Unit(benchmark::kMillisecond)->Iterations(1);

// The least an acknowledged transfer costs: write, then block on the answer.
void BM_AckPlainLoop(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = bigFile(dir);
    Peer peer;
    if (file.isEmpty() || !peer.start(1024, "ack")) {
        state.SkipWithError("no peer");
        return;
    }
    const int fd = ::open(qPrintable(peer.pty.appEnd()), O_RDWR | O_NOCTTY);
    QFile in(file);
    if (fd < 0 || !in.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no pty");
        return;
    }
    const QByteArray ack("$SNDFILE,A*32\r\n");
    for (auto _ : state) {
        qint64 packages = 0;
        QElapsedTimer clock;
        clock.start();
        QByteArray answers;
        char buffer[256];
        while (clock.elapsed() < kRunMs && !in.atEnd()) {
            const QByteArray package = in.read(1024);
            if (::write(fd, package.constData(), size_t(package.size())) != package.size())
                break;
            while (!answers.contains(ack)) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                answers.append(buffer, int(n));
            }
            answers.remove(0, answers.indexOf(ack) + ack.size());
            ++packages;
        }
        g_ackReferencePerSecond = packages / (clock.nsecsElapsed() / 1e9);
        state.counters["packages_per_s"] = g_ackReferencePerSecond;
    }
    ::close(fd);
}
BENCHMARK(BM_AckPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AckModeView(benchmark::State &state)
{
    Rig rig;
    if (!rig.start(state, 1024, "ack", 1, 0))
        return;
    for (auto _ : state) {
        double perSecond = 0;
        rig.sendForAWhile([&](double seconds) { perSecond = rig.sender.packages / seconds; });
        state.counters["packages_per_s"] = perSecond;
        state.counters["ratio_to_plain_loop"] =
            g_ackReferencePerSecond > 0 ? perSecond / g_ackReferencePerSecond : 0;
    }
}
BENCHMARK(BM_AckModeView)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The sending's debug lines would cost more than the sending.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
