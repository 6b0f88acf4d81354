#include "suite_main.h"
#include "function_limit.h"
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

constexpr int kPlantedLimitMs = 3000;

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

// Qt Test's own limit a function and the suite's watchdog stretch with the
// tree and the load as every other wait of the suites does: a suite started
// beside a busy machine reads a faked /proc/loadavg and reports the limits.
// The watchdog ends a suite hung anywhere at its limit, with its stacks.
class TestFunctionLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheLoad_data();
    void followsTheLoad();
    void hangEndsTheSuite_data();
    void hangEndsTheSuite();
};

void TestFunctionLimit::followsTheLoad_data()
{
    const int cores = QThread::idealThreadCount();
    const auto load = [cores](double perCore, double runnablePerCore) {
        return QByteArray::number(perCore * cores, 'f', 2) + " 0.00 0.00 " +
               QByteArray::number(int(runnablePerCore * cores) + 1) + "/900 4242\n";
    };
    // Five minutes stretched as every wait, at most twenty; Qt Test's limit
    // a function lies past the watchdog's and its stack dump.
    const int idle = tree_limit(300000, 1200000);
    const auto suite = [](int stretched) { return std::min(stretched, 1200000); };
    const auto qtTest = [](int suiteLimit) { return QByteArray::number(suiteLimit + 150000); };
    QTest::addColumn<QByteArray>("loadavg");
    QTest::addColumn<QByteArray>("byHand");
    QTest::addColumn<QByteArray>("suiteByHand");
    QTest::addColumn<QByteArray>("functionLimit");
    QTest::addColumn<int>("suiteLimit");
    QTest::newRow("idle") << load(0.5, 0) << QByteArray() << QByteArray() << qtTest(idle)
                          << idle;
    QTest::newRow("two a core") << load(2, 0) << QByteArray() << QByteArray()
                                << qtTest(suite(2 * idle)) << suite(2 * idle);
    QTest::newRow("three a core runnable now")
        << load(0.5, 3) << QByteArray() << QByteArray() << qtTest(suite(3 * idle))
        << suite(3 * idle);
    QTest::newRow("ten a core: at most four times, at most twenty minutes")
        << load(10, 0) << QByteArray() << QByteArray() << qtTest(suite(4 * idle))
        << suite(4 * idle);
    QTest::newRow("function limit set by hand")
        << load(10, 0) << QByteArray("4321") << QByteArray() << QByteArray("4321")
        << suite(4 * idle);
    QTest::newRow("suite limit set by hand") << load(10, 0) << QByteArray() << QByteArray("9000")
                                             << qtTest(9000) << 9000;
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
    QFile fake(dir.filePath(QStringLiteral("loadavg")));
    QVERIFY(fake.open(QIODevice::WriteOnly) && fake.write(loadavg) == loadavg.size());
    fake.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    env.remove(QStringLiteral("QTEST_FUNCTION_TIMEOUT"));
    env.remove(QStringLiteral("ORBALYX_SUITE_LIMIT"));
    if (!byHand.isEmpty())
        env.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QString::fromLatin1(byHand));
    if (!suiteByHand.isEmpty())
        env.insert(QStringLiteral("ORBALYX_SUITE_LIMIT"), QString::fromLatin1(suiteByHand));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$0\" /proc/loadavg && exec \"$1\""),
                 fake.fileName(), QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(time_limit(30000)));
    const QByteArray err = child.readAllStandardError();
    if (child.exitCode() != 0 && err.contains("mount"))
        QSKIP(err.constData());
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> limits = child.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(limits.value(0), functionLimit);
    QCOMPARE(limits.value(1).toInt(), suiteLimit);
}

void TestFunctionLimit::hangEndsTheSuite_data()
{
    QTest::addColumn<QByteArray>("phase");
    QTest::newRow("initTestCase") << QByteArray("initTestCase");
    QTest::newRow("a test function") << QByteArray("aFunction");
    QTest::newRow("cleanupTestCase") << QByteArray("cleanupTestCase");
    QTest::newRow("after Qt Test returned") << QByteArray("afterQExec");
}

// A suite hung anywhere is killed once its limit has passed, after its
// threads' stacks are printed: not before the limit, and within the time the
// stack dump may take after it.
void TestFunctionLimit::hangEndsTheSuite()
{
    QFETCH(QByteArray, phase);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHangChild), QString::fromLatin1(phase));
    env.insert(QStringLiteral("ORBALYX_SUITE_LIMIT"), QString::number(kPlantedLimitMs));
    env.remove(QStringLiteral("QTEST_FUNCTION_TIMEOUT"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer took;
    took.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(time_limit(30000)));
    // The guard's limit, then at most its stack dump's 90 s.
    const bool ended = child.waitForFinished(time_limit(kPlantedLimitMs + 120000));
    const QByteArray output = child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    QVERIFY2(took.elapsed() >= kPlantedLimitMs, output.constData());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains("Suite watchdog: the suite ran past its limit of 3000 ms"),
             output.constData());
    // gdb's stacks, the planted hang among them.
    QVERIFY2(output.contains("hang"), output.constData());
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
