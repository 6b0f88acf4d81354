// The position and satellite views keep what the receiver last said when a
// replay ends: real captures replayed through the main window to the end of
// their file, stopped midway, and with the readers reset midway. Each view's
// picture and read-outs afterwards are those it showed at the last epoch, and
// the views agree about that epoch: the data view's count and its table, the
// C/N0 view's count and its bars, the sky plot's markers.
//
// What the views showed at the last epoch is read in a reference run of the
// same capture, from within the replay at that moment, before the replay's
// own ending. Looking makes the views draw, and so take in what they were
// handed: the run under test ends the same way without looking early, as a
// user's replay does. The satellite tables' wall clock steps a second an
// epoch in both runs, so that they age alike at any speed of the machine.
#include "CN0View.h"
#include "ConstellationView.h"
#include "DataView.h"
#include "MainWindow.h"
#include "ManualGnssClock.h"
#include "ViewFactory.h"
#include "dialog_hooks.h"
#include "gnss_helpers.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

const char *const kViews[] = {"BasicView", "FixView",  "CN0View",
                              "ConstellationView", "DataView", "PlotsView"};

// What one view shows: its picture and its read-outs.
struct ViewState
{
    QImage picture;
    QStringList readouts;
};
using Shown = QMap<QString, ViewState>;

void settleEnd()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The views' repaint and label throttles and the data table's timer.
    let_earlier_timers_fire(300);
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

template <class View> View *view_of(MainWindow &w)
{
    return w.findChild<View *>();
}

QWidget *view_named(MainWindow &w, const char *className)
{
    for (QWidget *v : w.findChildren<QWidget *>())
        if (qstrcmp(v->metaObject()->className(), className) == 0)
            return v;
    return nullptr;
}

// The pictures and read-outs of the six views as drawn now.
Shown shown(MainWindow &w)
{
    settleEnd();
    Shown all;
    for (const char *name : kViews) {
        QWidget *v = view_named(w, name);
        if (!v)
            continue;
        ViewState s;
        s.picture = v->grab().toImage();
        for (const QLabel *l : v->findChildren<QLabel *>())
            s.readouts << l->objectName() + QStringLiteral(": ") + l->text();
        for (const QTableWidget *t : v->findChildren<QTableWidget *>())
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (const QTableWidgetItem *item = t->item(r, c); item && !item->text().isEmpty())
                        s.readouts << QStringLiteral("cell %1,%2: %3").arg(r).arg(c).arg(item->text());
        all.insert(QString::fromLatin1(name), s);
    }
    return all;
}

int differingEndPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            n += x.pixel(col, row) != y.pixel(col, row);
    return n;
}

// How the views now differ from what they showed.
QStringList changes(const Shown &before, const Shown &after)
{
    QStringList faults;
    for (const char *name : kViews) {
        const QString view = QString::fromLatin1(name);
        if (!before.contains(view) || !after.contains(view)) {
            faults << view + QStringLiteral(": not open");
            continue;
        }
        const ViewState &b = before[view];
        const ViewState &a = after[view];
        if (const int n = differingEndPixels(b.picture, a.picture))
            faults << QStringLiteral("%1: %2 pixels changed").arg(view).arg(n);
        const auto missing = [](const QStringList &from, const QStringList &in) {
            QStringList gone;
            for (const QString &r : from)
                if (!in.contains(r))
                    gone << r;
            return gone;
        };
        const QStringList gone = missing(b.readouts, a.readouts);
        const QStringList added = missing(a.readouts, b.readouts);
        if (!gone.isEmpty() || !added.isEmpty())
            faults << QStringLiteral("%1: %2 read-outs gone (\"%3\"), %4 new (\"%5\")")
                          .arg(view)
                          .arg(gone.size())
                          .arg(gone.value(0))
                          .arg(added.size())
                          .arg(added.value(0));
    }
    return faults;
}

