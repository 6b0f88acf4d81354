#include "suite_main.h"
#include "hang_watchdog.h"
#include "time_limits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The watchdog of this suite's own children reads the load per core from
// the file this variable names; no other suite's can be told a load.
extern const char *const hang_watchdog_fake_load_variable = "HANG_WATCHDOG_FAKE_LOAD";

namespace {

// The child prints Qt Test's limit a function, the watchdog's wait at the
// load of this moment and the most a hang may cost.
const char *const kLimitsChild = "HANG_WATCHDOG_LIMITS";
// Where the planted suite hangs: initTestCase, aFunction, cleanupTestCase or
// afterQExec.
const char *const kHangChild = "HANG_WATCHDOG_HANG";
// Set: the planted suite runs in a network of its own.
const char *const kNetworkChild = "HANG_WATCHDOG_OWN_NETWORK";
// "rows gapMs": the planted suite finishes that many rows that far apart.
const char *const kRowsChild = "HANG_WATCHDOG_ROWS";
// "ms": the planted suite's initTestCase wakes the watchdog with a line of
// its results log, then finishes that many ms later.
const char *const kLateFinishChild = "HANG_WATCHDOG_LATE_FINISH";
// Set: the child enters its own network, says which it is in, and with
// "child" starts itself once more and says which that one is in.
const char *const kNetworkIdChild = "HANG_WATCHDOG_NETWORK_ID";

constexpr int kPlantedLimitMs = 3000;
// The idle limit of a suite whose load changes as it runs.
constexpr int kFollowedIdleMs = 6000;

// Writes the load per core in place, for the child's watchdog to read.
bool setLoad(const QString &path, double perCore)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(perCore, 'f', 2)) > 0;
}

// This suite's environment without the limits and states set for it, for a
// child.
QProcessEnvironment childEnvironment();

// A child's environment whose watchdog reads the load per core from a file
// in folder, load to start with; the file's path, empty where it could not
// be written.
QString fakeTheLoad(QProcessEnvironment &env, const QTemporaryDir &folder, double load)
{
    const QString fake = folder.filePath(QStringLiteral("load"));
    env.insert(QString::fromLatin1(hang_watchdog_fake_load_variable), fake);
    return setLoad(fake, load) ? fake : QString();
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *set :
         {"QTEST_FUNCTION_TIMEOUT", "ORBALYX_SUITE_LIMIT", "ORBALYX_SUITE_IDLE_LIMIT",
          "ORBALYX_STACK_DUMP_SECONDS", "ORBALYX_HANG_MOST_SECONDS", "ORBALYX_SUITE_BACKUP_SECONDS",
          "ORBALYX_OWN_NETWORK", hang_watchdog_fake_load_variable})
        env.remove(QString::fromLatin1(set));
    return env;
}

// Sets each of settings ("NAME=value") in a child's environment.
void setAll(QProcessEnvironment &env, const QStringList &settings)
{
    for (const QString &setting : settings)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
}

[[noreturn]] void hang()
{
    for (;;)
        pause();
}

void hangIn(const char *phase)
{
    if (qgetenv(kHangChild) == phase)
        hang();
}

// The network namespace of a process, as seen from this one.
QByteArray networkOf(const QByteArray &process)
{
    struct stat ns{};
    if (::stat("/proc/" + process + "/ns/net", &ns) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(ns.st_dev)) + ':' + QByteArray::number(qulonglong(ns.st_ino));
}

// The guard's own count of the quiet time it ended a suite after, from its
// words; -1 where they are missing.
int quietMs(const QByteArray &output)
{
    for (const QByteArray &said :
         {QByteArray("nothing of the suite finished for "), QByteArray("its last finish ")}) {
        const qsizetype at = output.indexOf(said);
        if (at >= 0)
            return output.mid(at + said.size()).split(' ').value(0).toInt();
    }
    return -1;
}

// A line of the results log that finishes nothing: the watchdog reads it,
// and looks at the load, at once.
void wakeTheWatchdog()
{
    const int fd = ::open(hang_progress_log(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const char line[] = "# a line that finishes nothing\n";
    (void)!::write(fd, line, sizeof line - 1);
    ::close(fd);
}

} // namespace

// The planted suite: hangs where HANG_WATCHDOG_HANG says.
class HangingSuite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const int lateMs = qEnvironmentVariableIntValue(kLateFinishChild)) {
            wakeTheWatchdog();
            QTest::qSleep(lateMs);
        }
        hangIn("initTestCase");
    }
    void aFunction() { hangIn("aFunction"); }
    void cleanupTestCase() { hangIn("cleanupTestCase"); }
};

