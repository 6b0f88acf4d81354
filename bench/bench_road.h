#ifndef BENCH_ROAD_H
#define BENCH_ROAD_H

// What the benchmarks of the main road as a user feels it share: the
// process's CPU time and resident memory, a probe of the event loop's lag,
// and every view of the factory opened in the main window through the
// window's own view slot, as the toolbar opens them.

#include "MainWindow.h"
#include "MessageView.h"
#include "ScratchHome.h"
#include "ViewFactory.h"
#include "dialog_hooks.h"
#include "view_row.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

// The position views' and the inspection views' parts of the factory
// (views/view_rows.cpp, inspect/view_rows.cpp).
view_rows views_view_rows();
view_rows inspect_view_rows();

namespace bench {

inline double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The middle one of repeated measurements.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall-clock seconds a piece of work takes.
inline double seconds(const std::function<void()> &work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return seconds_since(t0);
}

inline double cpu_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A memory line of /proc/self/status ("VmRSS:", "VmHWM:") in MiB.
inline double status_megabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

inline double resident_megabytes()
{
    return status_megabytes("VmRSS:");
}

// The peak resident memory since the process started or since the last
// reset_peak_resident().
inline double peak_resident_megabytes()
{
    return status_megabytes("VmHWM:");
}

inline void reset_peak_resident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Of sorted values.
inline double percentile(const std::vector<double> &sorted, double share)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * share))];
}

inline double thread_cpu_ms()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// How late a 10 ms timer fires: the lag a user feels on a click or a redraw.
// On a shared machine much of it is time the thread waited for a core; the
// part the thread itself was busy (the lag, at most the CPU time the GUI
// thread used in that interval) is what the code can answer for.
class LagProbe
{
public:
    LagProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double lag = std::max(0.0, double(m_tick.nsecsElapsed()) / 1e6 - 10.0);
            const double cpu = thread_cpu_ms();
            m_lags.push_back(lag);
            const double busy = std::min(lag, cpu - m_cpu);
            if (m_busyLags.empty() ||
                busy > *std::max_element(m_busyLags.begin(), m_busyLags.end()))
                m_worstBusyAt = double(m_since.elapsed()) / 1e3;
            m_busyLags.push_back(busy);
            m_tick.start();
            m_cpu = cpu;
        });
    }
    void start()
    {
        m_lags.clear();
        m_busyLags.clear();
        m_since.start();
        m_tick.start();
        m_cpu = thread_cpu_ms();
        m_timer.start(10);
    }
    // The lags seen since start, sorted.
    const std::vector<double> &stop()
    {
        m_timer.stop();
        std::sort(m_lags.begin(), m_lags.end());
        std::sort(m_busyLags.begin(), m_busyLags.end());
        return m_lags;
    }
    // Of those, the parts the GUI thread was busy, sorted; after stop().
    const std::vector<double> &busyLags() const { return m_busyLags; }
    // When the longest busy lag ended, in seconds after start.
    double worstBusyAt() const { return m_worstBusyAt; }

private:
    QTimer m_timer;
    QElapsedTimer m_tick;
    QElapsedTimer m_since;
    double m_cpu = 0;
    double m_worstBusyAt = 0;
    std::vector<double> m_lags;
    std::vector<double> m_busyLags;
};

// Shows the window at a bench screen's size and opens every view the factory
// builds, tiled; returns how many sub-windows are open.
inline int open_every_view(MainWindow &win)
{
    win.resize(1500, 950);
    win.show();
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        QMetaObject::invokeMethod(&win, "onSubwndToolbtnClicked",
                                  Q_ARG(int, ViewFactory::rowAt(i).id));
    auto *area = win.findChild<QMdiArea *>();
    area->tileSubWindows();
    return int(area->subWindowList().size());
}

// Opens only the position and satellite views (those of views/), tiled, as
// open_every_view does; returns how many sub-windows are open.
inline int open_position_views(MainWindow &win)
{
    win.resize(1500, 950);
    win.show();
    const view_rows position = views_view_rows();
    for (int i = 0; i < position.count; ++i)
        QMetaObject::invokeMethod(&win, "onSubwndToolbtnClicked", Q_ARG(int, position.rows[i].id));
    auto *area = win.findChild<QMdiArea *>();
    area->tileSubWindows();
    return int(area->subWindowList().size());
}

// Which views a set of the main-road benchmarks opens.
enum view_set
{
    NoView = 0,
    EveryView = 1,
    InspectionViews = 2 // the five message-inspection views
};

// Shows the window as open_every_view does and opens the five inspection
// views (NMEA, hex and debug consoles, message tree, package log), tiled:
// the message view on its NAV2-SAT page, the consoles following the end as
// they do unless the user scrolls up. Returns how many sub-windows are open.
inline int open_inspection_views(MainWindow &win)
{
    win.resize(1500, 950);
    win.show();
    const view_rows rows = inspect_view_rows();
    for (int i = 0; i < rows.count; ++i)
        QMetaObject::invokeMethod(&win, "onSubwndToolbtnClicked", Q_ARG(int, rows.rows[i].id));
    auto *area = win.findChild<QMdiArea *>();
    area->tileSubWindows();
    if (auto *view = win.findChild<MessageView *>()) {
        auto *tree = view->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (MessageView::itemPath(*it) == QStringLiteral("NAV2 > SAT"))
                tree->setCurrentItem(*it);
    }
    return int(area->subWindowList().size());
}

// Opens the views of a set; returns how many sub-windows are open.
inline int open_views(MainWindow &win, int set)
{
    if (set == EveryView)
        return open_every_view(win);
    if (set == InspectionViews)
        return open_inspection_views(win);
    win.resize(1500, 950);
    win.show();
    return 0;
}

// Lets the window's open dialog answer with a file and sets the Replay
// button to "Maximum"; a click on the returned button then replays the
// whole file. replay_at_maximum writes data to a file in dir first (null
// when it cannot be written).
inline QToolButton *replay_at_maximum_file(MainWindow &win, const QString &path)
{
    dialog_hooks::setOpenFileHook(
        [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    QToolButton *play = nullptr;
    for (QToolButton *b : win.findChildren<QToolButton *>())
        if (b->toolTip() == QStringLiteral("Replay"))
            play = b;
    for (QAction *act : play->menu()->actions())
        if (act->data().toInt() == 5)
            act->trigger();
    return play;
}

inline QToolButton *replay_at_maximum(MainWindow &win, const QTemporaryDir &dir,
                                      const QByteArray &data)
{
    const QString path = dir.filePath(QStringLiteral("recording.dat"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return nullptr;
    file.close();
    return replay_at_maximum_file(win, path);
}

// Runs the benchmarks in an application of their own: no settings of the
// user's (the views open with their defaults and nothing of the user's
// changes), the scratch home as working folder, and the headless display unless
// another is asked for.
inline int run_gui_benchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    enter_scratch_folder(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3-bench"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#endif // BENCH_ROAD_H