// The data view's count and table, the C/N0 view's table and bars and the
// sky plot's markers tell of the same satellites, at least `least` of them,
// one at elevation 0 and azimuth 0 among them when `zeroZero`.
QStringList disagreements(MainWindow &w, int least, bool zeroZero)
{
    QStringList faults;
    auto *data = view_of<DataView>(w);
    auto *cn0 = view_of<CN0View>(w);
    auto *sky = view_of<ConstellationView>(w);
    if (!data || !cn0 || !sky)
        return {QStringLiteral("a satellite view is not open")};

    const QStringList count =
        named_child<QLabel>(*data, "labelSvInUseView")->text().split(QLatin1Char('/'));
    const int headerUsed = count.value(0).toInt();
    const int headerView = count.value(1).toInt();
    int rows = 0;
    int usedRows = 0;
    for (int r = 0; r < 80; ++r) {
        if (data->cell(r, 0)->text().isEmpty())
            continue;
        ++rows;
        usedRows += data->cell(r, 3)->text() == QLatin1String("Y");
    }

    int valid = 0;
    int used = 0;
    int drawn = 0;
    bool atZeroZero = false;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &e = cn0->table().sates[i];
        if (!e.valid)
            continue;
        ++valid;
        used += e.used != 0;
        drawn += !cn0->satelliteBox(i).isNull();
        atZeroZero = atZeroZero || (e.elevation == 0 && e.azimuth == 0);
    }
    sky->grab();
    const int marks = int(sky->markCount());

    const QString said = QStringLiteral("data header %1/%2, data rows %3/%4, C/N0 %5/%6 with %7 "
                                        "drawn, sky %8 markers")
                             .arg(headerUsed)
                             .arg(headerView)
                             .arg(usedRows)
                             .arg(rows)
                             .arg(used)
                             .arg(valid)
                             .arg(drawn)
                             .arg(marks);
    if (headerView < least)
        faults << QStringLiteral("fewer than %1 satellites: ").arg(least) + said;
    if (headerUsed != usedRows || headerView != rows || used != usedRows || valid != rows ||
        drawn != valid || marks != valid)
        faults << QStringLiteral("the views disagree: ") + said;
    if (zeroZero && !atZeroZero)
        faults << QStringLiteral("no satellite at elevation 0, azimuth 0: ") + said;
    return faults;
}

// The main window with the six views tiled, replaying one capture at
// "Maximum" under a wall clock that steps a second an epoch.
struct Run
{
    MainWindow w;
    QToolButton *play = nullptr;
    QToolButton *pause = nullptr;
    QSlider *slider = nullptr;
    QTimer blockEnds;
    int chunks = 0;
    bool finished = false;
    bool looking = false;
    // Called from within the replay: when an epoch's chunk is cut, and in
    // the event processing at the end of each block of the file.
    std::function<void(int)> onChunk;
    std::function<void()> onBlockEnd;

    Run()
    {
        w.resize(1600, 1000);
        w.show();
        play = window_tool_button(w, QCoreApplication::translate("MainWindow", "Replay"));
        pause = window_tool_button(w, QCoreApplication::translate("MainWindow", "Pause"));
        slider = w.findChild<QSlider *>();
        for (int i = 0; i < ViewFactory::rowCount(); ++i)
            for (const char *name : kViews)
                if (qstrcmp(ViewFactory::rowAt(i).className, name) == 0)
                    QMetaObject::invokeMethod(&w, "onSubwndToolbtnClicked",
                                              Q_ARG(int, ViewFactory::rowAt(i).id));
        w.findChild<QMdiArea *>()->tileSubWindows();
        for (QAction *act : play->menu()->actions())
            if (act->data().toInt() == 5)
                act->trigger(); // "Maximum"
        QObject::connect(&w, &MainWindow::broadcastReplayData, &w, [this] {
            ++chunks;
            ManualGnssClock::set(1700000000000 + 1000 * qint64(chunks));
            if (onChunk)
                onChunk(chunks);
        });
        // At "Maximum" the replay turns the event loop once a block only.
        blockEnds.setInterval(0);
        QObject::connect(&blockEnds, &QTimer::timeout, &w, [this] {
            if (!looking && onBlockEnd)
                onBlockEnd();
        });
    }

    // Looks at the views from within the replay, not from the block-end hook.
    Shown look()
    {
        looking = true;
        const Shown s = shown(w);
        looking = false;
        return s;
    }