// The planted suite that runs longer than its budget, finishing a row
// every so often.
class RowsSuite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manyRows_data()
    {
        QTest::addColumn<int>("gapMs");
        const QList<QByteArray> plan = qgetenv(kRowsChild).split(' ');
        for (int row = 0; row < plan.value(0).toInt(); ++row)
            QTest::addRow("%d", row) << plan.value(1).toInt();
    }
    void manyRows()
    {
        QFETCH(int, gapMs);
        QTest::qSleep(gapMs);
    }
};

// A suite is judged by its progress: its watchdog ends it, with its
// stacks, once nothing of it has finished for its budget stretched by the
// tree and the load on the cores it may use, and never later than the most
// a hang may cost; a suite that keeps finishing its rows runs on. Children
// of this suite read a faked load; the reading of the real load is checked
// on readings of the kernel's files.
class TestHangWatchdog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadOnTheCoresItMayUse_data();
    void loadOnTheCoresItMayUse();
    void waitFollowsTheLoad_data();
    void waitFollowsTheLoad();
    void followsTheLoadAsItRuns_data();
    void followsTheLoadAsItRuns();
    void budgetStartsAtTheFinish();
    void hangEndsTheSuite_data();
    void hangEndsTheSuite();
    void finishingRowsKeepsTheSuite_data();
    void finishingRowsKeepsTheSuite();
    void ownNetworkWhateverItInherits_data();
    void ownNetworkWhateverItInherits();
};

// /proc/stat of eight cores, each busy by its share of ticks since a
// reading of 1000 busy and 1000 idle ticks.
QByteArray statText(const QList<double> &busy, int ticks)
{
    QByteArray text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
    for (int cpu = 0; cpu < busy.size(); ++cpu) {
        const int used = 1000 + int(busy[cpu] * ticks);
        const int idle = 1000 + int((1 - busy[cpu]) * ticks);
        // user nice system idle iowait irq softirq steal guest guest_nice
        text += "cpu" + QByteArray::number(cpu) + ' ' + QByteArray::number(used / 2) + " 0 " +
                QByteArray::number(used - used / 2) + ' ' + QByteArray::number(idle) +
                " 0 0 0 0 0 0\n";
    }
    return text + "intr 1 2 3\nctxt 42\n";
}

void TestHangWatchdog::loadOnTheCoresItMayUse_data()
{
    QTest::addColumn<QList<double>>("busy");
    QTest::addColumn<QByteArray>("loadavg");
    QTest::addColumn<QList<int>>("mine");
    QTest::addColumn<double>("perCore");
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7};
    const QList<double> quiet(8, 0.05);
    const QList<double> busy(8, 1.0);
    QTest::newRow("a quiet machine") << quiet << QByteArray("0.40 0.30 0.20 1/300 42\n") << all
                                     << 0.05;
    QTest::newRow("every core busy, eight a core")
        << busy << QByteArray("64.00 60.00 50.00 65/900 42\n") << all << 8.0;
    QTest::newRow("tasks runnable now above the average")
        << busy << QByteArray("2.00 1.00 0.50 33/400 42\n") << all << 4.0;
    QTest::newRow("pinned to two of eight busy cores")
        << busy << QByteArray("64.00 60.00 50.00 65/900 42\n") << QList<int>{0, 1} << 8.0;
    QTest::newRow("pinned to the two busy cores of a quiet machine")
        << QList<double>{1, 1, 0, 0, 0, 0, 0, 0} << QByteArray("16.00 16.00 16.00 17/300 42\n")
        << QList<int>{0, 1} << 8.0;
    QTest::newRow("pinned to the two quiet cores of a busy machine")
        << QList<double>{0, 0, 1, 1, 1, 1, 1, 1} << QByteArray("48.00 48.00 48.00 49/300 42\n")
        << QList<int>{0, 1} << 0.0;
    QTest::newRow("one core of its two busy")
        << QList<double>{1, 0, 0, 0, 0, 0, 0, 0} << QByteArray("0.50 0.50 0.50 2/300 42\n")
        << QList<int>{0, 1} << 0.5;
    QTest::newRow("no time between the readings: the machine's load over its cores")
        << QList<double>() << QByteArray("16.00 16.00 16.00 17/300 42\n") << QList<int>{0, 1}
        << 2.0;
}

