#include "suite_main.h"
#include "function_limit.h"
#include "own_mounts.h"
#include "time_limits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

const char *const kChild = "FUNCTION_LIMIT_CHILD";
// Where the planted suite hangs: initTestCase, aFunction, cleanupTestCase or
// afterQExec.
const char *const kHangChild = "FUNCTION_LIMIT_HANG";
// Set: the planted suite runs in a network of its own.
const char *const kNetworkChild = "FUNCTION_LIMIT_OWN_NETWORK";

constexpr int kPlantedLimitMs = 3000;
// The idle limit of a suite whose load changes as it runs.
constexpr int kFollowedIdleMs = 6000;

// The load of cores per core in /proc/loadavg's words: perCore on average,
// runnablePerCore runnable now.
QByteArray loadText(double perCore, double runnablePerCore)
{
    const int cores = QThread::idealThreadCount();
    return QByteArray::number(perCore * cores, 'f', 2) + " 0.00 0.00 " +
           QByteArray::number(int(runnablePerCore * cores) + 1) + "/900 4242\n";
}

// Writes the load in place: the child sees the same file through its bind.
bool setLoad(const QString &path, const QByteArray &load)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(load) == load.size();
}

// Starts this program in a user and mount namespace of its own where the
// file at loadPath is bound over /proc/loadavg.
void startOnFakedLoad(QProcess &child, const QString &loadPath)
{
    const QStringList command =
        own_mounts_command(QStringLiteral("mount --bind \"$1\" /proc/loadavg"), {loadPath})
        << QCoreApplication::applicationFilePath();
    child.start(command.first(), command.mid(1));
}

// This suite's environment without the limits set by hand, for a child.
QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *byHand : {"QTEST_FUNCTION_TIMEOUT", "ORBALYX_SUITE_LIMIT",
                               "ORBALYX_SUITE_IDLE_LIMIT", "ORBALYX_STACK_DUMP_SECONDS",
                               "ORBALYX_OWN_NETWORK"})
        env.remove(QString::fromLatin1(byHand));
    return env;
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

} // namespace

// The planted suite: hangs where FUNCTION_LIMIT_HANG says.
class HangingSuite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { hangIn("initTestCase"); }
    void aFunction() { hangIn("aFunction"); }
    void cleanupTestCase() { hangIn("cleanupTestCase"); }
};

// The suite's watchdog stretches with the tree and the load as every other
// wait of the suites does, all the suite's life: a suite reads a faked
// /proc/loadavg, which the test changes while it runs. Qt Test's own limit a
// function lies past the most the watchdog allows. The watchdog ends a suite
// hung anywhere at its limit, with its stacks or why they are missing.
class TestFunctionLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheLoad_data();
    void followsTheLoad();
    void followsTheLoadAsItRuns_data();
    void followsTheLoadAsItRuns();
    void hangEndsTheSuite_data();
    void hangEndsTheSuite();
};

void TestFunctionLimit::followsTheLoad_data()
{
    const auto load = loadText;
    // Five minutes stretched as every wait by the tree (four times in the
    // sanitizer tree), and by the load per core up to the watchdog's most
    // (sixteen); Qt Test's limit a function lies past the most the watchdog
    // allows and its stack dump.
    const int idle = tree_limit(300000, 1200000);
    const int most = suite_load_most();
    const QByteArray qtTest = QByteArray::number(qint64(most) * idle + 150000);
    QTest::addColumn<QByteArray>("loadavg");
    QTest::addColumn<QByteArray>("byHand");
    QTest::addColumn<QByteArray>("suiteByHand");
    QTest::addColumn<QByteArray>("functionLimit");
    QTest::addColumn<int>("suiteLimit");
    QTest::newRow("idle") << load(0.5, 0) << QByteArray() << QByteArray() << qtTest << idle;
    QTest::newRow("two a core") << load(2, 0) << QByteArray() << QByteArray() << qtTest << 2 * idle;
    QTest::newRow("three a core runnable now")
        << load(0.5, 3) << QByteArray() << QByteArray() << qtTest << 3 * idle;
    QTest::newRow("ten a core") << load(10, 0) << QByteArray() << QByteArray() << qtTest
                                << 10 * idle;
    QTest::newRow("thirty a core: at most the watchdog's most")
        << load(30, 0) << QByteArray() << QByteArray() << qtTest << most * idle;
    QTest::newRow("function limit set by hand")
        << load(10, 0) << QByteArray("4321") << QByteArray() << QByteArray("4321") << 10 * idle;
    QTest::newRow("suite limit set by hand") << load(10, 0) << QByteArray() << QByteArray("9000")
                                             << QByteArray::number(9000 + 150000) << 9000;
}