    bool replay(const QString &path)
    {
        dialog_hooks::setOpenFileHook(
            [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
        ManualGnssClock::set(1700000000000);
        QTimer::singleShot(0, &w, [this] {
            blockEnds.start();
            play->click();
            blockEnds.stop();
            finished = true;
        });
        return QTest::qWaitFor([this] { return finished; }, time_limit(120000));
    }

    // Pauses as chunk `at` is cut and, in the pause, runs `held`, then
    // stops the replay and releases the pause.
    void holdAt(int at, std::function<void()> held)
    {
        onChunk = [this, at, held](int n) {
            if (n != at)
                return;
            pause->click();
            QTimer::singleShot(0, &w, [this, held] {
                held();
                play->click();
                pause->click();
            });
        };
    }
};

} // namespace

class TestReplayEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void viewsKeepTheLastEpoch_data();
    void viewsKeepTheLastEpoch();

private:
    std::unique_ptr<ScratchWorkDir> m_work;
};

void TestReplayEnd::initTestCase()
{
    m_work = std::make_unique<ScratchWorkDir>();
}

void TestReplayEnd::viewsKeepTheLastEpoch_data()
{
    QTest::addColumn<QString>("capture");
    QTest::addColumn<int>("least");
    QTest::addColumn<bool>("zeroZero");
    QTest::addColumn<QString>("language");
    // Three receivers of 40 and more satellites, one with binary frames
    // between its sentences, and one that reports satellites without a
    // position yet (elevation 0, azimuth 0).
    const struct
    {
        const char *capture;
        int least;
        bool zeroZero;
    } captures[] = {{"ublox-neo-m9n-nmea.log", 30, false},
                    {"ublox-zed-f9r.log", 30, false},
                    {"unicore-um621.log", 30, false},
                    {"beidou-gb.log", 15, true}};
    for (const auto &c : captures)
        for (const char *language : {"en", "zh"})
            QTest::addRow("%s %s", c.capture, language)
                << QString::fromLatin1(c.capture) << c.least << c.zeroZero
                << QString::fromLatin1(language);
}

void TestReplayEnd::viewsKeepTheLastEpoch()
{
    QFETCH(QString, capture);
    QFETCH(int, least);
    QFETCH(bool, zeroZero);
    QFETCH(QString, language);
    const ScopedLanguage appearance(language);
    const ManualGnssClock clock;
    const QString path = QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures/") + capture;

    // Midway: as the epoch of half the file's fixes opens.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int midway = int(file.readAll().count("GGA,")) / 2;
    QVERIFY(midway >= 2);

    QStringList faults;
    const auto judge = [&](const QString &ending, const Shown &then, MainWindow &w,
                           const std::function<Shown()> &now) {
        const Shown after = now();
        for (const QString &f : changes(then, after) + disagreements(w, least, zeroZero))
            faults << ending + QStringLiteral(": ") + f;
    };

    // To the end of the file.
    Shown atEnd;
    {
        Run reference;
        reference.onBlockEnd = [&] {
            if (reference.slider->value() == 100 && atEnd.isEmpty())
                atEnd = reference.look();
        };
        QVERIFY(reference.replay(path));
        QVERIFY(!atEnd.isEmpty());
    }
    {
        Run run;
        QVERIFY(run.replay(path));
        judge(QStringLiteral("at the end"), atEnd, run.w, [&] { return shown(run.w); });
    }

    // Stopped as an epoch opens: the block in hand is read to its end.
    Shown stopped;
    {
        Run reference;
        bool stopClicked = false;
        reference.onChunk = [&](int n) {
            if (n == midway) {
                reference.play->click();
                stopClicked = true;
            }
        };
        reference.onBlockEnd = [&] {
            if (stopClicked && stopped.isEmpty())
                stopped = reference.look();
        };
        QVERIFY(reference.replay(path));
        QVERIFY(!stopped.isEmpty());
    }
    {
        Run run;
        run.onChunk = [&](int n) {
            if (n == midway)
                run.play->click();
        };
        QVERIFY(run.replay(path));
        judge(QStringLiteral("stopped"), stopped, run.w, [&] { return shown(run.w); });
    }

    // The readers reset while the replay is paused midway.
    Shown paused;
    {
        Run reference;
        reference.holdAt(midway, [&] { paused = reference.look(); });
        QVERIFY(reference.replay(path));
        QVERIFY(!paused.isEmpty());
    }
    {
        Run run;
        run.holdAt(midway, [&] {
            QMetaObject::invokeMethod(&run.w, "onResetReaders");
            judge(QStringLiteral("readers reset"), paused, run.w, [&] { return run.look(); });
        });
        QVERIFY(run.replay(path));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestReplayEnd)
#include "tst_replayend.moc"