void TestHangWatchdog::loadOnTheCoresItMayUse()
{
    QFETCH(QList<double>, busy);
    QFETCH(QByteArray, loadavg);
    QFETCH(QList<int>, mine);
    QFETCH(double, perCore);
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (int cpu : mine)
        CPU_SET(cpu, &cores);
    const QByteArray before = statText(QList<double>(8, 0.0), 0);
    // No busy shares: a second reading of the same ticks.
    const QByteArray after = busy.isEmpty() ? before : statText(busy, 100);
    const double load =
        load_on_cores(before.constData(), after.constData(), loadavg.constData(), cores);
    QVERIFY2(qAbs(load - perCore) < 0.01, QByteArray::number(load).constData());
}

void TestHangWatchdog::waitFollowsTheLoad_data()
{
    QTest::addColumn<double>("load");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QByteArray>("functionLimit");
    QTest::addColumn<qint64>("wait");
    QTest::addColumn<int>("hangMost");
    // Five minutes stretched by the tree (four times in the sanitizer tree)
    // and by the load per core up to the most (sixteen); never past twenty
    // minutes with the stacks' 90 s in them.
    const double tree = build_factor();
    const qint64 idle = qint64(300000 * tree);
    const qint64 most = 20 * 60 * 1000;
    const qint64 cap = most - 90000;
    const QByteArray day = "86400000";
    QTest::newRow("idle") << 0.5 << QStringList() << day << qMin(idle, cap) << int(most);
    QTest::newRow("two a core") << 2.0 << QStringList() << day << qMin(2 * idle, cap) << int(most);
    QTest::newRow("three a core") << 3.0 << QStringList() << day << qMin(3 * idle, cap)
                                  << int(most);
    QTest::newRow("sixteen a core: a hang costs twenty minutes at most")
        << 16.0 << QStringList() << day << cap << int(most);
    QTest::newRow("thirty a core") << 30.0 << QStringList() << day << cap << int(most);
    QTest::newRow("a budget of its own")
        << 4.0 << QStringList{"ORBALYX_SUITE_IDLE_LIMIT=20000"} << day << qint64(80000 * tree)
        << int(most);
    QTest::newRow("less for a hang by hand")
        << 16.0 << QStringList{"ORBALYX_HANG_MOST_SECONDS=600"} << day << qint64(600000 - 90000)
        << 600000;
    QTest::newRow("more for a hang by hand is not taken")
        << 16.0 << QStringList{"ORBALYX_HANG_MOST_SECONDS=7200"} << day << cap << int(most);
    QTest::newRow("stacks of 30 s") << 16.0 << QStringList{"ORBALYX_STACK_DUMP_SECONDS=30"} << day
                                    << most - 30000 << int(most);
    QTest::newRow("CTest's limit known: Qt Test's lies past it")
        << 2.0 << QStringList{"ORBALYX_SUITE_BACKUP_SECONDS=1500"} << QByteArray("1560000")
        << qMin(2 * idle, cap) << int(most);
    QTest::newRow("Qt Test's limit set by hand")
        << 2.0 << QStringList{"QTEST_FUNCTION_TIMEOUT=4321"} << QByteArray("4321")
        << qMin(2 * idle, cap) << int(most);
    QTest::newRow("a limit set by hand, unstretched")
        << 10.0 << QStringList{"ORBALYX_SUITE_LIMIT=9000"} << day << qint64(9000) << int(most);
}

void TestHangWatchdog::waitFollowsTheLoad()
{
    QFETCH(double, load);
    QFETCH(QStringList, settings);
    QFETCH(QByteArray, functionLimit);
    QFETCH(qint64, wait);
    QFETCH(int, hangMost);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    QVERIFY(!fakeTheLoad(env, dir, load).isEmpty());
    env.insert(QString::fromLatin1(kLimitsChild), QStringLiteral("1"));
    setAll(env, settings);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(time_limit(30000)));
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> limits =
        child.readAllStandardOutput().split('\n').value(0).trimmed().split(' ');
    QCOMPARE(limits.value(0), functionLimit);
    QCOMPARE(limits.value(1).toLongLong(), wait);
    QCOMPARE(limits.value(2).toInt(), hangMost);
}

