// The consoles and the package log as a replay feeds them through the main
// window, at "x1", "x4" and "Maximum": with "Scroll to bottom" on from the
// start, each shows its newest line whenever it has written what came (every
// paint of a console with nothing waiting, every flush of the log), and at
// the end of the replay. The views are tiled, so the panes are narrower
// than their lines and their scroll bars come while lines arrive.
#include "ConsolePane.h"
#include "DebugView.h"
#include "FlushPacer.h"
#include "HexView.h"
#include "InspectionRecording.h"
#include "MainWindow.h"
#include "NmeaView.h"
#include "PackageView.h"
#include "dialog_hooks.h"
#include "follow_probe.h"
#include "replay_fixtures.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Looks at a console each time it paints with nothing waiting to be
// written, and at the log each time it is about to flush (the rows of the
// flush before have been laid out by then).
class FollowWatch : public QObject
{
public:
    struct Target
    {
        QString name;
        QObject *watched;
        std::function<bool()> ready; // nothing waits to be written
        std::function<bool()> inSight;
        int looks;
        QStringList misses;
    };

    void add(Target target)
    {
        target.watched->installEventFilter(this);
        targets.push_back(std::move(target));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        for (Target &t : targets) {
            if (t.watched != watched || !relevant(t, event) || !t.ready())
                continue;
            ++t.looks;
            if (!t.inSight())
                t.misses.append(QStringLiteral("%1 at look %2").arg(t.name).arg(t.looks));
        }
        return false;
    }

    std::function<bool(const Target &, QEvent *)> relevant;
    std::vector<Target> targets;
};