void TestFunctionLimit::followsTheLoad()
{
    QFETCH(QByteArray, loadavg);
    QFETCH(QByteArray, byHand);
    QFETCH(QByteArray, suiteByHand);
    QFETCH(QByteArray, functionLimit);
    QFETCH(int, suiteLimit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fake = dir.filePath(QStringLiteral("loadavg"));
    QVERIFY(setLoad(fake, loadavg));

    QProcess child;
    QProcessEnvironment env = childEnvironment();
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    if (!byHand.isEmpty())
        env.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QString::fromLatin1(byHand));
    if (!suiteByHand.isEmpty())
        env.insert(QStringLiteral("ORBALYX_SUITE_LIMIT"), QString::fromLatin1(suiteByHand));
    child.setProcessEnvironment(env);
    startOnFakedLoad(child, fake);
    QVERIFY(child.waitForFinished(time_limit(30000)));
    QByteArray output = child.readAllStandardOutput();
    if (!own_mounts_made(output))
        QSKIP(qPrintable(QString::fromLatin1(kNoMountRights) +
                         QString::fromLocal8Bit(child.readAllStandardError())));
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> limits = output.split('\n').value(0).trimmed().split(' ');
    QCOMPARE(limits.value(0), functionLimit);
    QCOMPARE(limits.value(1).toInt(), suiteLimit);
}

void TestFunctionLimit::followsTheLoadAsItRuns_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("then");
    // When the watchdog found the suite past its limit, by its own count:
    // at least, and under.
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("under");
    // At a fixed limit from the start the rise would end the suite at the
    // idle limit, the fall at four times it.
    QTest::newRow("the load rises after the start")
        << loadText(0.5, 0) << loadText(4, 0) << 2 * kFollowedIdleMs << 4 * kFollowedIdleMs;
    QTest::newRow("the load falls after the start")
        << loadText(4, 0) << loadText(0.5, 0) << kFollowedIdleMs << 3 * kFollowedIdleMs;
}