void TestHangWatchdog::followsTheLoadAsItRuns_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("then");
    // When the watchdog found nothing had finished for too long, by its own
    // count: at least, and under.
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("under");
    // At a fixed limit from the start the rise would end the suite at the
    // idle limit, the fall at four times it. A rise seen at the finish
    // itself ends it at four times the idle limit, the wake-up that ends
    // it on a busy machine (a second here) after.
    QTest::newRow("the load rises after the start")
        << 0.5 << 4.0 << 2 * kFollowedIdleMs << 4 * kFollowedIdleMs + 1000;
    QTest::newRow("the load falls after the start")
        << 4.0 << 0.5 << kFollowedIdleMs << 3 * kFollowedIdleMs;
}

// A hung suite whose machine gets busier (or quieter) once it runs: each
// second counts as the load of that second leaves it, so the watchdog ends
// it later (or sooner) than the load at its start would have.
void TestHangWatchdog::followsTheLoadAsItRuns()
{
    QFETCH(double, first);
    QFETCH(double, then);
    QFETCH(int, atLeast);
    QFETCH(int, under);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    const QString fake = fakeTheLoad(env, dir, first);
    QVERIFY(!fake.isEmpty());
    env.insert(QString::fromLatin1(kHangChild), QStringLiteral("aFunction"));
    env.insert(QStringLiteral("ORBALYX_SUITE_IDLE_LIMIT"), QString::number(kFollowedIdleMs));
    // The stacks are not this row's matter.
    env.insert(QStringLiteral("ORBALYX_STACK_DUMP_SECONDS"), QStringLiteral("20"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray output;
    // Changed once initTestCase has finished, the budget counted afresh
    // from there, long before either limit.
    const bool running = QTest::qWaitFor(
        [&] {
            output += child.readAll();
            return output.contains("initTestCase()") || child.state() == QProcess::NotRunning;
        },
        time_limit(30000));
    QVERIFY2(running && child.state() != QProcess::NotRunning, output.constData());
    QVERIFY(setLoad(fake, then));
    const bool ended = child.waitForFinished(time_limit(4 * kFollowedIdleMs + 60000));
    output += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    QVERIFY2(output.contains("idle budget stretched by the tree and the load on its cores"),
             output.constData());
    const int firedAt = quietMs(output);
    // The watchdog stretches by the tree as every wait does: four times in
    // the sanitizer tree, whatever the load.
    const double tree = build_factor();
    QVERIFY2(firedAt >= atLeast * tree && firedAt < under * tree, output.constData());
}

// A finish that comes long after the watchdog's last look at the load
// starts the budget afresh from the finish: the time since that look is
// none of it. Nothing ends the suite before its whole budget has passed
// from the finish.
void TestHangWatchdog::budgetStartsAtTheFinish()
{
    const int idleMs = 3000;
    // A quarter of a second after the look, half of the time between two.
    const int lateMs = 250;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment env = childEnvironment();
    QVERIFY(!fakeTheLoad(env, dir, 1).isEmpty());
    setAll(env, {QString::fromLatin1(kHangChild) + QStringLiteral("=aFunction"),
                 QString::fromLatin1(kLateFinishChild) + QLatin1Char('=') + QString::number(lateMs),
                 QStringLiteral("ORBALYX_SUITE_IDLE_LIMIT=") + QString::number(idleMs),
                 QStringLiteral("ORBALYX_STACK_DUMP_SECONDS=5")});
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    const bool ended = child.waitForFinished(time_limit(idleMs * 4 + 60000));
    const QByteArray output = child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    QVERIFY2(output.contains("PASS   : HangingSuite::initTestCase()"), output.constData());
    QVERIFY2(output.contains("idle budget stretched by the tree and the load on its cores"),
             output.constData());
    // At a load of one a core the budget is wall time: the tree's stretch
    // alone, counted from initTestCase's finish.
    const int budgetMs = int(idleMs * build_factor());
    const int firedAt = quietMs(output);
    QVERIFY2(firedAt >= budgetMs && firedAt < budgetMs + 5000, output.constData());
}

void TestHangWatchdog::hangEndsTheSuite_data()
{
    QTest::addColumn<QByteArray>("phase");
    // How the suite runs: plainly, in a network of its own (its watchdog
    // outside that namespace), with a debugger that never answers, or at a
    // load of sixteen a core with a hang allowed to cost 14 s at most.
    QTest::addColumn<QByteArray>("how");
    QTest::newRow("initTestCase") << QByteArray("initTestCase") << QByteArray();
    QTest::newRow("a test function") << QByteArray("aFunction") << QByteArray();
    QTest::newRow("cleanupTestCase") << QByteArray("cleanupTestCase") << QByteArray();
    QTest::newRow("after Qt Test returned") << QByteArray("afterQExec") << QByteArray();
    QTest::newRow("a test function, in a network of its own")
        << QByteArray("aFunction") << QByteArray("network");
    QTest::newRow("a test function, the debugger never answers")
        << QByteArray("aFunction") << QByteArray("mute debugger");
    QTest::newRow("initTestCase, sixteen a core")
        << QByteArray("initTestCase") << QByteArray("sixteen a core");
    QTest::newRow("a test function, sixteen a core")
        << QByteArray("aFunction") << QByteArray("sixteen a core");
    QTest::newRow("after Qt Test returned, sixteen a core")
        << QByteArray("afterQExec") << QByteArray("sixteen a core");
    QTest::newRow("a test function, near CTest's limit")
        << QByteArray("aFunction") << QByteArray("near CTest's limit");
}

// A suite hung anywhere is killed once nothing of it has finished for its
// limit, after its threads' stacks are printed or why they are missing is
// said: not before the limit, and within the time the stack dump may take
// after it. How fast the debugger runs on a busy machine is not the
// matter: its stacks, or its running out of time; never a debugger that
// could not attach. At a load of sixteen a core, where the stretched budget
// would be 48 s, the hang costs no more than the most allowed it, 14 s
// (twenty minutes in a real run), its stacks' 6 s in them. Near CTest's
// limit (40 s, so 5 s after the start with the stacks' 5 s and the margin),
// a suite whose stretched budget would run past it is ended with its stacks
// once it has finished nothing for its idle budget, 8 s, not before.
void TestHangWatchdog::hangEndsTheSuite()
{
    QFETCH(QByteArray, phase);
    QFETCH(QByteArray, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    env.insert(QString::fromLatin1(kHangChild), QString::fromLatin1(phase));
    int dumpSeconds = 90;
    int limitMs = kPlantedLimitMs;
    QByteArray past = "past its limit of 3000 ms set by hand";
    if (how == "sixteen a core") {
        QVERIFY(!fakeTheLoad(env, dir, 16).isEmpty());
        env.insert(QStringLiteral("ORBALYX_SUITE_IDLE_LIMIT"), QString::number(kPlantedLimitMs));
        env.insert(QStringLiteral("ORBALYX_HANG_MOST_SECONDS"), QStringLiteral("14"));
        dumpSeconds = 6;
        limitMs = 8000;
        past = "past the most a hang may cost (14000 ms) less its stacks' time";
    } else if (how == "near CTest's limit") {
        QVERIFY(!fakeTheLoad(env, dir, 16).isEmpty());
        limitMs = 8000;
        env.insert(QStringLiteral("ORBALYX_SUITE_IDLE_LIMIT"), QString::number(limitMs));
        env.insert(QStringLiteral("ORBALYX_SUITE_BACKUP_SECONDS"), QStringLiteral("40"));
        dumpSeconds = 5;
        limitMs = int(limitMs * build_factor());
        past = "near CTest's limit of 40 s";
    } else {
        env.insert(QStringLiteral("ORBALYX_SUITE_LIMIT"), QString::number(kPlantedLimitMs));
    }
    if (how == "network") {
        env.insert(QString::fromLatin1(kNetworkChild), QStringLiteral("1"));
    } else if (how == "mute debugger") {
        const QString gdb = dir.filePath(QStringLiteral("gdb"));
        QFile fake(gdb);
        QVERIFY(fake.open(QIODevice::WriteOnly) && fake.write("#!/bin/sh\nexec sleep 600\n") > 0);
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        env.insert(QStringLiteral("PATH"), dir.path() + QLatin1Char(':') + env.value("PATH"));
        dumpSeconds = 3;
    }
    env.insert(QStringLiteral("ORBALYX_STACK_DUMP_SECONDS"), QString::number(dumpSeconds));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer took;
    took.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(time_limit(30000)));
    // The guard's limit, then at most its stack dump's time.
    const bool ended = child.waitForFinished(time_limit(limitMs + dumpSeconds * 1000 + 30000));
    const QByteArray output = child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    const qsizetype missing = output.indexOf("needs network rights: ");
    if (how == "network" && missing >= 0 && child.exitStatus() == QProcess::NormalExit)
        QSKIP(output.mid(missing).split('\n').value(0).constData());
    QVERIFY2(took.elapsed() >= limitMs, output.constData());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains(past), output.constData());
    // Its own count, from the last finish (the start, initTestCase's end or
    // Qt Test's), within one look at the load of the limit.
    const int quiet = quietMs(output);
    QVERIFY2(quiet >= limitMs && quiet < limitMs + 5000, output.constData());
    const QByteArray outOfTime = QByteArray("the debugger did not finish within its ") +
                                 QByteArray::number(dumpSeconds) + " s.";
    if (how == "mute debugger") {
        QVERIFY2(output.contains("Suite watchdog: no stacks, " + outOfTime), output.constData());
        return;
    }
    // gdb's stacks, the planted hang among them; or, on a machine too busy
    // for gdb to finish, what it printed and why the rest is missing.
    QVERIFY2(output.contains("hang") || output.contains("Suite watchdog: no stacks, " + outOfTime) ||
                 output.contains("Suite watchdog: stacks cut short, " + outOfTime),
             output.constData());
}

void TestHangWatchdog::finishingRowsKeepsTheSuite_data()
{
    // How the suite is started: Qt Test's options for its logs.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("no log named") << QStringList() << QStringList();
    QTest::newRow("a log named with its format") << QStringList{"-o", "-,txt"} << QStringList();
    QTest::newRow("a format alone") << QStringList{"-txt"} << QStringList();
    QTest::newRow("past CTest's limit less the stacks' time")
        << QStringList() << QStringList{"ORBALYX_SUITE_BACKUP_SECONDS=40"};
}

// Sixty rows a tenth of a second apart, three times the suite's budget of
// 2 s in all, at a faked idle load: the suite runs to its end, its log where
// it was asked for; also where CTest's limit (40 s) less the stacks' time
// and the margin comes at 5 s, before its end.
void TestHangWatchdog::finishingRowsKeepsTheSuite()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, settings);
    const int budgetMs = 2000;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    QVERIFY(!fakeTheLoad(env, dir, 1).isEmpty());
    env.insert(QString::fromLatin1(kRowsChild), QStringLiteral("60 100"));
    env.insert(QStringLiteral("ORBALYX_SUITE_IDLE_LIMIT"), QString::number(budgetMs));
    env.insert(QStringLiteral("ORBALYX_STACK_DUMP_SECONDS"), QStringLiteral("5"));
    setAll(env, settings);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer took;
    took.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const bool ended = child.waitForFinished(time_limit(60000));
    const QByteArray output = child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(!output.contains("Suite watchdog"), output.constData());
    QVERIFY2(took.elapsed() >= 3 * budgetMs, output.constData());
    QVERIFY2(output.contains("PASS   : RowsSuite::manyRows(59)") &&
                 output.contains("Totals: 62 passed"),
             output.constData());
}

void TestHangWatchdog::ownNetworkWhateverItInherits_data()
{
    // What the suite inherits as its network's state: %1 the network it was
    // started in.
    QTest::addColumn<QString>("inherited");
    QTest::addColumn<bool>("grandchild");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("held") << QStringLiteral("held") << false;
    QTest::newRow("held, naming the network it was started in")
        << QStringLiteral("held %1 orbalyx-own-network-1-1") << false;
    QTest::newRow("why not, from an earlier run")
        << QStringLiteral("needs network rights: the system refuses it") << false;
    QTest::newRow("a suite's own child shares its network") << QString() << true;
}

// What a child that enters its own network says of it: "network <id>", or
// "missing <why>"; with grandchild, its own child's line after its own.
// seen: the child's network as this process sees it while the child runs.
QList<QByteArray> networkLines(const QString &inherited, bool grandchild, QByteArray *seen)
{
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    env.insert(QString::fromLatin1(kNetworkIdChild),
               grandchild ? QStringLiteral("child") : QStringLiteral("1"));
    if (!inherited.isNull())
        env.insert(QStringLiteral("ORBALYX_OWN_NETWORK"), inherited);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray output;
    // The child says which network it is in, then waits for its input to
    // close: seen from here while it runs. One that says nothing fails the
    // row on its lines.
    (void)QTest::qWaitFor(
        [&] {
            output += child.readAllStandardOutput();
            return output.count('\n') >= (grandchild ? 2 : 1) ||
                   child.state() == QProcess::NotRunning;
        },
        time_limit(30000));
    *seen = networkOf(QByteArray::number(child.processId()));
    child.closeWriteChannel();
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(time_limit(30000)))
        child.kill();
    output += child.readAllStandardOutput();
    return output.trimmed().split('\n');
}

