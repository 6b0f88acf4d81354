#ifndef LINEPEER_H
#define LINEPEER_H

// A device model on the far end of a pseudo-terminal, in a process of its
// own (tests/tools/line_device) behind a line paced at the given rate, so
// neither the device's work nor its pacing counts as the program's. The
// helper makes the pty: the program's port is path.

#include "MainWindow.h"
#include "ScratchHome.h"
#include "window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <sys/resource.h>

struct LinePeer
{
    QProcess process;
    QString path;

    bool start(const char *kind, int baud)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/../tests/line_device"),
                      {QStringLiteral("-"), QString::number(baud), QLatin1String(kind)});
        if (!process.waitForReadyRead(10000))
            return false;
        const QByteArray ready = process.readLine().trimmed();
        if (!ready.startsWith("ready "))
            return false;
        path = QString::fromLocal8Bit(ready.mid(6));
        return true;
    }
    // Starts the helper and a main window with its serial port open on the
    // helper's pty at baud, as a user opens it; false, with the reason in
    // state, when one of them does not come up.
    bool startWithWindow(const char *kind, int baud, std::unique_ptr<MainWindow> &window,
                         benchmark::State &state)
    {
        if (!start(kind, baud)) {
            state.SkipWithError("no line_device");
            return false;
        }
        QSettings().clear();
        QSettings().setValue(QStringLiteral("SerialPortBaudrate"), baud);
        if (!window_on_serial_port(window, path)) {
            state.SkipWithError("the port does not open");
            return false;
        }
        return true;
    }
    // The helper's answer to a command: its lines up to an empty one, or
    // its one line.
    QByteArray ask(const char *command, bool untilEmptyLine = false)
    {
        process.write(command);
        process.write("\n");
        QByteArray out;
        for (;;) {
            if (!process.canReadLine() && !process.waitForReadyRead(5000))
                return out;
            while (process.canReadLine()) {
                const QByteArray line = process.readLine();
                if (!untilEmptyLine || line == "\n")
                    return untilEmptyLine ? out : line.trimmed();
                out += line;
            }
        }
    }
    // Bytes carried so far, to the device plus back.
    qint64 linkBytes()
    {
        const QList<QByteArray> both = ask("count").split(' ');
        return both.size() == 2 ? both[0].toLongLong() + both[1].toLongLong() : -1;
    }
    ~LinePeer()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) {
            process.terminate();
            process.waitForFinished(3000);
        }
    }
};

// The processor time of this whole process, user and system, in seconds.
inline double process_cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The main of a benchmark that drives the main window: offscreen, with a
// settings store and a working folder (where the window writes its status
// log) of its own, and the debug lines dropped: they are the developer's,
// not the user's, cost.
inline int line_bench_main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::enter_scratch_folder(argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif
