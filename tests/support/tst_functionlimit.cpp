#include "time_limits.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

const char *const kChild = "FUNCTION_LIMIT_CHILD";

} // namespace

// Qt Test's own limit a function stretches with the tree and the load as
// every other wait of the suites does: a suite started beside a busy machine
// reads a faked /proc/loadavg and reports the limit Qt Test will read.
class TestFunctionLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheLoad_data();
    void followsTheLoad();
};

void TestFunctionLimit::followsTheLoad_data()
{
    const int cores = QThread::idealThreadCount();
    const auto load = [cores](double perCore, double runnablePerCore) {
        return QByteArray::number(perCore * cores, 'f', 2) + " 0.00 0.00 " +
               QByteArray::number(int(runnablePerCore * cores) + 1) + "/900 4242\n";
    };
    const int idle = tree_limit(300000, 1200000);
    QTest::addColumn<QByteArray>("loadavg");
    QTest::addColumn<QByteArray>("byHand");
    QTest::addColumn<int>("limit");
    QTest::newRow("idle") << load(0.5, 0) << QByteArray() << idle;
    QTest::newRow("two a core") << load(2, 0) << QByteArray() << 2 * idle;
    QTest::newRow("three a core runnable now") << load(0.5, 3) << QByteArray() << 3 * idle;
    QTest::newRow("ten a core: at most four times") << load(10, 0) << QByteArray() << 4 * idle;
    QTest::newRow("set by hand") << load(10, 0) << QByteArray("4321") << 4321;
}

void TestFunctionLimit::followsTheLoad()
{
    QFETCH(QByteArray, loadavg);
    QFETCH(QByteArray, byHand);
    QFETCH(int, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile fake(dir.filePath(QStringLiteral("loadavg")));
    QVERIFY(fake.open(QIODevice::WriteOnly) && fake.write(loadavg) == loadavg.size());
    fake.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    env.remove(QStringLiteral("QTEST_FUNCTION_TIMEOUT"));
    if (!byHand.isEmpty())
        env.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QString::fromLatin1(byHand));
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
    QCOMPARE(child.readAllStandardOutput().trimmed().toInt(), limit);
}

int main(int argc, char *argv[])
{
    // The child: what Qt Test would read as its limit, set before main().
    if (qEnvironmentVariableIsSet(kChild)) {
        std::printf("%s\n", qgetenv("QTEST_FUNCTION_TIMEOUT").constData());
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestFunctionLimit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_functionlimit.moc"