// Whatever the suite inherits, it runs in a network it made itself, seen
// from here; only its own child shares that network with it.
void TestHangWatchdog::ownNetworkWhateverItInherits()
{
    QFETCH(QString, inherited);
    QFETCH(bool, grandchild);
    const QByteArray here = networkOf("self");
    QVERIFY(!here.isEmpty());
    if (inherited.contains(QLatin1String("%1")))
        inherited = inherited.arg(QString::fromLatin1(here));
    QByteArray seen;
    const QList<QByteArray> lines = networkLines(inherited, grandchild, &seen);
    const QList<QByteArray> own = lines.value(0).split(' ');
    if (own.value(0) == "missing") {
        // Skipped only where a suite that inherits nothing is refused its
        // network too.
        QByteArray unused;
        const QByteArray plain = networkLines(QString(), false, &unused).value(0);
        if (plain.startsWith("missing "))
            QSKIP(plain.mid(8).constData());
    }
    QVERIFY2(own.value(0) == "network", lines.join('\n'));
    QCOMPARE(own.value(1), seen);
    QVERIFY2(seen != here, lines.join('\n'));
    if (grandchild) {
        const QList<QByteArray> its = lines.value(1).split(' ');
        QVERIFY2(its.value(0) == "network", lines.join('\n'));
        QCOMPARE(its.value(1), seen);
    }
}