// A hung suite whose machine gets busier (or quieter) once it runs: each
// second counts as the load of that second leaves it, so the watchdog ends
// it later (or sooner) than the load at its start would have.
void TestFunctionLimit::followsTheLoadAsItRuns()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, then);
    QFETCH(int, atLeast);
    QFETCH(int, under);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fake = dir.filePath(QStringLiteral("loadavg"));
    QVERIFY(setLoad(fake, first));
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    env.insert(QString::fromLatin1(kHangChild), QStringLiteral("aFunction"));
    env.insert(QStringLiteral("ORBALYX_SUITE_IDLE_LIMIT"), QString::number(kFollowedIdleMs));
    // The stacks are not this row's matter.
    env.insert(QStringLiteral("ORBALYX_STACK_DUMP_SECONDS"), QStringLiteral("20"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    startOnFakedLoad(child, fake);
    QByteArray output;
    // Changed once the suite runs its functions, long before either limit.
    const bool running = QTest::qWaitFor(
        [&] {
            output += child.readAll();
            return output.contains("initTestCase()") || child.state() == QProcess::NotRunning;
        },
        time_limit(30000));
    if (QByteArray seen = output; !own_mounts_made(seen)) {
        child.kill();
        child.waitForFinished();
        QSKIP(qPrintable(QString::fromLatin1(kNoMountRights) + QString::fromLocal8Bit(output)));
    }
    QVERIFY2(running && child.state() != QProcess::NotRunning, output.constData());
    QVERIFY(setLoad(fake, then));
    const bool ended = child.waitForFinished(time_limit(4 * kFollowedIdleMs + 60000));
    output += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    const QByteArray past = "the suite ran past its limit: ";
    const qsizetype at = output.indexOf(past);
    QVERIFY2(at >= 0, output.constData());
    const int firedAt = output.mid(at + past.size()).split(' ').value(0).toInt();
    // The watchdog stretches by the tree as every wait does: four times in
    // the sanitizer tree, whatever the load.
    const double tree = build_factor();
    QVERIFY2(firedAt >= atLeast * tree && firedAt < under * tree, output.constData());
}

void TestFunctionLimit::hangEndsTheSuite_data()
{
    QTest::addColumn<QByteArray>("phase");
    // How the suite runs: plainly, in a network of its own (its watchdog
    // outside that namespace), or with a debugger that never answers.
    QTest::addColumn<QByteArray>("how");
    QTest::newRow("initTestCase") << QByteArray("initTestCase") << QByteArray();
    QTest::newRow("a test function") << QByteArray("aFunction") << QByteArray();
    QTest::newRow("cleanupTestCase") << QByteArray("cleanupTestCase") << QByteArray();
    QTest::newRow("after Qt Test returned") << QByteArray("afterQExec") << QByteArray();
    QTest::newRow("a test function, in a network of its own")
        << QByteArray("aFunction") << QByteArray("network");
    QTest::newRow("a test function, the debugger never answers")
        << QByteArray("aFunction") << QByteArray("mute debugger");
}

// A suite hung anywhere is killed once its limit has passed, after its
// threads' stacks are printed or why they are missing is said: not before
// the limit, and within the time the stack dump may take after it. How
// fast the debugger runs on a busy machine is not the matter: its stacks,
// or its running out of time; never a debugger that could not attach.
void TestFunctionLimit::hangEndsTheSuite()
{
    QFETCH(QByteArray, phase);
    QFETCH(QByteArray, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    env.insert(QString::fromLatin1(kHangChild), QString::fromLatin1(phase));
    env.insert(QStringLiteral("ORBALYX_SUITE_LIMIT"), QString::number(kPlantedLimitMs));
    int dumpSeconds = 90;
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
        env.insert(QStringLiteral("ORBALYX_STACK_DUMP_SECONDS"), QString::number(dumpSeconds));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer took;
    took.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(time_limit(30000)));
    // The guard's limit, then at most its stack dump's time.
    const bool ended = child.waitForFinished(time_limit(kPlantedLimitMs + dumpSeconds * 1000 + 30000));
    const QByteArray output = child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    const qsizetype missing = output.indexOf("needs network rights: ");
    if (how == "network" && missing >= 0 && child.exitStatus() == QProcess::NormalExit)
        QSKIP(output.mid(missing).split('\n').value(0).constData());
    QVERIFY2(took.elapsed() >= kPlantedLimitMs, output.constData());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains("Suite watchdog: the suite ran past its limit of 3000 ms"),
             output.constData());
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

static int suiteMain(int argc, char *argv[])
{
    // The child: what Qt Test would read as its limit and the suite's
    // watchdog limit, both set before main().
    if (qEnvironmentVariableIsSet(kChild)) {
        std::printf("%s %d\n", qgetenv("QTEST_FUNCTION_TIMEOUT").constData(), suite_limit());
        return 0;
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
        const int status = QTest::qExec(&planted, 1, argv);
        hangIn("afterQExec");
        return status;
    }
    QCoreApplication app(argc, argv);
    TestFunctionLimit test;
    return QTest::qExec(&test, argc, argv);
}
ORBALYX_SUITE_MAIN(suiteMain)

#include "tst_functionlimit.moc"