// Replays the file at path at speed through the window's Replay button and
// waits until what waits has been written by the views' own pacing: a
// console within a tenth of a second, the log at its next second.
void replay(MainWindow &window, const QString &path, const QString &speed)
{
    // In the window's language.
    QToolButton *play =
        window_tool_button(window, QCoreApplication::translate("MainWindow", "Replay"));
    QVERIFY(play);
    const QString speedText =
        QCoreApplication::translate("MainWindow", speed.toLatin1().constData());
    bool chosen = false;
    for (QAction *act : play->menu()->actions())
        if (act->text() == speedText) {
            act->trigger();
            chosen = true;
        }
    QVERIFY(chosen);
    dialog_hooks::setOpenFileHook(
        [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    bool finished = false;
    // The click returns when the replay has ended.
    QTimer::singleShot(0, &window, [&] {
        play->click();
        finished = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(finished, time_limit(120000));
    // Until nothing waits: the consoles' pacers have written, the log has
    // flushed at its next second.
    const QList<FlushPacer *> pacers = window.findChildren<FlushPacer *>();
    const QList<PackageView *> logs = window.findChildren<PackageView *>();
    const auto nothingWaits = [&pacers, &logs] {
        for (const FlushPacer *p : pacers)
            if (p->pending())
                return false;
        for (const PackageView *log : logs)
            if (log->pendingCount() > 0)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(nothingWaits(), time_limit(5000));
    QCoreApplication::processEvents();
}

// The Nmea, Hex, Debug and Package views opened through the window's
// factory and tiled, the frames shown on the NMEA console too and the debug
// view's raw pane, which shows every byte.
void openTiled(MainWindow &window, const QList<int> &ids)
{
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int id : ids)
        QMetaObject::invokeMethod(&window, "onSubwndToolbtnClicked", Q_ARG(int, id));
    window.findChild<QMdiArea *>()->tileSubWindows();
}

} // namespace

class TestConsoleFollow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void newestLineInSight_data();
    void newestLineInSight();
    void looksAtTheNewestLine();

private:
    template <class View> View *view(MainWindow &window) const
    {
        for (QMdiSubWindow *sub : window.findChild<QMdiArea *>()->subWindowList())
            if (auto *v = qobject_cast<View *>(sub->widget()))
                return v;
        return nullptr;
    }
};

void TestConsoleFollow::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestConsoleFollow::cleanup()
{
    dialog_hooks::setOpenFileHook({});
}

void TestConsoleFollow::newestLineInSight_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("seconds"); // of the 1 Hz recording
    QTest::newRow("x1") << "x1" << 4;
    QTest::newRow("x4") << "x4" << 10;
    QTest::newRow("Maximum") << "Maximum" << 40;
}

void TestConsoleFollow::newestLineInSight()
{
    QFETCH(QString, speed);
    QFETCH(int, seconds);
    ScratchWorkDir work;
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    InspectionRecording recording(1);
    const QString path = work.filePath(QStringLiteral("inspection.log"));
    QVERIFY(replay_fixture_write(path, recording.epochs(seconds)));

    MainWindow window;
    openTiled(window, {0, 1, 11, 14});
    NmeaView *nmea = view<NmeaView>(window);
    HexView *hex = view<HexView>(window);
    DebugView *debug = view<DebugView>(window);
    PackageView *log = view<PackageView>(window);
    QVERIFY(nmea && hex && debug && log);
    // The frames too, and the debug view's raw pane, which shows every byte.
    nmea->findChild<QAbstractButton *>(QStringLiteral("pushButtonShowKeobin"))->setChecked(true);
    debug->findChild<QAbstractButton *>(QStringLiteral("pushButtonEye"))->click();
    QVERIFY(let_earlier_timers_fire(100));

    FollowWatch watch;
    watch.relevant = [log](const FollowWatch::Target &t, QEvent *event) {
        if (t.watched == log)
            return event->type() == QEvent::Timer &&
                   static_cast<QTimerEvent *>(event)->timerId() == log->flushTimer();
        return event->type() == QEvent::Paint;
    };
    const struct
    {
        QWidget *view;
        const char *pane;
    } consoles[] = {
        {nmea, "plainTextEditConsole"}, {hex, "plainTextEdit"}, {debug, "plainTextEditRaw"}};
    std::vector<ConsolePane *> panes;
    for (const auto &c : consoles) {
        auto *pane = c.view->findChild<ConsolePane *>(QLatin1String(c.pane));
        QVERIFY(pane && pane->isVisible());
        panes.push_back(pane);
        const QList<FlushPacer *> pacers = c.view->findChildren<FlushPacer *>();
        watch.add({QLatin1String(c.view->metaObject()->className()),
                   pane->viewport(),
                   [pacers] {
                       for (FlushPacer *p : pacers)
                           if (p->pending())
                               return false;
                       return true;
                   },
                   [pane] { return follow_console_newest_in_sight(pane); },
                   0,
                   {}});
    }
    auto *table = log->findChild<QTableView *>(QStringLiteral("tableWidget"));
    watch.add({QStringLiteral("PackageView"),
               log,
               [] { return true; },
               [table] { return follow_table_newest_in_sight(table); },
               0,
               {}});

    replay(window, path, speed);
    if (QTest::currentTestFailed())
        return;

    for (size_t i = 0; i < panes.size(); ++i) {
        ConsolePane *pane = panes[i];
        const char *name = consoles[i].view->metaObject()->className();
        // Enough lines that the pane had to scroll, and the newest in sight.
        QVERIFY2(pane->verticalScrollBar()->maximum() > 0, name);
        QVERIFY2(follow_console_newest_in_sight(pane), name);
    }
    QVERIFY(table->verticalScrollBar()->maximum() > 0);
    QVERIFY(follow_table_newest_in_sight(table));
    for (const FollowWatch::Target &t : watch.targets) {
        QVERIFY2(t.looks > 0, qPrintable(t.name));
        QVERIFY2(t.misses.isEmpty(), qPrintable(t.misses.join(QStringLiteral(", "))));
    }
}

// With ORBALYX_SCREENSHOT_DIR set: the sample recording replayed at x4 (or
// ORBALYX_REPLAY_SPEED) into the Nmea, Hex and Package views, the window and
// the screen saved to look at (under Xvfb). The consoles must stand at their
// newest lines.
void TestConsoleFollow::looksAtTheNewestLine()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (dir.isEmpty())
        QSKIP("a look for people: set ORBALYX_SCREENSHOT_DIR");
    screenshot_appearance();
    const QString speed = qEnvironmentVariable("ORBALYX_REPLAY_SPEED", QStringLiteral("x4"));
    MainWindow window;
    openTiled(window, {0, 1, 14});
    view<NmeaView>(window)
        ->findChild<QAbstractButton *>(QStringLiteral("pushButtonShowKeobin"))
        ->setChecked(true);
    replay(window, QStringLiteral(ORBALYX_SOURCE_DIR "/samples/inspection-1hz.log"), speed);
    if (QTest::currentTestFailed())
        return;
    const QString stem = QStringLiteral("%1/follow-%2-%3-")
                             .arg(dir, QSettings().value(QStringLiteral("Theme")).toString(),
                                  QSettings().value(QStringLiteral("Language")).toString());
    QVERIFY(window.grab().save(stem + QStringLiteral("window.png")));
    if (!qEnvironmentVariableIsEmpty("ORBALYX_SCREEN_GRAB"))
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"),
                                    stem + QStringLiteral("screen.png")}),
                 0);
    QVERIFY(follow_console_newest_in_sight(
        view<NmeaView>(window)->findChild<ConsolePane *>(QStringLiteral("plainTextEditConsole"))));
    QVERIFY(follow_console_newest_in_sight(
        view<HexView>(window)->findChild<ConsolePane *>(QStringLiteral("plainTextEdit"))));
    QVERIFY(follow_table_newest_in_sight(
        view<PackageView>(window)->findChild<QTableView *>(QStringLiteral("tableWidget"))));
}

QTEST_MAIN(TestConsoleFollow)
#include "tst_consolefollow.moc"