static int suiteMain(int argc, char *argv[])
{
    // The child: what Qt Test would read as its limit and the suite's
    // watchdog's limits, all set before main().
    if (qEnvironmentVariableIsSet(kLimitsChild)) {
        std::printf("%s %d %d\n", qgetenv("QTEST_FUNCTION_TIMEOUT").constData(), hang_wait_ms(),
                    hang_most_ms());
        return 0;
    }
    if (qEnvironmentVariableIsSet(kNetworkIdChild)) {
        own_network_enter();
        if (const char *missing = own_network_missing()) {
            std::printf("missing %s\n", missing);
            return 0;
        }
        std::printf("network %s\n", networkOf("self").constData());
        std::fflush(stdout);
        if (qgetenv(kNetworkIdChild) == "child") {
            QCoreApplication app(argc, argv);
            QProcess again;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kNetworkIdChild), QStringLiteral("1"));
            again.setProcessEnvironment(env);
            again.setProcessChannelMode(QProcess::ForwardedChannels);
            again.start(QCoreApplication::applicationFilePath(), {});
            again.closeWriteChannel();
            again.waitForFinished(-1);
        }
        // Until this suite has looked at it from outside.
        char rest[64];
        while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
        }
        return 0;
    }
    if (qEnvironmentVariableIsSet(kRowsChild)) {
        QCoreApplication app(argc, argv);
        RowsSuite planted;
        return QTest::qExec(&planted, argc, argv);
    }
    if (qEnvironmentVariableIsSet(kHangChild)) {
        if (qEnvironmentVariableIsSet(kNetworkChild)) {
            own_network_enter();
            if (const char *missing = own_network_missing()) {
                std::printf("%s\n", missing);
                return 77;
            }
        }
        QCoreApplication app(argc, argv);
        HangingSuite planted;
        const int status = QTest::qExec(&planted, argc, argv);
        hangIn("afterQExec");
        return status;
    }
    QCoreApplication app(argc, argv);
    TestHangWatchdog test;
    return QTest::qExec(&test, argc, argv);
}
ORBALYX_SUITE_MAIN(suiteMain)

#include "tst_hangwatchdog.moc"
